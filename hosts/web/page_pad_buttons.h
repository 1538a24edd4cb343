// The page's game controllers: which button of the browser's standard layout is each logical
// button, and that table as the script the page reads (pad_buttons.js, which the build makes
// beside the page with page_pad_buttons_js).
#pragma once
#include <cstddef>
#include <string>

#include "hosts/common/pad_buttons.h"

struct StandardPadButton {
  int button;  // its index in the Gamepad's buttons
  PadAction action;
};

extern const StandardPadButton PAGE_PAD_BUTTONS[];
extern const size_t PAGE_PAD_BUTTON_COUNT;

// BRAKKEL_PAD_BUTTONS: [button, KeyboardEvent.code of the key it gives], one for each entry.
std::string PagePadButtonsScript();
