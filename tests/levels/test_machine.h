// The machine set up for the screen tests: mode 4, a test font, fresh game state, keys fed
// either at once into the keystroke buffer or at chosen logical times by a test host.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"

// Thrown by the test host when the game still polls long after the last planned key: the
// screen under test waits for a key it should not need.
struct KeysRanOut {};

// Keys pressed and released at given logical milliseconds.
class KeyScheduleHost : public HostLink {
 public:
  struct Press {
    int64_t atMs;
    KeyId key;
  };
  void Add(int64_t atMs, const char* keyName);
  // Keys in order, each a fixed interval after the previous one, the first at `firstMs`.
  void AddEvery(int64_t firstMs, int64_t intervalMs, std::initializer_list<const char*> names);
  void KeyboardPoll() override;
  int64_t LastPressMs() const;

 private:
  std::vector<Press> presses_;
  size_t next_ = 0;
};

constexpr int64_t KEYS_RUN_OUT_AFTER_MS = 10000;

// Mode 4, draw page = work page, every game variable and the level list at their start
// values, empty keyboard, logical clock 0, noon, in a scratch folder; the font is the test
// font, in which every glyph is a solid 8 x 8 block except the blank, which is empty.
void StartTestMachine();
// Puts the host back to the do-nothing host.
void StopTestMachine();

// Press and release each key now; they reach the keystroke buffer at the next poll.
void QueueKeys(std::initializer_list<const char*> names);
KeyId KeyNamed(const char* name);

// Writes a palette file of 256 entries with every component of entry k equal to k, except
// entry `marked`, which is (marker, marker, marker).
void WritePaletteFile(const char* fileName, uint8_t marked, uint8_t marker);

struct DacEntry {
  int16_t red, green, blue;
};
DacEntry DacAt(uint16_t index);

// The bounding box of the pixels of one colour on the draw page; found false if none.
struct ColourBox {
  bool found = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  int count = 0;
};
ColourBox FindColour(uint8_t colour, int top = 0, int bottom = 239);
