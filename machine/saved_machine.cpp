#include "machine/saved_machine.h"

#include <type_traits>

#include "machine/dos_files.h"
#include "machine/host_keyboard.h"

namespace {

// Stands for "no key repeats" where a key id goes.
constexpr KeyId NO_REPEAT_KEY = 0xFFFF;

static_assert(std::is_trivially_copyable_v<Machine>, "the machine is saved as plain bytes");

}  // namespace

size_t SavedKeyboardBytes() { return sizeof(KeyboardState) + sizeof(KeyId); }

void SaveKeyboard(StateWriter& out, const KeyboardState& keyboard) {
  // The pointer is written as null, so that a state holds nothing of this process's layout.
  KeyboardState copy = keyboard;
  copy.repeatKey = nullptr;
  out.Plain(copy);
  out.Plain(keyboard.repeatKey != nullptr ? keyboard.repeatKey->id : NO_REPEAT_KEY);
}

bool ReadSavedKeyboard(StateReader& in, KeyboardState& into) {
  KeyId repeatId = 0;
  if (!in.Plain(into) || !in.Plain(repeatId)) return false;
  into.repeatKey = nullptr;
  if (repeatId != NO_REPEAT_KEY) {
    into.repeatKey = FindKeyById(repeatId);
    if (into.repeatKey == nullptr) return false;
  }
  const bool queueFits = into.pendingHead < PENDING_EVENT_CAPACITY &&
                         into.pendingCount <= PENDING_EVENT_CAPACITY &&
                         into.bufferHead < KEYSTROKE_BUFFER_SIZE &&
                         into.bufferCount <= KEYSTROKE_BUFFER_SIZE;
  return queueFits && (!into.repeating || into.repeatKey != nullptr);
}

size_t SavedMachineBytes() {
  return sizeof(Vga) + sizeof(VideoBios) + sizeof(LogicalClock) + SavedKeyboardBytes() +
         sizeof(TimeOfDay);
}

bool SaveMachine(StateWriter& out, const char** refusal) {
  if (DosFileIsOpen()) {
    *refusal = "a file is being read";
    return false;
  }
  out.Plain(machine.vga);
  out.Plain(machine.videoBios);
  out.Plain(machine.clock);
  SaveKeyboard(out, machine.keyboard);
  out.Plain(machine.timeOfDay);
  return true;
}

bool ReadSavedMachine(StateReader& in, Machine& into) {
  into.files = DosFiles{};
  return in.Plain(into.vga) && in.Plain(into.videoBios) && in.Plain(into.clock) &&
         ReadSavedKeyboard(in, into.keyboard) && in.Plain(into.timeOfDay);
}
