// ReadControls in whole frames: the last scancode byte moves or stops the pad, F12 raises
// the brightness and reloads the palette, Esc opens the title menu.
#include "game/controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "tests/game/play_fixture.h"
#include "video/dac.h"
#include "video/display_modes.h"

namespace {

// Runs whole frames with keys pressed or released between them and checks what the last scancode
// byte did. A press sends a make code and a release the same code plus 128; the pad moves only
// while the last byte read is an arrow's make code, whatever keys are still down. SetUp keeps a
// block in the field, since an empty one would start a level and wait for a key.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlayMachine(&host);
    // A quiet frame: one block far from a ball that stands still, the pad at its start.
    SetField({{17, 14, 1}});
    GameState.ballX = 60;
    GameState.ballY = 60;
    for (int i = 1; i <= PAD_SEGMENTS; ++i) PadRing[i].trackPos = static_cast<int16_t>(4 * i + 30);
    GameState.startMarker = CONTINUE_MARKER;
  }
  void TearDown() override { StopPlayMachine(); }

  static void Press(const char* name) { KeyboardPressKey(KeyNamed(name)); }
  static void Release(const char* name) { KeyboardReleaseKey(KeyNamed(name)); }
  // Holds as long as no segment wraps: 30 frames at 5 take segment 10 from 70 to 220, and two at
  // -7 take segment 1 from 34 to 20, both inside the track of 434 units.
  static void ExpectPadAt(int offset, const char* when) {
    for (int i = 1; i <= PAD_SEGMENTS; ++i)
      EXPECT_EQ(PadRing[i].trackPos, 4 * i + 30 + offset) << when << ", segment " << i;
  }

  KeyEventsHost host;
};

TEST_F(ControlsTest, RightHeldForThirtyFramesThenReleased) {
  Press("Right");
  for (int frame = 1; frame <= 30; ++frame) {
    RunFrame();
    EXPECT_EQ(controlsScancode, 77) << "frame " << frame;
    EXPECT_EQ(GameState.padDelta, 5) << "frame " << frame;
  }
  // Thirty frames give thirty moves, so a key pressed before a frame already counts in it. The
  // release byte, 77 + 128 = 205, stops the pad in its own frame too.
  ExpectPadAt(30 * 5, "after 30 frames");
  Release("Right");
  RunFrame();
  EXPECT_EQ(controlsScancode, 205);
  EXPECT_EQ(GameState.padDelta, 0);
  RunFrame();
  ExpectPadAt(30 * 5, "after the release");
}

TEST_F(ControlsTest, LeftTurnsTheRingAnticlockwiseAtThePadSpeed) {
  GameSettings.padSpeed = 7;
  Press("Left");
  RunFrame();
  RunFrame();
  EXPECT_EQ(GameState.padDelta, -7);
  ExpectPadAt(-14, "after two frames");
}

TEST_F(ControlsTest, TheSpaceBarStopsAHeldArrow) {
  Press("Right");
  RunFrame();
  RunFrame();
  Press("Space");
  RunFrame();
  EXPECT_EQ(controlsScancode, 57);
  EXPECT_EQ(GameState.padDelta, 0);
  Release("Space");
  RunFrame();
  EXPECT_EQ(controlsScancode, 185);
  EXPECT_EQ(GameState.padDelta, 0);
  RunFrame();
  ExpectPadAt(2 * 5, "while the arrow is still held");
  EXPECT_TRUE(KeyboardKeyIsDown(KeyNamed("Right")));
  // The arrow has to come up and go down again to send a new make code. Two moves before the Space
  // bar and one now make 3 x 5.
  Release("Right");
  RunFrame();
  Press("Right");
  RunFrame();
  ExpectPadAt(3 * 5, "once the arrow sends its make code again");
}

TEST_F(ControlsTest, OtherBytesAndBothArrowsStopOrFollowTheLastCode) {
  Press("Right");
  RunFrame();
  Press("Left");  // both held: the last code wins
  RunFrame();
  EXPECT_EQ(GameState.padDelta, -5);
  Release("Right");  // releasing either one stops the pad
  RunFrame();
  EXPECT_EQ(controlsScancode, 205);
  EXPECT_EQ(GameState.padDelta, 0);
}

TEST_F(ControlsTest, KeystrokesTypedDuringPlayAreThrownAway) {
  Press("A");
  Press("B");
  RunFrame();
  EXPECT_EQ(controlsScancode, 48);
  EXPECT_EQ(TakeKey(), "");
}

// A palette whose entry k has every component k; pal.pal in the scratch folder.
void WriteRisingPalette() {
  // 24 bytes come before the entries, and each entry takes 4, the last of which stays 0: 24 + 256
  // x 4 = 1048.
  std::array<uint8_t, 1048> bytes{};
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 3; ++c) bytes[24 + 4 * k + c] = static_cast<uint8_t>(k);
  std::FILE* file = std::fopen("pal.pal", "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

int16_t DacRed(uint16_t index) {
  int16_t red = 0, green = 0, blue = 0;
  GetDacColour(index, red, green, blue);
  return red;
}

TEST_F(ControlsTest, F12HeldForFiveFramesRaisesTheBrightnessStepByStep) {
  WriteRisingPalette();
  Press("F12");
  for (int frame = 1; frame <= 5; ++frame) {
    RunFrame();
    const double brightness = 1.0 + 0.1 * frame;
    EXPECT_NEAR(GameSettings.brightness, brightness, 1e-5) << "frame " << frame;
    // A reload on every frame: source byte 100 scaled by this frame's brightness.
    EXPECT_EQ(DacRed(100), std::nearbyint(100 * 63 * GameSettings.brightness / 256.0))
        << "frame " << frame;
  }
  // A fixed number beside the formula: 100 x 63 x 1.5 / 256 = 36.9, which rounds to 37.
  EXPECT_EQ(DacRed(100), 37);
  Release("F12");
  RunFrame();
  EXPECT_NEAR(GameSettings.brightness, 1.5, 1e-5);
  EXPECT_EQ(GameState.padDelta, 0);
}

TEST_F(ControlsTest, F11LowersTheBrightnessWithoutBound) {
  WriteRisingPalette();
  // From 0.15 the second step of 0.1 passes zero.
  GameSettings.brightness = 0.15f;
  Press("F11");
  RunFrame();
  RunFrame();
  EXPECT_NEAR(GameSettings.brightness, -0.05, 1e-6);
}

TEST_F(ControlsTest, EscOpensTheTitleMenuAndThePadStandsThatFrame) {
  Press("Right");
  RunFrame();
  ExpectPadAt(5, "before Esc");
  Press("Esc");
  // The menu runs inside RunFrame, so its keys are planned beforehand: Esc comes up after 200 ms
  // and Enter answers after 1000.
  const int64_t enterAt = LogicalMs() + 1000;
  host.Up(LogicalMs() + 200, "Esc");
  host.Tap(enterAt, "Enter");  // "Continue Game"
  RunFrame();
  EXPECT_GE(LogicalMs(), enterAt) << "the menu waited for its key";
  // Esc's code is still the one kept, although Enter came later in the menu, and it is no arrow,
  // so the pad stands with Right held down.
  EXPECT_EQ(controlsScancode, 1);
  EXPECT_EQ(GameState.padDelta, 0);
  ExpectPadAt(5, "on the Esc frame");
  EXPECT_EQ(GetDrawPage(), WorkPage);
  EXPECT_TRUE(KeyboardKeyIsDown(KeyNamed("Right")));
}

}  // namespace
