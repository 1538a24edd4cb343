/*
 * Sets up the game's machine and program state inside the test process, feeds it keys and reads
 * results back as pixels. StartInProcessMachine comes first, since it resets the state and opens
 * the display mode; test sprites and the solid font are then written into the game's global
 * tables. Keys arrive either at once through QueueKeys or by logical time through TimedKeysHost,
 * whose events go out as KeyboardPoll is called. StopInProcessMachine detaches the host.
 */
#include "tests/support/in_process_machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "assets/font_loader.h"
#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/text_drawing.h"

namespace {

// Each character has 8 row bytes at code * 8: 'A' (65) sets bytes 520 to 527 to 0xFF, while the
// space (32) leaves 256 to 263 clear. Printed text thus shows as full cells, whatever the letter.
constexpr std::array<uint8_t, 1024> MakeSolidFont() {
  std::array<uint8_t, 1024> font{};
  for (int code = 0; code < 128; ++code)
    for (int row = 0; row < 8; ++row) font[code * 8 + row] = code == ' ' ? 0 : 0xFF;
  return font;
}

constexpr std::array<uint8_t, 1024> SolidFontTable = MakeSolidFont();

// One folder for the whole test program, removed when it ends.
void EnterScratchFolder() {
  // The folder is made on the first call only, but every call changes into it. A failed assertion
  // returns from this function alone, so the caller carries on.
  static const ScratchFolder folder("machine");
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
}

// The pixels are packed from the start of the buffer, 10 by 10 filling its first 100 bytes, so
// width * height must not exceed the buffer. Clearing it first removes what a larger image left.
void FillSlot(int slot, int16_t width, int16_t height, uint8_t colour) {
  SpriteSlot& image = SpriteTable[slot];
  std::memset(image.pixels, 0, sizeof image.pixels);
  std::memset(image.pixels, colour, static_cast<size_t>(width * height));
  image.width = width;
  image.height = height;
}

}  // namespace

void TimedKeysHost::Down(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), true, false});
}
void TimedKeysHost::Up(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), false, true});
}
void TimedKeysHost::Tap(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), true, true});
}

// With firstMs 1000, intervalMs 500 and three names, the taps fall at 1000, 1500 and 2000.
void TimedKeysHost::AddEvery(int64_t firstMs, int64_t intervalMs,
                             std::initializer_list<const char*> names) {
  int64_t at = firstMs;
  for (const char* name : names) {
    Tap(at, name);
    at += intervalMs;
  }
}

// Only the next undelivered event is looked at, so events must be added in time order; one added
// with an earlier time waits behind those before it. If the clock has jumped past several, they
// all go out in this one poll.
void TimedKeysHost::KeyboardPoll() {
  const int64_t now = LogicalMs();
  while (next_ < events_.size() && events_[next_].atMs <= now) {
    const Event& event = events_[next_++];
    if (event.down) KeyboardPressKey(event.key);
    if (event.up) KeyboardReleaseKey(event.key);
  }
  // With the last event at 2000 and runOutAfterMs_ at 500, the first poll past 2500 throws, which
  // breaks out of a game loop still waiting for keys. A negative value turns this off.
  if (runOutAfterMs_ >= 0 && now > LastPressMs() + runOutAfterMs_) throw KeysRanOut{};
}

int64_t TimedKeysHost::LastPressMs() const {
  return events_.empty() ? 0 : events_.back().atMs;
}

void StartInProcessMachine(HostLink* host) {
  EnterScratchFolder();
  SetHostLink(host);
  ResetMachine();
  ResetProgramState();
  // Set after ResetProgramState, so that the reset cannot undo it.
  GameState.levelCount = ReadLevelCount();
  ASSERT_NE(OpenMode(4), 0);
  SetDrawPage(WorkPage);
}

void StopInProcessMachine() { SetHostLink(nullptr); }

void UseTestSprites() {
  FillSlot(1, 10, 10, BALL_COLOUR);
  FillSlot(2, 10, 10, PAD_COLOUR);
  // Slots 3 to 10 get colours 203 to 210, one each, so a test can tell from a colour which slot
  // was drawn.
  for (int slot = 3; slot <= 10; ++slot) FillSlot(slot, 20, 12, static_cast<uint8_t>(200 + slot));
}

void UseSolidFont() {
  std::copy(SolidFontTable.begin(), SolidFontTable.end(), FontBuffer);
  SetFontHalf(GAME_FONT, 0);
}

KeyId KeyNamed(const char* name) {
  const KeyInfo* key = FindKeyByName(name);
  if (key == nullptr) {
    ADD_FAILURE() << "no key named " << name;
    return 0;
  }
  return key->id;
}

void QueueKeys(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    KeyboardPressKey(KeyNamed(name));
    KeyboardReleaseKey(KeyNamed(name));
  }
}

// Both top and bottom are included. Pixels at (12, 5) and (10, 6) give left 10, right 12, top 5,
// bottom 6 and count 2; a count below the box's area means other colours lie inside it. Without a
// match, found stays unset.
ColourBox FindColour(uint8_t colour, int top, int bottom) {
  ColourBox box;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != colour) continue;
      if (!box.found) box = {true, x, y, x, y, 0};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

ColourBox FindColourOnPage(uint16_t page, uint8_t colour, int top, int bottom) {
  // FindColour has no page of its own to choose, so the draw page is switched for the search and
  // put back afterwards for the game's later drawing.
  const uint16_t previous = GetDrawPage();
  SetDrawPage(page);
  const ColourBox box = FindColour(colour, top, bottom);
  SetDrawPage(previous);
  return box;
}
