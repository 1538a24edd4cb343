// Screenshots: the displayed picture as a PNG file.
#pragma once
#include "machine/picture.h"

// An 8-bit indexed PNG of the picture, each 6-bit component c written as (c * 255 + 31) / 63.
// Returns false (with errno-style text in error) when the file cannot be written.
bool WritePicturePng(const Picture& picture, const char* path, const char** error);
