// The two full-screen pictures and the icon, described as layers of shapes, gradients and
// lettering in a text source and painted here into colour indices (320 x 240 unless the
// source gives its size).
#pragma once
#include <string>

#include "tools/art/palette_source.h"
#include "tools/art/pixel_source.h"

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

// One command a line, painted in order over the previous ones (see art/README.md): size
// (first, if at all), palette, font, fill, rect, box, line, vgradient, around, hatch, dots,
// stars, text, big, bigoutline, sprite. With a palette given, the scene's palette is stored
// there.
PixelImage ReadSceneSource(const std::string& path, PaletteSource* palette = nullptr);
