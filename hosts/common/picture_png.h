// Screenshots: the displayed picture as a PNG file.
#pragma once
#include "machine/picture.h"

// An 8-bit indexed PNG of the picture, each 6-bit component c written as (c * 255 + 31) / 63.
// The file is whole or untouched: one that cannot be written (open, write, close or rename
// fails) keeps what it held, and false comes back with errno-style text in error.
bool WritePicturePng(const Picture& picture, const char* path, const char** error);
