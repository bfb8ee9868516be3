// The synthesizer runs its instruments incrementally (fixed-point phases, recurrences for the
// exponentials, block-rate vibrato, shared wavetables, a piecewise tanh). This test holds it to
// the same instruments written as closed formulas evaluated afresh at every sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/SynthDsp.h"
#include "platform/audio/TuneSynth.h"

namespace tb {
namespace {
using synth::OnePole;
using synth::Random;
using synth::SinCycles;

// One cycle of a waveform, built as a sum of sine harmonics weighted by amplitude(k). The entry
// past the end repeats the start of the cycle, so interpolating in the last cell needs no wrap.
struct Table {
  static constexpr int kSize = 2048;
  std::vector<float> v;
  template <class F> Table(int harmonics, F amplitude) : v(kSize + 1, 0.0f) {
    for (int k = 1; k <= harmonics; ++k)
      for (int i = 0; i <= kSize; ++i) v[i] += amplitude(k) * SinCycles(double(k) * i / kSize);
  }
  // Reads the table at a phase counted in cycles. Taking off the floor also handles negative
  // phases: 2.25 reads entry 512 and -0.25 reads entry 1536.
  float At(double phase) const {
    const double pos = (phase - std::floor(phase)) * kSize;
    // A tiny negative phase can round up to a fraction of exactly 1. The limit then keeps i + 1
    // inside the table, and the interpolation lands on the final entry.
    const int i = std::min(int(pos), kSize - 1);
    return v[i] + (v[i + 1] - v[i]) * float(pos - i);
  }
};

// Keeps the highest harmonic below 0.42 of the sample rate, under the half at which it would
// alias. The 2 % margin exceeds what vibrato and detuning add to the pitch. At 8000 Hz a 440 Hz
// note gets int(3360 / 448.8) = 7 harmonics; a very high note still gets one.
int Harmonics(float hz, int fs, int cap) { return std::clamp(int(0.42f * fs / (hz * 1.02f)), 1, cap); }

// Rises linearly to 1, then falls exponentially towards sustain: after one decay time, exp(-3) or
// about 5 % of the drop is left. The release fades linearly from the level reached at held, not
// from sustain, so a note let go during its attack does not jump.
float Envelope(float t, float held, float attack, float decay, float sustain, float release) {
  auto hold = [&](float u) { return u < attack ? u / attack : sustain + (1 - sustain) * std::exp(-3 * (u - attack) / decay); };
  if (t < held) return hold(t);
  const float r = (t - held) / release;
  return r >= 1 ? 0 : hold(held) * (1 - r);
}

// A factor on the frequency. It is exactly 1 until delay, then deepens over 0.3 s; for brass the
// swing is full at 0.55 s and reaches 0.35 % either way.
float Vibrato(float t, float delay, float rate, float depth) {
  return 1.0f + depth * std::clamp((t - delay) / 0.3f, 0.0f, 1.0f) * SinCycles(double(rate) * t);
}

// Renders one note, including its tail beyond the held time. The generator is shared by the notes
// of a voice, so the number and order of draws in each case matter: one draw more or less changes
// the start phases and noise of every later note that uses it.
std::vector<float> Note(Instrument instrument, float hz, float heldSeconds, float v, int fs, Random& rng) {
  const float f = float(fs);
  auto samples = [&](float seconds) { return std::vector<float>(synth::SamplesFor(seconds, fs)); };
  std::vector<float> out;
  switch (instrument) {
    case Instrument::Brass: {
      const float held = heldSeconds * 0.92f;
      // The extra 0.1 s equals the release passed to Envelope below; a shorter buffer would cut
      // the fade off.
      out = samples(held + 0.1f);
      const int k = Harmonics(hz, fs, 16);
      const Table bright(k, [](int h) { return 1.0f / h; }), dark(std::min(k, 3), [](int h) { return 1.0f / h; });
      double phase = rng.Unit();
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f, e = Envelope(t, held, 0.035f, 0.12f, 0.72f, 0.1f);
        phase += hz * Vibrato(t, 0.25f, 5.5f, 0.0035f) / f;
        // Louder moments sound brighter: w moves from the table of at most three harmonics to the
        // full one. At the top of the envelope a velocity of 1 gives w = 1, and 0.5 gives 0.75.
        const float w = std::sqrt(std::min(e, 1.0f)) * (0.5f + 0.5f * v);
        out[i] = 0.5f * v * e * ((1 - w) * dark.At(phase) + w * bright.At(phase));
      }
      break;
    }
    case Instrument::Flute: {
      const float held = heldSeconds * 0.97f;
      out = samples(held + 0.3f);
      static constexpr float kAmps[] = {1.0f, 0.22f, 0.1f, 0.04f};
      // The cap of 4 matches the length of kAmps, which is indexed by h - 1.
      const Table tone(std::min(Harmonics(hz, fs, 4), 4), [](int h) { return kAmps[h - 1]; });
      OnePole breath;
      breath.SetCutoff(2000.0f, f);
      double phase = rng.Unit();
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f;
        phase += hz * Vibrato(t, 0.15f, 5.0f, 0.005f) / f;
        out[i] = 0.6f * v * Envelope(t, held, 0.09f, 0.2f, 0.85f, 0.3f) *
                 (tone.At(phase) + 0.06f * breath.Process(rng.Bipolar()));
      }
      break;
    }
    case Instrument::Strings: {
      out = samples(heldSeconds + 0.7f);
      const Table saw(Harmonics(hz, fs, 10), [](int h) { return std::pow(float(h), -1.3f); });
      const float detune[] = {0.9965f, 1.0f, 1.0035f};
      // Elements of a braced list are evaluated from left to right, so the three draws have a
      // fixed order.
      double phases[3] = {rng.Unit(), rng.Unit(), rng.Unit()};
      for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int o = 0; o < 3; ++o) sum += saw.At(phases[o] += hz * detune[o] / f);
        out[i] = 0.25f * v * Envelope(float(i) / f, heldSeconds, 0.35f, 0.3f, 0.85f, 0.7f) * sum;
      }
      break;
    }
    case Instrument::Bass: {
      const float held = heldSeconds * 0.7f;
      out = samples(held + 0.06f);
      static constexpr float kAmps[] = {1.0f, 0.55f, 0.3f, 0.15f, 0.08f, 0.04f};
      const Table tone(std::min(Harmonics(hz, fs, 6), 6), [](int h) { return kAmps[h - 1]; });
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f;
        float e = std::min(1.0f, t / 0.008f) * std::exp(-t / 0.55f);
        // The fade takes 0.06 s from held, the same time the buffer adds, so the note reaches zero
        // where the buffer ends.
        if (t > held) e *= std::max(0.0f, 1 - (t - held) / 0.06f);
        out[i] = 0.7f * v * e * tone.At(phase += hz / f);
      }
      break;
    }
    case Instrument::Timpani: {
      // The drum ignores the written note length and rings for 1.6 s; the last factor in the loop
      // brings it to zero by then.
      out = samples(1.6f);
      OnePole hit;
      hit.SetCutoff(1200.0f, f);
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f;
        // The pitch starts 2 % high and settles with a time constant of 50 ms. Since the frequency
        // changes, the phase has to be summed sample by sample.
        phase += hz * (1.0f + 0.02f * std::exp(-t / 0.05f)) / f;
        const float body = SinCycles(phase) + 0.5f * SinCycles(phase * 1.5) + 0.25f * SinCycles(phase * 1.99);
        const float e = std::min(1.0f, t / 0.003f) * std::exp(-t / 0.6f);
        const float noise = 0.35f * std::exp(-t / 0.012f) * hit.Process(rng.Bipolar());
        out[i] = 0.55f * v * (e * body + noise) * std::max(0.0f, 1 - t / 1.6f);
      }
      break;
    }
    case Instrument::Kick: {
      out = samples(0.5f);
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f;
        // The note's pitch is not used. The frequency sweeps from 115 Hz down towards 45 Hz and is
        // near 71 Hz after 40 ms.
        phase += (45.0f + 70.0f * std::exp(-t / 0.04f)) / f;
        const float e = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.16f);
        out[i] = 0.9f * v * (e * SinCycles(phase) + 0.3f * std::exp(-t / 0.002f) * rng.Bipolar()) * (1 - t / 0.5f);
      }
      break;
    }
    case Instrument::Snare: {
      out = samples(0.35f);
      OnePole low;
      low.SetCutoff(1000.0f, f);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / f, white = rng.Bipolar();
        // Subtracting the low-passed noise from the same white sample leaves its high part, so the
        // value is drawn once and used twice.
        const float rattle = (white - low.Process(white)) * std::min(1.0f, t / 0.001f) * std::exp(-t / 0.09f);
        const float tone = 0.4f * std::exp(-t / 0.04f) * SinCycles(190.0 * t);
        out[i] = 0.6f * v * (rattle + tone) * (1 - t / 0.35f);
      }
      break;
    }
  }
  return out;
}

