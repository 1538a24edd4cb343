// A small libretro frontend for the core's tests: it calls the core's functions in the order
// and the way RetroArch does (environment first, then load, run, serialize, unserialize,
// reset, unload), holds the RetroPad's buttons and types on the keyboard callback, and keeps
// every frame it is handed and every line the core logs.
#pragma once
#include <libretro-common/libretro.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/libretro/rgb_picture.h"

class TestFrontend {
 public:
  TestFrontend();
  ~TestFrontend();
  TestFrontend(const TestFrontend&) = delete;
  TestFrontend& operator=(const TestFrontend&) = delete;

  // retro_load_game with no content (nullptr) or with the path of one of the game's files.
  bool Load(const char* contentPath = nullptr);
  void Unload();
  void Run(int frames = 1);
  void Reset() { retro_reset(); }

  void Hold(unsigned button, bool down) { buttons_[button] = down; }
  // Whether the frontend will show the frames it runs (run-ahead runs some unseen).
  void ShowFrames(bool shown) { videoEnabled_ = shown; }
  // Whether the frontend says audio is hard disabled (it will throw away any samples).
  void HardDisableAudio(bool disabled) { audioHardDisabled_ = disabled; }
  // Presses a button for one frame and lets it go for the next (a tap).
  void Tap(unsigned button);
  // A key event as the frontend's keyboard callback delivers it.
  void Key(unsigned retroKey, bool down);

  std::vector<uint8_t> Save();  // empty when the core refuses
  bool Restore(const std::vector<uint8_t>& state);

  // The last frame the core handed over, as RGB; and how many it has handed over.
  RgbPicture Frame() const;
  int FramesShown() const { return framesShown_; }
  bool ShutdownAsked() const { return shutdownAsked_; }
  const std::vector<std::string>& LogLines() const { return log_; }
  // The messages the core asked the frontend to show on screen.
  const std::vector<std::string>& Messages() const { return messages_; }
  retro_pixel_format PixelFormat() const { return pixelFormat_; }
  bool NoGameSupported() const { return noGame_; }
  // The input descriptors up to their terminator (a null description); the terminator found
  // within MAX_DESCRIPTORS of the start, as a frontend relies on it.
  static constexpr size_t MAX_DESCRIPTORS = 64;
  const std::vector<retro_input_descriptor>& Descriptors() const { return descriptors_; }
  bool DescriptorsTerminated() const { return descriptorsTerminated_; }
  // Input polls, and those of them that the core followed with a read of the pad (before the
  // next poll), and reads in a run before its poll: a core that polls and never reads, or
  // reads without a poll, shows here.
  int Polls() const { return polls_; }
  int PollsFollowedByReads() const { return pollsRead_; }
  int ReadsWithoutPoll() const { return readsWithoutPoll_; }
  bool HasKeyboardCallback() const { return keyboard_ != nullptr; }
  // The stereo sample frames handed over through the batch callback, the batches, and the
  // samples among them that were not silence; single samples (the other callback) too.
  int64_t AudioFrames() const { return audioFrames_; }
  int AudioBatches() const { return audioBatches_; }
  int64_t LoudSamples() const { return loudSamples_; }
  int SingleSamples() const { return singleSamples_; }

 private:
  static bool Environment(unsigned command, void* data);
  static void Video(const void* data, unsigned width, unsigned height, size_t pitch);
  static size_t AudioBatch(const int16_t* data, size_t frames);
  static void InputPoll();
  static int16_t InputState(unsigned port, unsigned device, unsigned index, unsigned id);
  static void LogLine(retro_log_level level, const char* format, ...);

  static TestFrontend* current_;
  bool loaded_ = false;
  bool buttons_[16] = {};
  std::vector<uint32_t> frame_;
  unsigned width_ = 0;
  unsigned height_ = 0;
  int framesShown_ = 0;
  int polls_ = 0;
  int pollsRead_ = 0;
  int readsWithoutPoll_ = 0;
  bool pollUnread_ = false;  // polled, no read since
  bool polledThisRun_ = false;
  bool shutdownAsked_ = false;
  bool videoEnabled_ = true;
  bool audioHardDisabled_ = false;
  bool noGame_ = false;
  retro_pixel_format pixelFormat_ = RETRO_PIXEL_FORMAT_0RGB1555;
  std::vector<retro_input_descriptor> descriptors_;
  bool descriptorsTerminated_ = false;
  retro_keyboard_event_t keyboard_ = nullptr;
  std::vector<std::string> log_;
  std::vector<std::string> messages_;
  int64_t audioFrames_ = 0;
  int audioBatches_ = 0;
  int64_t loudSamples_ = 0;
  int singleSamples_ = 0;
};
