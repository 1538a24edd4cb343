// The key table of the standard keyboard: script names, scancode set 1 make codes and the
// keystroke each key puts into the buffer (US layout).
#include <array>

#include "machine/host_keyboard.h"

namespace {

// The zero scan code marks the key as ordinary: PushKeystroke then picks plain or shifted by the
// Shift keys held.
constexpr KeyInfo Ordinary(const char* name, KeyId id, char plain, char shifted) {
  return {name, id, static_cast<uint8_t>(plain), static_cast<uint8_t>(shifted), 0, true};
}
// A keystroke of a zero byte and the scan code (arrows, function keys).
constexpr KeyInfo Extended(const char* name, KeyId id, uint8_t keystrokeScanCode) {
  // The nonzero scan code alone decides the keystroke, whatever Shift does: Up is buffered as 0
  // and 72, and TakeKey returns both bytes. With a scan code of 0, PushKeystroke would take the
  // key for an ordinary one.
  return {name, id, 0, 0, keystrokeScanCode, true};
}
// PushKeystroke skips such a key, but its make and break codes still reach the port and its held
// flag is still kept, which is how Shift is noticed.
constexpr KeyInfo Modifier(const char* name, KeyId id) { return {name, id, 0, 0, 0, false}; }

// Ids must be unique, as a lookup stops at the first match, and below KEY_ID_COUNT, or KnownId
// turns the key away. The low byte is the make code put on the port, so Up (0x148) shows 72; it
// must stay below 128, because a release sets the top bit. The keystroke's scan code can differ
// from the make code: F11 has 87 and 133. The ids of LShift and RShift are repeated as constants
// in keyboard.cpp and must agree with it.
constexpr std::array KeyTable = {
    Ordinary("Esc", 1, 27, 27),
    Ordinary("1", 2, '1', '!'),
    Ordinary("2", 3, '2', '@'),
    Ordinary("3", 4, '3', '#'),
    Ordinary("4", 5, '4', '$'),
    Ordinary("5", 6, '5', '%'),
    Ordinary("6", 7, '6', '^'),
    Ordinary("7", 8, '7', '&'),
    Ordinary("8", 9, '8', '*'),
    Ordinary("9", 10, '9', '('),
    Ordinary("0", 11, '0', ')'),
    Ordinary("Minus", 12, '-', '_'),
    Ordinary("Equals", 13, '=', '+'),
    Ordinary("Backspace", 14, 8, 8),
    Ordinary("Tab", 15, 9, 9),
    Ordinary("Q", 16, 'q', 'Q'),
    Ordinary("W", 17, 'w', 'W'),
    Ordinary("E", 18, 'e', 'E'),
    Ordinary("R", 19, 'r', 'R'),
    Ordinary("T", 20, 't', 'T'),
    Ordinary("Y", 21, 'y', 'Y'),
    Ordinary("U", 22, 'u', 'U'),
    Ordinary("I", 23, 'i', 'I'),
    Ordinary("O", 24, 'o', 'O'),
    Ordinary("P", 25, 'p', 'P'),
    Ordinary("LeftBracket", 26, '[', '{'),
    Ordinary("RightBracket", 27, ']', '}'),
    Ordinary("Enter", 28, 13, 13),
    Modifier("Ctrl", 29),
    Ordinary("A", 30, 'a', 'A'),
    Ordinary("S", 31, 's', 'S'),
    Ordinary("D", 32, 'd', 'D'),
    Ordinary("F", 33, 'f', 'F'),
    Ordinary("G", 34, 'g', 'G'),
    Ordinary("H", 35, 'h', 'H'),
    Ordinary("J", 36, 'j', 'J'),
    Ordinary("K", 37, 'k', 'K'),
    Ordinary("L", 38, 'l', 'L'),
    Ordinary("Semicolon", 39, ';', ':'),
    Ordinary("Quote", 40, '\'', '"'),
    Ordinary("Backquote", 41, '`', '~'),
    Modifier("LShift", 42),
    Ordinary("Backslash", 43, '\\', '|'),
    Ordinary("Z", 44, 'z', 'Z'),
    Ordinary("X", 45, 'x', 'X'),
    Ordinary("C", 46, 'c', 'C'),
    Ordinary("V", 47, 'v', 'V'),
    Ordinary("B", 48, 'b', 'B'),
    Ordinary("N", 49, 'n', 'N'),
    Ordinary("M", 50, 'm', 'M'),
    Ordinary("Comma", 51, ',', '<'),
    Ordinary("Period", 52, '.', '>'),
    Ordinary("Slash", 53, '/', '?'),
    Modifier("RShift", 54),
    Modifier("Alt", 56),
    Ordinary("Space", 57, ' ', ' '),
    Extended("F1", 59, 59),
    Extended("F2", 60, 60),
    Extended("F3", 61, 61),
    Extended("F4", 62, 62),
    Extended("F5", 63, 63),
    Extended("F6", 64, 64),
    Extended("F7", 65, 65),
    Extended("F8", 66, 66),
    Extended("F9", 67, 67),
    Extended("F10", 68, 68),
    Extended("F11", 87, 133),
    Extended("F12", 88, 134),
    Modifier("RCtrl", KEY_EXTENDED | 29),
    Modifier("RAlt", KEY_EXTENDED | 56),
    // The BIOS handles PrintScreen itself; no keystroke reaches the buffer.
    Modifier("PrintScreen", KEY_EXTENDED | 55),
    Extended("Home", KEY_EXTENDED | 71, 71),
    Extended("Up", KEY_EXTENDED | 72, 72),
    Extended("PageUp", KEY_EXTENDED | 73, 73),
    Extended("Left", KEY_EXTENDED | 75, 75),
    Extended("Right", KEY_EXTENDED | 77, 77),
    Extended("End", KEY_EXTENDED | 79, 79),
    Extended("Down", KEY_EXTENDED | 80, 80),
    Extended("PageDown", KEY_EXTENDED | 81, 81),
    Extended("Insert", KEY_EXTENDED | 82, 82),
    Extended("Delete", KEY_EXTENDED | 83, 83),
};

}  // namespace

const KeyInfo* FindKeyByName(std::string_view name) {
  for (const KeyInfo& key : KeyTable) {
    // Compares the whole text, case included: "Up" is found, "up" is not.
    if (name == key.name) return &key;
  }
  return nullptr;
}

// The pointer leads into the constant table, so it stays valid and a key has one address;
// TakeEvent relies on this when it compares repeatKey with the key released.
const KeyInfo* FindKeyById(KeyId id) {
  for (const KeyInfo& key : KeyTable) {
    // The extended bit counts in the match, so Ctrl (29) and RCtrl (285) stay apart though both
    // put 29 on the port.
    if (key.id == id) return &key;
  }
  return nullptr;
}
