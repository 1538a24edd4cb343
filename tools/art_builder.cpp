// Builds the game's files from the text sources in art/: the sprites, the two full-screen
// pictures, the font and the two palettes, in the exact formats the loaders read.
//   art_builder ARTDIR OUTDIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/art/palette_source.h"
#include "tools/art/pixel_source.h"
#include "tools/art/scene_source.h"

namespace {

struct SpriteFile {
  const char* source;
  const char* output;
  int width;
  int height;
};

// The sizes are the game's: the loaders read exactly width x height bytes.
constexpr SpriteFile SPRITE_FILES[] = {
    {"sprites/ball.txt", "ball.raw", 10, 10},       {"sprites/pad.txt", "pad.raw", 10, 10},
    {"sprites/block1.txt", "block1.raw", 20, 12},   {"sprites/block2.txt", "block2.raw", 20, 12},
    {"sprites/block3.txt", "block3.raw", 20, 12},   {"sprites/block4.txt", "block4.raw", 20, 12},
    {"sprites/block1l.txt", "block1l.raw", 20, 12}, {"sprites/block2l.txt", "block2l.raw", 20, 12},
    {"sprites/block3l.txt", "block3l.raw", 20, 12}, {"sprites/block4l.txt", "block4l.raw", 20, 12},
};

struct NamedFile {
  const char* source;
  const char* output;
};

constexpr NamedFile PALETTE_FILES[] = {{"pal.txt", "pal.pal"}, {"intro.txt", "intro.pal"}};
constexpr NamedFile SCENE_FILES[] = {{"fundo.txt", "fundo.raw"}, {"introbk.txt", "introbk.raw"}};
constexpr NamedFile FONT_FILE = {"font.txt", "vezizeze.fnt"};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ArtError(path + ": cannot be written");
}

void Build(const std::string& art, const std::string& out) {
  PaletteSource play = ReadPaletteSource(art + "pal.txt");
  for (const SpriteFile& s : SPRITE_FILES) {
    PixelImage image = ReadSpriteSource(art + s.source, play);
    if (image.width != s.width || image.height != s.height) {
      throw ArtError(art + s.source + ": the game draws this sprite " + std::to_string(s.width) +
                     " x " + std::to_string(s.height));
    }
    WriteFile(out + s.output, image.pixels);
  }
  for (const NamedFile& p : PALETTE_FILES) {
    WriteFile(out + p.output, PaletteFileBytes(ReadPaletteSource(art + p.source)));
  }
  for (const NamedFile& s : SCENE_FILES) WriteFile(out + s.output, ReadSceneSource(art + s.source).pixels);
  WriteFile(out + FONT_FILE.output, ReadFontSource(art + FONT_FILE.source));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: art_builder ARTDIR OUTDIR\n");
    return 2;
  }
  try {
    Build(std::string(argv[1]) + "/", std::string(argv[2]) + "/");
  } catch (const ArtError& error) {
    std::fprintf(stderr, "art_builder: %s\n", error.what());
    return 1;
  }
  return 0;
}
