// The keyboard services: port byte, keystrokes, the 15-keystroke buffer, typematic repeats
// on the logical clock, and the one-consultation-per-millisecond rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"

namespace {

KeyId Id(const char* name) {
  const KeyInfo* key = FindKeyByName(name);
  EXPECT_NE(key, nullptr) << name;
  return key ? key->id : 0;
}

// Hands over planned key events at the consultation of their logical ms, as a script does.
class PlannedHost : public HostLink {
 public:
  struct Planned {
    int64_t ms;
    KeyId id;
    bool down;
  };
  void At(int64_t ms, const char* name, bool down) { plan.push_back({ms, Id(name), down}); }
  void KeyboardPoll() override {
    ++consultations;
    for (const Planned& event : plan) {
      if (event.ms <= LogicalMs()) {
        if (event.down) {
          KeyboardPressKey(event.id);
        } else {
          KeyboardReleaseKey(event.id);
        }
      }
    }
    std::erase_if(plan, [](const Planned& event) { return event.ms <= LogicalMs(); });
  }
  std::vector<Planned> plan;
  int consultations = 0;
};

struct SeenEvent {
  int64_t ms;
  KeyId id;
  bool down;
  bool operator==(const SeenEvent&) const = default;
};
std::vector<SeenEvent> seen;
void Observe(int64_t ms, KeyId id, bool down) { seen.push_back({ms, id, down}); }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    SetHostLink(&host);
    seen.clear();
    SetKeyEventObserver(Observe);
  }
  void TearDown() override {
    SetKeyEventObserver(nullptr);
    SetHostLink(nullptr);
    ResetMachine();
  }
  // Polls the buffer until the clock reaches the ms; the logical ms of every keystroke taken.
  std::vector<int64_t> KeystrokeTimesUntil(int64_t endMs) {
    std::vector<int64_t> times;
    while (LogicalMs() < endMs) {
      if (!TakeKey().empty()) times.push_back(LogicalMs());
    }
    return times;
  }
  static void NextMs() { AdvanceLogicalClockTo((LogicalMs() + 1) * PICOSECONDS_PER_MS); }

  PlannedHost host;
};

TEST_F(KeyboardTest, EmptyBufferAnswersAtOnceAndMovesTheClockOneMs) {
  EXPECT_EQ(TakeKey(), "");
  EXPECT_EQ(LogicalNow(), PICOSECONDS_PER_MS);
  EXPECT_EQ(ReadScancodePort(), 0);
  EXPECT_EQ(LogicalNow(), 2 * PICOSECONDS_PER_MS);
}

TEST_F(KeyboardTest, OneKeystrokeIsTakenOnceThenTheBufferIsEmpty) {
  host.At(0, "Enter", true);
  EXPECT_EQ(TakeKey(), "\r");
  EXPECT_EQ(LogicalNow(), 0) << "a poll that found a keystroke does not move the clock";
  EXPECT_EQ(TakeKey(), "");
  EXPECT_EQ(LogicalNow(), PICOSECONDS_PER_MS);
}

TEST_F(KeyboardTest, KeystrokesOfOrdinaryAndExtendedKeys) {
  struct Case {
    const char* key;
    bool shift;
    std::string keystroke;
  };
  const Case cases[] = {
      {"Down", false, std::string("\0P", 2)},  {"Up", false, std::string("\0H", 2)},
      {"Left", false, std::string("\0K", 2)},  {"Right", false, std::string("\0M", 2)},
      {"F1", false, std::string("\0;", 2)},    {"F10", false, std::string("\0D", 2)},
      {"F11", false, std::string("\0\x85", 2)}, {"F12", false, std::string("\0\x86", 2)},
      {"P", false, "p"},                       {"P", true, "P"},
      {"Enter", false, "\x0d"},                {"Esc", false, "\x1b"},
      {"Space", false, " "},                   {"Backspace", false, "\x08"},
      {"Tab", false, "\t"},                    {"7", false, "7"},
      {"7", true, "&"},                        {"Down", true, std::string("\0P", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.shift ? " with Shift" : ""));
    machine.keyboard = KeyboardState{};
    const int64_t ms = LogicalMs();
    if (c.shift) host.At(ms, "LShift", true);
    host.At(ms, c.key, true);
    EXPECT_EQ(TakeKey(), c.keystroke);
    EXPECT_EQ(TakeKey(), "") << "a Shift key makes no keystroke of its own";
    NextMs();
  }
}

