/*
 * Writes clips as WAV data and reads them back, from disk and from memory, and checks samples,
 * rates and error texts. Ramp makes the clip that most tests encode; the malformed inputs are that
 * same encoding with a few bytes changed or cut off, so each case differs from a good file in one
 * place. A stereo file is built byte by byte to cover a layout that the encoder is not asked for
 * here. The last test covers the limits that AudioClip itself sets on rates and sample values.
 */
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"

namespace tb {
namespace {

// Gives the running test a new, empty directory. The name depends on the seed and the test name,
// so a rerun can meet the directory of an earlier run, and remove_all clears that first. It must
// be called from inside a test, as current_test_info() is null elsewhere.
std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("tb_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// About eight periods of a sine at 0.9, with samples 7 and 8 set to full scale so that both ends
// of the range go through the encoder. FromSamples returns null for a rate outside its range, and
// callers dereference the result, so pass a valid rate.
AudioClipPtr Ramp(int sampleRate) {
  std::vector<float> s(1001);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(float(i) * 0.05f) * 0.9f;
  s[7] = 1.0f;
  s[8] = -1.0f;
  return AudioClip::FromSamples("ramp", s, sampleRate);
}

TEST(WavFile, RoundTripKeepsSamplesAndRate) {
  struct Case { WavEncoding encoding; int sampleRate; float tolerance; };
  // The 16-bit tolerance is one step: int16_t ends at 32767, so a sample of +1.0 can come back one
  // step low. Float samples must come back unchanged.
  const Case cases[] = {{WavEncoding::Pcm16, 44100, 1.0f / 32768}, {WavEncoding::Pcm16, 22050, 1.0f / 32768},
                        {WavEncoding::Float32, 44100, 0.0f}};
  const auto dir = TempDir();
  for (const Case& c : cases) {
    AudioClipPtr clip = Ramp(c.sampleRate);
    // All three cases use the same path, so Write also has to replace a file that exists.
    const auto path = dir / "ramp.wav";
    std::string error;
    ASSERT_TRUE(WavFile::Write(path, *clip, c.encoding, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "ramp.wav.tmp"));
    WavReadResult read = WavFile::Read(path);
    ASSERT_TRUE(read) << read.error;
    // Read takes the clip's name from the file name without its extension.
    EXPECT_EQ(read.clip->name(), "ramp");
    EXPECT_EQ(read.clip->sampleRate(), c.sampleRate);
    ASSERT_EQ(read.clip->sampleCount(), clip->sampleCount());
    for (std::size_t i = 0; i < clip->sampleCount(); ++i)
      ASSERT_NEAR(read.clip->samples()[i], clip->samples()[i], c.tolerance) << "sample " << i;
  }
  std::filesystem::remove_all(dir);
}

TEST(WavFile, Pcm16SurvivesExactly) {
  // Includes both ends of the 16-bit range and the values next to zero, where a wrong scale or
  // rounding would show first.
  const int16_t pcm[] = {0, 1, -1, 32767, -32768, 1234, -4321};
  AudioClipPtr clip = AudioClip::FromPcm16("pcm", pcm, 22050);
  auto bytes = WavFile::Encode(*clip);
  // A 44-byte header plus seven samples of two bytes, 58 bytes in all. Encode without an encoding
  // argument writes 16-bit samples.
  EXPECT_EQ(bytes.size(), 44u + sizeof(pcm));
  WavReadResult read = WavFile::Decode(bytes, "memory", "pcm");
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.clip->ToPcm16(), std::vector<int16_t>(std::begin(pcm), std::end(pcm)));
}

// A stereo 24-bit file with an extra chunk before the data, as other tools write them.
TEST(WavFile, ReadsOtherLayoutsMixedToMono) {
  // The helpers append little-endian values whatever the host's byte order: u32(48000) gives 80 BB
  // 00 00. s24 converts to unsigned before shifting, so -8388608 gives 00 00 80.
  std::vector<uint8_t> b;
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto s24 = [&](int32_t v) { for (int i = 0; i < 3; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i))); };
  // The RIFF size is left at zero, and decoding must still succeed by walking the chunks.
  tag("RIFF"); u32(0); tag("WAVE");
  // Integer PCM, two channels, 24 bits. A frame is 2 * 3 = 6 bytes, which sets both the block size
  // and the byte rate.
  tag("fmt "); u32(16); u16(1); u16(2); u32(48000); u32(48000 * 6); u16(6); u16(24);
  // The chunk states 3 bytes but takes up 4. A reader that did not skip the padding byte would
  // look for the data tag one byte too early.
  tag("LIST"); u32(3); b.push_back('a'); b.push_back('b'); b.push_back('c'); b.push_back(0);  // odd size, padded
  tag("data"); u32(12);
  s24(4194304); s24(0);        // 0.5 left, 0 right
  s24(-8388608); s24(-8388608); // -1, -1
  WavReadResult read = WavFile::Decode(b, "stereo.wav", "stereo");
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.clip->sampleRate(), 48000);
  ASSERT_EQ(read.clip->sampleCount(), 2u);
  // Channels are averaged: (0.5 + 0) / 2 = 0.25. Summing them would take the second frame to -2.
  EXPECT_FLOAT_EQ(read.clip->samples()[0], 0.25f);
  EXPECT_FLOAT_EQ(read.clip->samples()[1], -1.0f);
}

