#include "platform/audio/MasterLimiter.h"

#include <algorithm>
#include <cmath>

namespace tb {

MasterLimiter::MasterLimiter(int sampleRate, float ceiling, std::size_t lookaheadFrames, float releaseSeconds)
    : ceiling_(std::clamp(ceiling, 0.01f, 0.999f)),
      lookahead_(std::max<std::size_t>(lookaheadFrames, 1)),
      releaseCoefficient_(std::exp(-1.0f / (std::max(releaseSeconds, 1e-3f) * float(std::max(sampleRate, 1))))) {
  Reset();
}

void MasterLimiter::Reset() {
  delayed_.assign(2 * lookahead_, 0.0f);
  required_.assign(lookahead_, 1.0f);
  held_.assign(lookahead_, 1.0f);
  cursor_ = 0;
  heldSum_ = double(lookahead_);
  released_ = 1;
  inputPeak_ = 0;
  lowestGain_ = 1;
}

// Each frame's gain is the mean of the last lookahead_ held gains, and each held gain is at most
// the minimum of what the last lookahead_ frames require. A frame leaves lookahead_ - 1 frames after
// it came in, when every held gain in that mean has seen it, so the mean never exceeds what
// that frame requires: the bound holds exactly, and the gain moves in straight ramps.
void MasterLimiter::Process(std::span<float> out) {
  const std::size_t frames = out.size() / 2;
  for (std::size_t f = 0; f < frames; ++f) {
    float left = out[2 * f], right = out[2 * f + 1];
    if (!std::isfinite(left)) left = 0;
    if (!std::isfinite(right)) right = 0;
    const float peak = std::max(std::fabs(left), std::fabs(right));
    inputPeak_ = std::max(inputPeak_, peak);
    required_[cursor_] = peak > ceiling_ ? ceiling_ / peak : 1.0f;

    const float hold = *std::min_element(required_.begin(), required_.end());
    released_ = std::min(hold, 1.0f - (1.0f - released_) * releaseCoefficient_);
    heldSum_ += double(released_) - double(held_[cursor_]);
    held_[cursor_] = released_;
    const float gain = std::min(1.0f, float(heldSum_ / double(lookahead_)));
    lowestGain_ = std::min(lowestGain_, gain);

    // The oldest waiting frame (the one lookahead_ - 1 frames back) leaves now.
    const std::size_t oldest = (cursor_ + 1) % lookahead_;
    const float outLeft = lookahead_ == 1 ? left : delayed_[2 * oldest];
    const float outRight = lookahead_ == 1 ? right : delayed_[2 * oldest + 1];
    delayed_[2 * cursor_] = left;
    delayed_[2 * cursor_ + 1] = right;
    // The clamp only absorbs rounding of the running mean.
    out[2 * f] = std::clamp(outLeft * gain, -ceiling_, ceiling_);
    out[2 * f + 1] = std::clamp(outRight * gain, -ceiling_, ceiling_);
    cursor_ = oldest;
  }
  // Keep the running sum from drifting over long runs.
  if (frames > 0) {
    heldSum_ = 0;
    for (float h : held_) heldSum_ += h;
  }
}

}  // namespace tb
