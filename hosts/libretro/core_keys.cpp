/*
 * Turns the frontend's codes into the machine's keys by key name. PAD_BUTTONS joins each RetroPad
 * button to the key name and description its PadAction has, and the core reads that table both to
 * poll the pad and to describe its buttons to the frontend. KeyIdForRetroKey serves keyboard
 * events: it finds the code in RetroKeys, then has FindKeyByName turn the name into an id. The
 * tables are constant, so no call depends on an earlier one.
 */
#include "hosts/libretro/core_keys.h"

#include <libretro-common/libretro.h>

#include <iterator>

#include "hosts/common/pad_buttons.h"

namespace {

// Codes are unique here but names need not be: RETROK_RETURN and RETROK_KP_ENTER both carry
// "Enter", so the two keys end as one id.
struct RetroKey {
  unsigned code;
  // Must be spelt as FindKeyByName knows it; otherwise the key is dropped as if it were not
  // listed.
  const char* keyName;
};

// By the key's place on a US keyboard, as the window maps SDL's scancodes; the keypad's Enter
// is Enter.
constexpr RetroKey RetroKeys[] = {
    {RETROK_ESCAPE, "Esc"},
    {RETROK_1, "1"},
    {RETROK_2, "2"},
    {RETROK_3, "3"},
    {RETROK_4, "4"},
    {RETROK_5, "5"},
    {RETROK_6, "6"},
    {RETROK_7, "7"},
    {RETROK_8, "8"},
    {RETROK_9, "9"},
    {RETROK_0, "0"},
    {RETROK_MINUS, "Minus"},
    {RETROK_EQUALS, "Equals"},
    {RETROK_BACKSPACE, "Backspace"},
    {RETROK_TAB, "Tab"},
    {RETROK_q, "Q"},
    {RETROK_w, "W"},
    {RETROK_e, "E"},
    {RETROK_r, "R"},
    {RETROK_t, "T"},
    {RETROK_y, "Y"},
    {RETROK_u, "U"},
    {RETROK_i, "I"},
    {RETROK_o, "O"},
    {RETROK_p, "P"},
    {RETROK_LEFTBRACKET, "LeftBracket"},
    {RETROK_RIGHTBRACKET, "RightBracket"},
    {RETROK_RETURN, "Enter"},
    {RETROK_KP_ENTER, "Enter"},
    {RETROK_LCTRL, "Ctrl"},
    {RETROK_a, "A"},
    {RETROK_s, "S"},
    {RETROK_d, "D"},
    {RETROK_f, "F"},
    {RETROK_g, "G"},
    {RETROK_h, "H"},
    {RETROK_j, "J"},
    {RETROK_k, "K"},
    {RETROK_l, "L"},
    {RETROK_SEMICOLON, "Semicolon"},
    {RETROK_QUOTE, "Quote"},
    {RETROK_BACKQUOTE, "Backquote"},
    {RETROK_LSHIFT, "LShift"},
    {RETROK_BACKSLASH, "Backslash"},
    {RETROK_z, "Z"},
    {RETROK_x, "X"},
    {RETROK_c, "C"},
    {RETROK_v, "V"},
    {RETROK_b, "B"},
    {RETROK_n, "N"},
    {RETROK_m, "M"},
    {RETROK_COMMA, "Comma"},
    {RETROK_PERIOD, "Period"},
    {RETROK_SLASH, "Slash"},
    {RETROK_RSHIFT, "RShift"},
    {RETROK_LALT, "Alt"},
    {RETROK_SPACE, "Space"},
    {RETROK_F1, "F1"},
    {RETROK_F2, "F2"},
    {RETROK_F3, "F3"},
    {RETROK_F4, "F4"},
    {RETROK_F5, "F5"},
    {RETROK_F6, "F6"},
    {RETROK_F7, "F7"},
    {RETROK_F8, "F8"},
    {RETROK_F9, "F9"},
    {RETROK_F10, "F10"},
    {RETROK_F11, "F11"},
    {RETROK_F12, "F12"},
    {RETROK_RCTRL, "RCtrl"},
    {RETROK_RALT, "RAlt"},
    {RETROK_PRINT, "PrintScreen"},
    {RETROK_HOME, "Home"},
    {RETROK_UP, "Up"},
    {RETROK_PAGEUP, "PageUp"},
    {RETROK_LEFT, "Left"},
    {RETROK_RIGHT, "Right"},
    {RETROK_END, "End"},
    {RETROK_DOWN, "Down"},
    {RETROK_PAGEDOWN, "PageDown"},
    {RETROK_INSERT, "Insert"},
    {RETROK_DELETE, "Delete"},
};

// Takes name and description from the action, so a row of the table chooses only the button.
// ReadPad uses what FindKeyByName returns for the name without a null test, so each action bound
// here needs a key the machine has.
constexpr PadButton Bound(unsigned button, PadAction action) {
  return {button, PadActionKeyOf(action).keyName, PadActionKeyOf(action).description};
}

}  // namespace

// The RetroPad's A and B by their places: A on the right, B at the bottom.
const PadButton PAD_BUTTONS[] = {
    Bound(RETRO_DEVICE_ID_JOYPAD_UP, PadAction::Up),
    Bound(RETRO_DEVICE_ID_JOYPAD_DOWN, PadAction::Down),
    Bound(RETRO_DEVICE_ID_JOYPAD_LEFT, PadAction::Left),
    Bound(RETRO_DEVICE_ID_JOYPAD_RIGHT, PadAction::Right),
    Bound(RETRO_DEVICE_ID_JOYPAD_A, PadAction::ChooseWithEnter),
    Bound(RETRO_DEVICE_ID_JOYPAD_B, PadAction::ChooseWithSpace),
    Bound(RETRO_DEVICE_ID_JOYPAD_START, PadAction::TitleMenu),
    Bound(RETRO_DEVICE_ID_JOYPAD_L, PadAction::Darker),
    Bound(RETRO_DEVICE_ID_JOYPAD_R, PadAction::Brighter),
};
// Counted here because the header declares the array without a bound, so its users cannot take its
// size themselves.
const size_t PAD_BUTTON_COUNT = std::size(PAD_BUTTONS);

KeyId KeyIdForRetroKey(unsigned retroKey) {
  for (const RetroKey& key : RetroKeys) {
    if (key.code != retroKey) continue;
    const KeyInfo* info = FindKeyByName(key.keyName);
    // A listed code whose name is unknown gives 0, the same answer as an unlisted code;
    // KeyboardEvent ignores both.
    return info != nullptr ? info->id : 0;
  }
  return 0;
}