TEST_F(KeyboardTest, PortHoldsMakeThenBreakCodeUntilTheNextEvent) {
  struct Case {
    const char* key;
    uint8_t make;
  };
  const Case cases[] = {{"Esc", 1},    {"Left", 75},  {"Right", 77},  {"Up", 72},
                        {"Down", 80},  {"F11", 87},   {"F12", 88},    {"Space", 57},
                        {"Enter", 28}, {"A", 30},     {"LShift", 42}, {"Alt", 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int64_t ms = LogicalMs();
    host.At(ms, c.key, true);
    host.At(ms + 1, c.key, false);
    EXPECT_EQ(ReadScancodePort(), c.make);
    EXPECT_EQ(ReadScancodePort(), c.make) << "reading does not consume the byte";
    NextMs();
    EXPECT_EQ(ReadScancodePort(), c.make + 128);
    for (int i = 0; i < 50; ++i) {
      NextMs();
      ASSERT_EQ(ReadScancodePort(), c.make + 128) << "the break code stays";
    }
    while (!TakeKey().empty()) {
    }
  }
}

TEST_F(KeyboardTest, BufferKeepsFifteenKeystrokesAndDropsTheRest) {
  const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A", "B", "C", "D",
                        "E", "F", "G"};
  for (const char* key : keys) host.At(0, key, true);
  for (const char* key : keys) host.At(1, key, false);
  std::string taken;
  for (std::string stroke = TakeKey(); !stroke.empty(); stroke = TakeKey()) taken += stroke;
  EXPECT_EQ(taken, "1234567890abcde");
  EXPECT_EQ(ReadScancodePort(), 34 + 128) << "the dropped keys still reached the port";
}

TEST_F(KeyboardTest, BufferIsARingThatKeepsOrderAcrossItsEnd) {
  std::string taken;
  const char* keys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  for (int round = 0; round < 4; ++round) {
    for (const char* key : keys) host.At(LogicalMs(), key, true);
    for (const char* key : keys) host.At(LogicalMs() + 1, key, false);
    for (int i = 0; i < 10; ++i) taken += TakeKey();
    NextMs();
  }
  EXPECT_EQ(taken, "abcdefghijabcdefghijabcdefghijabcdefghij");
}

TEST_F(KeyboardTest, HeldKeyRepeatsAfterHalfASecondThenTenPointNineTimesASecond) {
  host.At(100, "Right", true);
  // First repeat 500 ms after the key went down, then every 10000/109 ms, each taken at the
  // first poll of the ms it falls in or after.
  const std::vector<int64_t> expected = {100, 600, 692, 784, 876, 967, 1059};
  EXPECT_EQ(KeystrokeTimesUntil(1100), expected);
  EXPECT_EQ(ReadScancodePort(), 77);
}

TEST_F(KeyboardTest, TenSecondsOfRepeatsGiveTheTypematicRate) {
  host.At(0, "Up", true);
  host.At(10501, "Up", false);
  const std::vector<int64_t> times = KeystrokeTimesUntil(12000);
  // The press, then repeats at 500 ms + k * 1000/10.9 ms for k = 0 to 109.
  ASSERT_EQ(times.size(), 111u);
  EXPECT_EQ(times[1], 500);
  EXPECT_EQ(times.back(), 10500) << "k = 109 falls exactly at 10500 ms";
  EXPECT_EQ(ReadScancodePort(), 72 + 128);
}

TEST_F(KeyboardTest, OnlyTheLastKeyPressedRepeats) {
  host.At(0, "Right", true);
  host.At(0, "Space", true);
  host.At(700, "Space", false);
  // Space was pressed last, so Space repeats while both are down; after its release nothing
  // repeats, as on a PC keyboard, and the port keeps Space's break code.
  EXPECT_EQ(KeystrokeTimesUntil(2000), (std::vector<int64_t>{0, 0, 500, 592, 684}));
  EXPECT_EQ(ReadScancodePort(), 185);

  // A key pressed after one that repeated starts its own count: its first repeat comes half
  // a second after it went down, not after as many periods as the last key made.
  host.At(LogicalMs(), "Right", false);
  const int64_t pressed = LogicalMs() + 1;
  host.At(pressed, "Right", true);
  ReadScancodePort();
  EXPECT_EQ(KeystrokeTimesUntil(pressed + 600),
            (std::vector<int64_t>{pressed, pressed + 500, pressed + 592}));
  EXPECT_EQ(ReadScancodePort(), 77);
}

TEST_F(KeyboardTest, ReleasingAnOlderKeyLeavesTheRepeatGoing) {
  host.At(0, "Left", true);
  host.At(0, "Right", true);
  host.At(200, "Left", false);
  // Right was pressed last and is still down: it keeps repeating after Left's break, and
  // its first repeat puts its make code back on the port.
  std::vector<int64_t> times = KeystrokeTimesUntil(300);
  EXPECT_EQ(ReadScancodePort(), 75 + 128);
  const std::vector<int64_t> later = KeystrokeTimesUntil(700);
  times.insert(times.end(), later.begin(), later.end());
  EXPECT_EQ(times, (std::vector<int64_t>{0, 0, 500, 592, 684}));
  EXPECT_EQ(ReadScancodePort(), 77);
}

