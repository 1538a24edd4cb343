/*
 * Reads a palette's text source into a table of 256 colours and a map of names, then answers
 * lookups from it or writes it out as file bytes. ReadPaletteSource starts with an empty palette
 * and ReadInto fills it, passing the same object into included files, so indices and names must be
 * unique across all of them. Checks report through Fail and count on it not returning: the code
 * after them uses the value just checked.
 */
#include "tools/art/palette_source.h"

#include <cmath>

// The slash stays, so a file name can be appended directly: "art/main.txt" gives "art/". A bare
// name gives an empty folder, which leaves the appended path relative to the working directory.
static std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

static void Define(PaletteSource& palette, const SourceFile& file, const SourceLine& line,
                   int index, const std::array<uint8_t, 3>& rgb) {
  if (palette.defined[index]) {
    file.Fail(line, "palette index " + std::to_string(index) + " is given twice");
  }
  palette.defined[index] = true;
  palette.rgb[index] = rgb;
}

static void AddName(PaletteSource& palette, const SourceFile& file, const SourceLine& line,
                    const std::string& name, ColourName value) {
  // emplace leaves an existing entry alone and reports it in second, so one call both checks and
  // adds.
  if (!palette.names.emplace(name, value).second) file.Fail(line, "the name " + name + " is given twice");
}

// The word at position at is red, with green and blue after it; callers check the word count
// first.
static std::array<uint8_t, 3> ReadRgb(const SourceFile& file, const SourceLine& line, size_t at) {
  std::array<uint8_t, 3> rgb{};
  for (int c = 0; c < 3; ++c) {
    rgb[c] = static_cast<uint8_t>(ParseInt(file, line, line.words[at + c], 0, 255));
  }
  return rgb;
}

static void ReadInto(PaletteSource& palette, const std::string& path, int depth) {
  // The first file has depth 0, so includes may go four levels down. The limit also ends a file
  // that includes itself.
  if (depth > 4) throw ArtError(path + ": includes nest too deep");
  SourceFile file = ReadSource(path);
  for (const SourceLine& line : file.lines) {
    const std::string& verb = line.words[0];
    if (verb == "include") {
      ExpectWords(file, line, 2, "include FILE");
      ReadInto(palette, FolderOf(path) + line.words[1], depth + 1);
    } else if (verb == "colour") {
      ExpectWords(file, line, 6, "colour NAME INDEX R G B");
      int index = ParseInt(file, line, line.words[2], 0, 255);
      Define(palette, file, line, index, ReadRgb(file, line, 3));
      AddName(palette, file, line, line.words[1], {index, 1});
    } else if (verb == "ramp") {
      // Four words precede the stops and each stop takes three, so two stops make the minimum of
      // 10. With 11 words, (11 - 4) % 3 is 1 and the line is refused.
      if (line.words.size() < 10 || (line.words.size() - 4) % 3 != 0) {
        file.Fail(line, "expected: ramp NAME FIRST LAST R G B R G B [R G B ...]");
      }
      int first = ParseInt(file, line, line.words[2], 0, 255);
      // LAST must lie above FIRST, so count is at least 2 and the division by count - 1 below is
      // never by zero.
      int last = ParseInt(file, line, line.words[3], first + 1, 255);
      std::vector<std::array<uint8_t, 3>> stops;
      for (size_t at = 4; at < line.words.size(); at += 3) stops.push_back(ReadRgb(file, line, at));
      int count = last - first + 1;
      for (int i = 0; i < count; ++i) {
        // Places step i along the stops. With 5 steps and 3 stops, i = 3 gives t = 3 * 2 / 4 =
        // 1.5: segment 1 and f = 0.5, halfway between the second and third stops.
        double t = static_cast<double>(i) * static_cast<double>(stops.size() - 1) / (count - 1);
        // At the last step t equals the index of the last stop, which has none after it. The cap
        // keeps the final segment with f = 1, which lands exactly on that stop.
        size_t segment = std::min(static_cast<size_t>(t), stops.size() - 2);
        double f = t - static_cast<double>(segment);
        std::array<uint8_t, 3> rgb{};
        for (int c = 0; c < 3; ++c) {
          double v = stops[segment][c] + (stops[segment + 1][c] - stops[segment][c]) * f;
          rgb[c] = static_cast<uint8_t>(std::nearbyint(v));
        }
        Define(palette, file, line, first + i, rgb);
      }
      AddName(palette, file, line, line.words[1], {first, count});
    } else {
      file.Fail(line, "unknown line \"" + verb + "\" (colour, ramp or include)");
    }
  }
}

PaletteSource ReadPaletteSource(const std::string& path) {
  PaletteSource palette;
  ReadInto(palette, path, 0);
  return palette;
}

// The result refers into palette.names, so the palette must outlive it.
const ColourName& ResolveRamp(const PaletteSource& palette, const SourceFile& file,
                              const SourceLine& line, const std::string& word) {
  auto found = palette.names.find(word);
  if (found == palette.names.end()) file.Fail(line, "no colour named " + word + " in the palette");
  return found->second;
}

int ResolveColour(const PaletteSource& palette, const SourceFile& file, const SourceLine& line,
                  const std::string& word) {
  // A leading digit decides for an index, so a name used here has to start with another character.
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') return ParseInt(file, line, word, 0, 255);
  size_t open = word.find('[');
  // A bare ramp name means its step 0.
  if (open == std::string::npos) return ResolveRamp(palette, file, line, word).first;
  if (word.back() != ']') file.Fail(line, word + ": expected NAME[step]");
  const ColourName& ramp = ResolveRamp(palette, file, line, word.substr(0, open));
  // For "sky[3]" open is 3 and the length is 6 - 3 - 2 = 1, which leaves "3". A single colour has
  // count 1 and so takes only step 0.
  int step = ParseInt(file, line, word.substr(open + 1, word.size() - open - 2), 0, ramp.count - 1);
  return ramp.first + step;
}

// Lowest byte first, whatever the machine's own order: 1040 (0x410) in 4 bytes gives 10 04 00 00.
static void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> PaletteFileBytes(const PaletteSource& palette) {
  std::vector<uint8_t> out;
  out.reserve(PALETTE_FILE_BYTES);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // A RIFF size leaves out the 8 bytes of the tag and of the size field itself.
  PutLe(out, PALETTE_FILE_BYTES - 8, 4);
  for (char c : std::string("PAL data")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 4 + 256 * 4, 4);
  PutLe(out, 0x0300, 2);
  PutLe(out, 256, 2);
  // All 256 entries are written, and those never defined come out as 0 0 0.
  for (const auto& rgb : palette.rgb) {
    out.insert(out.end(), rgb.begin(), rgb.end());
    out.push_back(0);
  }
  return out;
}