std::vector<float> ReferenceRender(const Tune& tune) {
  const int fs = tune.sampleRate;
  const double secondsPerBeat = 60.0 / tune.bpm;
  // The buffer is exactly one loop long: 4 beats at 150 per minute are 1.6 s, or 12800 samples at
  // 8000 Hz.
  std::vector<float> mix(std::size_t(std::llround(tune.beats * secondsPerBeat * fs)), 0.0f);
  std::uint64_t seed = 0;
  for (const TuneVoice& voice : tune.voices) {
    Score score;
    std::string error;
    TuneSynth::ParseScore(voice.score, score, error);
    // The seed depends on the voice's position in the tune, 7919 for the first and 15838 for the
    // second, so reordering voices changes their noise and start phases.
    Random rng(++seed * 7919);
    for (const ScoreNote& n : score.notes) {
      const auto note = Note(voice.instrument, TuneSynth::MidiToHz(n.midi), float(n.beats * secondsPerBeat), n.velocity, fs, rng);
      const std::size_t start = std::size_t(std::llround(n.beat * secondsPerBeat * fs));
      // Tails that run past the end wrap round to the beginning, so the tune can loop without
      // cutting them.
      for (std::size_t i = 0; i < note.size(); ++i) mix[(start + i) % mix.size()] += note[i] * voice.gain;
    }
  }
  float peak = 0;
  // The peak is taken after tanh has been applied in place, so the scaling below brings the
  // loudest sample to 0.85.
  for (float& s : mix) peak = std::max(peak, std::fabs(s = std::tanh(s)));
  for (float& s : mix) s *= 0.85f / peak;
  return mix;
}

