// What a game controller's buttons do in the game, the same for every host that reads one:
// each logical button and the key it gives. Which of a controller's buttons is which logical
// one stays with each host: the window and the page take A and B by their labels, RetroArch's
// RetroPad by their places.
#pragma once
#include <cstddef>

#include "machine/host_keyboard.h"

enum class PadAction {
  Up,
  Down,
  Left,
  Right,
  ChooseWithEnter,
  ChooseWithSpace,
  TitleMenu,
  Darker,
  Brighter,
};
constexpr size_t PAD_ACTION_COUNT = 9;

struct PadActionKey {
  PadAction action;
  const char* keyName;      // the machine's name of the key it gives
  const char* description;  // what it does, as a frontend shows it for remapping
};

// Every logical button, in PadAction's order.
inline constexpr PadActionKey PAD_ACTIONS[PAD_ACTION_COUNT] = {
    {PadAction::Up, "Up", "Up (menus)"},
    {PadAction::Down, "Down", "Down (menus)"},
    {PadAction::Left, "Left", "Turn the pad ring anticlockwise"},
    {PadAction::Right, "Right", "Turn the pad ring clockwise"},
    {PadAction::ChooseWithEnter, "Enter", "Choose (Enter)"},
    {PadAction::ChooseWithSpace, "Space", "Choose (Space)"},
    {PadAction::TitleMenu, "Esc", "Title menu (Esc)"},
    {PadAction::Darker, "F11", "Darker (F11)"},
    {PadAction::Brighter, "F12", "Brighter (F12)"},
};

constexpr const PadActionKey& PadActionKeyOf(PadAction action) {
  return PAD_ACTIONS[static_cast<size_t>(action)];
}

// The key a logical button gives.
KeyId KeyIdForPadAction(PadAction action);
