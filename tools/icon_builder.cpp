// Builds the game's icon from art/: two scenes of the game's own sprites in the play palette,
// 16 x 16 and 32 x 32, each pixel written as a square of whole pixels into the sizes a
// desktop looks for, OUTDIR/NxN/apps/brakkel.png. Colour 0 is see-through, as in the sprites.
//   icon_builder ARTDIR OUTDIR
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/palette_source.h"
#include "tools/art/scene_source.h"

namespace {

struct IconSize {
  int size;
  const char* source;
  int scale;  // pixels across for each pixel of the scene
};

// Small sizes from the small scene, so a 16-pixel icon is drawn for 16 pixels, not shrunk.
constexpr IconSize ICON_SIZES[] = {
    {16, "icon16.txt", 1}, {32, "icon32.txt", 1},  {48, "icon16.txt", 3},
    {64, "icon32.txt", 2}, {128, "icon32.txt", 4}, {256, "icon32.txt", 8},
};

void WritePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw ArtError(path + ": cannot be written");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw ArtError(path + ": cannot be written");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) throw ArtError(path + ": cannot be written");
}

void Build(const std::string& art, const std::string& out) {
  for (const IconSize& icon : ICON_SIZES) {
    PaletteSource palette;
    const std::string source = art + icon.source;
    const PixelImage scene = ReadSceneSource(source, &palette);
    if (scene.width * icon.scale != icon.size || scene.height * icon.scale != icon.size) {
      throw ArtError(source + ": the icon scene is " + std::to_string(icon.size / icon.scale) +
                     " x " + std::to_string(icon.size / icon.scale));
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(icon.size) * icon.size * 4);
    for (int y = 0; y < icon.size; ++y) {
      for (int x = 0; x < icon.size; ++x) {
        const uint8_t index =
            scene.pixels[static_cast<size_t>(y / icon.scale) * scene.width + x / icon.scale];
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * icon.size + x) * 4];
        for (int c = 0; c < 3; ++c) pixel[c] = palette.rgb[index][c];
        pixel[3] = index == 0 ? 0 : 255;
      }
    }
    const std::string size = std::to_string(icon.size);
    const std::filesystem::path folder = out + size + "x" + size + "/apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw ArtError(folder.string() + ": " + error.message());
    WritePng((folder / "brakkel.png").string(), icon.size, rgba);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_builder ARTDIR OUTDIR\n");
    return 2;
  }
  try {
    Build(std::string(argv[1]) + "/", std::string(argv[2]) + "/");
  } catch (const ArtError& error) {
    std::fprintf(stderr, "icon_builder: %s\n", error.what());
    return 1;
  }
  return 0;
}