// Every instrument from low to high notes, at a given sample rate.
Tune EveryInstrument(int sampleRate) {
  Tune t;
  t.name = "every_instrument_" + std::to_string(sampleRate);
  t.bpm = 150;
  t.beats = 4;
  t.sampleRate = sampleRate;
  // The beats in each score add up to 4, the length of the loop. A beat lasts 0.4 s, so the
  // strings chord, held for 1.2 s with a 0.7 s release, runs past 1.6 s and exercises the wrap.
  t.voices = {{"brass", Instrument::Brass, 0.5f, "C2:1 >G4:1 C7:.5 r:1.5"},
              {"flute", Instrument::Flute, 0.5f, "r:1 A5:2 >C8:1"},
              {"strings", Instrument::Strings, 0.3f, "[C3,E5,G7]:3 r:1"},
              {"bass", Instrument::Bass, 0.5f, "A0:1 r:1 >E3:2"},
              {"timpani", Instrument::Timpani, 0.5f, ">C2:1 G6:3"},
              {"kick", Instrument::Kick, 0.5f, "x:1 r:1 >x:2"},
              {"snare", Instrument::Snare, 0.5f, "r:1 x:.5 >x:2.5"}};
  return t;
}

TEST(TuneSound, TunesMatchTheirInstrumentsAsClosedFormulas) {
  // Far below hearing and far below any change to a note, an envelope or a tone colour (a
  // vibrato 10 % deeper alone leaves a difference near -30 dB).
  constexpr double kMaxErrorDb = -80;
  constexpr float kMaxSampleError = 1e-3f;
  // The two extreme rates exercise the harmonic limit: for brass, C7 keeps a single harmonic at
  // 8000 Hz but reaches the cap of 16 at 96000 Hz.
  for (const Tune& tune : {TuneSynth::BattleMarch(), TuneSynth::VictoryFanfare(), TuneSynth::DefeatLament(),
                           EveryInstrument(8000), EveryInstrument(96000)}) {
    AudioClipPtr clip = TuneSynth::Render(tune);
    ASSERT_NE(clip, nullptr) << tune.name;
    const std::vector<float> reference = ReferenceRender(tune);
    const auto s = clip->samples();
    ASSERT_EQ(s.size(), reference.size()) << tune.name;
    double error = 0, energy = 0;
    float worst = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double d = double(s[i]) - reference[i];
      error += d * d;
      energy += double(reference[i]) * reference[i];
      worst = std::max(worst, float(std::fabs(d)));
    }
    // Both sums are energies, hence the factor 10: -80 dB is a ratio of 1e-8, an RMS error of one
    // ten-thousandth of the tune's own RMS.
    EXPECT_LT(10 * std::log10(error / energy), kMaxErrorDb) << tune.name;
    // A short click would vanish in the energy of a long tune, so the largest single difference
    // has its own limit.
    EXPECT_LT(worst, kMaxSampleError) << tune.name;
  }
}

TEST(TuneSound, SoftClipIsTanh) {
  for (float x = -12.0f; x <= 12.0f; x += 0.00137f) ASSERT_NEAR(synth::SoftClip(x), std::tanh(x), 2e-7f) << x;
  EXPECT_EQ(synth::SoftClip(0.0f), 0.0f);
  // Infinite and huge inputs must give exactly 1 or -1, while NaN has to pass through instead of
  // turning into a limit.
  EXPECT_EQ(synth::SoftClip(INFINITY), 1.0f);
  EXPECT_EQ(synth::SoftClip(-1e30f), -1.0f);
  EXPECT_TRUE(std::isnan(synth::SoftClip(NAN)));
}

}  // namespace
}  // namespace tb
