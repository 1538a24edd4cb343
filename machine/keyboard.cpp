// The keyboard controller byte and the keystroke buffer, fed by host key events that are
// taken in at keyboard polls; the held key's typematic repeats are made here, on the
// logical clock.
#include <array>
#include <cstddef>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"

namespace {

constexpr size_t KEY_ID_COUNT = 2 * KEY_EXTENDED;
constexpr size_t PENDING_EVENT_CAPACITY = 256;  // far more than a keyboard has keys
constexpr size_t KEYSTROKE_BUFFER_SIZE = 15;
constexpr uint8_t BREAK_BIT = 0x80;
constexpr KeyId LSHIFT = 42;
constexpr KeyId RSHIFT = 54;

// Typematic timing at the keyboard's power-on setting: first repeat 500 ms after the key
// went down, then 10.9 a second, i.e. every 10000/109 ms.
constexpr int64_t REPEAT_DELAY = 500 * PICOSECONDS_PER_MS;
constexpr int64_t REPEAT_PERIOD_NUMERATOR = 10000 * PICOSECONDS_PER_MS;
constexpr int64_t REPEAT_PERIOD_DENOMINATOR = 109;

struct PendingEvent {
  KeyId id;
  bool down;
};

struct Keystroke {
  uint8_t first;   // the character, or 0 for an extended keystroke
  uint8_t second;  // the scan code of an extended keystroke
};

struct KeyboardMachine {
  // Host side: events waiting for the next consultation, and the keys as the host left them.
  std::array<PendingEvent, PENDING_EVENT_CAPACITY> pending{};
  size_t pendingHead = 0;
  size_t pendingCount = 0;
  std::array<bool, KEY_ID_COUNT> hostDown{};

  // Machine side.
  uint8_t port = 0;
  std::array<bool, KEY_ID_COUNT> held{};
  std::array<Keystroke, KEYSTROKE_BUFFER_SIZE> buffer{};
  size_t bufferHead = 0;
  size_t bufferCount = 0;

  bool repeating = false;
  const KeyInfo* repeatKey = nullptr;
  int64_t repeatDownAt = 0;
  int64_t repeatsMade = 0;

