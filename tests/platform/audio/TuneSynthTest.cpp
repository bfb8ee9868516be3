/*
 * Checks the path from score text to audio samples. ParseScore turns a voice's text into timed
 * notes, and Render plays a tune's voices into one looping clip, reporting bad tokens through the
 * log. TuneRender does the same work in budgeted steps, so its clips are compared sample for
 * sample with Render's. The tests read the finished samples directly and open no audio device,
 * while a log::Capture must be alive before a render whose messages are checked.
 */
#include "platform/audio/TuneSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/OfflineMix.h"
#include "platform/log/Log.h"

namespace tb {
namespace {

using test::ToneStrength;

TEST(TuneSynth, ScoresParseToNotes) {
  Score score;
  std::string error;
  // A token without a length takes the one before it, so Bb3 lasts .5, and the bar line takes no
  // time. The sum is 1 + .5 + .5 + 1/3 + 2 + .25 + 1 = 5 1/4 + 1/3 beats. The closing rest adds no
  // note but still counts, and '>' lifts the velocity from 0.8 to 1.
  ASSERT_TRUE(TuneSynth::ParseScore("A4:1 | >C#5:.5 Bb3 r:1/3 [C4,E4,G4]:2 x:0.25 r:1", score, error)) << error;
  EXPECT_NEAR(score.beats, 5.25f + 1.f / 3, 1e-5f) << "rests count";
  const auto& notes = score.notes;
  struct Expected { float beat, beats; int midi; float velocity; };
  const float third = 1.f / 3;
  const Expected expected[] = {{0, 1, 69, 0.8f},         {1, 0.5f, 73, 1.0f},      {1.5f, 0.5f, 58, 0.8f},
                               {2 + third, 2, 60, 0.8f}, {2 + third, 2, 64, 0.8f}, {2 + third, 2, 67, 0.8f},
                               {4 + third, 0.25f, 60, 0.8f}};
  ASSERT_EQ(notes.size(), std::size(expected));
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NEAR(notes[i].beat, expected[i].beat, 1e-5f) << i;
    EXPECT_NEAR(notes[i].beats, expected[i].beats, 1e-5f) << i;
    EXPECT_EQ(notes[i].midi, expected[i].midi) << i;
    EXPECT_EQ(notes[i].velocity, expected[i].velocity) << i;
  }
  EXPECT_NEAR(TuneSynth::MidiToHz(69), 440.0f, 1e-3f);
  EXPECT_NEAR(TuneSynth::MidiToHz(60), 261.626f, 1e-2f);
}

TEST(TuneSynth, BadTokensAreNamedAndSkipped) {
  struct Case { const char* score; const char* fragment; std::size_t notesLeft; };
  // Token numbers in the messages start at 1. A chord with one bad note is dropped whole:
  // "[C4,Q4]:2 E4" keeps only one note, not C4 as well.
  const Case cases[] = {{"C4:1 H4:1 D4:1", "token 2 'H4:1': unknown note letter 'H'", 2},
                        {"C4:0 D4", "token 1 'C4:0': length must be a positive", 1},
                        {"C9:1", "octave must be 0..8", 0},
                        {"[C4,Q4]:2 E4", "token 1 '[C4,Q4]:2'", 1},
                        {"C4:abc", "length must be", 0}};
  for (const Case& c : cases) {
    Score score;
    std::string error;
    EXPECT_FALSE(TuneSynth::ParseScore(c.score, score, error)) << c.score;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.score << " -> " << error;
    EXPECT_EQ(score.notes.size(), c.notesLeft) << c.score;
  }

  Tune tune;
  tune.name = "broken_tune";
  tune.beats = 2;
  tune.voices = {{"lead", Instrument::Flute, 1, "C4:1 Z4:1"}};
  log::SetEchoToStderr(false);
  log::Capture capture;
  AudioClipPtr clip = TuneSynth::Render(tune);
  log::SetEchoToStderr(true);
  ASSERT_NE(clip, nullptr) << "the rest of the tune still plays";
  EXPECT_TRUE(capture.Contains("tune 'broken_tune' voice 'lead': token 2 'Z4:1'"));
  // A tempo of 0 gives no usable beat length, so here the whole render fails with nullptr, unlike
  // a bad token, which costs only itself.
  tune.bpm = 0;
  log::SetEchoToStderr(false);
  EXPECT_EQ(TuneSynth::Render(tune), nullptr);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("tune 'broken_tune': tempo"));
}

