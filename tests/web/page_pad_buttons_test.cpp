// The page's table of controller buttons as the build writes it for page.js, read back as
// the page reads it: every entry of the program's table, in its order, each button with the
// code of the key its logical button gives; and each logical button on a button of its own.
#include "hosts/web/page_pad_buttons.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "hosts/web/web_keys.h"

namespace {

struct ScriptEntry {
  int button;
  std::string code;
};

// The entries of "const BRAKKEL_PAD_BUTTONS = [[12, 'ArrowUp'], ...];"; a failure with the
// place where the text is not such an array.
::testing::AssertionResult ReadEntries(const std::string& script,
                                       std::vector<ScriptEntry>& entries) {
  const std::string start = "const BRAKKEL_PAD_BUTTONS = [";
  size_t at = script.find(start);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no " << start;
  at += start.size();
  const auto skipSpace = [&] {
    while (at < script.size() && std::isspace(static_cast<unsigned char>(script[at]))) ++at;
  };
  const auto expect = [&](const std::string& text) {
    skipSpace();
    if (script.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  const auto failure = [&](const char* wanted) {
    return ::testing::AssertionFailure() << "wanted " << wanted << " at " << at << ": \""
                                         << script.substr(at, 20) << "\"";
  };
  while (!expect("];")) {
    ScriptEntry entry;
    if (!expect("[")) return failure("[ or ];");
    skipSpace();
    const size_t digits = at;
    while (at < script.size() && std::isdigit(static_cast<unsigned char>(script[at]))) ++at;
    if (at == digits) return failure("a button number");
    entry.button = std::stoi(script.substr(digits, at - digits));
    if (!expect(",") || !expect("'")) return failure(", '");
    const size_t code = at;
    while (at < script.size() && std::isalnum(static_cast<unsigned char>(script[at]))) ++at;
    entry.code = script.substr(code, at - code);
    if (!expect("'") || !expect("]")) return failure("']");
    expect(",");
    entries.push_back(entry);
  }
  return ::testing::AssertionSuccess();
}

TEST(PagePadButtonsScript, HoldsTheProgramsTableWithEachButtonsKey) {
  std::vector<ScriptEntry> entries;
  ASSERT_TRUE(ReadEntries(PagePadButtonsScript(), entries)) << PagePadButtonsScript();
  ASSERT_EQ(entries.size(), PAGE_PAD_BUTTON_COUNT) << PagePadButtonsScript();
  for (size_t i = 0; i < PAGE_PAD_BUTTON_COUNT; ++i) {
    const PadActionKey& action = PadActionKeyOf(PAGE_PAD_BUTTONS[i].action);
    SCOPED_TRACE(action.description);
    EXPECT_EQ(entries[i].button, PAGE_PAD_BUTTONS[i].button);
    const KeyId key = KeyIdForWebCode(entries[i].code);
    EXPECT_NE(key, 0) << "the page's code " << entries[i].code << " is no key of the program's";
    EXPECT_EQ(key, KeyIdForPadAction(PAGE_PAD_BUTTONS[i].action))
        << "the page's code " << entries[i].code << " for " << action.keyName;
  }
}

TEST(PagePadButtons, EveryLogicalButtonOnAButtonOfItsOwn) {
  std::set<int> buttons;
  std::vector<int> actionCount(PAD_ACTION_COUNT, 0);
  for (size_t i = 0; i < PAGE_PAD_BUTTON_COUNT; ++i) {
    EXPECT_TRUE(buttons.insert(PAGE_PAD_BUTTONS[i].button).second)
        << "button " << PAGE_PAD_BUTTONS[i].button << " twice";
    ++actionCount[static_cast<size_t>(PAGE_PAD_BUTTONS[i].action)];
  }
  for (size_t i = 0; i < PAD_ACTION_COUNT; ++i) {
    EXPECT_EQ(actionCount[i], 1) << PAD_ACTIONS[i].description;
  }
}

}  // namespace
