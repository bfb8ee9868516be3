/*
 * Decodes the fuzzed bytes as a WAV file and sends an accepted clip through encoding and decoding
 * once more.
 */
#include <cmath>
#include <span>

#include "Targets.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int Wav(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  const WavReadResult read = WavFile::Decode(std::span<const uint8_t>(data, size), "fuzz.wav", "fuzz");
  if (!read) return 0;
  // A decoded clip holds finite samples and survives writing and reading back.
  for (const float s : read.clip->samples())
    if (!std::isfinite(s)) __builtin_trap();
  // The second pass decodes the encoder's own output, so a refusal there is a fault; sample count
  // and rate are compared, not sample values.
  const std::vector<uint8_t> encoded = WavFile::Encode(*read.clip, WavEncoding::Float32);
  const WavReadResult again = WavFile::Decode(encoded, "encoded.wav", "again");
  if (!again || again.clip->sampleCount() != read.clip->sampleCount() ||
      again.clip->sampleRate() != read.clip->sampleRate())
    __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
