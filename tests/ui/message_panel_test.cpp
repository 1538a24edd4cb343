// The message panel: where each line stands, with its shadow, and what it skips.
#include <gtest/gtest.h>

#include <string>

#include "tests/levels/test_machine.h"
#include "ui/message_panel.h"
#include "ui/text_lines.h"
#include "video/display_modes.h"
#include "video/page_drawing.h"

namespace {

// Fills the shared text-line records, has the panel draw a number of them, and measures the result
// by the box and pixel count of each colour. The letters M and m come out as solid 8 by 8 cells on
// the test machine, so a box shows a line's exact start and end and a count shows any pixel lost
// to clipping. Drawing goes to the work page, which is cleared before each test and each table
// case; the other pages are read only to show that nothing spilled onto them.
constexpr uint8_t TEXT = 7;
constexpr uint8_t SHADOW = 150;

class MessagePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestMachine();
    ClearPage(0);
  }
  void TearDown() override { StopTestMachine(); }

  void SetLine(int record, const std::string& text, int16_t colour = TEXT) {
    SetTextLine(record, text.c_str());
    TextLines[record].colour = colour;
  }

  // Counts the non-zero pixels, text and shadow alike. ReadPixel works on the draw page, so the
  // page is switched for the count and then set to WorkPage, whichever page was selected before.
  static int PixelsOnPage(uint16_t page) {
    SetDrawPage(page);
    int count = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) count += ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0;
    SetDrawPage(WorkPage);
    return count;
  }
};

// Comparing the whole field by its length checks the padding too. Storing "ab" over forty x's
// shows that the tail of the longer text is overwritten with blanks.
TEST(TextLinesTest, StoringPadsWithBlanksAndCutsAtTheFieldLength) {
  SetTextLine(3, std::string(45, 'x').c_str());
  EXPECT_EQ(std::string(TextLines[3].text, TEXT_LINE_LENGTH), std::string(40, 'x'));
  SetTextLine(3, "ab");
  EXPECT_EQ(std::string(TextLines[3].text, TEXT_LINE_LENGTH), "ab" + std::string(38, ' '));
  SetMenuItem(2, std::string(90, 'y').c_str());
  EXPECT_EQ(std::string(MenuItems[2].text, MENU_ITEM_LENGTH), std::string(80, 'y'));
  SetMenuItem(2, "");
  EXPECT_EQ(std::string(MenuItems[2].text, MENU_ITEM_LENGTH), std::string(80, ' '));
}

