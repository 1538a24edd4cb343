/*
 * Drives the core through its libretro functions and records what comes back. The callbacks carry
 * no user pointer, so the static ones find their object through current_, which is why only one
 * frontend may exist at a time. The constructor registers them and starts the core, Load and Run
 * then make it work, and the destructor unloads and shuts it down.
 */
#include "tests/libretro/test_frontend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

TestFrontend* TestFrontend::current_ = nullptr;

TestFrontend::TestFrontend() {
  if (current_ != nullptr) throw std::logic_error("one frontend at a time");
  // Set before the first registration, since a core may call the environment callback from within
  // retro_set_environment.
  current_ = this;
  retro_set_environment(Environment);
  retro_set_video_refresh(Video);
  retro_set_audio_sample([](int16_t, int16_t) { ++current_->singleSamples_; });
  retro_set_audio_sample_batch(AudioBatch);
  retro_set_input_poll(InputPoll);
  retro_set_input_state(InputState);
  retro_init();
}

TestFrontend::~TestFrontend() {
  Unload();
  retro_deinit();
  // Cleared last, because the core may still call back while it unloads and deinitialises.
  current_ = nullptr;
}

bool TestFrontend::Load(const char* contentPath) {
  retro_game_info game{};
  game.path = contentPath;
  loaded_ = retro_load_game(contentPath != nullptr ? &game : nullptr);
  return loaded_;
}

void TestFrontend::Unload() {
  // Makes a second call harmless, so the destructor can follow an explicit Unload.
  if (!loaded_) return;
  retro_unload_game();
  loaded_ = false;
}

void TestFrontend::Run(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Reset for each frame, so a read that comes before this frame's poll is counted in
    // readsWithoutPoll_.
    polledThisRun_ = false;
    retro_run();
  }
}

void TestFrontend::Tap(unsigned button) {
  Hold(button, true);
  Run();
  Hold(button, false);
  Run();
}

void TestFrontend::Key(unsigned retroKey, bool down) {
  if (keyboard_ != nullptr) keyboard_(down, retroKey, 0, 0);
}

std::vector<uint8_t> TestFrontend::Save() {
  std::vector<uint8_t> state(retro_serialize_size());
  // A refusal empties the vector, which callers take as the sign that nothing was saved.
  if (!retro_serialize(state.data(), state.size())) state.clear();
  return state;
}

bool TestFrontend::Restore(const std::vector<uint8_t>& state) {
  return retro_unserialize(state.data(), state.size());
}

RgbPicture TestFrontend::Frame() const { return RgbPicture::FromXrgb(frame_.data(), width_, height_); }

bool TestFrontend::Environment(unsigned command, void* data) {
  TestFrontend& self = *current_;
  switch (command) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      self.noGame_ = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = LogLine;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      self.pixelFormat_ = *static_cast<const retro_pixel_format*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      self.descriptors_.clear();
      self.descriptorsTerminated_ = false;
      const auto* list = static_cast<const retro_input_descriptor*>(data);
      // The bound stops the scan when no null description turns up; descriptorsTerminated_ then
      // stays false.
      for (size_t i = 0; i < MAX_DESCRIPTORS; ++i) {
        if (list[i].description == nullptr) {
          self.descriptorsTerminated_ = true;
          break;
        }
        self.descriptors_.push_back(list[i]);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      self.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      self.messages_.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      self.shutdownAsked_ = true;
      return true;
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
      return true;
    // Bit 0 asks for video, bit 1 for audio, and bit 3 says audio is hard disabled. Unseen frames
    // with audio disabled give 2 | 8 = 10.
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
      *static_cast<int*>(data) = (self.videoEnabled_ ? 1 | 2 : 2) | (self.audioHardDisabled_ ? 8 : 0);
      return true;
    default:
      return false;
  }
}

void TestFrontend::Video(const void* data, unsigned width, unsigned height, size_t pitch) {
  TestFrontend& self = *current_;
  // Counted before the null check, so duplicates count as shown while the stored picture stays as
  // it was.
  ++self.framesShown_;
  if (data == nullptr) return;  // a duplicate of the last frame
  self.width_ = width;
  self.height_ = height;
  self.frame_.resize(size_t{width} * height);
  // The pitch is in bytes and may exceed the row. With width 320 and pitch 1536, 1280 bytes are
  // copied from each row, which leaves frame_ packed as FromXrgb needs it.
  for (unsigned y = 0; y < height; ++y) {
    std::memcpy(&self.frame_[size_t{y} * width], static_cast<const uint8_t*>(data) + y * pitch,
                width * sizeof(uint32_t));
  }
}

size_t TestFrontend::AudioBatch(const int16_t* data, size_t frames) {
  TestFrontend& self = *current_;
  ++self.audioBatches_;
  self.audioFrames_ += static_cast<int64_t>(frames);
  // A frame is a left and a right sample, hence twice as many values as frames.
  for (size_t i = 0; i < 2 * frames; ++i) self.loudSamples_ += data[i] != 0;
  return frames;
}

void TestFrontend::InputPoll() {
  TestFrontend& self = *current_;
  ++self.polls_;
  self.pollUnread_ = true;
  self.polledThisRun_ = true;
}

int16_t TestFrontend::InputState(unsigned port, unsigned device, unsigned, unsigned id) {
  TestFrontend& self = *current_;
  // Only the first read after a poll counts, so pollsRead_ never exceeds polls_ however many
  // buttons are read.
  if (self.pollUnread_) {
    ++self.pollsRead_;
    self.pollUnread_ = false;
  }
  if (!self.polledThisRun_) ++self.readsWithoutPoll_;
  if (port != 0 || device != RETRO_DEVICE_JOYPAD || id >= 16) return 0;
  return current_->buttons_[id] ? 1 : 0;
}

void TestFrontend::LogLine(retro_log_level, const char* format, ...) {
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  // Longer lines are cut to 1023 characters and the terminator.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  current_->log_.push_back(text);
}
