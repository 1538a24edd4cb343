/*
 * Translates between the browser's key names and the machine's key ids through one constant table,
 * which both lookups scan from the top. The web host turns the code of each page key event into an
 * id here and drops the event when the id is 0. Going the other way, the first row with the id
 * wins, so the order of rows that share an id matters.
 */
#include "hosts/web/web_keys.h"

namespace {

struct WebCodeKey {
  // Views a string literal, so a code handed back to a caller stays valid for the whole run.
  std::string_view code;
  // No row uses 0, which KeyIdForWebCode keeps for an unknown code. KEY_EXTENDED tells apart keys
  // that share a number: ControlLeft is 29, ControlRight is KEY_EXTENDED | 29.
  KeyId id;
};

// By position on the keyboard, as scancode set 1 numbers the keys (US layout); the browser's
// codes name positions too, so a French or German keyboard plays with the same keys. The
// keypad's Enter is Enter, as in the window and the core.
constexpr WebCodeKey WebCodeKeys[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"ControlLeft", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"AltLeft", 56},
    {"Space", 57},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"F11", 87},
    {"F12", 88},
    {"ControlRight", KEY_EXTENDED | 29},
    {"AltRight", KEY_EXTENDED | 56},
    {"Home", KEY_EXTENDED | 71},
    {"ArrowUp", KEY_EXTENDED | 72},
    {"PageUp", KEY_EXTENDED | 73},
    {"ArrowLeft", KEY_EXTENDED | 75},
    {"ArrowRight", KEY_EXTENDED | 77},
    {"End", KEY_EXTENDED | 79},
    {"ArrowDown", KEY_EXTENDED | 80},
    {"PageDown", KEY_EXTENDED | 81},
    {"Insert", KEY_EXTENDED | 82},
    {"Delete", KEY_EXTENDED | 83},
};

}  // namespace

KeyId KeyIdForWebCode(std::string_view code) {
  for (const WebCodeKey& key : WebCodeKeys) {
    // The match is exact, case included: "KeyA" gives 30, "keya" gives 0.
    if (key.code == code) return key.id;
  }
  return 0;
}

std::string_view WebCodeForKeyId(KeyId id) {
  for (const WebCodeKey& key : WebCodeKeys) {
    if (key.id == id) return key.code;
  }
  return {};
}
