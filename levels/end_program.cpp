// EndProgram: back to text mode through the 16-colour graphics mode, the credit line, exit 0.
#include "levels/end_program.h"

#include "machine/program_end.h"
#include "machine/video_bios.h"

void EndProgram() {
  BiosSetMode(BIOS_MODE_640X350_16);
  BiosSetMode(BIOS_MODE_TEXT_80X25);
  BiosPrintLine("Thanks for playing Brakkel v1.2, By Tolvane.");
  EndProgramWithCode(0);
}
