/*
 * Gives the asset tests their surroundings: SetUp remembers the current directory, moves into the
 * scratch folder and opens mode 4, and TearDown moves back before folder_ is destroyed. The
 * helpers can therefore use bare file names. The global paletteDimmed is cleared at both ends, so
 * a test that sets it does not affect the next.
 */
#include "tests/assets/asset_test_folder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assets/palette_loader.h"
#include "machine/dos_files.h"
#include "video/display_modes.h"

void AssetFolderTest::SetUp() {
  previous_ = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  paletteDimmed = 0;
  ASSERT_NE(OpenMode(4), 0);
}

void AssetFolderTest::TearDown() {
  paletteDimmed = 0;
  ASSERT_EQ(chdir(previous_.c_str()), 0);
}

void AssetFolderTest::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << name;
}

std::vector<uint8_t> AssetFolderTest::ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool AssetFolderTest::Exists(const std::string& name) { return std::filesystem::exists(name); }

std::vector<uint8_t> AssetFolderTest::Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    // 1..251 without 32: offsets 251 apart share a value, neighbours never do.
    uint8_t v = static_cast<uint8_t>(1 + (i * 7 + i / 251) % 251);
    // Offset 112 would give 32 (784 % 251 = 31, plus 1), so it stores 252, a value no other
    // remainder produces.
    bytes[i] = v == 32 ? 252 : v;
  }
  return bytes;
}

void AssetFolderTest::ExpectNoFileOpen() {
  // A null result means the probe opened; it is closed again so the check can be repeated.
  EXPECT_EQ(DosOpen("probe.tmp"), nullptr) << "a loader left its file open";
  DosClose();
}
