// The machine set up for the play-field tests: mode 4 drawing on the work page, the game's
// variables at their start values, solid test sprites of known colours, a scratch folder and
// a host that presses keys at chosen logical times.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "machine/host_keyboard.h"
#include "machine/host_link.h"

constexpr uint8_t BALL_COLOUR = 201;
constexpr uint8_t PAD_COLOUR = 202;
// Block slot k (3 to 10) is drawn in colour 200 + k.
constexpr uint8_t BlockColour(int cellValue) { return static_cast<uint8_t>(202 + cellValue); }

// Key events at logical milliseconds, handed to the machine at the first poll at or after.
class KeyEventsHost : public HostLink {
 public:
  void Down(int64_t atMs, const char* keyName);
  void Up(int64_t atMs, const char* keyName);
  // Down and up at the same poll: one keystroke, the port left at the break code.
  void Tap(int64_t atMs, const char* keyName);
  void KeyboardPoll() override;

 private:
  struct Event {
    int64_t atMs;
    KeyId key;
    bool down;
    bool up;
  };
  std::vector<Event> events_;
  size_t next_ = 0;
};

// Fresh machine and game state; the given host (or none) runs it.
void StartPlayMachine(KeyEventsHost* host = nullptr);
void StopPlayMachine();

KeyId KeyNamed(const char* name);
// The state that makes the next NextRandom return value / 2^24.
uint32_t StateBeforeRandom(uint32_t value);
// Fills the field with nothing but the given blocks.
struct PlacedBlock {
  int row, column, value;
};
void SetField(std::initializer_list<PlacedBlock> blocks);
// Pixels of one colour on a page, with their bounding box.
struct ColourBox {
  int count = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};
ColourBox FindColourOnPage(uint16_t page, uint8_t colour);
