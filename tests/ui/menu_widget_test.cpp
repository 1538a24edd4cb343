// The menu widget: its layout, the highlight's moves and wrap-around, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "tests/levels/test_machine.h"
#include "ui/menu_widget.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// Drives the menu widget on a test machine with scripted keys, then judges it by the item number
// it returns, the colours left on the page and the keys still waiting. Items go into the shared
// menu table and keystrokes into the queue before the call, since the widget does not return until
// a choice is read or the layout is refused. Highlighted text, normal text and shadow each have
// their own colour, so the box around one colour within an item's rows tells which item is lit and
// where it stands.
constexpr uint8_t HIGHLIGHT = 255;
constexpr uint8_t NORMAL = 243;
constexpr uint8_t SHADOW = 150;

class MenuWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestMachine();
    ClearPage(0);
  }
  void TearDown() override { StopTestMachine(); }

  // Menu records count from 1, so labels[0] becomes item 1.
  static void SetItems(const std::vector<const char*>& labels) {
    for (size_t i = 0; i < labels.size(); ++i) SetMenuItem(static_cast<int>(i) + 1, labels[i]);
  }

  static int16_t Run(int16_t itemCount, const char* layout = "center") {
    return MenuWidget(itemCount, HIGHLIGHT, NORMAL, layout, 4);
  }

  // The next keystroke, polling for at most 10 logical ms: a queued tap's press reaches the
  // buffer one poll after the release before it.
  static std::string NextKeystroke() {
    // The bound turns a keystroke that does not come into an empty string and a failed comparison
    // instead of an endless loop.
    for (int ms = 0; ms < 10; ++ms) {
      std::string key = TakeKey();
      if (!key.empty()) return key;
    }
    return {};
  }

  // The pixels of one item's row band: its text colour's box.
  static ColourBox ItemAt(int y, uint8_t colour) { return FindColour(colour, y - 2, y + 9); }
};

TEST_F(MenuWidgetTest, TheLastItemIsAnchoredAndEachItemCentredOnItsTrimmedText) {
  struct Case {
    int16_t itemCount;
    int firstY;
  };
  // The last item stands at y = 132 and items are 12 rows apart, so the first is at 132 - 12 *
  // (itemCount - 1): 96 for four items, 60 for seven.
  const Case cases[] = {{4, 96}, {5, 84}, {6, 72}, {7, 60}};
  const std::vector<const char*> labels = {"Setup",     "   Pad   ", "Block surface randomness",
                                           "Gamma 1.3", "Quit",      "Lives",
                                           "Back"};
  // Lengths without the blanks at either end: "   Pad   " counts 3, so its text runs from 160 - 12
  // = 148 to 171.
  const int lengths[] = {5, 3, 24, 9, 4, 5, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemCount);
    ClearPage(0);
    SetItems(labels);
    QueueKeys({"Enter"});
    EXPECT_EQ(Run(c.itemCount), 1);
    for (int item = 1; item <= c.itemCount; ++item) {
      const int y = c.firstY + 12 * (item - 1);
      // Enter alone leaves the highlight on item 1; the other items must be in the normal colour.
      const ColourBox text = ItemAt(y, item == 1 ? HIGHLIGHT : NORMAL);
      ASSERT_TRUE(text.found) << "item " << item;
      EXPECT_EQ(text.top, y) << "item " << item;
      EXPECT_EQ(text.left, 160 - 4 * lengths[item - 1]) << "item " << item;
      EXPECT_EQ(text.right, 160 + 4 * lengths[item - 1] - 1) << "item " << item;
      // The shadow is the text moved one pixel right and down. A band of y - 2 to y + 9 is 12
      // rows, the item spacing, so a neighbour's shadow stays out of it.
      const ColourBox shadow = FindColour(SHADOW, y - 2, y + 9);
      EXPECT_EQ(shadow.top, y + 1) << "item " << item;
      EXPECT_EQ(shadow.right, 160 + 4 * lengths[item - 1]) << "item " << item;
    }
    EXPECT_FALSE(FindColour(NORMAL, 0, c.firstY - 3).found) << "nothing above the first item";
  }
}

