// Which way the scan-out takes, and its general loops alone, for the tests that hold the
// fast paths to them (RenderDisplayedPicture itself is in machine/picture.h).
#pragma once
#include "machine/picture.h"

enum class ScanOutPath {
  General,   // the loops for every register state
  Runs256,   // 256 colours, no panning, byte addressing (mode 4): a run of bytes a row
  TextRows,  // a text screen, each glyph row's eight pixels at once
};

// The path RenderDisplayedPicture takes for the registers and latched values as they are.
ScanOutPath ChosenScanOutPath();

// The picture RenderDisplayedPicture gives, by the general loops whatever the registers.
void RenderDisplayedPictureInGeneral(Picture& picture);
