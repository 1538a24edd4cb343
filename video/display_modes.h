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
  const uint8_t* lowFont;
  const uint8_t* highFont;
};

extern VideoStateRecord VideoState;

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
