// The game's machine in the test's own process, for the tests of the play field, the screens
// and the menus: mode 4 drawing on the work page, every game variable and the level list at
// their start values, an empty keyboard, logical clock 0 at noon, in a scratch folder; keys
// pressed at chosen logical times by a test host, test sprites and a test font of known
// shapes, and what a page shows read back as the box of one colour.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"

// Thrown by a host with a run-out when the game still polls long after the last planned key:
// the screen under test waits for a key it should not need.
struct KeysRanOut {};

// Key events at logical milliseconds, handed to the machine at the first poll at or after
// their time, in the order they were planned.
class TimedKeysHost : public HostLink {
 public:
  TimedKeysHost() = default;
  // With a run-out: a poll more than this long after the last planned event throws KeysRanOut.
  explicit TimedKeysHost(int64_t runOutAfterMs) : runOutAfterMs_(runOutAfterMs) {}

  void Down(int64_t atMs, const char* keyName);
  void Up(int64_t atMs, const char* keyName);
  // Down and up handed over at the same poll: one keystroke (the machine takes the release
  // at its next poll).
  void Tap(int64_t atMs, const char* keyName);
  void Add(int64_t atMs, const char* keyName) { Tap(atMs, keyName); }
  // Taps in order, each a fixed interval after the previous one, the first at `firstMs`.
  void AddEvery(int64_t firstMs, int64_t intervalMs, std::initializer_list<const char*> names);
  void KeyboardPoll() override;
  // The time of the last planned event; 0 while none is planned.
  int64_t LastPressMs() const;

 private:
  struct Event {
    int64_t atMs;
    KeyId key;
    bool down;
    bool up;
  };
  std::vector<Event> events_;
  size_t next_ = 0;
  int64_t runOutAfterMs_ = -1;  // none
};

// Fresh machine and game state in mode 4, drawing on the work page, in one scratch folder for
// the whole test program; the given host (nullptr: the do-nothing host) runs it.
void StartInProcessMachine(HostLink* host);
// Puts the host back to the do-nothing host.
void StopInProcessMachine();

// Test sprites: slot 1 (the ball) and slot 2 (the pad) solid 10 x 10 squares, block slot k
// (3 to 10) a solid 20 x 12 block in colour 200 + k.
constexpr uint8_t BALL_COLOUR = 201;
constexpr uint8_t PAD_COLOUR = 202;
constexpr uint8_t BlockColour(int cellValue) { return static_cast<uint8_t>(202 + cellValue); }
void UseTestSprites();
// The test font: every glyph a solid 8 x 8 block except the blank, which is empty.
void UseSolidFont();

// The key of a script's key name; a test failure when there is none.
KeyId KeyNamed(const char* name);
// Press and release each key now; they reach the keystroke buffer at the next poll.
void QueueKeys(std::initializer_list<const char*> names);

// The pixels of one colour between two rows of a page, with their bounding box; found false
// and count 0 when there are none.
struct ColourBox {
  bool found = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  int count = 0;
};
// On the draw page.
ColourBox FindColour(uint8_t colour, int top = 0, int bottom = 239);
ColourBox FindColourOnPage(uint16_t page, uint8_t colour, int top = 0, int bottom = 239);
