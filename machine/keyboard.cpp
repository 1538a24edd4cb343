// The keyboard controller byte and the keystroke buffer, fed by host key events that are
// taken in at keyboard polls; the held key's typematic repeats are made here, on the
// logical clock.
#include "machine/keyboard.h"

#include <array>
#include <cstddef>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t BREAK_BIT = 0x80;
constexpr KeyId LSHIFT = 42;
constexpr KeyId RSHIFT = 54;

// Typematic timing at the keyboard's power-on setting: first repeat 500 ms after the key
// went down, then 10.9 a second, i.e. every 10000/109 ms.
constexpr int64_t REPEAT_DELAY = 500 * PICOSECONDS_PER_MS;
constexpr int64_t REPEAT_PERIOD_NUMERATOR = 10000 * PICOSECONDS_PER_MS;
constexpr int64_t REPEAT_PERIOD_DENOMINATOR = 109;

constexpr KeyboardState& keyboard = machine.keyboard;
KeyEventObserver observer = nullptr;

void QueueEvent(KeyId id, bool down) {
  if (keyboard.pendingCount == PENDING_EVENT_CAPACITY) return;
  keyboard.pending[(keyboard.pendingHead + keyboard.pendingCount) % PENDING_EVENT_CAPACITY] = {id,
                                                                                           down};
  ++keyboard.pendingCount;
  keyboard.hostDown[id] = down;
}

void PushKeystroke(const KeyInfo& key) {
  if (!key.makesKeystroke) return;
  if (keyboard.bufferCount == KEYSTROKE_BUFFER_SIZE) return;  // a full buffer drops it
  Keystroke stroke{};
  if (key.keystrokeScanCode != 0) {
    stroke = {0, key.keystrokeScanCode};
  } else {
    const bool shift = keyboard.held[LSHIFT] || keyboard.held[RSHIFT];
    stroke = {shift ? key.shifted : key.plain, 0};
  }
  keyboard.buffer[(keyboard.bufferHead + keyboard.bufferCount) % KEYSTROKE_BUFFER_SIZE] = stroke;
  ++keyboard.bufferCount;
}

uint8_t MakeCode(const KeyInfo& key) { return static_cast<uint8_t>(key.id & 0xFF); }

void TakeEvent(const PendingEvent& event, int64_t logicalMs) {
  const KeyInfo* key = FindKeyById(event.id);
  if (key == nullptr) return;
  keyboard.held[event.id] = event.down;
  if (event.down) {
    keyboard.port = MakeCode(*key);
    PushKeystroke(*key);
    keyboard.repeating = true;
    keyboard.repeatKey = key;
    keyboard.repeatDownAt = LogicalNow();
    keyboard.repeatsMade = 0;
  } else {
    keyboard.port = static_cast<uint8_t>(MakeCode(*key) | BREAK_BIT);
    if (keyboard.repeating && keyboard.repeatKey == key) keyboard.repeating = false;
  }
  if (observer) observer(logicalMs, event.id, event.down);
}

// Repeats due by now: repeat k (from 0) falls at downAt + delay + k * period.
void MakeDueRepeats() {
  if (!keyboard.repeating) return;
  const int64_t heldFor = LogicalNow() - keyboard.repeatDownAt;
  if (heldFor < REPEAT_DELAY) return;
  const auto sinceFirst = static_cast<__int128>(heldFor - REPEAT_DELAY);
  const auto due = static_cast<int64_t>(sinceFirst * REPEAT_PERIOD_DENOMINATOR /
                                        REPEAT_PERIOD_NUMERATOR) +
                   1;
  const int64_t newRepeats = due - keyboard.repeatsMade;
  if (newRepeats <= 0) return;
  keyboard.repeatsMade = due;
  keyboard.port = MakeCode(*keyboard.repeatKey);
  // Beyond a buffer's worth every further keystroke would be dropped anyway.
  const int64_t strokes = newRepeats < static_cast<int64_t>(KEYSTROKE_BUFFER_SIZE)
                              ? newRepeats
                              : static_cast<int64_t>(KEYSTROKE_BUFFER_SIZE);
  for (int64_t i = 0; i < strokes; ++i) PushKeystroke(*keyboard.repeatKey);
}

// Whether the poll must leave the event, and every one behind it, to a later poll: a release
// whose press this poll took. The game acts on the controller byte once a frame, so a tap
// whose press and release came in together would show it only the release.
bool WaitsForALaterPoll(const PendingEvent& event, const KeyId* pressed, size_t pressedCount) {
  if (event.down) return false;
  for (size_t i = 0; i < pressedCount; ++i) {
    if (pressed[i] == event.id) return true;
  }
  return false;
}

// The host is consulted once per logical millisecond, so a recording made in a window
// replays headless with every event taken at the same poll.
void Poll() {
  const int64_t ms = LogicalMs();
  if (keyboard.consulted && ms == keyboard.lastConsultMs) return;
  keyboard.consulted = true;
  keyboard.lastConsultMs = ms;
  Host().KeyboardPoll();
  KeyId pressed[PENDING_EVENT_CAPACITY];
  size_t pressedCount = 0;
  while (keyboard.pendingCount > 0) {
    const PendingEvent event = keyboard.pending[keyboard.pendingHead];
    if (WaitsForALaterPoll(event, pressed, pressedCount)) break;
    keyboard.pendingHead = (keyboard.pendingHead + 1) % PENDING_EVENT_CAPACITY;
    --keyboard.pendingCount;
    if (event.down) pressed[pressedCount++] = event.id;
    TakeEvent(event, ms);
  }
  MakeDueRepeats();
}

void FoundNothing() { AdvanceLogicalClockTo(LogicalNow() + PICOSECONDS_PER_MS); }

bool KnownId(KeyId id) { return id < KEY_ID_COUNT && FindKeyById(id) != nullptr; }

}  // namespace

uint8_t ReadScancodePort() {
  Poll();
  const uint8_t value = keyboard.port;
  if (value == 0) FoundNothing();
  return value;
}

std::string TakeKey() {
  Poll();
  if (keyboard.bufferCount == 0) {
    FoundNothing();
    return {};
  }
  const Keystroke stroke = keyboard.buffer[keyboard.bufferHead];
  keyboard.bufferHead = (keyboard.bufferHead + 1) % KEYSTROKE_BUFFER_SIZE;
  --keyboard.bufferCount;
  if (stroke.first == 0) return std::string{'\0', static_cast<char>(stroke.second)};
  return std::string(1, static_cast<char>(stroke.first));
}

void KeyboardPressKey(KeyId id) {
  if (!KnownId(id) || keyboard.hostDown[id]) return;
  QueueEvent(id, true);
}

void KeyboardReleaseKey(KeyId id) {
  if (!KnownId(id) || !keyboard.hostDown[id]) return;
  QueueEvent(id, false);
}

void KeyboardReleaseAll() {
  for (size_t id = 0; id < KEY_ID_COUNT; ++id) {
    if (keyboard.hostDown[id]) QueueEvent(static_cast<KeyId>(id), false);
  }
}

bool KeyboardKeyIsDown(KeyId id) { return id < KEY_ID_COUNT && keyboard.hostDown[id]; }

void SetKeyEventObserver(KeyEventObserver newObserver) { observer = newObserver; }
