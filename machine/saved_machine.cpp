#include "machine/saved_machine.h"

#include <cstring>
#include <type_traits>

#include "machine/bios_mode_registers.h"
#include "machine/bios_text_screen.h"
#include "machine/dos_files.h"
#include "machine/host_keyboard.h"

namespace {

// Stands for "no key repeats" where a key id goes.
constexpr KeyId NO_REPEAT_KEY = 0xFFFF;

// The frames a state's registers may time: every mode the machine is put in lies well inside
// (59.7 to 70.1 frames a second). Outside it the clock would step in frames no program makes.
constexpr int64_t SHORTEST_FRAME_PS = 5 * PICOSECONDS_PER_MS;
constexpr int64_t LONGEST_FRAME_PS = 50 * PICOSECONDS_PER_MS;

static_assert(std::is_trivially_copyable_v<Machine>, "the machine is saved as plain bytes");

// A bool read from a state is looked at as its byte: any other value than 0 or 1 is no bool,
// and loading it as one is undefined.
bool IsBool(const bool& value) {
  uint8_t byte;
  static_assert(sizeof value == sizeof byte);
  std::memcpy(&byte, &value, sizeof byte);
  return byte <= 1;
}

template <size_t N>
bool AreBools(const std::array<bool, N>& values) {
  for (const bool& value : values) {
    if (!IsBool(value)) return false;
  }
  return true;
}

bool Fails(const char** failure, const char* what) {
  *failure = what;
  return false;
}

bool KnownKey(KeyId id) { return id < KEY_ID_COUNT && FindKeyById(id) != nullptr; }

bool CheckKeyboard(const KeyboardState& keyboard, int64_t now, const char** failure) {
  const bool queueFits = keyboard.pendingHead < PENDING_EVENT_CAPACITY &&
                         keyboard.pendingCount <= PENDING_EVENT_CAPACITY &&
                         keyboard.bufferHead < KEYSTROKE_BUFFER_SIZE &&
                         keyboard.bufferCount <= KEYSTROKE_BUFFER_SIZE;
  if (!queueFits) return Fails(failure, "the keyboard's queues");
  for (size_t i = 0; i < PENDING_EVENT_CAPACITY; ++i) {
    const PendingEvent& event = keyboard.pending[i];
    const size_t age = (i + PENDING_EVENT_CAPACITY - keyboard.pendingHead) % PENDING_EVENT_CAPACITY;
    const bool waiting = age < keyboard.pendingCount;
    if (!IsBool(event.down) || event.unused != 0 || (waiting && !KnownKey(event.id))) {
      return Fails(failure, "the keyboard's waiting events");
    }
  }
  if (!AreBools(keyboard.hostDown) || !AreBools(keyboard.held) || !IsBool(keyboard.repeating) ||
      !IsBool(keyboard.consulted)) {
    return Fails(failure, "the keyboard's keys down");
  }
  // Only a key the keyboard has can be down: a frontend releases what it finds down and
  // does not hold, and a release of a key nobody knows would be logged every frame.
  for (size_t id = 0; id < KEY_ID_COUNT; ++id) {
    if ((keyboard.hostDown[id] || keyboard.held[id]) && !KnownKey(static_cast<KeyId>(id))) {
      return Fails(failure, "the keyboard's keys down");
    }
  }
  if (keyboard.repeating && keyboard.repeatKey == nullptr) {
    return Fails(failure, "the keyboard's repeating key");
  }
  // Stamped with the clock as it was, so never later than it; and a repeat comes at most
  // once a millisecond (10.9 a second, in fact) of the time the key was held.
  const bool timesFit = keyboard.repeatDownAt >= 0 && keyboard.repeatDownAt <= now &&
                        keyboard.repeatsMade >= 0 &&
                        keyboard.repeatsMade <= (now - keyboard.repeatDownAt) / PICOSECONDS_PER_MS + 1 &&
                        keyboard.lastConsultMs >= 0 &&
                        keyboard.lastConsultMs <= now / PICOSECONDS_PER_MS;
  if (!timesFit) return Fails(failure, "the keyboard's times");
  return true;
}

bool CheckVga(const Vga& vga, const char** failure) {
  const VgaSequencer& sequencer = vga.sequencer;
  const VgaGraphicsController& graphics = vga.graphics;
  const VgaCrtController& crtc = vga.crtc;
  const VgaAttributeController& attribute = vga.attribute;
  const VgaDac& dac = vga.dac;
  // The index registers as the program's writes leave them; the values kept beside the
  // registers as their writes make them (a shift of 32 or more, for one, is no shift).
  const bool indicesFit = sequencer.index < SEQ_REGISTER_COUNT &&
                          graphics.index < GC_REGISTER_COUNT &&
                          crtc.index < CRTC_REGISTER_COUNT &&
                          attribute.index < ATTR_REGISTER_COUNT;
  if (!indicesFit) return Fails(failure, "the VGA's index registers");
  if (!IsBool(sequencer.chain4) || !IsBool(attribute.dataNext) || !IsBool(dac.lastWasRead)) {
    return Fails(failure, "the VGA's flags");
  }
  const bool derivedFit =
      sequencer.writePlanes == ExpandPlaneSet(sequencer.registers[SEQ_MAP_MASK] & 0x0F) &&
      sequencer.chain4 == ((sequencer.registers[SEQ_MEMORY_MODE] & 0x08) != 0) &&
      graphics.cpuBits == graphics.registers[GC_BIT_MASK] * 0x01010101u &&
      graphics.readShift == 8u * (graphics.registers[GC_READ_MAP_SELECT] & 0x03);
  if (!derivedFit) return Fails(failure, "the VGA's write planes, bit mask or read plane");
  bool sixBits = dac.writeStep < 3 && dac.readStep < 3;
  for (const auto& entry : dac.entries) {
    for (uint8_t component : entry) sixBits = sixBits && component <= 0x3F;
  }
  for (uint8_t component : dac.written) sixBits = sixBits && component <= 0x3F;
  if (!sixBits) return Fails(failure, "the DAC");
  // A frame as a monitor would take it: what is shown lies within the totals, and the frame
  // lasts what a display mode's frame lasts.
  const DisplayTiming timing = vga.Timing();
  const auto frameDots = static_cast<int64_t>(timing.dotsPerLine * timing.linesPerFrame);
  const int64_t framePs =
      static_cast<int64_t>(static_cast<unsigned __int128>(frameDots) * 1'000'000'000'000 /
                           timing.dotClockHz);
  const bool frameFits = crtc.DisplayedCharacters() <= crtc.TotalCharacters() &&
                         crtc.DisplayedLines() <= crtc.TotalLines() &&
                         crtc.RetraceStartLine() < crtc.TotalLines() &&
                         framePs >= SHORTEST_FRAME_PS && framePs <= LONGEST_FRAME_PS;
  if (!frameFits) return Fails(failure, "the VGA's display timing");
  return true;
}

}  // namespace

