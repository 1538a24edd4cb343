// The machine in a saved state: every machine a run leaves (each display mode, a key held and
// repeating) reads back as it was; one with any value no run leaves is refused, saying what.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/ports.h"
#include "machine/saved_machine.h"
#include "machine/video_bios.h"
#include "video/display_modes.h"
#include "video/mode_table.h"

namespace {

// A key id inside the keyboard's tables that no key has.
KeyId UnknownKeyId() {
  // The scan starts at 1 because 0 is no key's id and is what this function returns on failure.
  // The first gap in the table wins, so the id stays inside arrays of KEY_ID_COUNT entries and can
  // index held and hostDown.
  for (size_t id = 1; id < KEY_ID_COUNT; ++id) {
    if (FindKeyById(static_cast<KeyId>(id)) == nullptr) return static_cast<KeyId>(id);
  }
  ADD_FAILURE() << "every key id is a key";
  return 0;
}

// Saves the global machine, not one passed in, so a caller puts the state it wants into machine
// first. Saving has to succeed even for a damaged machine: these tests expect the refusal from the
// reading side.
std::vector<uint8_t> SavedBytes() {
  std::vector<uint8_t> bytes(SavedMachineBytes());
  StateWriter out(bytes.data(), bytes.size());
  const char* refusal = nullptr;
  EXPECT_TRUE(SaveMachine(out, &refusal)) << refusal;
  EXPECT_FALSE(out.Overflowed());
  return bytes;
}

// Reads the bytes back; the failure, or "" when they read.
std::string ReadBack(const std::vector<uint8_t>& bytes, Machine& into) {
  // The failure text starts as a placeholder, so a refusal that sets no reason still comes back
  // non-empty and cannot be mistaken for a successful read.
  StateReader in(bytes.data(), bytes.size());
  const char* failure = "(none given)";
  return ReadSavedMachine(in, into, &failure) ? "" : failure;
}

// Both tests read into this one, so a refused or half-finished read leaves the live machine alone.
Machine scratch;

// A key down long enough to repeat, the keyboard polled all the while, and a retrace waited.
void HoldAKeyAWhile() {
  // Taken in by the first poll of the loop below. Repeats then fall due about 500, 592, 684 and
  // 776 ms after the press, so 800 ms of polling is enough to leave a machine that is in the
  // middle of repeating.
  KeyboardPressKey(FindKeyByName("Right")->id);
  for (int ms = 0; ms < 800; ++ms) {
    ReadScancodePort();
    AdvanceLogicalClockTo(LogicalNow() + PICOSECONDS_PER_MS);
  }
  // A failed ASSERT returns from this helper only; the calling test goes on with whatever state
  // was reached.
  ASSERT_GT(machine.keyboard.repeatsMade, 0) << "the key repeats";
  // This leaves an entry at pendingHead, which the case that damages a waiting event's key
  // overwrites.
  KeyboardPressKey(FindKeyByName("Space")->id);  // waiting for the next poll
  WaitRetrace();
}

// The lines the BIOS prints go nowhere.
class QuietHost : public HostLink {
  void PrintLine(const char*) override {}
};
QuietHost quiet;

TEST(SavedMachine, EveryModeARunLeavesReadsBackAsItWas) {
  struct Case {
    std::string what;
    std::function<void()> open;
  };
  std::vector<Case> cases = {
      {"power-on text mode", [] {}},
      {"BIOS mode 13h", [] { BiosSetMode(BIOS_MODE_320X200_256); }},
      {"BIOS mode 10h", [] { BiosSetMode(BIOS_MODE_640X350_16); }},
  };
  // Looping to MODE_COUNT brings a newly added mode into the test without an edit here.
  for (uint16_t mode = 0; mode < MODE_COUNT; ++mode) {
    cases.push_back({"unchained mode " + std::to_string(mode), [mode] { OpenMode(mode); }});
  }
  SetHostLink(&quiet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from power-on state, so nothing set by the previous mode can reach the
    // bytes being compared.
    ResetMachine();
    c.open();
    HoldAKeyAWhile();
    BiosPrintLine("a line");
    const std::vector<uint8_t> bytes = SavedBytes();
    ASSERT_EQ(ReadBack(bytes, scratch), "");
    // SavedBytes looks at the global machine, so the copy read back has to become the live one
    // before it is saved again.
    machine = scratch;
    EXPECT_TRUE(SavedBytes() == bytes) << "read back, it saves the same bytes";
  }
  SetHostLink(nullptr);
}

// Writes a byte into a bool's storage, as a state's bytes can hold it.
void PutByte(bool& flag, uint8_t byte) { std::memcpy(&flag, &byte, 1); }

// Each case damages one aspect of a machine that reads correctly, saves it, and expects the read
// to fail with a reason containing the case's failure text.
TEST(SavedMachine, AValueNoRunLeavesIsRefusedSayingWhat) {
  ResetMachine();
  // An unchained mode is needed here: the case that sets chain4 to true is a contradiction only
  // while the register says it is off.
  OpenMode(4);
  HoldAKeyAWhile();
  const Machine real = machine;
  const int64_t now = real.clock.now;
  struct Case {
    const char* what;
    std::function<void(Machine&)> damage;
    const char* failure;
  };
  // Many values are the first one out of range: an index equal to its register count, 0x40 in a
  // six-bit DAC entry, a step of 3 where the steps are 0 to 2. Flag bytes use values other than 0
  // and 1, written through PutByte because a plain assignment would turn them into true.
  const Case cases[] = {
      {"sequencer index", [](Machine& m) { m.vga.sequencer.index = SEQ_REGISTER_COUNT; }, "index"},
      {"CRTC index", [](Machine& m) { m.vga.crtc.index = CRTC_REGISTER_COUNT; }, "index"},
      {"graphics index", [](Machine& m) { m.vga.graphics.index = GC_REGISTER_COUNT; }, "index"},
      {"attribute index", [](Machine& m) { m.vga.attribute.index = ATTR_REGISTER_COUNT; }, "index"},
      {"chain-4 byte", [](Machine& m) { PutByte(m.vga.sequencer.chain4, 2); }, "flags"},
      {"flip-flop byte", [](Machine& m) { PutByte(m.vga.attribute.dataNext, 0x80); }, "flags"},
      {"DAC read flag byte", [](Machine& m) { PutByte(m.vga.dac.lastWasRead, 2); }, "flags"},
      {"write planes", [](Machine& m) { m.vga.sequencer.writePlanes ^= 0x100; }, "write planes"},
      {"chain-4 against its register", [](Machine& m) { m.vga.sequencer.chain4 = true; },
       "write planes"},
      {"read shift of 32", [](Machine& m) { m.vga.graphics.readShift = 32; }, "read plane"},
      {"bit mask", [](Machine& m) { m.vga.graphics.cpuBits ^= 1; }, "bit mask"},
      {"DAC write step", [](Machine& m) { m.vga.dac.writeStep = 3; }, "DAC"},
      {"DAC read step", [](Machine& m) { m.vga.dac.readStep = 3; }, "DAC"},
      {"DAC entry of 7 bits", [](Machine& m) { m.vga.dac.entries[200][2] = 0x40; }, "DAC"},
      {"DAC held component", [](Machine& m) { m.vga.dac.written[1] = 0xFF; }, "DAC"},
      {"two-line frame",
       [](Machine& m) {
         // The register holds the frame's lines minus two, with its high bits in the overflow
         // register, so zero in both means two lines.
         m.vga.crtc.registers[CRTC_VERTICAL_TOTAL] = 0;
         m.vga.crtc.registers[CRTC_OVERFLOW] = 0;
       },
       "timing"},
      {"shown wider than the line",
       [](Machine& m) { m.vga.crtc.registers[CRTC_HORIZONTAL_DISPLAY_END] = 0xF0; }, "timing"},
      {"a frame of a tenth of a second",
       [](Machine& m) {
         // 0xFF gives 255 + 5 = 260 characters a line. Overflow bits 0 and 5 (0x21) are bits 8 and
         // 9 of the vertical total, making it 1023, or 1025 lines.
         m.vga.crtc.registers[CRTC_HORIZONTAL_TOTAL] = 0xFF;
         m.vga.crtc.registers[CRTC_VERTICAL_TOTAL] = 0xFF;
         m.vga.crtc.registers[CRTC_OVERFLOW] |= 0x21;
       },
       "timing"},
      {"BIOS mode", [](Machine& m) { m.videoBios.mode = 0x12; }, "video BIOS"},
      {"cursor row", [](Machine& m) { m.videoBios.cursorRow = 25; }, "video BIOS"},
      {"cursor column", [](Machine& m) { m.videoBios.cursorColumn = -1; }, "video BIOS"},
      {"clock near its end",
       [](Machine& m) { m.clock.now = std::numeric_limits<int64_t>::max() - 1000; }, "clock"},
      {"clock past 100 days",
       [](Machine& m) { m.clock.now = LONGEST_RUN_MS * PICOSECONDS_PER_MS + 1; }, "clock"},
      {"clock before the start", [](Machine& m) { m.clock.now = -1; }, "clock"},
      {"queue head", [](Machine& m) { m.keyboard.pendingHead = PENDING_EVENT_CAPACITY; }, "queues"},
      {"buffer count", [](Machine& m) { m.keyboard.bufferCount = KEYSTROKE_BUFFER_SIZE + 1; },
       "queues"},
      {"a waiting event's key",
       [](Machine& m) { m.keyboard.pending[m.keyboard.pendingHead].id = 0x7FFF; }, "waiting"},
      {"a waiting event's down byte",
       [](Machine& m) { PutByte(m.keyboard.pending[3].down, 2); }, "waiting"},
      {"a key-down byte", [](Machine& m) { PutByte(m.keyboard.held[30], 2); }, "keys down"},
      {"a host key-down byte", [](Machine& m) { PutByte(m.keyboard.hostDown[30], 0xFF); },
       "keys down"},
      // The fault a fuzzer found: a frontend released such a key every frame, logging it.
      {"a key nobody has, down", [](Machine& m) { m.keyboard.hostDown[UnknownKeyId()] = true; },
       "keys down"},
      {"a key nobody has, held", [](Machine& m) { m.keyboard.held[UnknownKeyId()] = true; },
       "keys down"},
      {"repeating without a key",
       [](Machine& m) {
         m.keyboard.repeating = true;
         m.keyboard.repeatKey = nullptr;
       },
       "repeating key"},
      {"key down after now", [now](Machine& m) { m.keyboard.repeatDownAt = now + 1; }, "times"},
      {"repeats made below zero",
       [](Machine& m) { m.keyboard.repeatsMade = std::numeric_limits<int64_t>::min(); }, "times"},
      {"more repeats than ms held", [now](Machine& m) {
         // The limit scales with the time held: a key down for 800 ms would get 802 repeats here.
         m.keyboard.repeatsMade = (now - m.keyboard.repeatDownAt) / PICOSECONDS_PER_MS + 2;
       }, "times"},
      {"consulted after now",
       [now](Machine& m) { m.keyboard.lastConsultMs = now / PICOSECONDS_PER_MS + 1; }, "times"},
      {"time of day", [](Machine& m) { m.timeOfDay.startHundredths = HUNDREDTHS_PER_DAY; },
       "time of day"},
      {"time of day below zero", [](Machine& m) { m.timeOfDay.startHundredths = -1; },
       "time of day"},
  };
  // The undamaged machine must read first; otherwise a refusal below could come from something
  // other than the damage.
  machine = real;
  ASSERT_EQ(ReadBack(SavedBytes(), scratch), "") << "the real machine reads";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from the real machine keeps one case's damage out of the next.
    machine = real;
    c.damage(machine);
    const std::vector<uint8_t> bytes = SavedBytes();
    const std::string failure = ReadBack(bytes, scratch);
    // A damaged machine that was accepted gives an empty string, in which the text is not found,
    // so that fails too.
    EXPECT_NE(failure.find(c.failure), std::string::npos) << "refused as: " << failure;
  }
  // The last case left its damage in the live machine; restoring it makes the missing final byte
  // the sole reason to refuse.
  machine = real;
  std::vector<uint8_t> shortened = SavedBytes();
  shortened.pop_back();
  EXPECT_EQ(ReadBack(shortened, scratch), "cut short");
}

}  // namespace
