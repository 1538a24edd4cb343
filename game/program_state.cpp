#include "game/program_state.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/ball_flight.h"
#include "game/game_state.h"
#include "game/pad_ring.h"
#include "levels/level_data.h"
#include "machine/vga_memory.h"

namespace {

// ----- The checks a field can have -----

auto Any() {
  return [](const auto&) { return true; };
}

template <typename T>
auto Within(int64_t low, int64_t high) {
  return [low, high](const T& value) { return value >= low && value <= high; };
}

auto RealWithin(double low, double high) {
  return [low, high](float value) {
    return std::isfinite(value) && value >= low && value <= high;
  };
}

auto Finite() {
  return [](float value) { return std::isfinite(value); };
}

template <typename T>
auto Equals(T expected) {
  return [expected](const T& value) { return value == expected; };
}

// ----- What real play can reach -----

// The setup menu's choices and the start values.
// Lives: 3 to 5 chosen, then down to 1 in play (none left is game over, which sets them back).
constexpr int16_t MOST_LIVES = 5;
constexpr int16_t SLOWEST_PAD = 3, FASTEST_PAD = 7;
constexpr int16_t LEAST_RANDOMNESS = 3, MOST_RANDOMNESS = 15;

// A ball at or past a wall is turned back on the next frame, so in play it is never more than
// a few steps outside the walls: a step of BALL_SPEED past it, and a few more while a random
// deflection keeps it moving along the wall. As far again outside the walls as they are inside
// the screen (20 pixels, five steps) is more than play reaches, and fits a short.
constexpr double WALL_INSET = 10;
constexpr double BALL_REACH = 2 * WALL_INSET;

// Between frames a segment's position is on the track of the largest radius, or up to four
// spacings outside it after the release re-spaced the ring (the next frame wraps it).
constexpr int16_t LONGEST_TRACK = 4 * PadArcLength(PAD_START_RADIUS) + TRACK_FIXED_UNITS;
constexpr int16_t RESPACING = SEGMENT_SPACING * MIDDLE_SEGMENT;

constexpr int FIELD_CELLS = FIELD_ROWS * FIELD_COLUMNS;

bool InField(const ChainEntry& entry) {
  return entry.row >= 1 && entry.row <= FIELD_ROWS && entry.column >= 1 &&
         entry.column <= FIELD_COLUMNS;
}

// ----- The one list of saved fields -----

// Visits every saved field of s in save order, each with its name and its check. The checks
// are made from s as it is when visited, so the ones that compare fields (the chain with its
// length, the pages with their count) see the values that were read.
template <typename Visit>
void VisitFields(SavedProgramState& s, Visit& visit) {
  GameSettingsRecord& settings = s.play.GameSettings;
  // The brightness has no bound in the game (F11 and F12 step it without end).
  visit("brightness", settings.brightness, Finite());
  visit("lives", settings.lives, Within<int16_t>(1, MOST_LIVES));
  visit("padSpeed", settings.padSpeed, Within<int16_t>(SLOWEST_PAD, FASTEST_PAD));
  visit("blockRandomness", settings.blockRandomness,
        Within<int16_t>(LEAST_RANDOMNESS, MOST_RANDOMNESS));
  visit("wallRandomness", settings.wallRandomness,
        Within<int16_t>(LEAST_RANDOMNESS, MOST_RANDOMNESS));
  visit("padRoundness", settings.padRoundness, Within<int16_t>(LEAST_RANDOMNESS, MOST_RANDOMNESS));

  GameStateRecord& state = s.play.GameState;
  visit("ballX", state.ballX, RealWithin(LEFT_WALL - BALL_REACH, RIGHT_WALL + BALL_REACH));
  visit("ballY", state.ballY, RealWithin(TOP_WALL - BALL_REACH, BOTTOM_WALL + BALL_REACH));
  visit("ballDX", state.ballDX, RealWithin(-BALL_SPEED, BALL_SPEED));
  visit("ballDY", state.ballDY, RealWithin(-BALL_SPEED, BALL_SPEED));
  visit("padDelta", state.padDelta, Within<int16_t>(-FASTEST_PAD, FASTEST_PAD));
  visit("padHitCountdown", state.padHitCountdown, Within<int16_t>(0, PAD_HIT_PAUSE));
  visit("padRadius", state.padRadius, Within<int16_t>(PAD_START_RADIUS - 1, PAD_START_RADIUS));
  visit("padArcLength", state.padArcLength, Equals(PadArcLength(state.padRadius)));
  visit("padArcScale", state.padArcScale, Equals(PadArcScale(state.padArcLength)));
  visit("levelNumber", state.levelNumber, Within<int16_t>(0, state.levelCount));
  visit("levelCount", state.levelCount, Within<int16_t>(0, LevelCountInPlay()));
  visit("startMarker", state.startMarker, Within<uint8_t>(0, START_MARKER_COUNT - 1));
  visit("chainLength", state.chainLength, Within<int16_t>(0, FIELD_CELLS));

  for (int i = 0; i <= PAD_SEGMENTS; ++i) {
    PadSegment& segment = s.play.PadRing[i];
    visit("PadRing.trackPos", segment.trackPos,
          Within<int16_t>(-RESPACING, LONGEST_TRACK + RESPACING - 1));
    // Placed afresh by every frame before anything reads them.
    visit("PadRing.screenX", segment.screenX, Any());
    visit("PadRing.screenY", segment.screenY, Any());
    visit("PadRing.normalAngle", segment.normalAngle, Any());
  }
  for (auto& row : s.play.BlockField)
    for (int16_t& cell : row) visit("BlockField", cell, Within<int16_t>(0, 8));
  for (int k = 0; k <= FIELD_CELLS; ++k) {
    // Entries past the length are left from earlier chains, or were never written.
    const bool inChain = k >= 1 && k <= state.chainLength;
    const bool never = s.play.ColourChain[k].row == 0 && s.play.ColourChain[k].column == 0;
    visit("ColourChain", s.play.ColourChain[k], [inChain, never](const ChainEntry& entry) {
      return InField(entry) || (!inChain && never);
    });
  }
  visit("randomState", s.play.randomState, Within<uint32_t>(0, (1 << 24) - 1));
  visit("controlsScancode", s.play.controlsScancode, Any());
  visit("levelReadPosition", s.play.levelReadPosition,
        [](int32_t position) { return IsLevelReadPosition(position); });
  for (TextLine& line : s.play.TextLines) {
    // Stored through their fixed field; drawn at most the field's length.
    visit("TextLines.text", line.text, Any());
    visit("TextLines.colour", line.colour, Within<int16_t>(0, 255));
  }
  for (MenuItem& item : s.play.MenuItems) visit("MenuItems", item.text, Any());
  visit("traceFrame", s.play.traceFrame, Within<int64_t>(0, INT64_MAX));

  for (SpriteSlot& slot : s.loaders.SpriteTable) {
    visit("SpriteTable.pixels", slot.pixels, Any());
    visit("SpriteTable.width", slot.width, Within<int16_t>(0, SPRITE_PIXEL_BYTES));
    visit("SpriteTable.height", slot.height, [&slot](int16_t height) {
      return height >= 0 && int32_t{slot.width} * height <= SPRITE_PIXEL_BYTES;
    });
  }
  // 1 only while a message is on screen.
  visit("paletteDimmed", s.loaders.paletteDimmed, Within<int16_t>(0, 1));

  // The video state as the mode set leaves it (all 0 before one): pages of lineBytes x
  // virtualHeight one after another from 0, all of them inside a plane.
  VideoStateRecord& video = s.video.VideoState;
  const uint32_t pageBytes = uint32_t{video.lineBytes} * video.virtualHeight;
  const uint16_t lastPage = video.pageCount == 0 ? 0 : static_cast<uint16_t>(video.pageCount - 1);
  visit("lineBytes", video.lineBytes, Any());
  visit("virtualHeight", video.virtualHeight, Any());
  visit("pageCount", video.pageCount, Within<uint16_t>(0, std::size(video.pageOffset)));
  visit("pageBytes", video.pageBytes, [&video](uint32_t bytes) {
    return bytes == uint32_t{video.lineBytes} * video.virtualHeight &&
           uint64_t{bytes} * video.pageCount <= PLANE_BYTES;
  });
  for (uint16_t k = 0; k < std::size(video.pageOffset); ++k) {
    const uint32_t offset = k < video.pageCount ? k * pageBytes : 0;
    visit("pageOffset", video.pageOffset[k], Equals(static_cast<uint16_t>(offset)));
  }
  visit("shownPage", video.shownPage, Within<uint16_t>(0, lastPage));
  visit("drawPage", video.drawPage, Within<uint16_t>(0, lastPage));
  visit("drawOffset", video.drawOffset,
        Equals(video.drawPage < std::size(video.pageOffset) ? video.pageOffset[video.drawPage]
                                                             : uint16_t{0}));
  const uint32_t lastWindow = uint32_t{video.maxWindowY} * video.lineBytes + video.maxWindowX / 4;
  visit("windowOffset", video.windowOffset, Within<uint16_t>(0, lastWindow));
  visit("maxWindowX", video.maxWindowX, Within<uint16_t>(0, 4 * video.lineBytes));
  visit("maxWindowY", video.maxWindowY, Within<uint16_t>(0, video.virtualHeight));
  // The mode set installs the ROM's halves and the font loader the game's; no half is ever
  // without a table between frames.
  visit("lowFont", video.lowFont, Within<uint8_t>(BIOS_LOW_FONT, FONT_TABLE_COUNT - 1));
  visit("highFont", video.highFont, Within<uint8_t>(BIOS_LOW_FONT, FONT_TABLE_COUNT - 1));
  visit("gameFont", s.video.gameFont, Any());
}

struct WriteField {
  StateWriter& out;
  template <typename T, typename Check>
  void operator()(const char*, const T& value, const Check&) {
    out.Plain(value);
  }
};

struct ReadField {
  StateReader& in;
  bool complete = true;
  template <typename T, typename Check>
  void operator()(const char*, T& value, const Check&) {
    complete = complete && in.Plain(value);
  }
};

struct CheckField {
  const char* refused = nullptr;
  template <typename T, typename Check>
  void operator()(const char* name, const T& value, const Check& check) {
    if (refused == nullptr && !check(value)) refused = name;
  }
};

const char* refusedField = nullptr;

// Static: too large for a small stack.
SavedProgramState& Scratch() {
  static SavedProgramState scratch;
  return scratch;
}

}  // namespace

void ResetProgramState() {
  program.play = PlayRecord{};
  program.loaders = LoaderRecord{};
  program.video = VideoLibraryRecord{};
}

size_t SavedProgramStateBytes() {
  StateWriter counter(nullptr, 0);
  WriteField write{counter};
  VisitFields(Scratch(), write);
  return counter.Written();
}

void SaveProgramState(StateWriter& out) {
  SavedProgramState& saved = Scratch();
  saved.play = program.play;
  saved.loaders = program.loaders;
  saved.video = program.video;
  WriteField write{out};
  VisitFields(saved, write);
}

bool ReadSavedProgramState(StateReader& in, SavedProgramState& into) {
  ReadField read{in};
  VisitFields(into, read);
  if (!read.complete) {
    refusedField = "(the bytes ran out)";
    return false;
  }
  CheckField check;
  VisitFields(into, check);
  refusedField = check.refused;
  return check.refused == nullptr;
}

const char* RefusedProgramField() { return refusedField; }

void RestoreProgramState(const SavedProgramState& saved) {
  program.play = saved.play;
  program.loaders = saved.loaders;
  program.video = saved.video;
}
