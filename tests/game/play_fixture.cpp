#include "tests/game/play_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "assets/palette_loader.h"
#include "assets/sprite_table.h"
#include "game/game_state.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/time_of_day.h"
#include "tests/support/scratch_folder.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// One folder for the whole test program, removed when it ends.
void EnterScratchFolder() {
  static const ScratchFolder folder("game");
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
}

void FillSlot(int slot, int16_t width, int16_t height, uint8_t colour) {
  SpriteSlot& image = SpriteTable[slot];
  std::memset(image.pixels, 0, sizeof image.pixels);
  std::memset(image.pixels, colour, static_cast<size_t>(width * height));
  image.width = width;
  image.height = height;
}

}  // namespace

void KeyEventsHost::Down(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), true, false});
}
void KeyEventsHost::Up(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), false, true});
}
void KeyEventsHost::Tap(int64_t atMs, const char* keyName) {
  events_.push_back({atMs, KeyNamed(keyName), true, true});
}

void KeyEventsHost::KeyboardPoll() {
  while (next_ < events_.size() && events_[next_].atMs <= LogicalMs()) {
    const Event& event = events_[next_++];
    if (event.down) KeyboardPressKey(event.key);
    if (event.up) KeyboardReleaseKey(event.key);
  }
}

void StartPlayMachine(KeyEventsHost* host) {
  EnterScratchFolder();
  SetHostLink(host);
  ResetMachine();
  ResetProgramState();
  GameState.levelCount = ReadLevelCount();
  ASSERT_NE(OpenMode(4), 0);
  SetDrawPage(WorkPage);
  FillSlot(1, 10, 10, BALL_COLOUR);
  FillSlot(2, 10, 10, PAD_COLOUR);
  for (int slot = 3; slot <= 10; ++slot) FillSlot(slot, 20, 12, static_cast<uint8_t>(200 + slot));
}

void StopPlayMachine() { SetHostLink(nullptr); }

KeyId KeyNamed(const char* name) {
  const KeyInfo* key = FindKeyByName(name);
  if (key == nullptr) {
    ADD_FAILURE() << "no key named " << name;
    return 0;
  }
  return key->id;
}

uint32_t StateBeforeRandom(uint32_t value) {
  constexpr uint32_t mask = (1u << 24) - 1;
  // The multiplier is odd, so it has an inverse modulo 2^24 (Newton's iteration).
  const uint64_t a = 16598013;
  uint64_t inverse = a;
  for (int i = 0; i < 5; ++i) inverse = inverse * (2 - a * inverse) & mask;
  return static_cast<uint32_t>(((value - 12820163ull) & mask) * inverse & mask);
}

void SetField(std::initializer_list<PlacedBlock> blocks) {
  for (auto& row : BlockField)
    for (int16_t& cell : row) cell = 0;
  for (const PlacedBlock& block : blocks)
    BlockField[block.row][block.column] = static_cast<int16_t>(block.value);
}

ColourBox FindColourOnPage(uint16_t page, uint8_t colour) {
  const uint16_t previous = GetDrawPage();
  SetDrawPage(page);
  ColourBox box;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != colour) continue;
      if (box.count == 0) box = {0, x, y, x, y};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  SetDrawPage(previous);
  return box;
}
