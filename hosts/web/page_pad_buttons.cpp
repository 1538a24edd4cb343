#include "hosts/web/page_pad_buttons.h"

#include <iterator>

#include "hosts/web/web_keys.h"

// The standard layout names the buttons by where they sit, and puts A, as SDL does, at the
// bottom (0) and B on the right (1).
const StandardPadButton PAGE_PAD_BUTTONS[] = {
    {12, PadAction::Up},
    {13, PadAction::Down},
    {14, PadAction::Left},
    {15, PadAction::Right},
    {0, PadAction::ChooseWithEnter},
    {1, PadAction::ChooseWithSpace},
    {9, PadAction::TitleMenu},
    {4, PadAction::Darker},
    {5, PadAction::Brighter},
};
const size_t PAGE_PAD_BUTTON_COUNT = std::size(PAGE_PAD_BUTTONS);

std::string PagePadButtonsScript() {
  std::string script =
      "// Made by the build from the game's table of controller buttons (hosts/common/\n"
      "// pad_buttons.h and hosts/web/page_pad_buttons.cpp): change those, not this.\n"
      "'use strict';\n"
      "// [button of the standard layout, KeyboardEvent.code of the key it gives]\n"
      "const BRAKKEL_PAD_BUTTONS = [\n";
  for (const StandardPadButton& entry : PAGE_PAD_BUTTONS) {
    script += "  [" + std::to_string(entry.button) + ", '" +
              std::string(WebCodeForKeyId(KeyIdForPadAction(entry.action))) + "'],\n";
  }
  script += "];\n";
  return script;
}
