// Builds the game's files from the text sources in art/: the sprites, the two full-screen
// pictures, the font and the two palettes, in the exact formats the loaders read.
//   art_builder ARTDIR OUTDIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "assets/game_files.h"
#include "tools/art/palette_source.h"
#include "tools/art/pixel_source.h"
#include "tools/art/scene_source.h"

namespace {

// Each sprite's source is art/sprites/ with the file's name ending in .txt.
std::string SpriteSource(const SpriteFile& sprite) {
  const std::string name = sprite.fileName;
  return "sprites/" + name.substr(0, name.rfind('.')) + ".txt";
}

// The other files and their sources.
struct NamedFile {
  const char* source;
  const char* output;
};
constexpr NamedFile PALETTE_FILES[] = {{"pal.txt", PLAY_PALETTE_FILE},
                                       {"intro.txt", TITLE_PALETTE_FILE}};
constexpr NamedFile SCENE_FILES[] = {{"fundo.txt", BACKGROUND_FILE},
                                     {"introbk.txt", TITLE_PICTURE_FILE}};
constexpr NamedFile FONT = {"font.txt", FONT_FILE};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ArtError(path + ": cannot be written");
}

void Build(const std::string& art, const std::string& out) {
  PaletteSource play = ReadPaletteSource(art + "pal.txt");
  // The sizes are the game's: the loaders read exactly width x height bytes.
  for (const SpriteFile& s : SPRITE_FILES) {
    const std::string source = art + SpriteSource(s);
    PixelImage image = ReadSpriteSource(source, play);
    if (image.width != s.width || image.height != s.height) {
      throw ArtError(source + ": the game draws this sprite " + std::to_string(s.width) + " x " +
                     std::to_string(s.height));
    }
    WriteFile(out + s.fileName, image.pixels);
  }
  for (const NamedFile& p : PALETTE_FILES) {
    WriteFile(out + p.output, PaletteFileBytes(ReadPaletteSource(art + p.source)));
  }
  for (const NamedFile& s : SCENE_FILES) {
    const PixelImage picture = ReadSceneSource(art + s.source);
    if (picture.width != SCREEN_WIDTH || picture.height != SCREEN_HEIGHT) {
      throw ArtError(art + s.source + ": the game shows this picture " +
                     std::to_string(SCREEN_WIDTH) + " x " + std::to_string(SCREEN_HEIGHT));
    }
    WriteFile(out + s.output, picture.pixels);
  }
  WriteFile(out + FONT.output, ReadFontSource(art + FONT.source));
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
