// The scan-out's fast paths against its general loops, byte for byte: on every mode and
// window the video library sets, on the states around them that take the general loops, and
// on every register state a whole game reaches, each over planes of noise and as the game
// drew them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/program_entry.h"
#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/ports.h"
#include "machine/scan_out.h"
#include "machine/video_bios.h"
#include "tests/support/brakkel_run.h"
#include "video/display_modes.h"
#include "video/mode_table.h"

namespace {

const char* PathName(ScanOutPath path) {
  switch (path) {
    case ScanOutPath::General: return "general";
    case ScanOutPath::Runs256: return "runs of 256 colours";
    case ScanOutPath::TextRows: return "text rows";
  }
  return "?";
}

// Every plane byte and DAC component different from its neighbours, so a pixel taken from
// the wrong place, or a colour from the wrong entry, shows.
void FillWithNoise(uint32_t seed) {
  uint32_t state = seed;
  for (uint32_t& word : vga.memory.planes) {
    state = state * 1664525u + 1013904223u;
    word = state;
  }
  for (auto& entry : vga.dac.entries) {
    for (uint8_t& component : entry) {
      state = state * 1664525u + 1013904223u;
      component = static_cast<uint8_t>(state >> 26);
    }
  }
}

// The first difference between two pictures, in words; empty when they are the same.
std::string Difference(const Picture& fast, const Picture& general) {
  if (fast.width != general.width || fast.height != general.height) {
    return "size " + std::to_string(fast.width) + " x " + std::to_string(fast.height) +
           ", the general loops' " + std::to_string(general.width) + " x " +
           std::to_string(general.height);
  }
  if (fast.pixels.size() != general.pixels.size()) return "the pixel buffers' lengths";
  for (size_t i = 0; i < fast.pixels.size(); ++i) {
    if (fast.pixels[i] != general.pixels[i]) {
      return "pixel (" + std::to_string(i % fast.width) + ", " + std::to_string(i / fast.width) +
             ") is " + std::to_string(fast.pixels[i]) + ", the general loops' " +
             std::to_string(general.pixels[i]);
    }
  }
  if (std::memcmp(fast.dac, general.dac, sizeof fast.dac) != 0) return "the DAC";
  return "";
}

// The scan-out both ways into pictures that hold a different earlier picture, as a host's
// picture does from frame to frame; the difference, if any.
std::string FastAgainstGeneral() {
  Picture fast, general;
  fast.width = general.width = 7;
  fast.height = general.height = 3;
  fast.pixels.assign(21, 0xAB);
  general.pixels.assign(21, 0xCD);
  RenderDisplayedPicture(fast);
  RenderDisplayedPictureInGeneral(general);
  const std::string first = Difference(fast, general);
  if (!first.empty()) return first;
  // Again into the pictures of the right size, now holding the last frame.
  std::memset(fast.pixels.data(), 0x5A, fast.pixels.size());
  RenderDisplayedPicture(fast);
  return Difference(fast, general);
}

// Puts a start address in force at a retrace and a panning at the frame after it, as the
// library's ScrollWindow does, whatever the registers say.
void ShowAt(uint16_t start, uint8_t panning) {
  outw(PORT_CRTC_INDEX, static_cast<uint16_t>((start & 0xFF) << 8 | CRTC_START_ADDRESS_LOW));
  outw(PORT_CRTC_INDEX, static_cast<uint16_t>((start & 0xFF00) | CRTC_START_ADDRESS_HIGH));
  inb(PORT_INPUT_STATUS_1);
  outb(PORT_ATTRIBUTE, 0x20 | ATTR_PIXEL_PANNING);
  outb(PORT_ATTRIBUTE, panning);
  WaitRetrace();
  WaitRetrace();
}

struct RegisterCase {
  const char* name;
  void (*set)();
  ScanOutPath path;
};

void PrintTo(const RegisterCase& c, std::ostream* out) { *out << c.name; }

class ScanOutPaths : public ::testing::TestWithParam<RegisterCase> {
 protected:
  void SetUp() override {
    ResetMachine();
    VideoState = {};
  }
};

TEST_P(ScanOutPaths, TheFastPathEqualsTheGeneralLoops) {
  const RegisterCase c = GetParam();
  c.set();
  ASSERT_EQ(ChosenScanOutPath(), c.path)
      << "took " << PathName(ChosenScanOutPath()) << ", not " << PathName(c.path);
  for (const uint32_t seed : {1u, 77u}) {
    FillWithNoise(seed);
    EXPECT_EQ(FastAgainstGeneral(), "") << "noise " << seed;
  }
}

// The modes of the mode table on the shown page's start, and windows scrolled across them.
void OpenEachMode(int mode) { ASSERT_EQ(OpenMode(static_cast<uint16_t>(mode)), -1); }

INSTANTIATE_TEST_SUITE_P(
    States, ScanOutPaths,
    ::testing::Values(
        // The game's own: the machine as switched on (the text screen), mode 4 at each of
        // its three pages, and the credit line's text screen.
        RegisterCase{"SwitchedOnTextScreen", [] {}, ScanOutPath::TextRows},
        RegisterCase{"ModeFourPageZero", [] { OpenEachMode(4); }, ScanOutPath::Runs256},
        RegisterCase{"ModeFourPageOne", [] { OpenEachMode(4); ShowPage(1); }, ScanOutPath::Runs256},
        RegisterCase{"ModeFourPageTwo", [] { OpenEachMode(4); ShowPage(2); }, ScanOutPath::Runs256},
        RegisterCase{"TextAfterTheSixteenColourMode",
                     [] { BiosSetMode(BIOS_MODE_640X350_16); BiosSetMode(BIOS_MODE_TEXT_80X25);
                          BiosPrintLine("a line"); },
                     ScanOutPath::TextRows},
        // Every other mode the library opens, and windows moved by whole offsets.
        RegisterCase{"Mode0", [] { OpenEachMode(0); }, ScanOutPath::Runs256},
        RegisterCase{"Mode1", [] { OpenEachMode(1); }, ScanOutPath::Runs256},
        RegisterCase{"Mode2", [] { OpenEachMode(2); }, ScanOutPath::Runs256},
        RegisterCase{"Mode3", [] { OpenEachMode(3); }, ScanOutPath::Runs256},
        RegisterCase{"Mode5", [] { OpenEachMode(5); }, ScanOutPath::Runs256},
        RegisterCase{"Mode6", [] { OpenEachMode(6); }, ScanOutPath::Runs256},
        RegisterCase{"Mode7", [] { OpenEachMode(7); }, ScanOutPath::Runs256},
        RegisterCase{"WideVirtualScreenWindow",
                     [] { ASSERT_EQ(OpenModeSized(4, 640, 400, 1), -1); ScrollWindow(0, 100, 37); WaitRetrace(); },
                     ScanOutPath::Runs256},
        // Rows that run past 64 KB take the general pixels inside the fast path.
        RegisterCase{"RowsWrapPastTheEnd", [] { OpenEachMode(4); ShowAt(65500, 0); },
                     ScanOutPath::Runs256},
        RegisterCase{"ARowWrapsByOneOffset", [] { OpenEachMode(4); ShowAt(65536 - 79, 0); },
                     ScanOutPath::Runs256},
        RegisterCase{"ARowEndsAtTheLastOffset", [] { OpenEachMode(4); ShowAt(65536 - 80 * 3, 0); },
                     ScanOutPath::Runs256},
        // The general loops' own: a panned window, chain-4's doubleword addressing, word
        // addressing, 16 colours, and a sequencer held in reset.
        RegisterCase{"PannedByOnePixel",
                     [] { ASSERT_EQ(OpenModeSized(4, 640, 400, 1), -1); ScrollWindow(0, 101, 37); WaitRetrace(); },
                     ScanOutPath::General},
        RegisterCase{"PannedByThreePixels", [] { OpenEachMode(4); ShowAt(19200, 6); },
                     ScanOutPath::General},
        RegisterCase{"PanningOddBitIgnored", [] { OpenEachMode(4); ShowAt(19200, 1); },
                     ScanOutPath::Runs256},
        RegisterCase{"BiosMode13", [] { BiosSetMode(BIOS_MODE_320X200_256); },
                     ScanOutPath::General},
        RegisterCase{"WordAddressing256",
                     [] { OpenEachMode(4); outw(PORT_CRTC_INDEX, 0xA317); WaitRetrace(); },
                     ScanOutPath::General},
        RegisterCase{"SixteenColours", [] { BiosSetMode(BIOS_MODE_640X350_16); },
                     ScanOutPath::General},
        RegisterCase{"ModeFourInReset", [] { OpenEachMode(4); outw(PORT_SEQUENCER_INDEX, 0x0100); },
                     ScanOutPath::Runs256},
        // Text screens the BIOS does not set: a start near the end, byte addressing, and
        // a row longer than a line, in reset.
        RegisterCase{"TextStartsNearTheEnd", [] { ShowAt(65000, 0); }, ScanOutPath::TextRows},
        RegisterCase{"TextByteAddressed",
                     [] { outw(PORT_CRTC_INDEX, 0xE317); ShowAt(123, 0); },
                     ScanOutPath::TextRows},
        RegisterCase{"TextNarrowOffsetInReset",
                     [] { outw(PORT_CRTC_INDEX, 0x1113); outw(PORT_SEQUENCER_INDEX, 0x0100); },
                     ScanOutPath::TextRows}),
    [](const ::testing::TestParamInfo<RegisterCase>& info) { return info.param.name; });

// What the scan-out reads besides memory and the DAC: the registers and the latched start
// address and panning.
struct ScanOutRegisters {
  VgaSequencer sequencer;
  VgaGraphicsController graphics;
  VgaCrtController crtc;
  VgaAttributeController attribute;
  uint16_t shownStartAddress;
  uint8_t shownPanning;

