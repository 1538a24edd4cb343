// Pictures as 8-bit RGB for comparing what the core, RetroArch and the headless host show:
// from the core's XRGB8888 frames and from PNG files (indexed or RGB).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3

  static RgbPicture FromXrgb(const uint32_t* pixels, unsigned width, unsigned height);
  // False, with the reason, when the file is not a PNG it can read.
  static bool FromPng(const std::string& path, RgbPicture& picture, std::string& error);
  bool operator==(const RgbPicture& other) const = default;
};

// Where two pictures differ, for a failure message: "" when they are the same.
std::string PictureDifference(const RgbPicture& expected, const RgbPicture& actual);