TEST(WavFile, BadFilesGiveAnErrorNamingTheFile) {
  const std::vector<uint8_t> good = WavFile::Encode(*Ramp(44100));
  // Overwrites bytes in a copy of the good file. The copy does not grow, so the offset plus the
  // patch must stay within it. The offsets used below fall in the 44-byte header: 8 is the form
  // type, 20 the sample format, 22 the channels, 24 the rate, 32 the block size and 34 the bits
  // per sample.
  auto patched = [&](std::size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    return b;
  };
  struct Case { const char* what; std::vector<uint8_t> bytes; const char* fragment; };
  // Block size 4 contradicts mono 16-bit, which needs 2. Cutting at 36 bytes leaves a complete fmt
  // chunk and nothing after it; cutting at 30 leaves 10 of that chunk's 16 bytes.
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"wrong magic", patched(8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE file"},
      {"compressed", patched(20, {2, 0}), "sample format 2"},
      {"12-bit", patched(34, {12, 0}), "12-bit"},
      {"zero rate", patched(24, {0, 0, 0, 0}), "sample rate 0 Hz"},
      {"no channels", patched(22, {0, 0}), "zero channels"},
      {"block size", patched(32, {4, 0}), "block size 4"},
      {"no data", std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
      {"fmt runs past end", std::vector<uint8_t>(good.begin(), good.begin() + 30), "runs past the end"},
  };
  for (const Case& c : cases) {
    WavReadResult r = WavFile::Decode(c.bytes, "sounds/broken.wav", "broken");
    EXPECT_FALSE(r) << c.what;
    // The error must carry the path passed as the second argument; the clip name alone would not
    // tell a user which file to look at.
    EXPECT_NE(r.error.find("sounds/broken.wav"), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(WavFile, TruncatedDataKeepsTheWholeFrames) {
  auto bytes = WavFile::Encode(*Ramp(44100));
  // The header still promises 1001 samples, or 2002 bytes. A short data chunk is accepted and cut
  // to whole samples, whereas a short fmt chunk is an error.
  bytes.resize(44 + 2 * 100 + 1);  // 100 whole samples and half of the next
  WavReadResult r = WavFile::Decode(bytes, "cut.wav", "cut");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->sampleCount(), 100u);
}

TEST(WavFile, MissingFileAndUnwritablePathFailClearly) {
  WavReadResult r = WavFile::Read("/nonexistent/dir/none.wav");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("/nonexistent/dir/none.wav"), std::string::npos) << r.error;
  std::string error;
  // Write reports the missing directory through its result and the error text, and does not create
  // it.
  EXPECT_FALSE(WavFile::Write("/nonexistent/dir/out.wav", *Ramp(44100), WavEncoding::Pcm16, error));
  EXPECT_NE(error.find("/nonexistent/dir/out.wav"), std::string::npos) << error;
}

TEST(AudioClip, RejectsSampleRatesOutOfRange) {
  log::SetEchoToStderr(false);
  log::Capture capture;
  // 4000 Hz lies below the lower limit and 400000 Hz above the upper one; both give null and a
  // logged error naming the clip.
  EXPECT_EQ(AudioClip::FromSamples("low", {0.0f}, 4000), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("high", {0.0f}, 400000), nullptr);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("audio clip 'low': sample rate 4000 Hz is outside 8000..192000 Hz"));
  EXPECT_TRUE(capture.Contains("audio clip 'high'"));
  AudioClipPtr ok = AudioClip::FromSamples("ok", {0.5f, 2.0f, -3.0f}, 22050);
  ASSERT_NE(ok, nullptr);
  EXPECT_FLOAT_EQ(ok->length(), 3.0f / 22050);
  // 0.5 becomes 16384, half of 32768. Samples beyond full scale are accepted by FromSamples and
  // end at the int16_t limits here, where wrapping round would turn a loud peak into the opposite
  // sign.
  EXPECT_EQ(ok->ToPcm16(), (std::vector<int16_t>{16384, 32767, -32768}));
}

}  // namespace
}  // namespace tb
