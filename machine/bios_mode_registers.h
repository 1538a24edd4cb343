// The register values the video BIOS loads for the three modes the game asks for.
#pragma once
#include <cstdint>

#include "machine/vga.h"

struct BiosModeRegisters {
  uint8_t mode;
  uint8_t miscOutput;
  uint8_t sequencer[SEQ_REGISTER_COUNT];
  uint8_t crtc[CRTC_REGISTER_COUNT];
  uint8_t graphics[GC_REGISTER_COUNT];
  uint8_t attribute[ATTR_REGISTER_COUNT];
};

// Mode 13h, 10h and 03h; nullptr for any other mode.
const BiosModeRegisters* FindBiosModeRegisters(uint8_t mode);
