#include "platform/audio/MasterLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb {
namespace {

constexpr int kDeviceRate = 48000;
constexpr std::size_t kLookahead = 64;

// Interleaved stereo: a sine of the given amplitude on both channels, with a burst of another
// amplitude in frames [burstFrom, burstTo).
std::vector<float> Signal(std::size_t frames, float amplitude, std::size_t burstFrom = 0, std::size_t burstTo = 0,
                          float burstAmplitude = 0) {
  std::vector<float> s(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const float a = f >= burstFrom && f < burstTo ? burstAmplitude : amplitude;
    s[2 * f] = a * std::sin(0.05f * float(f));
    s[2 * f + 1] = -a * std::sin(0.031f * float(f));
  }
  return s;
}

float Peak(const std::vector<float>& s, std::size_t fromFrame = 0) {
  float p = 0;
  for (std::size_t i = 2 * fromFrame; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(MasterLimiter, QuietMixPassesUnchangedOnlyDelayed) {
  MasterLimiter limiter(kDeviceRate, MasterLimiter::kDefaultCeiling, kLookahead);
  const std::vector<float> in = Signal(4000, 0.6f);
  std::vector<float> out = in;
  // Blocks of odd sizes: the state carries over between calls.
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t n = std::min<std::size_t>(2 * 333, out.size() - at);
    limiter.Process(std::span<float>(out).subspan(at, n));
    at += n;
  }
  const std::size_t delay = kLookahead - 1;
  for (std::size_t i = 0; i < 2 * delay; ++i) ASSERT_EQ(out[i], 0.0f);
  for (std::size_t i = 2 * delay; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * delay]) << "sample " << i;
  EXPECT_EQ(limiter.lowestGain(), 1.0f);
}

TEST(MasterLimiter, NoSampleReachesTheCeilingWhateverComesIn) {
  struct Case {
    const char* what;
    float base, burst;
    std::size_t burstFrom, burstTo;
  };
  const Case cases[] = {
      {"a loud steady mix", 3.0f, 0, 0, 0},
      {"a single sharp hit", 0.5f, 40.0f, 1000, 1001},
      {"a short burst over quiet", 0.2f, 6.0f, 1000, 1030},
      {"a burst right at the start", 0.2f, 9.0f, 0, 10},
      {"just above the ceiling", 0.5f, 0.9f, 500, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MasterLimiter limiter(kDeviceRate, MasterLimiter::kDefaultCeiling, kLookahead);
    std::vector<float> out = Signal(6000, c.base, c.burstFrom, c.burstTo, c.burst);
    const float inPeak = Peak(out);
    limiter.Process(out);
    EXPECT_EQ(limiter.inputPeak(), inPeak);
    EXPECT_LE(Peak(out), MasterLimiter::kDefaultCeiling);
    EXPECT_LT(limiter.lowestGain(), 1.0f);
    // The gain is lowered only as far as needed: the loudest frame still comes out near the ceiling.
    EXPECT_GT(Peak(out), 0.8f * MasterLimiter::kDefaultCeiling);
  }
}

TEST(MasterLimiter, GainMovesInRampsAndRecoversAfterAHit) {
  MasterLimiter limiter(kDeviceRate, MasterLimiter::kDefaultCeiling, kLookahead, 0.05f);
  // A constant level makes the gain visible sample by sample.
  std::vector<float> out(2 * 20000, 0.5f);
  for (std::size_t f = 5000; f < 5010; ++f) out[2 * f] = out[2 * f + 1] = 5.0f;
  limiter.Process(out);
  float biggestStep = 0;
  // From the first delayed frame on; the hit's own frames are not the quiet level.
  for (std::size_t f = kLookahead; f < 20000; ++f)
    if (f < 5000 || f > 5010 + kLookahead)
      biggestStep = std::max(biggestStep, std::fabs(out[2 * f] - out[2 * (f - 1)]));
  // A drop to about a tenth spread over the look-ahead: no click steeper than one ramp step.
  EXPECT_LT(biggestStep, 0.5f / float(kLookahead) * 1.5f);
  // Half a second later the quiet level is back.
  EXPECT_NEAR(out[2 * 19999], 0.5f, 1e-3f);
}

TEST(MasterLimiter, NonFiniteSamplesLeaveAsSilence) {
  MasterLimiter limiter(kDeviceRate, MasterLimiter::kDefaultCeiling, 1);
  std::vector<float> out = {NAN, INFINITY, -INFINITY, 0.25f};
  limiter.Process(out);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.25f}));
}

}  // namespace
}  // namespace tb
