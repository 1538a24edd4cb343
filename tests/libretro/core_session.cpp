/*
 * Drives a libretro frontend frame by frame with planned key changes and compares what it shows
 * with other runs. RunSession notes each key change and picture as a line of a script stamped in
 * logical milliseconds; HeadlessShots plays that script in the headless program and reads back one
 * PNG for each picture. Continue runs on from the frontend's present state, and
 * ExpectSameContinuation compares two such runs. Frames count from 1, and key lists must be in
 * frame order.
 */
#include "tests/libretro/core_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "machine/logical_clock.h"
#include "tests/support/brakkel_run.h"

namespace {

// One control under three names: the one a session uses, the frontend's code and the script's key.
// Pad button A, for example, is written to the script as Enter.
struct Named {
  const char* name;
  unsigned code;
  const char* scriptKey;
};

// What the issue's mapping gives: the d-pad the arrows, A Enter, B Space, Start Esc, L F11,
// R F12.
constexpr Named PadButtons[] = {
    {"Up", RETRO_DEVICE_ID_JOYPAD_UP, "Up"},       {"Down", RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
    {"Left", RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"}, {"Right", RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
    {"A", RETRO_DEVICE_ID_JOYPAD_A, "Enter"},      {"B", RETRO_DEVICE_ID_JOYPAD_B, "Space"},
    {"Start", RETRO_DEVICE_ID_JOYPAD_START, "Esc"}, {"L", RETRO_DEVICE_ID_JOYPAD_L, "F11"},
    {"R", RETRO_DEVICE_ID_JOYPAD_R, "F12"},
};

constexpr Named KeyboardKeys[] = {
    {"Left", RETROK_LEFT, "Left"},   {"Right", RETROK_RIGHT, "Right"}, {"Up", RETROK_UP, "Up"},
    {"Down", RETROK_DOWN, "Down"},   {"Enter", RETROK_RETURN, "Enter"},
    {"Esc", RETROK_ESCAPE, "Esc"},   {"Space", RETROK_SPACE, "Space"},
    {"F11", RETROK_F11, "F11"},      {"F12", RETROK_F12, "F12"},
};

template <size_t N>
const Named& Find(const Named (&table)[N], const std::string& name) {
  for (const Named& entry : table) {
    if (name == entry.name) return entry;
  }
  // A misspelt name ends the test here instead of pressing nothing.
  throw std::invalid_argument("no such button or key: " + name);
}

// "key:Enter" is looked up among the keyboard keys, a plain "A" among the pad buttons.
const std::string KEYBOARD = "key:";

}  // namespace

unsigned PadButtonNamed(const std::string& name) { return Find(PadButtons, name).code; }
unsigned RetroKeyNamed(const std::string& name) { return Find(KeyboardKeys, name).code; }

SessionRecord RunSession(TestFrontend& frontend, const std::vector<SessionKey>& keys, int frames,
                         const std::vector<int>& shotFrames) {
  SessionRecord record;
  record.script = "# start 43200.00\n";
  // The time before the first frame goes in first, so ms[n] is the time after frame n.
  record.ms.push_back(LogicalMs());
  size_t next = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    // The index only moves forward: an entry whose frame is already past, or is 0, would hold back
    // all those behind it.
    for (; next < keys.size() && keys[next].frame == frame; ++next) {
      const std::string name = keys[next].button;
      const bool keyboard = name.rfind(KEYBOARD, 0) == 0;
      const Named& entry = keyboard ? Find(KeyboardKeys, name.substr(KEYBOARD.size()))
                                    : Find(PadButtons, name);
      if (keyboard) {
        frontend.Key(entry.code, keys[next].down);
      } else {
        frontend.Hold(entry.code, keys[next].down);
      }
      // Stamped with the time at which the previous frame ended, as the key changes before this
      // frame runs: a key of frame 3 gets ms[2].
      record.script += std::to_string(record.ms.back()) + (keys[next].down ? " down " : " up ") +
                       entry.scriptKey + "\n";
    }
    frontend.Run();
    record.ms.push_back(LogicalMs());
    if (std::find(shotFrames.begin(), shotFrames.end(), frame) != shotFrames.end()) {
      record.pictures[frame] = frontend.Frame();
      // HeadlessShots looks for the picture under this same file name.
      record.script += std::to_string(record.ms.back()) + " shot frame" + std::to_string(frame) +
                       ".png\n";
    }
  }
  // One millisecond later, so that a shot after the last frame comes before the quit.
  record.script += std::to_string(record.ms.back() + 1) + " quit\n";
  return record;
}

std::map<int, RgbPicture> HeadlessShots(const SessionRecord& session, std::string& error,
                                        const std::string& options) {
  BrakkelRunFolder run;
  run.Write("session.txt", session.script);
  std::map<int, RgbPicture> shots;
  const std::string more = options.empty() ? "" : " " + options;
  if (run.Run("--headless --script session.txt --data data" + more) != 0) {
    error = "the headless run failed: " + run.err();
    return shots;
  }
  for (const auto& [frame, picture] : session.pictures) {
    const std::string path = (run.folder() / ("frame" + std::to_string(frame) + ".png")).string();
    if (!RgbPicture::FromPng(path, shots[frame], error)) {
      error = "frame " + std::to_string(frame) + ": " + error;
      // The lookup above has already made an entry for the unread picture; on failure the caller
      // gets an empty map and the error.
      shots.clear();
      return shots;
    }
  }
  return shots;
}

Continuation Continue(TestFrontend& frontend, int frames, const std::vector<SessionKey>& keys) {
  Continuation after;
  size_t next = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    for (; next < keys.size() && keys[next].frame == frame; ++next) {
      // Only pad buttons work here; a "key:" name throws.
      frontend.Hold(PadButtonNamed(keys[next].button), keys[next].down);
    }
    frontend.Run();
    after.pictures.push_back(frontend.Frame());
    after.states.push_back(frontend.Save());
  }
  return after;
}

namespace {

// Where two states part, for a failure message (the header's checksum left aside).
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  constexpr size_t HEADER_BYTES = 56;
  // States that differ only in the header are reported as parting at the end of the shorter one.
  size_t k = HEADER_BYTES;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  return "they part at byte " + std::to_string(k) + " of " + std::to_string(a.size());
}

}  // namespace

void ExpectSameContinuation(const Continuation& expected, const Continuation& actual) {
  ASSERT_EQ(expected.pictures.size(), actual.pictures.size());
  for (size_t i = 0; i < expected.pictures.size(); ++i) {
    EXPECT_EQ(PictureDifference(expected.pictures[i], actual.pictures[i]), "")
        << "frame " << i + 1 << " after the load";
    // Two failed saves would be equal, so emptiness is checked apart.
    EXPECT_FALSE(actual.states[i].empty()) << "frame " << i + 1;
    EXPECT_TRUE(expected.states[i] == actual.states[i])
        << "the state after frame " << i + 1 << ": "
        << FirstDifference(expected.states[i], actual.states[i]);
  }
}
