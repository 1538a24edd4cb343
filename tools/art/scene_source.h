// The two full-screen pictures, described as layers of shapes, gradients and lettering in a
// text source and painted here into 320 x 240 colour indices.
#pragma once
#include <string>

#include "tools/art/pixel_source.h"

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

// One command a line, painted in order over the previous ones (see art/README.md):
// palette, font, fill, rect, box, line, vgradient, around, hatch, dots, stars, text, big,
// bigoutline, sprite.
PixelImage ReadSceneSource(const std::string& path);
