#include "platform/audio/AudioVoice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/OfflineMix.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"

namespace tb {
namespace {

using test::Measure;
using test::Tone;
constexpr int kRate = test::kMixRate;

void ResetShared() { test::ResetAudioState(); }

// The offline device: the mix exists only when rendered, so output and playback are exact.
class OfflineAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShared();
    ASSERT_TRUE(AudioDevice::Open({.offline = true, .offlineSampleRate = kRate}));
  }
  void TearDown() override {
    AudioDevice::Close();
    ResetShared();
  }
};

// The device most runs use: OpenAL Soft's null output (ALSOFT_DRIVERS=null), mixing in real time.
class NullDeviceAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShared();
    AudioDevice::Open({.nullOutput = true});
  }
  void TearDown() override {
    AudioDevice::Close();
    ResetShared();
  }
};

TEST_F(OfflineAudio, EffectiveGainIsVolumeTimesGroupsTimesListenerInTheMix) {
  AudioVoice reference({.clip = Tone(), .loop = true, .volume = 1, .group = AudioGroup::SE});
  reference.Play();
  const float unity = Measure().total();
  ASSERT_GT(unity, 0.05f);
  reference.Stop();

  struct Case { AudioGroup group; float volume, masterDb, seDb, bgmDb, listener, expected; };
  const Case cases[] = {
      {AudioGroup::SE, 0.5f, 0, 0, 0, 1, 0.5f},
      {AudioGroup::SE, 1, -6.0206f, -20, 0, 1, 0.05f},
      {AudioGroup::BGM, 0.8f, 0, -80, -6.0206f, 0.5f, 0.2f},  // SE's level leaves BGM alone
      {AudioGroup::Master, 1, -20, -80, -80, 1, 0.1f},          // children do not scale Master
      {AudioGroup::BGM, 1, 0, 0, -80, 1, 0.0f},
      {AudioGroup::SE, 1, -80, 0, 0, 1, 0.0f},
      {AudioGroup::SE, 1, 0, 0, 0, 0, 0.0f},
  };
  AudioVoice voice({.clip = Tone(), .loop = true});
  voice.Play();
  for (const Case& c : cases) {
    AudioMixer& m = AudioMixer::Main();
    m.SetFloat("Master_Volume", c.masterDb);
    m.SetFloat("SE_Volume", c.seDb);
    m.SetFloat("BGM_Volume", c.bgmDb);
    AudioDevice::SetListenerVolume(c.listener);
    voice.SetGroup(c.group);
    voice.SetVolume(c.volume);
    EXPECT_NEAR(voice.effectiveGain(), c.expected, 1e-4f) << AudioMixer::GroupName(c.group);
    const float level = Measure().total() / unity;
    EXPECT_NEAR(level, c.expected, 0.01f + 0.01f * c.expected) << AudioMixer::GroupName(c.group) << " "
                                                                 << c.expected;
    if (c.expected == 0) {
      EXPECT_LT(level, 1e-5f);
    }
  }
}

TEST_F(OfflineAudio, MixerChangesReachVoicesThatAreAlreadyPlaying) {
  AudioVoice music({.clip = Tone(), .loop = true, .group = AudioGroup::BGM});
  AudioVoice effect({.clip = Tone(), .loop = true, .group = AudioGroup::SE});
  music.Play();
  effect.Play();
  const float both = Measure().total();
  AudioMixer::Main().SetFloat("BGM_Volume", -80);
  const float effectOnly = Measure().total();
  AudioMixer::Main().SetFloat("SE_Volume", -80);
  const float none = Measure().total();
  // Both voices play the same tone in phase, so silencing one halves the level.
  EXPECT_NEAR(effectOnly / both, 0.5f, 0.01f);
  EXPECT_LT(none, 1e-6f);
}

