// The unchained 256-colour display modes: mode set-up, pages, draw and shown page, retrace.
#pragma once
#include <cstdint>

constexpr uint16_t ScreenPage = 0;
constexpr uint16_t WorkPage = 1;
constexpr uint16_t BackgroundPage = 2;

struct VideoStateRecord {
  uint16_t lineBytes;
  uint16_t virtualHeight;
  uint16_t pageCount;
  uint16_t pageOffset[4];
  uint32_t pageBytes;  // 1 to 65536
  uint16_t shownPage;
  uint16_t drawPage;
  uint16_t drawOffset;
  uint16_t windowOffset;
  uint16_t maxWindowX;
  uint16_t maxWindowY;
  uint8_t lowFont;   // a FontTable
  uint8_t highFont;  // a FontTable
};

// The font tables the library can draw with, by number: the ROM's two 8 x 8 halves and the
// one the game loads. A font is held as which table it is, never as an address.
enum FontTable : uint8_t { NO_FONT, BIOS_LOW_FONT, BIOS_HIGH_FONT, GAME_FONT, FONT_TABLE_COUNT };
constexpr int FONT_TABLE_BYTES = 1024;

// The library's program-wide state: VideoState and the bytes of the game's font table. The
// table lives here, not with its loader, so that the library can name it by number.
struct VideoLibraryRecord {
  VideoStateRecord VideoState{};
  uint8_t gameFont[FONT_TABLE_BYTES]{};
};

extern VideoLibraryRecord videoLibrary;
inline constexpr VideoStateRecord& VideoState = videoLibrary.VideoState;

// -1 when the mode is set, 0 when the request is refused (nothing touched).
int16_t OpenModeSized(uint16_t mode, uint16_t width, uint16_t height, uint16_t pages);
int16_t OpenMode(uint16_t mode);
void ClearPage(uint16_t colour);
void SetDrawPage(uint16_t page);
uint16_t GetDrawPage();
void ShowPage(uint16_t page);
uint16_t GetShownPage();
void ScrollWindow(uint16_t page, uint16_t x, uint16_t y);
void WaitRetrace();
