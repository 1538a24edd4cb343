// The whole game in-process, through the real frame loop: the title menu starts a game, each
// level is emptied as soon as it is in play, and clearing the fifth ends the program with the
// credit line and exit code 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/program_entry.h"
#include "machine/host_link.h"
#include "machine/logical_clock.h"
#include "machine/machine.h"
#include "machine/ports.h"
#include "tests/integration/space_tapping_host.h"
#include "tests/support/brakkel_run.h"

namespace {

// Taps Space (it also stops the pad in play) and clears the field at every retrace of play,
// so each level ends on its next frame.
class LevelSkippingHost : public SpaceTappingHost {
 public:
  void Retrace() override {
    if (GameState.levelNumber < 1) return;
    if (levelsSeen.empty() || levelsSeen.back() != GameState.levelNumber) {
      levelsSeen.push_back(GameState.levelNumber);
    }
    for (auto& row : BlockField)
      for (int16_t& cell : row) cell = 0;
  }
  std::vector<int> levelsSeen;
};

TEST(WholeGame, FiveLevelsThenTheCreditLineAndExitCodeZero) {
  BrakkelRunFolder run;
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(run.data().c_str()), 0);
  ResetMachine();
  LevelSkippingHost host;
  SetHostLink(&host);

  testing::internal::CaptureStdout();
  const int exitCode = RunProgram();
  const std::string out = testing::internal::GetCapturedStdout();
  SetHostLink(nullptr);
  ASSERT_EQ(chdir(previous), 0);
  free(previous);

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(out, "Thanks for playing Brakkel v1.2, By Tolvane.\n");
  EXPECT_EQ(host.levelsSeen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(GameState.levelNumber, 6) << "the sixth level start ends the program at once";
  EXPECT_EQ(GameState.levelCount, 5);
}

}  // namespace
