// The page's keys reach the machine as the window's do: the same make code for the same key.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include "hosts/window/window_keys.h"

namespace {

// Walks one table of browser codes paired with SDL scancodes and puts each pair through both
// lookups, KeyIdForWebCode and KeyIdForScancode, which must agree on a key id other than 0. A few
// ids are then checked as plain numbers, because two lookups that were wrong in the same way would
// still agree with each other.
TEST(KeyIdForWebCode, SameKeyAsTheWindow) {
  struct Case {
    // A browser's code string and an SDL scancode both name a key by its place on the keyboard,
    // not by the character it types, so a pair holds whatever layout the user has.
    const char* webCode;
    SDL_Scancode scancode;
  } const cases[] = {
      {"Escape", SDL_SCANCODE_ESCAPE},       {"Digit1", SDL_SCANCODE_1},
      {"Digit2", SDL_SCANCODE_2},            {"Digit3", SDL_SCANCODE_3},
      {"Digit4", SDL_SCANCODE_4},            {"Digit5", SDL_SCANCODE_5},
      {"Digit6", SDL_SCANCODE_6},            {"Digit7", SDL_SCANCODE_7},
      {"Digit8", SDL_SCANCODE_8},            {"Digit9", SDL_SCANCODE_9},
      {"Digit0", SDL_SCANCODE_0},            {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},        {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},             {"KeyQ", SDL_SCANCODE_Q},
      {"KeyW", SDL_SCANCODE_W},              {"KeyE", SDL_SCANCODE_E},
      {"KeyR", SDL_SCANCODE_R},              {"KeyT", SDL_SCANCODE_T},
      {"KeyY", SDL_SCANCODE_Y},              {"KeyU", SDL_SCANCODE_U},
      {"KeyI", SDL_SCANCODE_I},              {"KeyO", SDL_SCANCODE_O},
      {"KeyP", SDL_SCANCODE_P},              {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Enter", SDL_SCANCODE_RETURN},        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"ControlLeft", SDL_SCANCODE_LCTRL},
      {"KeyA", SDL_SCANCODE_A},              {"KeyS", SDL_SCANCODE_S},
      {"KeyD", SDL_SCANCODE_D},              {"KeyF", SDL_SCANCODE_F},
      {"KeyG", SDL_SCANCODE_G},              {"KeyH", SDL_SCANCODE_H},
      {"KeyJ", SDL_SCANCODE_J},              {"KeyK", SDL_SCANCODE_K},
      {"KeyL", SDL_SCANCODE_L},              {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},    {"Backquote", SDL_SCANCODE_GRAVE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},    {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"KeyZ", SDL_SCANCODE_Z},              {"KeyX", SDL_SCANCODE_X},
      {"KeyC", SDL_SCANCODE_C},              {"KeyV", SDL_SCANCODE_V},
      {"KeyB", SDL_SCANCODE_B},              {"KeyN", SDL_SCANCODE_N},
      {"KeyM", SDL_SCANCODE_M},              {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},       {"Slash", SDL_SCANCODE_SLASH},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},   {"AltLeft", SDL_SCANCODE_LALT},
      {"Space", SDL_SCANCODE_SPACE},         {"F1", SDL_SCANCODE_F1},
      {"F2", SDL_SCANCODE_F2},               {"F3", SDL_SCANCODE_F3},
      {"F4", SDL_SCANCODE_F4},               {"F5", SDL_SCANCODE_F5},
      {"F6", SDL_SCANCODE_F6},               {"F7", SDL_SCANCODE_F7},
      {"F8", SDL_SCANCODE_F8},               {"F9", SDL_SCANCODE_F9},
      {"F10", SDL_SCANCODE_F10},             {"F11", SDL_SCANCODE_F11},
      {"F12", SDL_SCANCODE_F12},             {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltRight", SDL_SCANCODE_RALT},       {"Home", SDL_SCANCODE_HOME},
      {"ArrowUp", SDL_SCANCODE_UP},          {"PageUp", SDL_SCANCODE_PAGEUP},
      {"ArrowLeft", SDL_SCANCODE_LEFT},      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"End", SDL_SCANCODE_END},             {"ArrowDown", SDL_SCANCODE_DOWN},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},   {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
  };
  for (const Case& c : cases) {
    const KeyId id = KeyIdForWebCode(c.webCode);
    // 0 means no key. Without this check a key absent from both lookups would pass the comparison
    // below as 0 == 0.
    EXPECT_NE(id, 0) << c.webCode;
    EXPECT_EQ(id, KeyIdForScancode(c.scancode)) << c.webCode;
  }
  // The make codes the game itself tests for.
  EXPECT_EQ(KeyIdForWebCode("Escape"), 1);
  EXPECT_EQ(KeyIdForWebCode("Enter"), 28);
  // The table pairs this code with SDL_SCANCODE_KP_ENTER, so the window's lookup is held to 28 as
  // well, without KEY_EXTENDED.
  EXPECT_EQ(KeyIdForWebCode("NumpadEnter"), 28);  // the keypad's Enter is Enter
  // The arrows carry KEY_EXTENDED on top of the make code, since 75 and 77 by themselves are also
  // the keypad's 4 and 6; a bare 75 fails here.
  EXPECT_EQ(KeyIdForWebCode("ArrowLeft"), KEY_EXTENDED | 75);
  EXPECT_EQ(KeyIdForWebCode("ArrowRight"), KEY_EXTENDED | 77);
  // F11 and F12 do not follow on from F10, whose make code is 68, so their ids cannot be had by
  // counting up from F1.
  EXPECT_EQ(KeyIdForWebCode("F11"), 87);
  EXPECT_EQ(KeyIdForWebCode("F12"), 88);
}

// An unknown code must give 0 and never a neighbouring key's id.
TEST(KeyIdForWebCode, KeysTheMachineHasNotStayOut) {
  // Several of these are near misses that a loose match would let in: "keya" differs from "KeyA"
  // in case, "KeyA " has a trailing space, "Arrow" is a mere prefix, and "F13" is one past the
  // last function key in the table above.
  for (const char* code : {"", "PrintScreen", "Numpad0", "NumpadAdd", "F13", "keya", "KeyA ",
                           "Arrow", "MetaLeft", "Unidentified"}) {
    // The quotes in the message make the empty string and the trailing space visible when a case
    // fails.
    EXPECT_EQ(KeyIdForWebCode(code), 0) << '"' << code << '"';
  }
}

}  // namespace