size_t SavedKeyboardBytes() { return sizeof(KeyboardState) + sizeof(KeyId); }

void SaveKeyboard(StateWriter& out, const KeyboardState& keyboard) {
  // The pointer is written as null, so that a state holds nothing of this process's layout.
  KeyboardState copy = keyboard;
  copy.repeatKey = nullptr;
  out.Plain(copy);
  out.Plain(keyboard.repeatKey != nullptr ? keyboard.repeatKey->id : NO_REPEAT_KEY);
}

bool ReadSavedKeyboard(StateReader& in, KeyboardState& into, int64_t now, const char** failure) {
  KeyId repeatId = 0;
  if (!in.Plain(into) || !in.Plain(repeatId)) return Fails(failure, "cut short");
  into.repeatKey = nullptr;
  if (repeatId != NO_REPEAT_KEY) {
    into.repeatKey = FindKeyById(repeatId);
    if (into.repeatKey == nullptr) return Fails(failure, "the keyboard's repeating key");
  }
  return CheckKeyboard(into, now, failure);
}

size_t SavedMachineBytes() {
  return sizeof(Vga) + sizeof(VideoBios) + sizeof(LogicalClock) + SavedKeyboardBytes() +
         sizeof(TimeOfDay);
}

bool SaveMachine(StateWriter& out, const char** refusal) {
  if (DosFileIsOpen()) {
    *refusal = "a file is being read";
    return false;
  }
  out.Plain(machine.vga);
  out.Plain(machine.videoBios);
  out.Plain(machine.clock);
  SaveKeyboard(out, machine.keyboard);
  out.Plain(machine.timeOfDay);
  return true;
}

bool ReadSavedMachine(StateReader& in, Machine& into, const char** failure) {
  into.files = DosFiles{};
  if (!in.Plain(into.vga) || !in.Plain(into.videoBios) || !in.Plain(into.clock)) {
    return Fails(failure, "cut short");
  }
  const int64_t now = into.clock.now;
  if (now < 0 || now > LONGEST_RUN_MS * PICOSECONDS_PER_MS) {
    return Fails(failure, "the clock (past the longest run)");
  }
  if (!CheckVga(into.vga, failure)) return false;
  const VideoBios& bios = into.videoBios;
  if (FindBiosModeRegisters(bios.mode) == nullptr || bios.cursorRow < 0 ||
      bios.cursorRow >= TEXT_ROWS || bios.cursorColumn < 0 || bios.cursorColumn >= TEXT_COLUMNS) {
    return Fails(failure, "the video BIOS's mode or cursor");
  }
  if (!ReadSavedKeyboard(in, into.keyboard, now, failure)) return false;
  if (!in.Plain(into.timeOfDay)) return Fails(failure, "cut short");
  if (into.timeOfDay.startHundredths < 0 || into.timeOfDay.startHundredths >= HUNDREDTHS_PER_DAY) {
    return Fails(failure, "the time of day");
  }
  return true;
}
