// The frontend's keyboard keys that the game's menus and play answer to, each to its key:
// both Enters among them, since a frontend reports the keypad's as a key of its own. And the
// debug line for each key the core hands the game, once as it goes down and once as it goes
// up, whoever holds it: what drives a frontend from outside waits on those lines.
#include <libretro-common/libretro.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosts/libretro/core_keys.h"
#include "machine/host_keyboard.h"
#include "tests/libretro/test_frontend.h"

namespace {

TEST(CoreKeys, TheKeysOfPlayAndMenusAreTheGamesKeys) {
  struct Case {
    unsigned retroKey;
    const char* keyName;
  };
  const Case cases[] = {
      {RETROK_RETURN, "Enter"}, {RETROK_KP_ENTER, "Enter"}, {RETROK_SPACE, "Space"},
      {RETROK_ESCAPE, "Esc"},   {RETROK_LEFT, "Left"},      {RETROK_RIGHT, "Right"},
      {RETROK_UP, "Up"},        {RETROK_DOWN, "Down"},      {RETROK_F11, "F11"},
      {RETROK_F12, "F12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyName);
    const KeyInfo* key = FindKeyByName(c.keyName);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(KeyIdForRetroKey(c.retroKey), key->id) << "frontend key " << c.retroKey;
  }
  EXPECT_EQ(KeyIdForRetroKey(RETROK_UNKNOWN), 0) << "a key the game does not know is none";
}

TEST(CoreKeys, EachKeyHandedToTheGameIsOneLineDownAndOneUp) {
  TestFrontend frontend;
  ASSERT_TRUE(frontend.Load());
  frontend.Run(5);
  const auto count = [&](const std::string& line) {
    return std::count(frontend.LogLines().begin(), frontend.LogLines().end(), line);
  };
  // Enter from the RetroPad's A, then from the keyboard too: the game has it down from the
  // first until the last lets go.
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_A, true);
  frontend.Run(3);
  EXPECT_EQ(count("brakkel: key Enter down"), 1);
  frontend.Key(RETROK_RETURN, true);
  frontend.Run(2);
  frontend.Hold(RETRO_DEVICE_ID_JOYPAD_A, false);
  frontend.Run(2);
  EXPECT_EQ(count("brakkel: key Enter down"), 1);
  EXPECT_EQ(count("brakkel: key Enter up"), 0) << "the keyboard still holds Enter";
  frontend.Key(RETROK_RETURN, false);
  frontend.Run(2);
  EXPECT_EQ(count("brakkel: key Enter up"), 1);
  frontend.Key(RETROK_DOWN, true);
  frontend.Run(1);
  frontend.Key(RETROK_DOWN, false);
  frontend.Run(1);
  EXPECT_EQ(count("brakkel: key Down down"), 1);
  EXPECT_EQ(count("brakkel: key Down up"), 1);
}

}  // namespace
