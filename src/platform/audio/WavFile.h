#pragma once
// Minimal RIFF/WAVE reading and writing for our own clips. Writes mono PCM 16-bit or 32-bit
// float. Reads PCM 8/16/24/32-bit and 32-bit float, one or more channels (mixed down to mono).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tb {

enum class WavEncoding { Pcm16, Float32 };

struct WavReadResult {
  AudioClipPtr clip;  // null on failure
  std::string error;  // names the file (or source) and what is wrong; empty on success
  explicit operator bool() const { return clip != nullptr; }
};

class WavFile {
 public:
  static std::vector<uint8_t> Encode(const AudioClip& clip, WavEncoding encoding = WavEncoding::Pcm16);
  // source names the bytes in error texts (a path, usually); the clip is named clipName.
  static WavReadResult Decode(std::span<const uint8_t> bytes, const std::string& source, std::string clipName);

  // Writes the whole file to a temporary neighbour, flushes it to disk and renames it over path
  // (then flushes the folder), so a failed write or a crash never leaves half a file. False,
  // with outError naming the path, on failure.
  static bool Write(const std::filesystem::path& path, const AudioClip& clip, WavEncoding encoding,
                    std::string& outError);
  // The clip is named after the file's stem unless clipName is given.
  static WavReadResult Read(const std::filesystem::path& path, std::string clipName = {});
};

}  // namespace tb