  static ScanOutRegisters Now() {
    return {vga.sequencer, vga.graphics, vga.crtc, vga.attribute, vga.shownStartAddress,
            vga.shownPanning};
  }
  void PutInPlace() const {
    vga.sequencer = sequencer;
    vga.graphics = graphics;
    vga.crtc = crtc;
    vga.attribute = attribute;
    vga.shownStartAddress = shownStartAddress;
    vga.shownPanning = shownPanning;
  }
  // The bytes the scan-out reads, as a key (the write side's registers and the indices
  // change all through a frame and show nothing).
  std::string Key() const {
    std::string key;
    auto add = [&key](const void* bytes, size_t size) {
      key.append(static_cast<const char*>(bytes), size);
    };
    add(&sequencer.registers[SEQ_RESET], 1);
    add(&graphics.registers[GC_MISCELLANEOUS], 1);
    add(crtc.registers, sizeof crtc.registers);
    add(attribute.registers, sizeof attribute.registers);
    add(&shownStartAddress, sizeof shownStartAddress);
    add(&shownPanning, sizeof shownPanning);
    return key;
  }
};

// Through the menus (Setup and its Back, How to play, About), then games: Space every 300 ms
// chooses Start Game and ends each message, the ring turns both ways, F11 and F12 change the
// brightness, and a ball is lost now and then. Level 1 plays for half a minute; from then
// on each level is emptied as soon as it is in play, and the fifth ends the program on the
// credit line's text screen. At every frame the picture is taken both ways and compared, and
// the registers it was taken under are kept.
class ComparingHost : public HostLink {
 public:
  void KeyboardPoll() override {
    const int64_t ms = LogicalMs();
    while (next_ < std::size(MENU_KEYS) && MENU_KEYS[next_].ms <= ms) {
      Tap(MENU_KEYS[next_].key);
      ++next_;
    }
    if (next_ == std::size(MENU_KEYS) && ms >= nextSpace_) {
      Tap("Space");
      nextSpace_ = ms + 300;
      // Held a second in turn: right, left, nothing (the ball is then often lost).
      const int phase = static_cast<int>(ms / 1000 % 3);
      Hold("Right", phase == 0);
      Hold("Left", phase == 1);
      if (ms / 300 % 23 == 0) Tap("F11");
      if (ms / 300 % 29 == 0) Tap("F12");
    }
    if (ms > 600000) throw std::runtime_error("the game did not end within ten minutes");
  }
  void Retrace() override {
    Compare("a frame at " + std::to_string(LogicalMs()) + " ms");
    if (GameState.levelNumber < 1) return;
    if (levelsSeen.empty() || levelsSeen.back() != GameState.levelNumber) {
      levelsSeen.push_back(GameState.levelNumber);
    }
    if (LogicalMs() > 40000) {
      for (auto& row : BlockField)
        for (int16_t& cell : row) cell = 0;
    }
  }
  void Compare(const std::string& when) {
    ++frames;
    const std::string difference = FastAgainstGeneral();
    if (!difference.empty() && failures.size() < 5) failures.push_back(when + ": " + difference);
    const ScanOutRegisters registers = ScanOutRegisters::Now();
    states.try_emplace(registers.Key(), registers);
  }

