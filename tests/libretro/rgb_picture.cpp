/*
 * Turns core frames and PNG files into one packed 8-bit RGB layout, so that pictures from either
 * source compare byte by byte. PictureDifference checks the sizes first and then counts the pixels
 * that differ.
 */
#include "tests/libretro/rgb_picture.h"

#include <png.h>

#include <cstring>

RgbPicture RgbPicture::FromXrgb(const uint32_t* pixels, unsigned width, unsigned height) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(size_t{width} * height * 3);
  // The source is read as packed rows with no pitch. The top byte is dropped: 0x00112233 becomes
  // 0x11, 0x22, 0x33.
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    picture.rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    picture.rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    picture.rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return picture;
}

bool RgbPicture::FromPng(const std::string& path, RgbPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  // PNG_IMAGE_SIZE works from the format, so this must be set before the buffer is sized.
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

std::string PictureDifference(const RgbPicture& expected, const RgbPicture& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
           ", expected " + std::to_string(expected.width) + " x " +
           std::to_string(expected.height);
  }
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < expected.rgb.size() / 3; ++i) {
    // The count rises only on a mismatch, and its old value of 0 marks the first one.
    if (std::memcmp(&expected.rgb[3 * i], &actual.rgb[3 * i], 3) != 0 && differing++ == 0) {
      first = i;
    }
  }
  if (differing == 0) return "";
  const auto colour = [](const RgbPicture& p, size_t i) {
    return "(" + std::to_string(p.rgb[3 * i]) + "," + std::to_string(p.rgb[3 * i + 1]) + "," +
           std::to_string(p.rgb[3 * i + 2]) + ")";
  };
  // The index runs row by row: at width 320, pixel 645 is reported as (5, 2).
  return std::to_string(differing) + " pixels differ, the first at (" +
         std::to_string(first % expected.width) + ", " + std::to_string(first / expected.width) +
         "): " + colour(actual, first) + ", expected " + colour(expected, first);
}
