/*
 * Converts between AudioClip and RIFF/WAVE bytes, in memory and on disk. Write encodes the clip in
 * full before it opens a file, and Read loads a whole file and passes it to Decode, so each
 * direction has a single place that knows the format. Decode walks the chunks first, noting the
 * format fields and where the data lies, then checks them, and converts samples last. No state is
 * kept between calls.
 */
#include "platform/audio/WavFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tb {
namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Shifting out the low byte first gives RIFF's little-endian order on any host: 0x1234 becomes 34
// 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a promoted int shifted by 24 could run into the
// sign bit. The caller must have checked that four bytes exist; p needs no alignment.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

WavReadResult Fail(const std::string& source, const std::string& what) {
  return {nullptr, "WAV file '" + source + "': " + what};
}

// Format and bits must already have passed Decode's checks, since any width without its own case
// is read as a 32-bit integer. Integers scale to -1..1, while floats come back as stored, without
// clamping.
float DecodeSample(const uint8_t* p, uint16_t format, uint16_t bits) {
  if (format == kFormatFloat) {
    uint32_t u = Get32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned with silence at 128, so 0 gives -1, 128 gives 0 and 255 gives
    // about 0.992.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(int16_t(Get16(p))) / 32768.0f;
    case 24: {
      // The three bytes fill the top of the word so their sign bit lands in bit 31, and the shift
      // back down extends it: bytes 00 00 80 become -8388608, which scales to -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    // The division is done in double because a float cannot hold every 32-bit integer; rounding
    // then happens once, at the end.
    default: return float(double(int32_t(Get32(p))) / 2147483648.0);
  }
}
}  // namespace

std::vector<uint8_t> WavFile::Encode(const AudioClip& clip, WavEncoding encoding) {
  const uint16_t bits = encoding == WavEncoding::Pcm16 ? 16 : 32;
  const uint16_t bytesPerSample = bits / 8;
  const uint32_t dataBytes = uint32_t(clip.sampleCount() * bytesPerSample);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // This size counts what follows the field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
  // header, then the samples. A hundred 16-bit samples give 200 data bytes and 236 here.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, encoding == WavEncoding::Pcm16 ? kFormatPcm : kFormatFloat);
  Put16(out, 1);  // mono
  Put32(out, uint32_t(clip.sampleRate()));
  Put32(out, uint32_t(clip.sampleRate()) * bytesPerSample);
  Put16(out, bytesPerSample);
  Put16(out, bits);
  PutTag(out, "data");
  Put32(out, dataBytes);
  if (encoding == WavEncoding::Pcm16) {
    for (int16_t s : clip.ToPcm16()) Put16(out, uint16_t(s));
  } else {
    for (float s : clip.samples()) {
      uint32_t u;
      std::memcpy(&u, &s, 4);
      Put32(out, u);
    }
  }
  return out;
}

