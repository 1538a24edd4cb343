#include "machine/machine.h"

#include <memory>

#include "machine/dos_files.h"
#include "machine/video_bios.h"

constinit Machine machine{};

void ResetMachine(int64_t startHundredths) {
  if (DosFileIsOpen()) DosClose();
  // In place: the machine is too large for a temporary on a small stack (the page's).
  std::destroy_at(&machine);
  std::construct_at(&machine);
  machine.timeOfDay.startHundredths =
      (startHundredths % HUNDREDTHS_PER_DAY + HUNDREDTHS_PER_DAY) % HUNDREDTHS_PER_DAY;
  BiosSetMode(BIOS_MODE_TEXT_80X25);
}