// One line at y = 109, centred by 9 pixels a character around 176, drawn 8 a character.
TEST_F(MessagePanelTest, ALineStandsWhereItsLengthPutsIt) {
  struct Case {
    int length;
    int x;
  };
  // x is 176 - 4.5 * length with halves rounded to the even number: length 21 gives 81.5 and so
  // 82, length 23 gives 72.5 and so 72, length 39 gives 0.5 and so 0.
  const Case cases[] = {{1, 172}, {10, 131}, {21, 82}, {23, 72}, {26, 59}, {39, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ClearPage(0);
    SetLine(1, std::string(c.length, 'M'));
    MessagePanel(1);
    const ColourBox text = FindColour(TEXT);
    ASSERT_TRUE(text.found);
    EXPECT_EQ(text.left, c.x);
    EXPECT_EQ(text.right, c.x + 8 * c.length - 1);
    EXPECT_EQ(text.top, 109);
    EXPECT_EQ(text.bottom, 116);
    const ColourBox shadow = FindColour(SHADOW);
    ASSERT_TRUE(shadow.found);
    EXPECT_EQ(shadow.left, c.x + 1);
    EXPECT_EQ(shadow.right, c.x + 8 * c.length);
    EXPECT_EQ(shadow.top, 110);
    EXPECT_EQ(shadow.bottom, 117);
  }
}

TEST_F(MessagePanelTest, LinesAreNinePixelsApartAroundRecordHalfTheCount) {
  struct Case {
    int16_t lineCount;
    int firstY;
  };
  // Record lineCount / 2 + 1 stands at y = 109, the division dropping the remainder: with 9 lines
  // that is record 5, so record 1 is at 109 - 4 * 9 = 73.
  const Case cases[] = {{1, 109}, {2, 100}, {9, 73}, {11, 64}, {15, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineCount);
    ClearPage(0);
    // Each record gets its own colour, 11 up to 25, so one line can be found among the others.
    for (int record = 1; record <= c.lineCount; ++record)
      SetLine(record, "Mm", static_cast<int16_t>(10 + record));
    MessagePanel(c.lineCount);
    for (int record = 1; record <= c.lineCount; ++record) {
      const ColourBox line = FindColour(static_cast<uint8_t>(10 + record));
      ASSERT_TRUE(line.found) << "record " << record;
      EXPECT_EQ(line.top, c.firstY + 9 * (record - 1)) << "record " << record;
      EXPECT_EQ(line.left, 167) << "record " << record;
    }
  }
}

TEST_F(MessagePanelTest, DrawsOnlyTheLowByteOfTheColour) {
  SetLine(1, "Mm", 256 + TEXT);
  MessagePanel(1);
  // 256 + 7 is stored in the record, but colour 7 is what appears, in two cells of 64 pixels.
  EXPECT_EQ(FindColour(TEXT).count, 2 * 64);
}

TEST_F(MessagePanelTest, BlankRecordsAndCountsBelowOneDrawNothing) {
  // Every record holds text, so a count of 0 or -3 that still drew a line would show up.
  for (int record = 1; record <= 20; ++record) SetLine(record, "Mm");
  MessagePanel(0);
  MessagePanel(-3);
  EXPECT_EQ(PixelsOnPage(WorkPage), 0);

  // Both records end up as 40 blanks. The count covers every non-zero pixel, so a shadow without
  // text would be noticed as well.
  SetLine(1, "", 9);
  SetLine(2, std::string(40, ' '), 9);
  MessagePanel(2);
  EXPECT_EQ(PixelsOnPage(WorkPage), 0);
}

TEST_F(MessagePanelTest, RecordsAboveTheCountAreIgnored) {
  SetLine(1, "Mm", 11);
  SetLine(2, "Mm", 12);
  SetLine(3, "Mm", 13);
  MessagePanel(2);
  EXPECT_TRUE(FindColour(11).found);
  EXPECT_TRUE(FindColour(12).found);
  EXPECT_FALSE(FindColour(13).found);
}

TEST_F(MessagePanelTest, LeadingBlanksCountTowardsTheCentring) {
  // Thirteen blanks and ten characters make a length of 23. The padding after the text is not
  // counted, or the line would start at -4 like one of 40 characters.
  SetLine(1, "             good luck.");
  MessagePanel(1);
  const ColourBox text = FindColour(TEXT);
  ASSERT_TRUE(text.found);
  EXPECT_EQ(text.left, 176);  // placed at 72; thirteen blanks of 8 pixels
  EXPECT_EQ(text.right, 72 + 23 * 8 - 1);
}

// A 40-character line starts at x = -4: its first four columns are cut off, and nothing
// lands in the row above, at the far end of the page or on any other page.
TEST_F(MessagePanelTest, AFortyCharacterLineIsClippedAtThePageEdge) {
  SetLine(1, std::string(40, 'M'));
  MessagePanel(1);
  const ColourBox text = FindColour(TEXT);
  ASSERT_TRUE(text.found);
  EXPECT_EQ(text.left, 0);
  // The line would cover -4 to 315, 320 pixels wide, of which 316 are on the page.
  EXPECT_EQ(text.right, 315);
  EXPECT_EQ(text.top, 109);
  EXPECT_EQ(text.count, 316 * 8);
  const ColourBox shadow = FindColour(SHADOW);
  EXPECT_EQ(shadow.left, 0);
  EXPECT_EQ(shadow.right, 316);
  EXPECT_EQ(shadow.top, 110);
  EXPECT_EQ(shadow.bottom, 117);
  // The text hides all of its shadow but the bottom row, 317 pixels from x = 0 to 316, and the
  // right-hand column, 7 pixels at x = 316 in rows 110 to 116.
  EXPECT_EQ(PixelsOnPage(WorkPage), 316 * 8 + 317 + 7);
  EXPECT_EQ(PixelsOnPage(ScreenPage), 0);
  EXPECT_EQ(PixelsOnPage(BackgroundPage), 0);
}

}  // namespace
