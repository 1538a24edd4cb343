/*
 * Turns pictures drawn in text into bytes: a sprite into one palette index per pixel, a font into
 * one bit per pixel with 8 bytes per glyph. Both readers move a single position through the lines,
 * check the shape as they go and stop at the first error. Sprite colours are resolved while the
 * key lines are read, so the palette must be complete beforehand.
 */
#include "tools/art/pixel_source.h"

#include <map>

PixelImage ReadSpriteSource(const std::string& path, const PaletteSource& palette) {
  SourceFile file = ReadSource(path);
  PixelImage image;
  // With "." in the map from the start, the rows need no special case for see-through pixels.
  std::map<char, uint8_t> key{{'.', 0}};
  size_t at = 0;
  // The position outlives this loop, and the pixel rows go on from it. Without a "rows" line it
  // reaches the end, and the first row is reported as missing.
  for (; at < file.lines.size(); ++at) {
    const SourceLine& line = file.lines[at];
    const std::string& verb = line.words[0];
    if (verb == "rows") {
      ++at;
      break;
    }
    if (verb == "size") {
      ExpectWords(file, line, 3, "size WIDTH HEIGHT");
      image.width = ParseInt(file, line, line.words[1], 1, 320);
      image.height = ParseInt(file, line, line.words[2], 1, 240);
    } else if (verb == "key") {
      ExpectWords(file, line, 3, "key CHARACTER COLOUR");
      if (line.words[1].size() != 1) file.Fail(line, "a key is one character");
      char c = line.words[1][0];
      if (c == '.') file.Fail(line, "\".\" is the see-through key and cannot be given a colour");
      int colour = ResolveColour(palette, file, line, line.words[2]);
      // Tested on the resolved index, so a name that stands for index 0 is refused as well.
      if (colour == 0) file.Fail(line, "colour 0 is see-through: use \".\" for it");
      if (!key.emplace(c, static_cast<uint8_t>(colour)).second) {
        file.Fail(line, std::string("key ") + c + " is given twice");
      }
    } else {
      file.Fail(line, "unknown line \"" + verb + "\" (size, key or rows)");
    }
  }
  // The size line accepts nothing below 1, so a width of 0 can only mean that there was none.
  if (image.width == 0) throw ArtError(path + ": no size line");
  for (int row = 0; row < image.height; ++row, ++at) {
    if (at >= file.lines.size()) {
      throw ArtError(path + ": " + std::to_string(image.height) + " rows expected, " +
                     std::to_string(row) + " found");
    }
    const SourceLine& line = file.lines[at];
    // A row must be a single word, so a space cannot serve as a key character.
    if (line.words.size() != 1 || static_cast<int>(line.words[0].size()) != image.width) {
      file.Fail(line, "a row is " + std::to_string(image.width) + " key characters");
    }
    for (char c : line.words[0]) {
      auto found = key.find(c);
      if (found == key.end()) file.Fail(line, std::string("no key for ") + c);
      image.pixels.push_back(found->second);
    }
  }
  // Every line must be used up, which leaves exactly width * height pixels in the image.
  if (at != file.lines.size()) file.Fail(file.lines[at], "more rows than the size gives");
  return image;
}

std::vector<uint8_t> ReadFontSource(const std::string& path) {
  SourceFile file = ReadSource(path);
  // 128 glyphs of 8 bytes fill the 1024, and the zeros leave glyphs that are not given blank.
  std::vector<uint8_t> font(FONT_FILE_BYTES, 0);
  std::vector<bool> given(128, false);
  size_t at = 0;
  while (at < file.lines.size()) {
    const SourceLine& head = file.lines[at++];
    if (head.words[0] != "glyph" || head.words.size() > 3) {
      file.Fail(head, "expected: glyph CODE [LABEL]");
    }
    int code = ParseInt(file, head, head.words.at(1), 0, 127);
    // The label guards against a wrong code: "glyph 65 A" passes, "glyph 66 A" fails.
    if (head.words.size() == 3 &&
        (head.words[2].size() != 1 || static_cast<unsigned char>(head.words[2][0]) != code)) {
      file.Fail(head, "the label " + head.words[2] + " is not character " + std::to_string(code));
    }
    if (given[code]) file.Fail(head, "glyph " + std::to_string(code) + " is given twice");
    given[code] = true;
    for (int row = 0; row < 8; ++row, ++at) {
      // There is no line left to point at, so the error names the glyph's heading.
      if (at >= file.lines.size()) file.Fail(head, "a glyph has 8 rows");
      const SourceLine& line = file.lines[at];
      if (line.words.size() != 1 || line.words[0].size() != 8) {
        file.Fail(line, "a glyph row is 8 characters of X and .");
      }
      uint8_t bits = 0;
      for (int x = 0; x < 8; ++x) {
        char c = line.words[0][x];
        if (c != 'X' && c != '.') file.Fail(line, "a glyph row is 8 characters of X and .");
        // Bit 7 is the leftmost pixel.
        if (c == 'X') bits |= static_cast<uint8_t>(0x80 >> x);
      }
      // Row 2 of glyph 65 goes to byte 8 * 65 + 2 = 522.
      font[8 * code + row] = bits;
    }
  }
  return font;
}