  bool consulted = false;
  int64_t lastConsultMs = 0;
};

KeyboardMachine machine;
KeyEventObserver observer = nullptr;

void QueueEvent(KeyId id, bool down) {
  if (machine.pendingCount == PENDING_EVENT_CAPACITY) return;
  machine.pending[(machine.pendingHead + machine.pendingCount) % PENDING_EVENT_CAPACITY] = {id,
                                                                                           down};
  ++machine.pendingCount;
  machine.hostDown[id] = down;
}

void PushKeystroke(const KeyInfo& key) {
  if (!key.makesKeystroke) return;
  if (machine.bufferCount == KEYSTROKE_BUFFER_SIZE) return;  // a full buffer drops it
  Keystroke stroke{};
  if (key.keystrokeScanCode != 0) {
    stroke = {0, key.keystrokeScanCode};
  } else {
    const bool shift = machine.held[LSHIFT] || machine.held[RSHIFT];
    stroke = {shift ? key.shifted : key.plain, 0};
  }
  machine.buffer[(machine.bufferHead + machine.bufferCount) % KEYSTROKE_BUFFER_SIZE] = stroke;
  ++machine.bufferCount;
}

uint8_t MakeCode(const KeyInfo& key) { return static_cast<uint8_t>(key.id & 0xFF); }

void TakeEvent(const PendingEvent& event, int64_t logicalMs) {
  const KeyInfo* key = FindKeyById(event.id);
  if (key == nullptr) return;
  machine.held[event.id] = event.down;
  if (event.down) {
    machine.port = MakeCode(*key);
    PushKeystroke(*key);
    machine.repeating = true;
    machine.repeatKey = key;
    machine.repeatDownAt = LogicalNow();
    machine.repeatsMade = 0;
  } else {
    machine.port = static_cast<uint8_t>(MakeCode(*key) | BREAK_BIT);
    if (machine.repeating && machine.repeatKey == key) machine.repeating = false;
  }
  if (observer) observer(logicalMs, event.id, event.down);
}

// Repeats due by now: repeat k (from 0) falls at downAt + delay + k * period.
void MakeDueRepeats() {
  if (!machine.repeating) return;
  const int64_t heldFor = LogicalNow() - machine.repeatDownAt;
  if (heldFor < REPEAT_DELAY) return;
  const auto sinceFirst = static_cast<__int128>(heldFor - REPEAT_DELAY);
  const auto due = static_cast<int64_t>(sinceFirst * REPEAT_PERIOD_DENOMINATOR /
                                        REPEAT_PERIOD_NUMERATOR) +
                   1;
  const int64_t newRepeats = due - machine.repeatsMade;
  if (newRepeats <= 0) return;
  machine.repeatsMade = due;
  machine.port = MakeCode(*machine.repeatKey);
  // Beyond a buffer's worth every further keystroke would be dropped anyway.
  const int64_t strokes = newRepeats < static_cast<int64_t>(KEYSTROKE_BUFFER_SIZE)
                              ? newRepeats
                              : static_cast<int64_t>(KEYSTROKE_BUFFER_SIZE);
  for (int64_t i = 0; i < strokes; ++i) PushKeystroke(*machine.repeatKey);
}

// The host is consulted once per logical millisecond, so a recording made in a window
// replays headless with every event taken at the same poll.
void Poll() {
  const int64_t ms = LogicalMs();
  if (machine.consulted && ms == machine.lastConsultMs) return;
  machine.consulted = true;
  machine.lastConsultMs = ms;
  Host().KeyboardPoll();
  while (machine.pendingCount > 0) {
    const PendingEvent event = machine.pending[machine.pendingHead];
    machine.pendingHead = (machine.pendingHead + 1) % PENDING_EVENT_CAPACITY;
    --machine.pendingCount;
    TakeEvent(event, ms);
  }
  MakeDueRepeats();
}

void FoundNothing() { AdvanceLogicalClockTo(LogicalNow() + PICOSECONDS_PER_MS); }

bool KnownId(KeyId id) { return id < KEY_ID_COUNT && FindKeyById(id) != nullptr; }

}  // namespace

uint8_t ReadScancodePort() {
  Poll();
  const uint8_t value = machine.port;
  if (value == 0) FoundNothing();
  return value;
}

std::string TakeKey() {
  Poll();
  if (machine.bufferCount == 0) {
    FoundNothing();
    return {};
  }
  const Keystroke stroke = machine.buffer[machine.bufferHead];
  machine.bufferHead = (machine.bufferHead + 1) % KEYSTROKE_BUFFER_SIZE;
  --machine.bufferCount;
  if (stroke.first == 0) return std::string{'\0', static_cast<char>(stroke.second)};
  return std::string(1, static_cast<char>(stroke.first));
}

void KeyboardPressKey(KeyId id) {
  if (!KnownId(id) || machine.hostDown[id]) return;
  QueueEvent(id, true);
}

void KeyboardReleaseKey(KeyId id) {
  if (!KnownId(id) || !machine.hostDown[id]) return;
  QueueEvent(id, false);
}

void KeyboardReleaseAll() {
  for (size_t id = 0; id < KEY_ID_COUNT; ++id) {
    if (machine.hostDown[id]) QueueEvent(static_cast<KeyId>(id), false);
  }
}

bool KeyboardKeyIsDown(KeyId id) { return id < KEY_ID_COUNT && machine.hostDown[id]; }

bool KeyboardPressIsWaiting(KeyId id) {
  for (size_t i = 0; i < machine.pendingCount; ++i) {
    const PendingEvent& event = machine.pending[(machine.pendingHead + i) % PENDING_EVENT_CAPACITY];
    if (event.id == id && event.down) return true;
  }
  return false;
}

void SetKeyEventObserver(KeyEventObserver newObserver) { observer = newObserver; }

void ResetKeyboard() { machine = KeyboardMachine{}; }
