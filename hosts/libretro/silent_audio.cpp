/*
 * Counts samples in whole numbers: the remainder one NextFrame leaves goes into the next, so no
 * rounding error builds up.
 */
#include "hosts/libretro/silent_audio.h"

SilentAudio::SilentAudio(uint64_t clockHz, uint64_t clocksPerFrame)
    : clockHz_(clockHz),
      samplesTimesClock_(SAMPLE_RATE * clocksPerFrame),
      silence_(2 * (samplesTimesClock_ / clockHz + 1), 0) {}

size_t SilentAudio::NextFrame() {
  // With a clock of 96,000 Hz and 3 clocks a frame, the calls give 1, 2, 1, 2 samples.
  carried_ += samplesTimesClock_;
  const uint64_t samples = carried_ / clockHz_;
  carried_ %= clockHz_;
  return static_cast<size_t>(samples);
}
