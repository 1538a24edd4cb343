// A fresh temporary current directory for each asset test, with mode 4 open, and the small
// file helpers the tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
  static std::vector<uint8_t> ReadBytes(const std::string& name);
  static bool Exists(const std::string& name);
  // Bytes whose value follows from their offset, never 0 and never 32, so a byte that comes
  // from the wrong place or is not read shows.
  static std::vector<uint8_t> Pattern(size_t size);
  // Every loader closes its file before it returns: another file opens at once.
  static void ExpectNoFileOpen();

 private:
  std::string previous_;
  ScratchFolder folder_{"assets"};
};
