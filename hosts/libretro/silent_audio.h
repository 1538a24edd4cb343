// Silence at a real rate. A frontend paces a core by the audio it is given (RetroArch does by
// default), and by the monitor only when there is none: so the core, whose game has no sound,
// gives every frame that frame's share of a second of silent samples, the fraction carried to
// the next frame, from the VGA's own frame timing in whole clocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class SilentAudio {
 public:
  static constexpr uint64_t SAMPLE_RATE = 48'000;

  // A frame of clocksPerFrame ticks of a clock of clockHz.
  SilentAudio(uint64_t clockHz, uint64_t clocksPerFrame);
  // The stereo sample frames that belong to the next frame: over N frames, exactly
  // N x clocksPerFrame x SAMPLE_RATE / clockHz in all, rounded down.
  size_t NextFrame();
  // Left and right, interleaved, zero: enough for any one frame.
  const int16_t* Samples() const { return silence_.data(); }

 private:
  uint64_t clockHz_;
  uint64_t samplesTimesClock_;  // SAMPLE_RATE x clocksPerFrame: one frame's share, times clockHz
  uint64_t carried_ = 0;        // the fraction of a sample not yet given, times clockHz
  std::vector<int16_t> silence_;
};
