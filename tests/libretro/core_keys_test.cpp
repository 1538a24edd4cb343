// The frontend's keyboard keys that the game's menus and play answer to, each to its key:
// both Enters among them, since a frontend reports the keypad's as a key of its own.
#include <libretro-common/libretro.h>

#include <gtest/gtest.h>

#include "hosts/libretro/core_keys.h"
#include "machine/host_keyboard.h"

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

}  // namespace
