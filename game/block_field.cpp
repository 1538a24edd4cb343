// UpdateBlockField: search, bounce, colour chain, drawing and the level-clear count.
#include "game/block_field.h"

#include <cmath>

#include "assets/sprite_table.h"
#include "game/ball_flight.h"
#include "game/game_state.h"
#include "levels/level_screens.h"
#include "video/page_drawing.h"

namespace {

constexpr int16_t CELL_PITCH_X = 21, CELL_PITCH_Y = 13;
constexpr int16_t FIELD_LEFT = 13, FIELD_TOP = 10;
constexpr int16_t BLOCK_HALF_WIDTH = 10, BLOCK_HALF_HEIGHT = 6;
constexpr int16_t BLOCK_WIDTH = 20, BLOCK_HEIGHT = 12;
// The ball's radius 5 and a margin of 2 round the block image.
constexpr int16_t HIT_MARGIN = 7;
constexpr int16_t LIT = 4;  // a lit block holds its colour + 4
constexpr int16_t CHAIN_TO_CLEAR = 2;
constexpr int16_t FIRST_BLOCK_SLOT = 2;  // a cell of value v is drawn with slot v + 2

bool InHitBox(int row, int column) {
  const double x = BlockCellX(column), y = BlockCellY(row);
  const double bx = GameState.ballX, by = GameState.ballY;
  return x - HIT_MARGIN < bx && bx < x + BLOCK_WIDTH + HIT_MARGIN && y - HIT_MARGIN < by &&
         by < y + BLOCK_HEIGHT + HIT_MARGIN;
}

// The vertical half of InHitBox, the same for every cell of the row: a row whose band misses
// the ball's centre holds no hit box that holds it.
bool InRowBand(int row) {
  const double y = BlockCellY(row);
  const double by = GameState.ballY;
  return y - HIT_MARGIN < by && by < y + BLOCK_HEIGHT + HIT_MARGIN;
}

void BounceOff(int row, int column) {
  const double dx = GameState.ballX - static_cast<double>(BlockCellX(column) + BLOCK_HALF_WIDTH);
  const double dy = GameState.ballY - static_cast<double>(BlockCellY(row) + BLOCK_HALF_HEIGHT);
  // Compared as if the block were square: |dy| - 6 > |dx| - 10.
  if (std::fabs(dy) + (BLOCK_HALF_WIDTH - BLOCK_HALF_HEIGHT) > std::fabs(dx)) {
    GameState.ballDY = dy > 0 ? std::fabs(GameState.ballDY) : -std::fabs(GameState.ballDY);
  } else {
    GameState.ballDX = dx > 0 ? std::fabs(GameState.ballDX) : -std::fabs(GameState.ballDX);
  }
  DeflectBall(GameSettings.blockRandomness);
}

int16_t& ChainCell(int entry) {
  return BlockField[ColourChain[entry].row][ColourChain[entry].column];
}

int CountCells(int16_t value) {
  int n = 0;
  for (int row = 1; row <= FIELD_ROWS; ++row)
    for (int column = 1; column <= FIELD_COLUMNS; ++column)
      if (BlockField[row][column] == value) ++n;
  return n;
}

void EmptyChainCellsHolding(int16_t value) {
  for (int entry = 1; entry <= GameState.chainLength; ++entry)
    if (ChainCell(entry) == value) ChainCell(entry) = 0;
}

// The hit cell holds the unlit colour v.
void ApplyColourChain(int row, int column, int16_t v) {
  const auto litV = static_cast<int16_t>(v + LIT);
  if (CountCells(v) == 1) {
    // The last unlit block of its colour goes at once, with its lit companions.
    EmptyChainCellsHolding(litV);
    for (int entry = 1; entry <= GameState.chainLength; ++entry)
      if (ChainCell(entry) > 0) ChainCell(entry) = static_cast<int16_t>(ChainCell(entry) - LIT);
    BlockField[row][column] = 0;
    GameState.chainLength = 0;
    return;
  }
  int h = 0;
  for (int entry = 1; entry <= GameState.chainLength; ++entry)
    if (ChainCell(entry) == litV) ++h;
  if (h >= CHAIN_TO_CLEAR) {
    EmptyChainCellsHolding(litV);
    BlockField[row][column] = 0;
    GameState.chainLength = 0;
    return;
  }
  if (h == 0) {
    // A chain of another colour goes dark.
    for (int entry = 1; entry <= GameState.chainLength; ++entry)
      ChainCell(entry) = static_cast<int16_t>(ChainCell(entry) - LIT);
    GameState.chainLength = 0;
  }
  BlockField[row][column] = litV;
  ++GameState.chainLength;
  ColourChain[GameState.chainLength] = {static_cast<int16_t>(row), static_cast<int16_t>(column)};
}

// The first block, in reading order, whose hit box holds the ball; whether there was one.
bool SearchAndHit() {
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    if (!InRowBand(row)) continue;
    for (int column = 1; column <= FIELD_COLUMNS; ++column) {
      const int16_t v = BlockField[row][column];
      if (v == 0 || !InHitBox(row, column)) continue;
      BounceOff(row, column);
      if (v <= LIT) ApplyColourChain(row, column, v);
      return true;
    }
  }
  return false;
}

// Whether it drew any block. The blocks go in reading order, in runs of one image size.
bool DrawBlocks() {
  ImageAt run[FIELD_ROWS * FIELD_COLUMNS];
  int length = 0;
  int16_t width = 0, height = 0;
  bool any = false;
  for (int row = 1; row <= FIELD_ROWS; ++row) {
    for (int column = 1; column <= FIELD_COLUMNS; ++column) {
      const int16_t v = BlockField[row][column];
      if (v == 0) continue;
      any = true;
      const SpriteSlot& image = SpriteTable[v + FIRST_BLOCK_SLOT];
      if (length > 0 && (image.width != width || image.height != height)) {
        BlitTransparentEach(run, length, width, height);
        length = 0;
      }
      width = image.width;
      height = image.height;
      run[length++] = {image.pixels, BlockCellX(column), BlockCellY(row)};
    }
  }
  BlitTransparentEach(run, length, width, height);
  return any;
}

}  // namespace

int16_t BlockCellX(int column) {
  return static_cast<int16_t>(CELL_PITCH_X * (column - 1) + FIELD_LEFT);
}
int16_t BlockCellY(int row) { return static_cast<int16_t>(CELL_PITCH_Y * (row - 1) + FIELD_TOP); }

void UpdateBlockField() {
  // The field counts as empty only if it was empty before the search: a hit that takes the
  // last block leaves the next level to the next frame. Without a hit the field the blocks
  // are drawn from is the field that was searched.
  const bool hit = SearchAndHit();
  const bool drewAny = DrawBlocks();
  if (!hit && !drewAny) StartNextLevel();
}