TEST_F(OfflineAudio, OneShotEndsAfterItsLengthAndPitchShortensIt) {
  struct Case { float pitch; std::size_t stillPlayingAt, endedBy; };
  // A 4400-sample clip; mixing goes in blocks, so allow a block around the exact end.
  const Case cases[] = {{1.0f, 3000, 6000}, {2.0f, 1200, 3200}};
  for (const Case& c : cases) {
    AudioVoice voice({.clip = Tone(), .pitch = c.pitch});
    voice.Play();
    std::vector<float> block(2 * c.stillPlayingAt);
    AudioDevice::Render(block);
    EXPECT_TRUE(voice.isPlaying()) << "pitch " << c.pitch;
    block.assign(2 * (c.endedBy - c.stillPlayingAt), 0);
    AudioDevice::Render(block);
    EXPECT_FALSE(voice.isPlaying()) << "pitch " << c.pitch;
    voice.Play();  // from the start again
    EXPECT_TRUE(voice.isPlaying());
  }
}

TEST_F(OfflineAudio, LoopingVoicePlaysUntilStopped) {
  AudioVoice voice({.clip = Tone(), .loop = true});
  voice.Play();
  std::vector<float> block(2 * 44100);
  AudioDevice::Render(block);
  EXPECT_TRUE(voice.isPlaying());
  voice.Stop();
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_LT(Measure().total(), 1e-6f);
}

TEST_F(OfflineAudio, SpatialVoicePansAndFadesWithDistanceFromTheListener) {
  AudioVoice voice({.clip = Tone(), .loop = true, .spatial = true, .position = Vector3(5, 0, 0)});
  voice.Play();
  // +x is to the listener's right while it faces +z.
  test::Levels right = Measure();
  EXPECT_GT(right.right, 2 * right.left);
  // Turned to face -z, the same voice is on its left.
  AudioDevice::SetListenerPose(Vector3(0), AngleAxis(180, Vector3(0, 1, 0)));
  test::Levels left = Measure();
  EXPECT_GT(left.left, 2 * left.right);

  // In front, at minDistance and at four times it: inverse distance gives a quarter.
  AudioDevice::SetListenerPose(Vector3(0), kIdentity);
  voice.SetPosition(Vector3(0, 0, 1));
  const float near = Measure().total();
  voice.SetPosition(Vector3(0, 0, 4));
  const float far = Measure().total();
  EXPECT_NEAR(far / near, 0.25f, 0.01f);

  // A 2D voice ignores where it is.
  voice.SetSpatial(false);
  const float flat = Measure().total();
  voice.SetPosition(Vector3(300, 0, 0));
  EXPECT_NEAR(Measure().total(), flat, flat * 0.01f);
}

TEST_F(OfflineAudio, ChangingTheClipStopsTheVoice) {
  AudioVoice voice({.clip = Tone(), .loop = true});
  voice.Play();
  voice.SetClip(Tone(8800));
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_LT(Measure().total(), 1e-6f);
  voice.Play();
  EXPECT_GT(Measure().total(), 0.05f);
}

TEST_F(NullDeviceAudio, PlayAndStopStateOnTheNullDevice) {
  ASSERT_TRUE(AudioDevice::hasOutput()) << "ALSOFT_DRIVERS=null should give a device";
  AudioVoice music({.clip = Tone(), .loop = true, .group = AudioGroup::BGM});
  EXPECT_TRUE(music.hasOutput());
  EXPECT_FALSE(music.isPlaying());
  music.Play();
  EXPECT_TRUE(music.isPlaying());
  music.Stop();
  EXPECT_FALSE(music.isPlaying());

  AudioVoice empty;
  empty.Play();
  EXPECT_FALSE(empty.isPlaying()) << "nothing plays without a clip";

  // A 20 ms one-shot ends by itself (the null device mixes in real time).
  AudioVoice shot({.clip = Tone(882)});
  shot.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shot.isPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(shot.isPlaying());
}

TEST_F(NullDeviceAudio, SettingsAreClampedAndKept) {
  AudioVoice v({.clip = Tone(), .pitch = 50, .volume = 3});
  EXPECT_EQ(v.pitch(), AudioVoice::kMaxPitch);
  EXPECT_EQ(v.volume(), 1.0f);
  v.SetVolume(-1);
  EXPECT_EQ(v.volume(), 0.0f);
  v.SetVolume(std::nanf(""));
  EXPECT_EQ(v.volume(), 0.0f);
  v.SetPitch(-2);
  EXPECT_EQ(v.pitch(), 0.0f);
  v.SetDistances(5, 2);
  EXPECT_EQ(v.minDistance(), 5);
  EXPECT_EQ(v.maxDistance(), 5);
  AudioDevice::SetListenerVolume(1.5f);
  EXPECT_EQ(AudioDevice::listenerVolume(), 1.0f);
}

