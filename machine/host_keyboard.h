// The host's side of the keyboard: key events go in here and are taken into the machine at
// its keyboard polls, stamped with the logical time of the poll that took them. The machine
// makes a held key's repeats itself, on the logical clock.
#pragma once
#include <cstdint>
#include <string_view>

// A key is named by its scancode set 1 make code, with KEY_EXTENDED added for the keys that
// the keyboard sends behind an E0h prefix (the arrows, for example).
using KeyId = uint16_t;
constexpr KeyId KEY_EXTENDED = 0x100;

// A key of the standard keyboard: its script name ("Enter", "Left", "F11", "A", "7"), its id,
// and its keystroke: the character without and with Shift, or 0 for an extended keystroke
// (a zero byte and the scan code), or no keystroke at all (the modifiers).
struct KeyInfo {
  const char* name;
  KeyId id;
  uint8_t plain;
  uint8_t shifted;
  uint8_t keystrokeScanCode;  // second byte of an extended keystroke; 0 for ordinary keys
  bool makesKeystroke;
};

const KeyInfo* FindKeyByName(std::string_view name);
const KeyInfo* FindKeyById(KeyId id);

// Queue an event for the next keyboard poll. A press of a key already down and a release of
// a key not down are ignored (host key repeats never reach the machine). A poll takes the
// waiting events in order, up to a release of a key whose press it took: that release and
// what follows wait for the next poll, so a tap shorter than a poll still shows its make code
// for a poll, whoever the host is.
void KeyboardPressKey(KeyId id);
void KeyboardReleaseKey(KeyId id);
// Releases every held key (a window that loses focus).
void KeyboardReleaseAll();
bool KeyboardKeyIsDown(KeyId id);

// Called for every key event the machine takes in, with the logical ms of the poll.
using KeyEventObserver = void (*)(int64_t logicalMs, KeyId id, bool down);
void SetKeyEventObserver(KeyEventObserver observer);
