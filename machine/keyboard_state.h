// What the keyboard and its BIOS buffer hold: the events waiting for a poll, the keys down,
// the controller byte, the keystroke buffer and the repeat of the held key.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/host_keyboard.h"

constexpr size_t KEY_ID_COUNT = 2 * KEY_EXTENDED;
constexpr size_t PENDING_EVENT_CAPACITY = 256;  // far more than a keyboard has keys
constexpr size_t KEYSTROKE_BUFFER_SIZE = 15;

struct PendingEvent {
  KeyId id;
  bool down;
  uint8_t unused = 0;  // no padding: a saved state's bytes are the same for the same game
};

struct Keystroke {
  uint8_t first;   // the character, or 0 for an extended keystroke
  uint8_t second;  // the scan code of an extended keystroke
};

struct KeyboardState {
  // Host side: events waiting for the next consultation, and the keys as the host left them.
  std::array<PendingEvent, PENDING_EVENT_CAPACITY> pending{};
  size_t pendingHead = 0;
  size_t pendingCount = 0;
  std::array<bool, KEY_ID_COUNT> hostDown{};

  // Machine side.
  uint8_t port = 0;
  std::array<bool, KEY_ID_COUNT> held{};
  std::array<Keystroke, KEYSTROKE_BUFFER_SIZE> buffer{};
  size_t bufferHead = 0;
  size_t bufferCount = 0;

  bool repeating = false;
  const KeyInfo* repeatKey = nullptr;
  int64_t repeatDownAt = 0;
  int64_t repeatsMade = 0;

  bool consulted = false;
  int64_t lastConsultMs = 0;
};

