/*
 * Judges synthesised clips by numbers taken from their samples: loudness, peak, strength of a
 * single tone, smoothness across a loop's seam, and exact equality. Clips come straight from the
 * synth calls or by name through AudioClips, which keeps a made clip until Clear and lets
 * registered clips go before built-in ones. That store is shared by the tests, so those that
 * depend on what has been made call Clear themselves.
 */
#include "platform/audio/AudioSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/TuneSynth.h"
#include "platform/audio/OfflineMix.h"

namespace tb {
namespace {

float Rms(std::span<const float> s) {
  // Summed in double, as a long tune has several hundred thousand samples and a float sum would
  // lose the small ones. An empty span gives 0 instead of 0 / 0.
  double sum = 0;
  for (float x : s) sum += double(x) * x;
  return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

float Peak(std::span<const float> s) {
  float m = 0;
  for (float x : s) m = std::max(m, std::fabs(x));
  return m;
}

using test::ToneStrength;

// Played looping, the jump from the last sample to the first is no rougher than any step inside
// the clip: neither the step itself nor its change (the second difference) stands out.
void ExpectSeamless(const AudioClip& clip) {
  auto s = clip.samples();
  const std::size_t n = s.size();
  ASSERT_GT(n, 3u);
  float maxStep = 0, maxBend = 0;
  for (std::size_t i = 2; i < n; ++i) {
    maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    maxBend = std::max(maxBend, std::fabs(s[i] - 2 * s[i - 1] + s[i - 2]));
  }
  const float seamStep = std::fabs(s[0] - s[n - 1]);
  // Two second differences reach across the seam, one centred on the last sample and one on the
  // first: s[n-2], s[n-1], s[0] and s[n-1], s[0], s[1].
  const float seamBend0 = std::fabs(s[0] - 2 * s[n - 1] + s[n - 2]);
  const float seamBend1 = std::fabs(s[1] - 2 * s[0] + s[n - 1]);
  EXPECT_LE(seamStep, maxStep) << clip.name();
  EXPECT_LE(seamBend0, maxBend) << clip.name();
  EXPECT_LE(seamBend1, maxBend) << clip.name();
  // And the seam is not hidden in a quiet spot: the clip sounds on both sides of it.
  const std::size_t window = std::size_t(clip.sampleRate()) / 20;
  EXPECT_GT(Rms(s.subspan(0, window)), 0.01f) << clip.name();
  EXPECT_GT(Rms(s.subspan(n - window)), 0.01f) << clip.name();
}

// Rounds to the nearest sample: 32 * 60.0 / 116 s is about 729931.03 samples and gives 729931.
std::size_t Samples(double seconds) { return std::size_t(std::llround(seconds * 44100)); }

TEST(AudioClips, BuiltinsAreNonSilentAndOfTheirLength) {
  struct Case { const char* name; std::size_t samples; };
  const Case cases[] = {{"engine_loop", Samples(2.0)},         {"gun_shot", Samples(1.6)},
                        {"impact", Samples(0.9)},              {"explosion", Samples(3.2)},
                        {"ui_click", Samples(0.05)},           {"bgm_battle", Samples(32 * 60.0 / 116)},
                        {"bgm_victory", Samples(32 * 60.0 / 120)}, {"bgm_defeat", Samples(32 * 60.0 / 66)},
                        {"bgm_menu", Samples(32 * 60.0 / 84)},  {"kill_confirm", Samples(1.5)}};
  // Fails when a built-in clip is added without a case here.
  ASSERT_EQ(AudioClips::BuiltinNames().size(), std::size(cases));
  for (const Case& c : cases) {
    AudioClipPtr clip = AudioClips::Find(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->sampleRate(), 44100) << c.name;
    EXPECT_EQ(clip->sampleCount(), c.samples) << c.name;
    EXPECT_GT(Rms(clip->samples()), 0.03f) << c.name;
    EXPECT_LE(Peak(clip->samples()), 0.951f) << c.name;
    EXPECT_GT(Peak(clip->samples()), 0.5f) << c.name;
    EXPECT_EQ(AudioClips::Find(c.name), clip) << c.name << " is made once and kept";
  }
}

// The player's kill is heard over the guns: louder than a shot over its first half second, and
// with its bell ringing where a shot has no tone.
TEST(AudioSynth, AKillIsLouderThanAShotAndRings) {
  const AudioClipPtr kill = AudioSynth::KillConfirm(), shot = AudioSynth::GunShot();
  const std::size_t half = Samples(0.5);
  EXPECT_GT(Rms(kill->samples().subspan(0, half)), 1.25f * Rms(shot->samples().subspan(0, half)));
  // Taken from 0.2 s to 0.5 s, past the loud start of both sounds; the shot is cut the same way,
  // so the two strengths are comparable.
  const auto ring = kill->samples().subspan(Samples(0.2), Samples(0.3));
  EXPECT_GT(ToneStrength(ring, 988.0f, 44100), 3 * ToneStrength(shot->samples().subspan(Samples(0.2), Samples(0.3)), 988.0f, 44100));
}

TEST(AudioClips, RegisteredClipsHideBuiltinsUntilCleared) {
  EXPECT_EQ(AudioClips::Find("no_such_clip"), nullptr);
  AudioClipPtr mine = AudioClip::FromSamples("gun_shot", std::vector<float>(100, 0.1f));
  AudioClips::Register(mine);
  EXPECT_EQ(AudioClips::Find("gun_shot"), mine);
  AudioClips::Register(AudioClip::FromSamples("recorded", std::vector<float>(10, 0.2f)));
  EXPECT_NE(AudioClips::Find("recorded"), nullptr);
  AudioClips::Clear();
  EXPECT_EQ(AudioClips::Find("recorded"), nullptr);
  ASSERT_NE(AudioClips::Find("gun_shot"), nullptr);
  // mine still holds its clip after Clear, so its address cannot be reused and the inequality
  // really means that the built-in one was made.
  EXPECT_NE(AudioClips::Find("gun_shot"), mine);
}

TEST(AudioClips, PreparedBuiltinsAreTheSameClipsMadeAhead) {
  AudioClips::Clear();
  const AudioClipPtr direct = AudioClips::Find("bgm_defeat");
  AudioClips::Clear();
  AudioClips::Prepare("bgm_defeat");
  AudioClips::Prepare("bgm_defeat");    // already in the making
  AudioClips::Prepare("no_such_clip");  // nothing to make
  AudioClips::Prepare("bgm_victory");
  // bgm_defeat may still be in the making here, so Find has to return the finished clip. It is a
  // different object from direct, as Clear dropped that one from the store, but must match it
  // sample for sample.
  const AudioClipPtr prepared = AudioClips::Find("bgm_defeat");
  ASSERT_NE(prepared, nullptr);
  EXPECT_NE(prepared, direct);
  ASSERT_EQ(prepared->sampleCount(), direct->sampleCount());
  EXPECT_TRUE(std::equal(direct->samples().begin(), direct->samples().end(), prepared->samples().begin()));
  EXPECT_EQ(AudioClips::Find("bgm_defeat"), prepared) << "kept like any other";
  EXPECT_EQ(AudioClips::Find("no_such_clip"), nullptr);
  AudioClips::Clear();  // with bgm_victory perhaps still in the making
  EXPECT_NE(AudioClips::Find("bgm_victory"), nullptr);
}

TEST(AudioSynth, OneShotsStartAtOnceAndEndInSilence) {
  struct Case { AudioClipPtr clip; float peakWithin; };
  const Case cases[] = {{AudioSynth::GunShot(), 0.05f},
                        {AudioSynth::KillConfirm(), 0.05f},
                        {AudioSynth::Impact(), 0.02f},
                        {AudioSynth::Explosion(), 0.2f},
                        {AudioSynth::UiClick(), 0.005f}};
  for (const Case& c : cases) {
    auto s = c.clip->samples();
    const float peak = Peak(s);
    // Finds the loudest sample by absolute value, so a negative peak counts too; its index over
    // 44100 is a time in seconds.
    std::size_t at = std::size_t(std::max_element(s.begin(), s.end(), [](float a, float b) {
                                   return std::fabs(a) < std::fabs(b);
                                 }) - s.begin());
    EXPECT_LT(float(at) / 44100, c.peakWithin) << c.clip->name();
    // The last 220 samples are about 5 ms. They and the final sample must be near zero, or the
    // clip would end with a click.
    EXPECT_LT(Rms(s.subspan(s.size() - 220)), 0.01f * peak) << c.clip->name();
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << c.clip->name();
  }
}

TEST(AudioSynth, EngineLoopIsSeamlessAndHarmonicOnTheFiringRate) {
  AudioClipPtr engine = AudioSynth::EngineLoop();
  ExpectSeamless(*engine);
  // Energy sits on the firing rate and its orders, not between them.
  auto s = engine->samples();
  const float onFiring = ToneStrength(s, 32, 44100) + ToneStrength(s, 64, 44100);
  // 43.84 and 82.56 Hz, both away from the multiples of 32.
  const float between = ToneStrength(s, 32 * 1.37f, 44100) + ToneStrength(s, 64 * 1.29f, 44100);
  EXPECT_GT(onFiring, 5 * between);

  // Loop lengths snap to whole, even firing counts for any requested length and rate.
  for (float seconds : {0.5f, 1.3f, 2.7f}) {
    // For 1.3 s at 27.5 Hz there are 35.75 firings; the nearest even count is 36, which makes the
    // clip 36 / 27.5 = 1.309 s long.
    EngineLoopSettings settings;
    settings.seconds = seconds;
    settings.firingHz = 27.5f;
    AudioClipPtr clip = AudioSynth::EngineLoop(settings);
    const double firings = double(clip->sampleCount()) * 27.5 / 44100;
    EXPECT_NEAR(firings, std::round(firings / 2) * 2, 0.01) << seconds;
    // The nearest even count is at most one firing away, so the length may differ from the request
    // by 1 / 27.5 s, about 0.036 s, plus a little for rounding to samples.
    EXPECT_NEAR(clip->length(), seconds, 1.0 / 27.5 + 1e-3) << seconds;
    ExpectSeamless(*clip);
  }
}

TEST(AudioSynth, SameSettingsGiveTheSameSamplesAndSeedsVary) {
  auto equal = [](const AudioClipPtr& a, const AudioClipPtr& b) {
    // With both ends given, clips of different length compare as unequal instead of being read
    // past the end.
    return std::equal(a->samples().begin(), a->samples().end(), b->samples().begin(), b->samples().end());
  };
  EXPECT_TRUE(equal(AudioSynth::EngineLoop(), AudioSynth::EngineLoop()));
  EXPECT_TRUE(equal(AudioSynth::GunShot(), AudioSynth::GunShot()));
  EXPECT_TRUE(equal(AudioSynth::Impact(), AudioSynth::Impact()));
  EXPECT_TRUE(equal(AudioSynth::Explosion(), AudioSynth::Explosion()));
  EXPECT_TRUE(equal(AudioSynth::UiClick(), AudioSynth::UiClick()));
  EXPECT_TRUE(equal(TuneSynth::Render(TuneSynth::DefeatLament()), TuneSynth::Render(TuneSynth::DefeatLament())));

  EngineLoopSettings other;
  other.seed = 99;
  EXPECT_FALSE(equal(AudioSynth::EngineLoop(), AudioSynth::EngineLoop(other)));
  ShotSettings otherShot;
  otherShot.seed = 99;
  EXPECT_FALSE(equal(AudioSynth::GunShot(), AudioSynth::GunShot(otherShot)));
}

TEST(AudioSynth, HalfRateClipsKeepTheirLength) {
  ShotSettings shot;
  shot.sampleRate = 22050;
  AudioClipPtr clip = AudioSynth::GunShot(shot);
  EXPECT_EQ(clip->sampleRate(), 22050);
  // 1.6 s * 22050 = 35280: half the samples of the default shot for the same time.
  EXPECT_EQ(clip->sampleCount(), 35280u);
  EXPECT_GT(Rms(clip->samples()), 0.03f);
}

}  // namespace
}  // namespace tb
