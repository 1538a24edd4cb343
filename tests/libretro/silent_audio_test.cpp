// The silence the core gives: every frame its share of 48,000 samples a second, the fraction
// carried, so that whole seconds of frames give exactly those seconds of samples.
#include "hosts/libretro/silent_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Case {
  const char* what;
  uint64_t clockHz;
  uint64_t clocksPerFrame;
  uint64_t frames;
  // The samples those frames last, worked out by hand where they are a whole number (0 where
  // they are not).
  uint64_t exactSamples;
};

// Mode 4: 800 x 527 dots at 25.175 MHz; 1007 of its frames last exactly 16.864 s, 125,875 of
// them 2108 s. The BIOS's text mode: 900 x 449 at 28.322 MHz. A 60 Hz clock of 6000 ticks.
const Case CASES[] = {
    {"mode 4, one frame", 25'175'000, 800 * 527, 1, 0},
    {"mode 4, 1007 frames = 16.864 s", 25'175'000, 800 * 527, 1007, 809'472},
    {"mode 4, 125875 frames = 2108 s", 25'175'000, 800 * 527, 125'875, 2108 * 48'000},
    {"mode 4, a day", 25'175'000, 800 * 527, 5'159'000, 0},
    {"text mode, ten seconds and a bit", 28'322'000, 900 * 449, 701, 0},
    {"60 Hz, ten seconds", 6000, 100, 600, 480'000},
};

TEST(SilentAudio, FramesGiveTheirExactShareOfSamplesWithTheFractionCarried) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    SilentAudio audio(c.clockHz, c.clocksPerFrame);
    // A frame's share lies between these two.
    const uint64_t fewest = SilentAudio::SAMPLE_RATE * c.clocksPerFrame / c.clockHz;
    uint64_t total = 0;
    size_t least = SIZE_MAX, most = 0;
    for (uint64_t frame = 0; frame < c.frames; ++frame) {
      const size_t samples = audio.NextFrame();
      least = std::min(least, samples);
      most = std::max(most, samples);
      total += samples;
    }
    EXPECT_EQ(total, c.frames * c.clocksPerFrame * SilentAudio::SAMPLE_RATE / c.clockHz);
    if (c.exactSamples != 0) {
      EXPECT_EQ(total, c.exactSamples);
    }
    EXPECT_GE(least, fewest);
    EXPECT_LE(most, fewest + 1);
  }
}

TEST(SilentAudio, TheSamplesAreSilenceEnoughForTheLargestFrame) {
  SilentAudio audio(25'175'000, 800 * 527);
  size_t most = 0;
  for (int frame = 0; frame < 1007; ++frame) most = std::max(most, audio.NextFrame());
  ASSERT_EQ(most, 804u);
  for (size_t i = 0; i < 2 * most; ++i) ASSERT_EQ(audio.Samples()[i], 0) << "sample " << i;
}

}  // namespace
