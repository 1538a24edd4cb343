// The window's keys reach the machine as scancode set 1 make codes.
#include "hosts/window/window_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyIdForScancode, StandardKeysByPosition) {
  struct Case {
    SDL_Scancode scancode;
    const char* machineName;
  } const cases[] = {
      {SDL_SCANCODE_ESCAPE, "Esc"},    {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_KP_ENTER, "Enter"},
      {SDL_SCANCODE_SPACE, "Space"},   {SDL_SCANCODE_A, "A"},
      {SDL_SCANCODE_Q, "Q"},           {SDL_SCANCODE_Z, "Z"},
      {SDL_SCANCODE_P, "P"},           {SDL_SCANCODE_1, "1"},
      {SDL_SCANCODE_0, "0"},           {SDL_SCANCODE_BACKSPACE, "Backspace"},
      {SDL_SCANCODE_TAB, "Tab"},       {SDL_SCANCODE_UP, "Up"},
      {SDL_SCANCODE_DOWN, "Down"},     {SDL_SCANCODE_LEFT, "Left"},
      {SDL_SCANCODE_RIGHT, "Right"},   {SDL_SCANCODE_F1, "F1"},
      {SDL_SCANCODE_F10, "F10"},       {SDL_SCANCODE_F11, "F11"},
      {SDL_SCANCODE_F12, "F12"},       {SDL_SCANCODE_LSHIFT, "LShift"},
      {SDL_SCANCODE_RSHIFT, "RShift"}, {SDL_SCANCODE_LCTRL, "Ctrl"},
      {SDL_SCANCODE_RCTRL, "RCtrl"},   {SDL_SCANCODE_LALT, "Alt"},
      {SDL_SCANCODE_RALT, "RAlt"},
  };
  for (const Case& c : cases) {
    const KeyInfo* key = FindKeyByName(c.machineName);
    ASSERT_NE(key, nullptr) << c.machineName;
    EXPECT_EQ(KeyIdForScancode(c.scancode), key->id) << c.machineName;
  }
  // The make codes the game itself tests for.
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_ESCAPE), 1);
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_LEFT), KEY_EXTENDED | 75);
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_RIGHT), KEY_EXTENDED | 77);
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_F11), 87);
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_F12), 88);
}

TEST(KeyIdForScancode, EveryMappedKeyIsOneTheMachineKnowsAndNoTwoShareAnId) {
  bool seen[2 * KEY_EXTENDED] = {};
  int mapped = 0;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    // The one key that is another: the keypad's Enter is Enter (StandardKeysByPosition).
    if (code == SDL_SCANCODE_KP_ENTER) continue;
    const KeyId id = KeyIdForScancode(static_cast<SDL_Scancode>(code));
    if (id == 0) continue;
    ++mapped;
    ASSERT_NE(FindKeyById(id), nullptr) << "scancode " << code << " -> id " << id;
    ASSERT_FALSE(seen[id]) << "id " << id << " twice";
    seen[id] = true;
  }
  // Letters, digits, the function keys, arrows, modifiers and the rest of the main block.
  EXPECT_GE(mapped, 26 + 10 + 12 + 4 + 6 + 4);
}

TEST(KeyIdForScancode, HostKeysAndUnknownKeysStayOutOfTheMachine) {
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_PRINTSCREEN), 0);  // the host's screenshot key
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(KeyIdForScancode(SDL_SCANCODE_F24), 0);
}

}  // namespace
