// Screenshots: the displayed picture as an 8-bit indexed PNG with the DAC as its palette.
#include "hosts/common/picture_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {
const char* pngError = nullptr;

void OnPngError(png_structp png, png_const_charp message) {
  pngError = message;
  std::longjmp(png_jmpbuf(png), 1);
}
void OnPngWarning(png_structp, png_const_charp) {}
}  // namespace

bool WritePicturePng(const Picture& picture, const char* path, const char** error) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "the picture is empty";
    return false;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError,
                                            OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    std::remove(path);
    if (error) *error = "out of memory";
    return false;
  }
  png_color palette[256];
  for (int e = 0; e < 256; ++e) {
    palette[e].red = DacComponentTo8Bit(picture.dac[e][0]);
    palette[e].green = DacComponentTo8Bit(picture.dac[e][1]);
    palette[e].blue = DacComponentTo8Bit(picture.dac[e][2]);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path);
    if (error) *error = pngError ? pngError : "the PNG library failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (uint16_t y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.pixels.data() + static_cast<size_t>(y) * picture.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A full disk shows only when the buffered bytes go out.
  const bool flushed = std::fflush(file) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    std::remove(path);
    if (error) *error = std::strerror(flushed ? errno : flushError);
    return false;
  }
  return true;
}