WavReadResult WavFile::Decode(std::span<const uint8_t> bytes, const std::string& source, std::string clipName) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(source, "not a RIFF/WAVE file");

  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t sampleRate = 0;
  const uint8_t* data = nullptr;
  std::size_t dataSize = 0;

  std::size_t pos = 12;
  // A chunk header takes 8 bytes, so a shorter tail is ignored. The loop is bounded by the real
  // byte count, not by the size in the RIFF header.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint32_t size = Get32(chunk + 4);
    std::size_t body = pos + 8;
    // The loop condition guarantees body is within the bytes, so this subtraction cannot wrap,
    // whereas adding size to body could where size_t is 32 bits.
    if (size > bytes.size() - body) {
      // A truncated data chunk still holds whole frames worth keeping; any other chunk is damage.
      if (std::memcmp(chunk, "data", 4) != 0)
        return Fail(source, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end");
      size = uint32_t(bytes.size() - body);
      if (size == 0) return Fail(source, "the data chunk is cut off");
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return Fail(source, "format chunk is too short");
      const uint8_t* f = bytes.data() + body;
      format = Get16(f);
      channels = Get16(f + 2);
      sampleRate = Get32(f + 4);
      blockAlign = Get16(f + 12);
      bits = Get16(f + 14);
      if (format == kFormatExtensible) {
        if (size < 40) return Fail(source, "extensible format chunk is too short");
        format = Get16(f + 24);  // the sub-format GUID starts with the plain format code
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Only the position is noted, so the format chunk may come before or after the data. If a
      // chunk kind repeats, the last one counts.
      data = bytes.data() + body;
      dataSize = size;
    }
    // A 5-byte chunk with its body at 20 puts the next header at 26. A missing pad byte at the
    // very end only pushes pos past the end, which stops the loop.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }

  if (!haveFormat) return Fail(source, "no format chunk");
  if (!data) return Fail(source, "no data chunk");
  if (format != kFormatPcm && format != kFormatFloat)
    return Fail(source, "sample format " + std::to_string(format) + " is not PCM or float");
  bool bitsOk = format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) return Fail(source, std::to_string(bits) + "-bit samples are not supported");
  if (channels == 0) return Fail(source, "zero channels");
  if (sampleRate < uint32_t(AudioClip::kMinSampleRate) || sampleRate > uint32_t(AudioClip::kMaxSampleRate))
    return Fail(source, "sample rate " + std::to_string(sampleRate) + " Hz is outside " +
                            std::to_string(AudioClip::kMinSampleRate) + ".." + std::to_string(AudioClip::kMaxSampleRate) +
                            " Hz");
  const std::size_t sampleBytes = bits / 8;
  // Besides catching inconsistent headers, this makes blockAlign non-zero for the division below
  // and keeps every channel read inside its frame.
  if (blockAlign != channels * sampleBytes)
    return Fail(source, "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                            " channels of " + std::to_string(bits) + " bits");

  // Integer division drops an incomplete last frame: 10 bytes of 4-byte frames give 2 frames.
  const std::size_t frames = dataSize / blockAlign;
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * blockAlign;
    float sum = 0;
    for (uint16_t c = 0; c < channels; ++c) sum += DecodeSample(frame + c * sampleBytes, format, bits);
    // Averaging rather than summing keeps full-scale channels within range; 1.0 and 0.5 mix to
    // 0.75.
    samples[i] = sum / float(channels);
  }
  AudioClipPtr clip = AudioClip::FromSamples(std::move(clipName), std::move(samples), int(sampleRate));
  if (!clip) return Fail(source, "the samples were refused");
  return {clip, {}};
}

bool WavFile::Write(const std::filesystem::path& path, const AudioClip& clip, WavEncoding encoding,
                    std::string& outError) {
  const std::vector<uint8_t> bytes = Encode(clip, encoding);
  std::filesystem::path temp = path;
  // The temporary stays in the target's folder because rename cannot move a file across file
  // systems.
  temp += ".tmp";
  auto fail = [&](const std::string& what) {
    outError = "WAV file '" + path.string() + "': " + what + " (" + std::strerror(errno) + ")";
    ::unlink(temp.c_str());
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    outError = "WAV file '" + path.string() + "': cannot be created (" + std::strerror(errno) + ")";
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One write may accept fewer bytes than asked, so done advances by what was taken and the rest
    // is offered again. An interrupted call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return fail("writing failed");
    }
    done += std::size_t(n);
  }
  // Whole on disk before it takes the old file's place, so a crash leaves one or the other.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("flushing failed");
  }
  // Some file systems report a delayed write error only on close, so it is checked before the old
  // file is replaced.
  if (::close(fd) != 0) return fail("closing failed");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace it");
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "a.wav" has an empty parent, which open would reject.
  if (folder.empty()) folder = ".";
  // Flushing the folder is best effort: the new file is already in place, so a failure here does
  // not change the result.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

WavReadResult WavFile::Read(const std::filesystem::path& path, std::string clipName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path.string(), "cannot be opened");
  // The extra parentheses stop this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(path.string(), "reading failed");
  if (clipName.empty()) clipName = path.stem().string();
  return Decode(bytes, path.string(), std::move(clipName));
}

}  // namespace tb