TEST_F(MenuWidgetTest, UpAndDownMoveTheHighlightRoundAndEnterOrSpaceChoose) {
  struct Case {
    std::vector<const char*> keys;
    int16_t chosen;
  };
  // The highlight starts on item 1 and wraps at both ends: two Ups go 1, 5, 4, and five Downs end
  // on 1 again.
  const std::vector<Case> cases = {
      {{"Enter"}, 1},
      {{"Space"}, 1},
      {{"Down", "Space"}, 2},
      {{"Up", "Enter"}, 5},
      {{"Up", "Up", "Enter"}, 4},
      {{"Down", "Down", "Down", "Down", "Down", "Enter"}, 1},
      {{"Down", "Down", "Down", "Down", "Enter"}, 5},
      {{"Down", "Up", "Up", "Enter"}, 5},
      // Letters, Esc and the side arrows are consumed and change nothing; "P" is not Down.
      {{"A", "Esc", "Left", "Right", "P", "H", "Down", "Enter"}, 2},
  };
  for (const Case& c : cases) {
    ClearPage(0);
    SetItems({"One", "Two", "Three", "Four", "Five"});
    for (const char* key : c.keys) QueueKeys({key});
    EXPECT_EQ(Run(5), c.chosen) << "after " << c.keys.size() << " keys, the last "
                                << c.keys.back();
    EXPECT_TRUE(TakeKey().empty()) << "every key up to the choice is consumed";
  }
}

TEST_F(MenuWidgetTest, TheChoiceLeavesTheHighlightWhereItWasAndTheRestOfTheKeys) {
  SetItems({"One", "Two", "Three", "Four"});
  // The highlight goes 1, 2, 3, 2 before Enter, and item 2 of four stands at 96 + 12 = 108.
  QueueKeys({"Down", "Down", "Up", "Enter", "Down"});
  EXPECT_EQ(Run(4), 2);
  const ColourBox highlighted = FindColour(HIGHLIGHT);
  ASSERT_TRUE(highlighted.found);
  EXPECT_EQ(highlighted.top, 108);
  EXPECT_EQ(highlighted.bottom, 115);
  EXPECT_FALSE(ItemAt(96, HIGHLIGHT).found);
  EXPECT_TRUE(ItemAt(96, NORMAL).found);
  EXPECT_TRUE(ItemAt(120, NORMAL).found) << "item 3 recoloured after the highlight left it";
  // The length is passed because this keystroke begins with a zero byte, which would end a plain C
  // string.
  EXPECT_EQ(NextKeystroke(), std::string("\0P", 2)) << "the Down after Enter is left waiting";
}

TEST_F(MenuWidgetTest, AnAllBlankItemDrawsNothingButCanBeChosen) {
  SetItems({"One", "", "Three", "Four"});
  QueueKeys({"Down", "Enter"});
  EXPECT_EQ(Run(4), 2);
  EXPECT_FALSE(FindColour(HIGHLIGHT).found);
  // Rows 106 to 117 are the band of item 2, whose text would stand at 108.
  EXPECT_FALSE(FindColour(SHADOW, 106, 117).found);
  EXPECT_TRUE(ItemAt(96, NORMAL).found);
}

TEST_F(MenuWidgetTest, AnyOtherLayoutIsRefusedWithNothingDrawnAndNoKeyRead) {
  SetItems({"One", "Two", "Three", "Four"});
  QueueKeys({"Enter"});
  // The layout name must match exactly: case, spelling and a trailing blank all count.
  for (const char* layout : {"Center", "CENTER", "centre", "center ", "", "left"}) {
    SCOPED_TRACE(layout);
    EXPECT_EQ(Run(4, layout), 0);
  }
  EXPECT_EQ(FindColour(0).count, 320 * 240);
  // Checked before TakeKey below, because that call polls the keyboard itself and can move the
  // clock.
  EXPECT_EQ(LogicalMs(), 0) << "no keyboard poll";
  EXPECT_EQ(TakeKey(), "\r");
}

}  // namespace
