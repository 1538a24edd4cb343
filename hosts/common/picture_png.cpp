// Screenshots: the displayed picture as an 8-bit indexed PNG with the DAC as its palette,
// written whole or not at all.
#include "hosts/common/picture_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/common/whole_file.h"

namespace {
const char* pngError = nullptr;

// libpng's own writer says only "Write Error"; this one keeps errno's reason (a full disk).
struct PngSink {
  std::FILE* file;
  int error;
};

void OnPngError(png_structp png, png_const_charp message) {
  pngError = message;
  std::longjmp(png_jmpbuf(png), 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void WritePngBytes(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) == length) return;
  sink->error = errno != 0 ? errno : EIO;
  png_error(png, "the file cannot be written");
}
void FlushPngBytes(png_structp) {}
}  // namespace

bool WritePicturePng(const Picture& picture, const char* path, const char** error) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    if (error) *error = "the picture is empty";
    return false;
  }
  // The reason for a failure; the caller reads it before the next shot.
  static std::string reason;
  WholeFile file;
  if (!file.Open(path, reason)) {
    if (error) *error = reason.c_str();
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError,
                                            OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    if (error) *error = "out of memory";
    return false;
  }
  png_color palette[256];
  for (int e = 0; e < 256; ++e) {
    palette[e].red = DacComponentTo8Bit(picture.dac[e][0]);
    palette[e].green = DacComponentTo8Bit(picture.dac[e][1]);
    palette[e].blue = DacComponentTo8Bit(picture.dac[e][2]);
  }
  PngSink sink{file.Stream(), 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    reason = sink.error != 0 ? std::strerror(sink.error)
                             : (pngError ? pngError : "the PNG library failed");
    if (error) *error = reason.c_str();
    return false;
  }
  png_set_write_fn(png, &sink, WritePngBytes, FlushPngBytes);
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
  if (!file.Commit(reason)) {
    if (error) *error = reason.c_str();
    return false;
  }
  return true;
}