TEST(SilentAudio, NoDeviceLogsOnceAndEveryCallKeepsState) {
  ResetShared();
  log::SetEchoToStderr(false);
  log::Capture capture;
  EXPECT_FALSE(AudioDevice::Open({.deviceName = "no such device"}));
  EXPECT_FALSE(AudioDevice::Open({.deviceName = "no such device"}));
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Warning), 1) << "the missing device is reported once";
  EXPECT_TRUE(capture.Contains("running silent"));
  EXPECT_TRUE(AudioDevice::isOpen());
  EXPECT_FALSE(AudioDevice::hasOutput());

  AudioVoice loop({.clip = Tone(), .loop = true, .pitch = 1.5f, .volume = 0.5f, .group = AudioGroup::SE});
  EXPECT_FALSE(loop.hasOutput());
  loop.Play();
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_EQ(loop.pitch(), 1.5f);
  AudioMixer::Main().SetFloat("SE_Volume", -6.0206f);
  EXPECT_NEAR(loop.effectiveGain(), 0.25f, 1e-4f);

  // Without a device a one-shot still ends when its time is up.
  AudioVoice shot({.clip = Tone(441)});
  shot.Play();
  EXPECT_TRUE(shot.isPlaying());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(shot.isPlaying());
  EXPECT_TRUE(loop.isPlaying());

  // Voices made while silent get their sources when a device opens, and keep playing.
  ASSERT_TRUE(AudioDevice::Open({.offline = true}));
  EXPECT_TRUE(loop.hasOutput());
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_GT(Measure().total(), 0.01f);
  // Closing keeps their state too.
  AudioDevice::Close();
  EXPECT_FALSE(loop.hasOutput());
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_FALSE(AudioDevice::isOpen());
  loop.Stop();
  EXPECT_FALSE(loop.isPlaying());
  ResetShared();
}

// The speakers' path: SDL's audio thread pulls the loopback mix through the limiter in real
// time (the dummy driver stands in for a sound card), so a one-shot ends when its time is up and
// the offline-only calls refuse.
TEST(SpeakerAudio, SdlPullsTheMixInRealTime) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string previous = before ? before : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ResetShared();
  ASSERT_TRUE(AudioDevice::Open());
  EXPECT_TRUE(AudioDevice::hasOutput());
  EXPECT_EQ(AudioDevice::deviceName(), "dummy");
  AudioVoice shot({.clip = Tone(2205, 0.9f)});  // 50 ms
  ASSERT_TRUE(shot.hasOutput());
  shot.Play();
  EXPECT_TRUE(shot.isPlaying());
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = !shot.isPlaying();
  }
  EXPECT_TRUE(ended) << "the audio thread consumed the clip";
  std::vector<float> out(64, 1.0f);
  EXPECT_FALSE(AudioDevice::Render(out));
  EXPECT_EQ(AudioDevice::offlinePeakBeforeLimiter(), 0.0f);
  AudioDevice::Close();
  ResetShared();
  if (before) setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
}

TEST(SilentAudio, RenderNeedsAnOfflineDevice) {
  std::vector<float> out(64, 1.0f);
  EXPECT_FALSE(AudioDevice::Render(out));
  for (float s : out) EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// A full battle at once (16 tanks' engines, shots and impacts, shells, the music) gets real
// sources, well past OpenAL's default of 255.
TEST_F(NullDeviceAudio, ThreeHundredVoicesAllGetSources) {
  std::vector<AudioVoice> voices;
  for (int i = 0; i < 300; ++i) voices.emplace_back(AudioVoiceSettings{.clip = Tone(), .loop = true});
  for (const AudioVoice& v : voices) ASSERT_TRUE(v.hasOutput());
  voices.erase(voices.begin(), voices.begin() + 150);  // moves the rest down
  for (AudioVoice& v : voices) {
    ASSERT_TRUE(v.hasOutput());
    v.Play();
    EXPECT_TRUE(v.isPlaying());
  }
}

}  // namespace
}  // namespace tb
