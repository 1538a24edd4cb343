// The eight unchained display modes as data: the ModeTable and the CRT controller lists.
#pragma once
#include <cstdint>
#include <span>

struct CrtcPair {
  uint8_t index;
  uint8_t value;
};
using CrtcList = std::span<const CrtcPair>;

struct ModeRecord {
  uint8_t miscOutput;
  uint8_t maxPages;
  uint16_t screenWidth;
  uint16_t screenHeight;
  uint16_t maxVirtualWidth;
  uint16_t maxVirtualHeight;
  CrtcList crtcLists[3];  // horizontal timing, vertical timing, scan format
};

constexpr uint16_t MODE_COUNT = 8;
extern const ModeRecord ModeTable[MODE_COUNT];