  int frames = 0;
  std::vector<int> levelsSeen;
  std::vector<std::string> failures;
  std::map<std::string, ScanOutRegisters> states;

 private:
  struct MenuKey {
    int64_t ms;
    const char* key;
  };
  // The title menu is up within a second; each choice after the last has shown its screen.
  static constexpr MenuKey MENU_KEYS[] = {
      {1500, "Down"},  {1600, "Enter"},                                      // Setup
      {2500, "Down"},  {2600, "Down"},  {2700, "Down"}, {2800, "Down"},
      {2900, "Down"},  {3000, "Down"},  {3100, "Enter"},                     // Back
      {4000, "Down"},  {4100, "Down"},  {4200, "Enter"},                     // How to play
      {5000, "Space"}, {5500, "Space"}, {6000, "Space"},
      {7000, "Down"},  {7100, "Down"},  {7200, "Down"}, {7300, "Enter"},     // About
      {8000, "Space"}, {8500, "Space"},
  };
  static void Tap(const char* name) {
    const KeyId id = FindKeyByName(name)->id;
    KeyboardPressKey(id);
    KeyboardReleaseKey(id);
  }
  static void Hold(const char* name, bool down) {
    const KeyId id = FindKeyByName(name)->id;
    if (down != KeyboardKeyIsDown(id)) {
      if (down) {
        KeyboardPressKey(id);
      } else {
        KeyboardReleaseKey(id);
      }
    }
  }
  size_t next_ = 0;
  int64_t nextSpace_ = 0;
};

TEST(ScanOutOfAWholeGame, EveryFrameAndEveryStateItReachesEqualTheGeneralLoops) {
  BrakkelRunFolder run;
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(run.data().c_str()), 0);
  ResetMachine();
  ComparingHost host;
  host.Compare("the switched-on machine");
  SetHostLink(&host);
  testing::internal::CaptureStdout();
  const int exitCode = RunProgram();
  testing::internal::GetCapturedStdout();
  SetHostLink(nullptr);
  host.Compare("the credit line's screen");
  ASSERT_EQ(chdir(previous), 0);
  free(previous);

  ASSERT_EQ(exitCode, 0) << "the game did not reach its end";
  EXPECT_EQ(GameState.levelNumber, 6);
  EXPECT_EQ(host.failures, std::vector<std::string>{});
  EXPECT_EQ(host.levelsSeen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_GT(host.frames, 2000);

  // The game shows text screens and its screen page in mode 4; each state takes a fast path
  // and equals the general loops over noise too.
  int text = 0, runs = 0;
  for (const auto& [key, registers] : host.states) {
    registers.PutInPlace();
    const ScanOutPath path = ChosenScanOutPath();
    EXPECT_NE(path, ScanOutPath::General)
        << "a state of the game at start address " << registers.shownStartAddress;
    (path == ScanOutPath::TextRows ? text : runs) += 1;
    FillWithNoise(registers.shownStartAddress);
    EXPECT_EQ(FastAgainstGeneral(), "") << "at start address " << registers.shownStartAddress;
  }
  EXPECT_GE(text, 1);
  EXPECT_GE(runs, 1);
}

}  // namespace
