// The game inside the core: the program on a thread of its own that parks at every retrace,
// so that one retro_run is one frame of the logical clock; and its saved states.
//
// A saved state is the game as it stood at the last frame of play (the frame loop's retrace
// wait, where the game's state is plain data and the loop can be run again), or at the
// program's start, with the keys the core handed the machine since then (each at the frame it
// was handed at) and the number of frames since. Loading one puts that frame back and runs
// the program again at full speed, without a picture, handing it the same keys at the same
// frames, to the same frame. In play that is no frame at all, so a state is saved and loaded at any
// frame by copying plain data; in a menu or a message it is the frames since play was left.
//
// A state of a level set holds the set as well, as text, so that it loads into a core with no
// content as into the core that saved it.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/hosted_run.h"
#include "levels/level_set.h"
#include "machine/host_keyboard.h"

// A key event the core handed the machine, while the program was parked at a frame: the
// frames since the state's first frame, the key, and whether it went down.
struct HandedKey {
  uint32_t frame;
  KeyId key;
  uint8_t down;
  uint8_t unused;
};

class CoreGame final : private RunHost {
 public:
  enum class Step { Parked, Ended };

  CoreGame();
  ~CoreGame() override;
  CoreGame(const CoreGame&) = delete;
  CoreGame& operator=(const CoreGame&) = delete;

  // What the runs play, and so which states they take: given a set as content the core plays
  // that set and takes only its states; given the game's folder, only states without a set;
  // with no content it takes either, and plays from then on the levels the state carries.
  // A run under way is ended; the next Start plays them.
  enum class Levels { FromStates, BuiltIn, GivenSet };
  void UseLevels(Levels levels, const LevelSet* set = nullptr);

  // The program afresh from the starting time of day; it begins at the next Resume. A run
  // under way is ended first.
  void Start(int64_t startHundredths);
  // Runs the program to its next retrace, or to its end.
  Step Resume();
  bool Ended() const { return phase_ == Phase::Ended; }
  // A key down or up for the machine, between two frames (it takes it at its next poll).
  void HandKey(KeyId id, bool down);
  int ExitCode() const { return exitCode_; }
  // What the program printed (the credit line, a stop report) since the last call.
  std::vector<std::string> TakePrintedLines();

  // The part every state has, and the size of a state of this run (that part and the text of
  // the set in play); a state of this moment; false, with the reason, when the moment cannot
  // be saved (the key log since the last frame of play is full, the game has ended).
  static size_t FixedStateBytes();
  size_t StateBytes() const { return FixedStateBytes() + setText_.size(); }
  bool Save(uint8_t* data, size_t size, std::string& refusal);
  // Loads a state in place of the run; false, with the reason and the run untouched, when the
  // bytes are not a state of this core.
  bool Load(const uint8_t* data, size_t size, std::string& refusal);
  // Writes the checksum a state of these bytes has (for tools that make states by hand:
  // the fuzzer, and the tests of what a load checks behind the checksum); nothing when the
  // bytes are too few for the state their header describes.
  static void Seal(uint8_t* data, size_t size);

  // The most frames a load may replay: a day away from play, far above any real stay in a
  // menu, and a load of a second or two. Saving later than that is refused. The tests lower
  // it; returns the limit it replaces.
  static constexpr uint32_t REPLAY_FRAME_LIMIT = 24 * 60 * 60 * 60;
  static uint32_t SetReplayFrameLimit(uint32_t frames);

 private:
  enum class Phase { Idle, Starting, Running, Parked, Ended };
  enum class Turn { Frontend, Program };
  enum BaseKind : uint32_t { BASE_PROGRAM_START = 0, BASE_FRAME_OF_PLAY = 1 };

  // RunHost.
  void StartRun() override;
  void Retrace() override;
  bool StopReportWaitsForKey() const override { return true; }
  void PrintLine(const char* text) override;
  bool TakesQuitSignals() const override { return false; }

  void ThreadMain();
  void HandOver();  // the frontend's side: the program runs until it parks or ends
  void Park();      // the program's side
  void Abandon();
  void Begin(int64_t startHundredths, HostedProgram program);
  void PlaySet(std::unique_ptr<const LevelSet> set, std::string text);
  void TakeBase();
  void HandLoggedKeys(uint32_t frame);

  std::mutex mutex_;
  std::condition_variable turnChanged_;
  Turn turn_ = Turn::Frontend;
  bool abandoning_ = false;
  bool stopping_ = false;

  Phase phase_ = Phase::Idle;
  int64_t startHundredths_ = 0;
  HostedProgram program_ = nullptr;
  int exitCode_ = 0;
  std::vector<std::string> printed_;

  Levels levels_ = Levels::FromStates;
  // The set in play and its text as a state holds it (empty with the built-in levels).
  std::unique_ptr<const LevelSet> set_;
  std::string setText_;

  // The state's parts: the last frame of play (or the program's start), the keys taken since
  // and the frames since.
  BaseKind baseKind_ = BASE_PROGRAM_START;
  std::vector<uint8_t> base_;
  std::vector<HandedKey> keyLog_;
  bool keyLogFull_ = false;
  uint32_t framesSinceBase_ = 0;

  static inline uint32_t replayFrameLimit_ = REPLAY_FRAME_LIMIT;

  // A load under way: the frames to play again, and the keys to hand the machine on the way.
  bool restoring_ = false;
  bool restoreFrameOfPlay_ = false;
  uint32_t replayFrames_ = 0;
  std::vector<HandedKey> replayKeys_;
  size_t replayCursor_ = 0;

  // Last: it starts once everything it uses is there.
  std::thread thread_;
};
