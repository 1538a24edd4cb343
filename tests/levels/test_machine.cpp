// The machine set up for the screen tests.
#include "tests/levels/test_machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "assets/font_loader.h"
#include "assets/palette_loader.h"
#include "game/game_state.h"
#include "game/program_state.h"
#include "levels/level_data.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/time_of_day.h"
#include "tests/support/scratch_folder.h"
#include "video/dac.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"
#include "video/text_drawing.h"

namespace {

constexpr std::array<uint8_t, 1024> MakeSolidFont() {
  std::array<uint8_t, 1024> font{};
  for (int code = 0; code < 128; ++code)
    for (int row = 0; row < 8; ++row) font[code * 8 + row] = code == ' ' ? 0 : 0xFF;
  return font;
}

constexpr std::array<uint8_t, 1024> SolidFontTable = MakeSolidFont();

KeyScheduleHost idleHost;

// One folder for the whole test program, removed when it ends.
void EnterScratchFolder() {
  static const ScratchFolder folder("flow");
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
}

}  // namespace

void KeyScheduleHost::Add(int64_t atMs, const char* keyName) {
  presses_.push_back({atMs, KeyNamed(keyName)});
}

void KeyScheduleHost::AddEvery(int64_t firstMs, int64_t intervalMs,
                               std::initializer_list<const char*> names) {
  int64_t at = firstMs;
  for (const char* name : names) {
    Add(at, name);
    at += intervalMs;
  }
}

void KeyScheduleHost::KeyboardPoll() {
  const int64_t now = LogicalMs();
  while (next_ < presses_.size() && presses_[next_].atMs <= now) {
    KeyboardPressKey(presses_[next_].key);
    KeyboardReleaseKey(presses_[next_].key);
    ++next_;
  }
  if (now > LastPressMs() + KEYS_RUN_OUT_AFTER_MS) throw KeysRanOut{};
}

int64_t KeyScheduleHost::LastPressMs() const {
  return presses_.empty() ? 0 : presses_.back().atMs;
}

void StartTestMachine() {
  EnterScratchFolder();
  SetHostLink(&idleHost);
  ResetMachine();
  ResetProgramState();
  GameState.levelCount = ReadLevelCount();
  ASSERT_NE(OpenMode(4), 0);
  std::copy(SolidFontTable.begin(), SolidFontTable.end(), FontBuffer);
  SetFontHalf(GAME_FONT, 0);
  SetDrawPage(WorkPage);
}

void StopTestMachine() { SetHostLink(nullptr); }

void QueueKeys(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    KeyboardPressKey(KeyNamed(name));
    KeyboardReleaseKey(KeyNamed(name));
  }
}

KeyId KeyNamed(const char* name) {
  const KeyInfo* key = FindKeyByName(name);
  if (key == nullptr) {
    ADD_FAILURE() << "no key named " << name;
    return 0;
  }
  return key->id;
}

void WritePaletteFile(const char* fileName, uint8_t marked, uint8_t marker) {
  std::array<uint8_t, 1048> bytes{};
  for (int k = 0; k < 256; ++k) {
    const auto value = static_cast<uint8_t>(k == marked ? marker : k);
    bytes[24 + 4 * k] = value;
    bytes[25 + 4 * k] = value;
    bytes[26 + 4 * k] = value;
  }
  FILE* file = std::fopen(fileName, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

DacEntry DacAt(uint16_t index) {
  DacEntry entry{};
  GetDacColour(index, entry.red, entry.green, entry.blue);
  return entry;
}

ColourBox FindColour(uint8_t colour, int top, int bottom) {
  ColourBox box;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != colour) continue;
      if (!box.found) {
        box = {true, x, y, x, y, 0};
      }
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}