TEST_F(KeyboardTest, HostIsConsultedOncePerLogicalMs) {
  host.At(0, "Right", true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadScancodePort(), 77);
  EXPECT_EQ(host.consultations, 1);

  // An event that arrives between two polls of the same ms waits for the next ms.
  KeyboardPressKey(Id("Space"));
  EXPECT_EQ(ReadScancodePort(), 77);
  EXPECT_EQ(host.consultations, 1);
  NextMs();
  EXPECT_EQ(ReadScancodePort(), 57);
  EXPECT_EQ(host.consultations, 2);
}

TEST_F(KeyboardTest, ObserverSeesEachTakenEventWithTheMsOfItsPoll) {
  host.At(3, "A", true);
  host.At(5, "A", false);
  host.At(1000, "Down", true);
  host.At(1000, "Down", false);
  KeystrokeTimesUntil(1600);
  // A tap within one ms: its release is taken by the next poll.
  const std::vector<SeenEvent> expected = {{3, Id("A"), true},
                                           {5, Id("A"), false},
                                           {1000, Id("Down"), true},
                                           {1001, Id("Down"), false}};
  EXPECT_EQ(seen, expected) << "repeats are not key events";
}

TEST_F(KeyboardTest, ATapInOnePollShowsItsMakeCodeForThatPoll) {
  // A window's or a script's tap: press and release before one poll, then another key.
  KeyboardPressKey(Id("Esc"));
  KeyboardReleaseKey(Id("Esc"));
  KeyboardPressKey(Id("A"));
  EXPECT_EQ(ReadScancodePort(), 1) << "the press alone was taken in";
  EXPECT_EQ(ReadScancodePort(), 1);
  NextMs();
  EXPECT_EQ(ReadScancodePort(), 30) << "then the release and what came after it";
  EXPECT_EQ(TakeKey(), std::string(1, 27));
  EXPECT_EQ(TakeKey(), "a");
  const std::vector<SeenEvent> expected = {
      {0, Id("Esc"), true}, {1, Id("Esc"), false}, {1, Id("A"), true}};
  EXPECT_EQ(seen, expected);
}

TEST_F(KeyboardTest, HostRepeatsAndStrayReleasesNeverReachTheMachine) {
  KeyboardPressKey(Id("A"));
  KeyboardPressKey(Id("A"));
  KeyboardReleaseKey(Id("B"));
  EXPECT_TRUE(KeyboardKeyIsDown(Id("A")));
  EXPECT_FALSE(KeyboardKeyIsDown(Id("B")));
  EXPECT_EQ(TakeKey(), "a");
  EXPECT_EQ(TakeKey(), "");
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(KeyboardTest, ReleaseAllBreaksEveryHeldKey) {
  host.At(0, "A", true);
  host.At(0, "Right", true);
  host.At(0, "LShift", true);
  ReadScancodePort();
  NextMs();
  KeyboardReleaseAll();
  EXPECT_FALSE(KeyboardKeyIsDown(Id("A")));
  EXPECT_FALSE(KeyboardKeyIsDown(Id("Right")));
  EXPECT_FALSE(KeyboardKeyIsDown(Id("LShift")));
  ReadScancodePort();
  int ups = 0;
  for (const SeenEvent& event : seen) ups += event.down ? 0 : 1;
  EXPECT_EQ(ups, 3);
  while (!TakeKey().empty()) {
  }
  EXPECT_TRUE(KeystrokeTimesUntil(LogicalMs() + 2000).empty()) << "nothing repeats";
  const uint8_t port = ReadScancodePort();
  EXPECT_TRUE(port == 30 + 128 || port == 77 + 128 || port == 42 + 128) << int{port};
}

TEST_F(KeyboardTest, ResetForgetsKeysBufferAndPort) {
  host.At(0, "A", true);
  ReadScancodePort();
  ResetMachine();
  EXPECT_FALSE(KeyboardKeyIsDown(Id("A")));
  EXPECT_EQ(TakeKey(), "");
  EXPECT_EQ(ReadScancodePort(), 0);
}

TEST(KeyTable, NamesAndIdsFindTheSameKeys) {
  struct Case {
    const char* name;
    KeyId id;
  };
  const Case cases[] = {{"Esc", 1},         {"Enter", 28},
                        {"Space", 57},      {"Left", KEY_EXTENDED | 75},
                        {"Right", KEY_EXTENDED | 77}, {"Up", KEY_EXTENDED | 72},
                        {"Down", KEY_EXTENDED | 80},  {"F1", 59},
                        {"F12", 88},        {"A", 30},
                        {"Z", 44},          {"0", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyInfo* byName = FindKeyByName(c.name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->id, c.id);
    EXPECT_EQ(FindKeyById(c.id), byName);
  }
  EXPECT_EQ(FindKeyByName("enter"), nullptr);
  EXPECT_EQ(FindKeyByName("F13"), nullptr);
  EXPECT_EQ(FindKeyById(0), nullptr);
}

}  // namespace