TEST(TuneSynth, GameTunesAreWholeLoopsOnTheirScores) {
  // Each tune's first beat sounds its first melody note far above the neighbouring semitone.
  struct Case { Tune tune; int firstMidi; };
  const Case cases[] = {{TuneSynth::BattleMarch(), 62}, {TuneSynth::VictoryFanfare(), 67}, {TuneSynth::DefeatLament(), 76}};
  for (const Case& c : cases) {
    log::Capture capture;
    AudioClipPtr clip = TuneSynth::Render(c.tune);
    ASSERT_NE(clip, nullptr) << c.tune.name;
    EXPECT_EQ(capture.Count(log::Level::Error) + capture.Count(log::Level::Warning), 0)
        << c.tune.name << ": every voice's score parses and fills the loop";
    // Length follows from the score, not from how long the last note rings: 2 beats at 120 bpm
    // would be 1 s, or 44100 samples.
    EXPECT_EQ(clip->sampleCount(), std::size_t(std::llround(c.tune.beats * 60.0 / c.tune.bpm * 44100)));
    EXPECT_GE(c.tune.voices.size(), 3u) << c.tune.name;

    const std::size_t beat = std::size_t(60.0 / c.tune.bpm * 44100);
    // Skips the first tenth of the beat, where the note is still starting, and ends at about 0.43
    // of it, before a second half-beat note could blur the pitch.
    auto firstHalfBeat = clip->samples().subspan(beat / 10, beat / 3);
    const float on = ToneStrength(firstHalfBeat, TuneSynth::MidiToHz(c.firstMidi), 44100);
    const float off = ToneStrength(firstHalfBeat, TuneSynth::MidiToHz(c.firstMidi + 1), 44100);
    EXPECT_GT(on, 4 * off) << c.tune.name;

    // Notes that ring past the end come back at the start: the loop has no seam.
    auto s = clip->samples();
    const std::size_t n = s.size();
    float maxStep = 0;
    for (std::size_t i = 1; i < n; ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    // The step from the last sample back to the first may be no larger than the largest step
    // inside the clip, so looping adds no jump of its own.
    EXPECT_LE(std::fabs(s[0] - s[n - 1]), maxStep) << c.tune.name;
  }
}

TEST(TuneSynth, ReleaseTailsWrapToTheLoopStart) {
  // One long note at the very end of a two-beat loop: its release is heard at the start.
  Tune tune;
  tune.name = "tail";
  tune.beats = 2;
  tune.voices = {{"pad", Instrument::Strings, 1, "r:1.5 A3:.5"}};
  AudioClipPtr clip = TuneSynth::Render(tune);
  ASSERT_NE(clip, nullptr);
  auto s = clip->samples();
  double early = 0;
  // 2205 samples are the first 50 ms. No note starts there, so any level must come from the
  // wrapped release.
  for (std::size_t i = 0; i < 2205; ++i) early += std::fabs(s[i]);
  EXPECT_GT(early / 2205, 0.01);
  // The note starts at 0.75 s and sounds 0.95 s with its release, so it is quiet from 0.7 s
  // until it starts again.
  double middle = 0;
  // Samples 31500 to 33000 are 0.714 s to 0.748 s: after the wrapped tail ends at 0.75 + 0.95 - 1
  // = 0.70 s and before the note starts at 0.75 s.
  for (std::size_t i = 31500; i < 33000; ++i) middle += std::fabs(s[i]);
  EXPECT_LT(middle / 1500, 1e-6);
}

TEST(TuneRender, SlicesMakeTheSameSamplesWithinTheirBudget) {
  for (const Tune& tune : {TuneSynth::BattleMarch(), TuneSynth::VictoryFanfare()}) {
    SCOPED_TRACE(tune.name);
    const AudioClipPtr whole = TuneSynth::Render(tune);
    ASSERT_NE(whole, nullptr);
    // A budget of one sample makes one note per slice: the longest note is the most any slice
    // can run past its budget.
    std::int64_t longestNote = 0, total = 0;
    int notes = 0;
    TuneRender oneByOne(tune);
    for (bool more = true; more; ++notes) {
      // Step returns whether work remains, so the call that returns false has also done work and
      // is counted by the loop.
      more = oneByOne.Step(1);
      longestNote = std::max(longestNote, oneByOne.lastStepWork());
      total += oneByOne.lastStepWork();
    }
    EXPECT_GT(notes, 40);
    const AudioClipPtr noteByNote = oneByOne.Finish();
    ASSERT_NE(noteByNote, nullptr);
    // Exact equality, with no tolerance: slicing may not change even the rounding of the sums.
    EXPECT_TRUE(std::ranges::equal(noteByNote->samples(), whole->samples()));

    constexpr std::int64_t kBudget = 50000;
    TuneRender sliced(tune);
    int slices = 0;
    for (bool more = true; more; ++slices) {
      more = sliced.Step(kBudget);
      EXPECT_GT(sliced.lastStepWork(), 0);
      // A slice takes another note only while it is below its budget, so it ends at most one note
      // past kBudget - 1.
      EXPECT_LT(sliced.lastStepWork(), kBudget + longestNote);
    }
    // Every slice but the last makes its budget's worth.
    EXPECT_LE(slices, total / kBudget + 1);
    const AudioClipPtr clip = sliced.Finish();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(std::ranges::equal(clip->samples(), whole->samples()));
  }
}

}  // namespace
}  // namespace tb
