// The window host's small services: screenshot names that never overwrite, and real-time
// pacing against the logical clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/common/real_time.h"
#include "hosts/window/screenshot_name.h"

namespace {

class ScreenshotFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brakkel-shots.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    chmod(folder_.c_str(), 0755);
    std::filesystem::remove_all(folder_);
  }
  void Touch(const std::string& name, const std::string& content) {
    std::ofstream(folder_ + "/" + name) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(folder_ + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string folder_;
};

TEST_F(ScreenshotFolder, NamesCountUpFromOneAndTakeTheFirstFreeName) {
  std::string error;
  EXPECT_EQ(TakeScreenshotName(folder_, error), folder_ + "/brakkel-001.png");
  EXPECT_EQ(TakeScreenshotName(folder_, error), folder_ + "/brakkel-002.png");
  Touch("brakkel-004.png", "kept");
  EXPECT_EQ(TakeScreenshotName(folder_, error), folder_ + "/brakkel-003.png");
  EXPECT_EQ(TakeScreenshotName(folder_, error), folder_ + "/brakkel-005.png");
  EXPECT_EQ(Read("brakkel-004.png"), "kept");                          // never overwritten
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/brakkel-003.png"));  // taken at once
  EXPECT_TRUE(error.empty());
}

TEST_F(ScreenshotFolder, AFolderThatCannotBeWrittenIsAnErrorNamingIt) {
  if (geteuid() == 0) {
    // root writes anywhere; a missing folder fails the same way for everyone.
    std::string error;
    EXPECT_EQ(TakeScreenshotName(folder_ + "/missing", error), "");
    EXPECT_NE(error.find("missing/brakkel-001.png"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    return;
  }
  chmod(folder_.c_str(), 0555);
  std::string error;
  EXPECT_EQ(TakeScreenshotName(folder_, error), "");
  EXPECT_NE(error.find("brakkel-001.png"), std::string::npos) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

constexpr int64_t MS_NS = 1'000'000;
constexpr int64_t MS_PS = 1'000'000'000;

TEST(PlanPace, SleepsUntilTheWallClockReachesTheLogicalTime) {
  struct Case {
    int64_t anchor, logicalPs, wall;
    PaceStep expected;
  } const cases[] = {
      // ahead of the wall clock: sleep to anchor + logical time
      {5'000 * MS_NS, 16 * MS_PS + 747'000, 5'010 * MS_NS, {5'000 * MS_NS, 5'016 * MS_NS + 747}},
      // exactly on time, and a little behind: no sleep, the anchor stays (the game catches up)
      {0, 40 * MS_PS, 40 * MS_NS, {0, 40 * MS_NS}},
      {0, 40 * MS_PS, 40 * MS_NS + MAX_LAG_NS, {0, 40 * MS_NS}},
      // far behind: the anchor moves so that the game runs behind instead of racing
      {0, 40 * MS_PS, 40 * MS_NS + MAX_LAG_NS + 1, {MAX_LAG_NS + 1, 40 * MS_NS + MAX_LAG_NS + 1}},
      {1'000 * MS_NS, 0, 3'000 * MS_NS, {3'000 * MS_NS, 3'000 * MS_NS}},
  };
  for (const Case& c : cases) {
    const PaceStep step = PlanPace(c.anchor, c.logicalPs, c.wall);
    SCOPED_TRACE(::testing::Message() << "logical " << c.logicalPs << " ps, wall " << c.wall);
    EXPECT_EQ(step.anchorNs, c.expected.anchorNs);
    EXPECT_EQ(step.deadlineNs, c.expected.deadlineNs);
  }
}

TEST(PlanPace, AfterALongStallLaterFramesKeepTheirSpacing) {
  // A stall of a second, then frames 16.747 ms apart: each is due one frame after the last.
  PaceStep step = PlanPace(0, 0, 1'000 * MS_NS);
  constexpr int64_t FRAME_PS = 16'746'773'000;  // 421600 dots at 25.175 MHz, near enough
  const PaceStep next = PlanPace(step.anchorNs, FRAME_PS, 1'000 * MS_NS + MS_NS);
  EXPECT_EQ(next.anchorNs, step.anchorNs);
  EXPECT_EQ(next.deadlineNs - step.deadlineNs, FRAME_PS / 1000);
}

}  // namespace
