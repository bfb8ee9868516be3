#pragma once
// Peak limiter for the final stereo mix: every sample leaves at or below the ceiling, so the
// sum of many loud voices (a salvo of shots and explosions) never reaches full scale and never
// clips in the converter. It looks ahead a few milliseconds and lowers the gain smoothly before
// a peak arrives, then lets it recover slowly; quiet passages pass unchanged, only delayed.
#include <cstddef>
#include <span>
#include <vector>

namespace tb {

class MasterLimiter {
 public:
  // ceiling: linear peak bound below 1; lookaheadFrames: delay and attack length;
  // releaseSeconds: time constant of the gain's recovery at sampleRate.
  explicit MasterLimiter(int sampleRate, float ceiling = kDefaultCeiling, std::size_t lookaheadFrames = 64,
                         float releaseSeconds = 0.08f);

  // Limits interleaved stereo (left, right) frames in place; state carries over between calls.
  void Process(std::span<float> interleavedStereo);
  // Forgets the delayed frames and the gain (a new device).
  void Reset();

  float ceiling() const { return ceiling_; }
  // The loudest input sample seen since the last Reset, before limiting (diagnostics, tests).
  float inputPeak() const { return inputPeak_; }
  // The lowest gain applied since the last Reset.
  float lowestGain() const { return lowestGain_; }

  // −1 dBFS: headroom for the converter and for resampling overshoot downstream.
  static constexpr float kDefaultCeiling = 0.891f;

 private:
  float ceiling_;
  std::size_t lookahead_;
  float releaseCoefficient_;
  std::vector<float> delayed_;   // lookahead_ stereo frames waiting to leave
  std::vector<float> required_;  // gain each of the last lookahead_ frames needs
  std::vector<float> held_;      // last lookahead_ held-and-released gains, averaged
  std::size_t cursor_ = 0;
  double heldSum_ = 0;
  float released_ = 1;
  float inputPeak_ = 0;
  float lowestGain_ = 1;
};

}  // namespace tb
