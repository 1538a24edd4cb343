// The palettes as named colour ramps: parsed from their text source, and written as
// 256-entry RIFF palette files.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/art/source_text.h"

struct ColourName {
  int first = 0;  // palette index of step 0
  int count = 1;  // steps of the ramp (1 for a single colour)
};

struct PaletteSource {
  std::array<std::array<uint8_t, 3>, 256> rgb{};  // 8-bit red, green, blue
  std::array<bool, 256> defined{};
  std::map<std::string, ColourName> names;
};

// Lines: "colour NAME INDEX R G B", "ramp NAME FIRST LAST R G B R G B [R G B ...]" (the
// stops spread evenly over the ramp), "include FILE" (relative to this file's folder).
// An index given twice is an error, so two uses cannot share an entry by accident.
PaletteSource ReadPaletteSource(const std::string& path);

// "NAME", "NAME[k]" or a plain index 0 to 255; the error names the source line.
int ResolveColour(const PaletteSource& palette, const SourceFile& file, const SourceLine& line,
                  const std::string& word);
// The ramp of a name, for gradients.
const ColourName& ResolveRamp(const PaletteSource& palette, const SourceFile& file,
                              const SourceLine& line, const std::string& word);

constexpr int PALETTE_FILE_BYTES = 1048;
// "RIFF", 1040, "PAL ", "data", 1028, version 0300h, 256 entries, then r g b flags each.
std::vector<uint8_t> PaletteFileBytes(const PaletteSource& palette);
