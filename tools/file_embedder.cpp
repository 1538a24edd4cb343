// file_embedder OUTPUT.cpp FILE...: writes a C++ source that holds each file's bytes and the
// table of them by bare name (BUILT_IN_GAME_FILES), so that a program can carry the files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The whole output is built in memory, the arrays in source and the rows of the table in table,
// and nothing is written before the last input is done, so an input that cannot be opened leaves
// OUTPUT.cpp as it was.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: file_embedder OUTPUT.cpp FILE...\n");
    return 2;
  }
  std::string source =
      "// Written by the build (file_embedder): the game's files, as the core carries them.\n"
      "#include \"hosts/libretro/built_in_files.h\"\n\n#include <cstdint>\n\nnamespace {\n";
  std::string table = "const MemoryFile BUILT_IN_GAME_FILES[] = {\n";
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "file_embedder: cannot read %s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string name = std::filesystem::path(argv[i]).filename().string();
    // Numbered by position, since a file name need not be a valid C++ identifier: argv[2] becomes
    // File0.
    const std::string array = "File" + std::to_string(i - 2);
    source += "// " + name + "\nconstexpr uint8_t " + array + "[] = {";
    for (size_t k = 0; k < bytes.size(); ++k) {
      source += (k % 24 == 0 ? "\n   " : "");
      // Without the cast, a byte of 255 would print as -1 where char is signed, and a braced
      // uint8_t array does not accept that.
      source += " " + std::to_string(static_cast<unsigned char>(bytes[k])) + ",";
    }
    // C++ has no arrays of length zero, so an empty file gets one filler byte while its table row
    // still says size 0.
    if (bytes.empty()) source += "0";
    source += "\n};\n";
    table += "    {\"" + name + "\", " + array + ", " + std::to_string(bytes.size()) + "},\n";
  }
  source += "}  // namespace\n\n" + table + "};\nconst size_t BUILT_IN_GAME_FILE_COUNT = " +
            std::to_string(argc - 2) + ";\n";
  // Renamed into place only once complete, so a failed write never leaves a half-written
  // OUTPUT.cpp.
  const std::string temporary = std::string(argv[1]) + ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary);
    out << source;
    if (!out.flush()) {
      std::fprintf(stderr, "file_embedder: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, argv[1], error);
  if (error) {
    std::fprintf(stderr, "file_embedder: cannot write %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  return 0;
}
