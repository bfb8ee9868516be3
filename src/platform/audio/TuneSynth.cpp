/*
 * Turns text scores into looping clips by synthesising their notes one at a time. ParseScore
 * converts a voice's text into notes measured in beats; TuneRender walks the voices in order, has
 * RenderNote fill a scratch buffer for the next note and adds that buffer into a circular mix. The
 * mix, the wavetables, the current voice's noise generator and the position all live in State, so
 * rendering can pause between notes without changing the samples. Call Step as often as wanted,
 * then Finish once to level the mix and hand it over as a clip.
 */
#include "platform/audio/TuneSynth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "platform/audio/SynthDsp.h"
#include "platform/log/Log.h"

namespace tb {
namespace {
using synth::OnePole;
using synth::Phase;
using synth::Random;

// ---- Score parsing -------------------------------------------------------------------------

bool ParseNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  std::string buffer(text);
  if (buffer[0] == '.') buffer.insert(buffer.begin(), '0');
  const char* begin = buffer.data();
  const char* end = begin + buffer.size();
  auto r = std::from_chars(begin, end, out);
  // The number must use up the whole text, so "1.5x" is refused. from_chars also accepts "inf" and
  // "nan", which the finite test turns away.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// Takes "1.5" or "3/4" (0.75). A second slash fails because "2/3" is not a plain number, and a
// zero or negative result is refused, so a parsed length moves the beat forward. out may be
// overwritten even on failure.
bool ParseBeats(std::string_view text, float& out) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return ParseNumber(text, out) && out > 0;
  float num, den;
  if (!ParseNumber(text.substr(0, slash), num) || !ParseNumber(text.substr(slash + 1), den) || den <= 0) return false;
  out = num / den;
  return out > 0;
}

// "C4", "F#3", "Bb1" to a MIDI number; an error text on failure.
bool ParsePitch(std::string_view text, int& outMidi, std::string& outError) {
  // Semitones above C, indexed by letter - 'A'. Octaves start at C, which is why A and B hold the
  // largest values.
  static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.empty()) {
    outError = "empty note";
    return false;
  }
  char letter = text[0];
  if (letter < 'A' || letter > 'G') {
    outError = std::string("unknown note letter '") + letter + "'";
    return false;
  }
  int semitone = kLetter[letter - 'A'];
  std::size_t i = 1;
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
    // The result may leave 0..11 and is not wrapped: Cb gives -1, so Cb4 becomes 59, the same key
    // as B3.
    semitone += text[i] == '#' ? 1 : -1;
    ++i;
  }
  int octave = 0;
  std::string_view digits = text.substr(i);
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), octave);
  // from_chars reads a minus sign too, hence the lower bound. The end pointer test refuses
  // trailing characters, as in "C4x".
  if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || octave < 0 || octave > 8) {
    outError = "octave must be 0..8";
    return false;
  }
  // C4 gives 12 * 5 + 0 = 60 and A4 gives 60 + 9 = 69, the number MidiToHz maps to 440 Hz.
  outMidi = 12 * (octave + 1) + semitone;
  return true;
}

// ---- Instruments ---------------------------------------------------------------------------
// Each instrument is one loop over its note's samples. Nothing in a loop calls libm: phases are
// fixed point and wrap by themselves, exponentials are Decays, vibrato reads the sine table, and
// wavetables are built once per rendering.

// One cycle of a waveform from harmonic amplitudes, read with linear interpolation.
class Wavetable {
 public:
  static constexpr int kBits = 11;
  static constexpr int kSize = 1 << kBits;
  // The stride in Build must be a whole number, or harmonics would fall between sine table
  // entries.
  static_assert(synth::kSineTableSize % kSize == 0);
  // amplitude(k) for harmonic k = 1..harmonics. Harmonic k of entry i is sin(2*pi*k*i/kSize),
  // an exact entry of the sine table.
  template <class F> void Build(int harmonics, F amplitude) {
    constexpr int kStride = synth::kSineTableSize / kSize;
    const float* sine = synth::SineTable();
    // The extra entry at kSize comes out equal to entry 0, because k * kSize * kStride is a
    // multiple of the sine table's size. Interpolating in the last interval therefore meets the
    // cycle's start without a jump.
    std::vector<float> values(kSize + 1, 0.0f);
    for (int k = 1; k <= harmonics; ++k) {
      const float a = amplitude(k);
      if (a == 0) continue;
      for (int i = 0; i <= kSize; ++i) values[i] += a * sine[(k * i * kStride) % synth::kSineTableSize];
    }
    cycle_.Assign(values);
  }
  float At(uint32_t phase) const { return cycle_.At(phase); }

 private:
  synth::CycleTable<kBits> cycle_;
};

// The wavetables of one rendering, one per instrument and harmonic count, built on first use and
// shared by every note that needs them. References stay valid for the set's lifetime.
class Wavetables {
 public:
  template <class F> const Wavetable& Get(Instrument instrument, int harmonics, F amplitude) {
    // The amplitude function is not part of the key and is ignored once a table exists, so an
    // instrument must pass the same amplitudes whenever it asks for a given harmonic count. Map
    // nodes stay put on insertion, which lets Brass hold two references at once.
    auto [it, added] = tables_.try_emplace({instrument, harmonics});
    if (added) it->second.Build(harmonics, amplitude);
    return it->second;
  }

 private:
  std::map<std::pair<Instrument, int>, Wavetable> tables_;
};

// Harmonics that stay below the band limit for a note of hz (with room for vibrato).
int HarmonicsFor(float hz, int fs, int cap) { return std::clamp(int(0.42f * fs / (hz * 1.02f)), 1, cap); }

// Attack-decay-sustain while held, then a linear release; t in seconds from the note's start.
struct Adsr {
  // attack, decay and release are in seconds and must be above zero, as they are divisors; sustain
  // is a level relative to the peak of 1.
  float attack, decay, sustain, release;
  float Held(float t) const {
    if (t < attack) return t / attack;
    float d = (t - attack) / decay;
    // The decay approaches sustain without a switch to a flat segment. After decay seconds
    // exp(-3), about 5%, of the drop is left: with sustain 0.72 the level is then about 0.734.
    return sustain + (1 - sustain) * std::exp(-d * 3.0f);
  }
};

// Adsr over one note held for held seconds, one Next() call a sample from t = 0 (t = i / fs):
// the segments are told apart by sample index and the decay follows a Decay, so a sample in the
// decay or sustain costs one multiplication.
class AdsrRun {
 public:
  // releaseFrom_ is the level at the moment of letting go, so a note shorter than its attack fades
  // from where it got to. Strings held for 0.2 s of their 0.35 s attack release from about 0.57.
  // The decay is given the attack time as its origin, so it stands at 1 when the attack ends.
  AdsrRun(const Adsr& env, float held, float fs)
      : env_(env), fs_(fs), held_(held), releaseFrom_(env.Held(held)), attackEnd_(FirstAtOrAfter(env.attack, fs)),
        heldEnd_(FirstAtOrAfter(held, fs)), decay_(env.decay / 3.0f, fs, env.attack) {}
  float Next() {
    const std::size_t i = i_++;
    // Advanced during the attack and release as well, although its value is unused there, to stay
    // in step with i.
    const float d = decay_.Next();  // exp(-3 (t - attack) / decay)
    // Tested before the attack, because a short note can be let go while still rising.
    if (i >= heldEnd_) {
      const float r = (float(i) / fs_ - held_) / env_.release;
      return r >= 1 ? 0 : releaseFrom_ * (1 - r);
    }
    if (i < attackEnd_) return float(i) / fs_ / env_.attack;
    return env_.sustain + (1 - env_.sustain) * d;
  }

 private:
  // The first sample index i with float(i) / fs >= seconds (the sample times Adsr compares).
  static std::size_t FirstAtOrAfter(float seconds, float fs) {
    // Rounding can put the double estimate beside the index that the float comparison would pick.
    // The two loops settle it using the same float(i) / fs that Next works with.
    std::size_t i = std::size_t(std::max(0.0, std::ceil(double(seconds) * fs)));
    while (i > 0 && float(i - 1) / fs >= seconds) --i;
    while (float(i) / fs < seconds) ++i;
    return i;
  }
  Adsr env_;
  float fs_, held_, releaseFrom_;
  std::size_t attackEnd_, heldEnd_, i_ = 0;
  synth::Decay decay_;
};

// Phase steps of a note of hz under vibrato, a pitch factor 1 + depth * sin(2*pi*rateHz*t)
// faded in over 0.3 s after delay seconds; one Next() call a sample from t = 0. Exact at the
// start of every block and a straight line between. A straight line across a block of n samples
// strays from the sine by (2*pi*rateHz*n/fs)^2/8 of the depth at most; blocks are kept short
// enough for that to stay below 2e-5 (16 samples for 5.5 Hz at 44.1 kHz).
class Vibrato {
 public:
  // The block length comes from solving (2*pi*rateHz*n/fs)^2/8 = 2e-5, which gives
  // 2*pi*rateHz*n/fs = 0.01265. A 5 Hz vibrato at 44.1 kHz yields 17.76, cut to 17 samples. The
  // clamp to at least 1 keeps the division by block_ valid.
  Vibrato(float hz, float delay, float rateHz, float depth, float fs)
      : hz_(hz), delay_(delay), depth_(depth), fs_(fs),
        block_(std::clamp(int(0.01265f * fs / (synth::kTwoPi * rateHz)), 1, 256)),
        blockStep_(Phase::StepOf(double(rateHz) * block_ / fs)), sine_(synth::SineCycle()), next_(StepAt(0)) {}
  uint32_t Next() {
    if (left_ == 0) {
      // Restarting from the computed value discards what the integer slope lost to rounding, so
      // the error does not build up over blocks. phase_ and nextAt_ must both move on before
      // StepAt looks ahead to the block's end.
      step_ = next_;
      phase_.Advance(blockStep_);
      nextAt_ += block_;
      next_ = StepAt(float(nextAt_) / fs_);
      slope_ = int32_t(next_ - step_) / block_;  // steps wrap like phases: the difference is modular
      left_ = block_;
    }
    const uint32_t step = step_;
    step_ += uint32_t(slope_);
    --left_;
    return step;
  }

 private:
  // The step at t, with phase_ at t.
  uint32_t StepAt(float t) const {
    // Zero until delay has passed, then a linear rise: with a delay of 0.25 s the vibrato is at
    // half depth at 0.4 s.
    const float fade = std::clamp((t - delay_) / 0.3f, 0.0f, 1.0f);
    return Phase::StepOf(hz_ * (1.0f + depth_ * fade * sine_.At(phase_.value)) / fs_);
  }
  // Declaration order matters here: members are initialised from top to bottom, blockStep_ uses
  // block_, and next_ calls StepAt, which reads the frequency, timing, sine and phase members
  // above it.
  float hz_, delay_, depth_, fs_;
  int block_;                // samples
  uint32_t blockStep_;       // the vibrato's phase step over a block
  const synth::CycleTable<synth::kSineTableBits>& sine_;
  Phase phase_;              // of the vibrato, at nextAt_
  std::size_t nextAt_ = 0;   // sample index of next_
  uint32_t next_, step_ = 0;
  int32_t slope_ = 0;        // step change a sample within the block
  int left_ = 0;
};

// Renders one note into out (resized to its sounding length, release included).
void RenderNote(Instrument instrument, float hz, float heldSeconds, float velocity, int fs, Random& rng,
                Wavetables& tables, std::vector<float>& out) {
  const float fsf = float(fs);
  const auto& sine = synth::SineCycle();
  // Every sample is written below, so a grown buffer needs no clearing.
  auto resize = [&](float seconds) { out.resize(synth::SamplesFor(seconds, fs)); };
  switch (instrument) {
    case Instrument::Brass: {
      const Adsr env{0.035f, 0.12f, 0.72f, 0.1f};
      // Letting go at 92% of the written length separates repeated notes, while the release still
      // overlaps the next one. A beat at 116 bpm lasts 0.517 s: the note is held 0.476 s and ends
      // at 0.576 s.
      const float held = heldSeconds * 0.92f;
      resize(held + env.release);
      const auto amplitude = [](int h) { return 1.0f / h; };
      // At 44.1 kHz a 2000 Hz note gets int(18522 / 2040) = 9 harmonics, while a 1000 Hz note
      // would get 18 and is capped at 16.
      const int k = HarmonicsFor(hz, fs, 16);
      const Wavetable& bright = tables.Get(instrument, k, amplitude);
      // Same amplitudes, at most three harmonics. For very high notes k is 3 or less, both
      // references name one table and the blend below has no effect.
      const Wavetable& dark = tables.Get(instrument, std::min(k, 3), amplitude);
      AdsrRun envelope(env, held, fsf);
      Vibrato vibrato(hz, 0.25f, 5.5f, 0.0035f, fsf);
      // The random start keeps the notes of a chord from all beginning at the same point of their
      // cycles. The draw comes from the voice's generator, so adding or removing a note changes
      // the random values of later ones.
      Phase phase = Phase::Of(rng.Unit());
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float e = envelope.Next();
        const uint32_t p = phase.Advance(vibrato.Next());
        // Share of the bright table, so louder moments sound brighter: velocity 0.8 at the sustain
        // level 0.72 gives 0.849 * 0.9 = 0.76. With velocity in 0..1 the weight stays in 0..1.
        const float w = std::sqrt(std::min(e, 1.0f)) * (0.5f + 0.5f * velocity);
        out[i] = 0.5f * velocity * e * ((1 - w) * dark.At(p) + w * bright.At(p));
      }
      break;
    }
    case Instrument::Flute: {
      const Adsr env{0.09f, 0.2f, 0.85f, 0.3f};
      const float held = heldSeconds * 0.97f;
      resize(held + env.release);
      // Harmonic h reads entry h - 1, so the harmonic cap below must not exceed the array's
      // length.
      static constexpr float kAmps[] = {1.0f, 0.22f, 0.1f, 0.04f};
      const Wavetable& tone =
          tables.Get(instrument, std::min(HarmonicsFor(hz, fs, 4), 4), [](int h) { return kAmps[h - 1]; });
      OnePole breath;
      breath.SetCutoff(2000.0f, fsf);
      AdsrRun envelope(env, held, fsf);
      Vibrato vibrato(hz, 0.15f, 5.0f, 0.005f, fsf);
      Phase phase = Phase::Of(rng.Unit());
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float e = envelope.Next();
        const uint32_t p = phase.Advance(vibrato.Next());
        // The filtered noise is scaled by the same envelope as the tone, so the breath swells and
        // fades with the note.
        out[i] = 0.6f * velocity * e * (tone.At(p) + 0.06f * breath.Process(rng.Bipolar()));
      }
      break;
    }
    case Instrument::Strings: {
      const Adsr env{0.35f, 0.3f, 0.85f, 0.7f};
      const float held = heldSeconds;
      resize(held + env.release);
      const Wavetable& saw =
          tables.Get(instrument, HarmonicsFor(hz, fs, 10), [](int h) { return std::pow(float(h), -1.3f); });
      // The outer oscillators sit 0.35% off, about 6 cents. At 440 Hz they beat against the middle
      // one roughly 1.5 times a second, which thickens the sound.
      static constexpr float kDetune[] = {0.9965f, 1.0f, 1.0035f};
      // Braced initialisers are evaluated left to right, so the three random draws have a fixed
      // order and the result stays repeatable.
      Phase phases[3] = {Phase::Of(rng.Unit()), Phase::Of(rng.Unit()), Phase::Of(rng.Unit())};
      uint32_t steps[3];
      for (int o = 0; o < 3; ++o) steps[o] = Phase::StepOf(hz * kDetune[o] / fsf);
      AdsrRun envelope(env, held, fsf);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float sum = saw.At(phases[0].Advance(steps[0])) + saw.At(phases[1].Advance(steps[1])) +
                          saw.At(phases[2].Advance(steps[2]));
        out[i] = 0.25f * velocity * envelope.Next() * sum;
      }
      break;
    }
    case Instrument::Bass: {
      // No sustain here: the level falls from the start with a time constant of 0.55 s, and
      // letting go at 70% of the written length merely cuts the tail.
      const float held = heldSeconds * 0.7f;
      const float release = 0.06f;
      resize(held + release);
      static constexpr float kAmps[] = {1.0f, 0.55f, 0.3f, 0.15f, 0.08f, 0.04f};
      const Wavetable& tone =
          tables.Get(instrument, std::min(HarmonicsFor(hz, fs, 6), 6), [](int h) { return kAmps[h - 1]; });
      synth::Decay decay(0.55f, fsf);
      const uint32_t step = Phase::StepOf(hz / fsf);
      Phase phase;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        float e = std::min(1.0f, t / 0.008f) * decay.Next();
        // The release multiplies the level already reached by the decay, so there is no jump at
        // the moment of letting go.
        if (t > held) e *= std::max(0.0f, 1 - (t - held) / release);
        out[i] = 0.7f * velocity * e * tone.At(phase.Advance(step));
      }
      break;
    }
    case Instrument::Timpani: {
      // The drums have fixed lengths and ignore heldSeconds: a written length just sets when the
      // next token starts, and strokes closer together than this overlap.
      resize(1.6f);
      OnePole hit;
      hit.SetCutoff(1200.0f, fsf);
      synth::Decay glide(0.05f, fsf), ring(0.6f, fsf), knock(0.012f, fsf);
      Phase fundamental, fifth, octave;  // partials at 1, 1.5 and 1.99 times the pitch
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        // The pitch starts 2% sharp and settles with a 0.05 s time constant. All three partials
        // derive from this step, so they glide together.
        const double step = hz * (1.0f + 0.02f * glide.Next()) / fsf;
        const float body = sine.At(fundamental.Advance(Phase::StepOf(step))) +
                           0.5f * sine.At(fifth.Advance(Phase::StepOf(1.5 * step))) +
                           0.25f * sine.At(octave.Advance(Phase::StepOf(1.99 * step)));
        const float e = std::min(1.0f, t / 0.003f) * ring.Next();
        // The strike noise bypasses the 3 ms ramp in e, so it sounds from the first samples while
        // the body is still rising.
        const float noise = 0.35f * knock.Next() * hit.Process(rng.Bipolar());
        // After 1.6 s the ring alone would still be at about 7%; the linear factor brings it to
        // zero there, so the cut-off makes no click.
        out[i] = 0.55f * velocity * (e * body + noise) * std::max(0.0f, 1 - t / 1.6f);
      }
      break;
    }
    case Instrument::Kick: {
      resize(0.5f);
      synth::Decay sweep(0.04f, fsf), body(0.16f, fsf), snap(0.002f, fsf);
      Phase phase;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        // The frequency falls from 115 Hz towards 45 Hz and passes about 71 Hz after 0.04 s. hz is
        // not used, so a kick sounds the same whatever pitch is written.
        const uint32_t p = phase.Advance(Phase::StepOf((45.0f + 70.0f * sweep.Next()) / fsf));
        const float e = std::min(1.0f, t / 0.002f) * body.Next();
        const float click = 0.3f * snap.Next() * rng.Bipolar();
        out[i] = 0.9f * velocity * (e * sine.At(p) + click) * (1 - t / 0.5f);
      }
      break;
    }
    case Instrument::Snare: {
      resize(0.35f);
      OnePole low;
      low.SetCutoff(1000.0f, fsf);
      synth::Decay rattleDecay(0.09f, fsf), toneDecay(0.04f, fsf);
      const uint32_t toneStep = Phase::StepOf(190.0 / fs);
      Phase tonePhase;  // read before each step
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        const float white = rng.Bipolar();
        // Subtracting the low-passed noise from itself leaves the high part. Both terms must use
        // the same draw, which is why white is stored first.
        const float rattle = (white - low.Process(white)) * std::min(1.0f, t / 0.001f) * rattleDecay.Next();
        const float tone = 0.4f * toneDecay.Next() * sine.At(tonePhase.value);
        tonePhase.Advance(toneStep);
        out[i] = 0.6f * velocity * (rattle + tone) * (1 - t / 0.35f);
      }
      break;
    }
  }
}

}  // namespace

// Twelve equal steps to the octave: 60 gives 440 * 2^(-9/12), about 261.6 Hz.
float TuneSynth::MidiToHz(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

bool TuneSynth::ParseScore(std::string_view score, Score& outScore, std::string& outError) {
  std::vector<ScoreNote>& outNotes = outScore.notes;
  outNotes.clear();
  outError.clear();
  float beat = 0;
  float lastBeats = 1;
  int tokenIndex = 0;
  std::size_t pos = 0;
  auto fail = [&](std::string_view token, const std::string& why) {
    // Keeps the first error and lets parsing go on. The index counts from 1 and leaves out bar
    // lines.
    if (outError.empty()) outError = "token " + std::to_string(tokenIndex) + " '" + std::string(token) + "': " + why;
  };
  while (pos < score.size()) {
    while (pos < score.size() && std::isspace(static_cast<unsigned char>(score[pos]))) ++pos;
    std::size_t end = pos;
    while (end < score.size() && !std::isspace(static_cast<unsigned char>(score[end]))) ++end;
    if (end == pos) break;
    std::string_view token = score.substr(pos, end - pos);
    pos = end;
    // A bar line counts as one only when it stands alone; "|C4" is read as a note and rejected.
    if (token == "|") continue;
    ++tokenIndex;

    std::string_view body = token;
    float velocity = 0.8f;
    // A lone '>' leaves an empty body, which ParsePitch then reports as an empty note.
    if (body.front() == '>') {
      velocity = 1.0f;
      body.remove_prefix(1);
    }
    float beats = lastBeats;
    std::size_t colon = body.rfind(':');
    std::string_view pitch = body.substr(0, colon);
    // beats is a local copy, so a bad length leaves lastBeats alone. A skipped token takes up no
    // time either: later notes move earlier and the voice ends short, which StartVoice warns
    // about.
    if (colon != std::string_view::npos && !ParseBeats(body.substr(colon + 1), beats)) {
      fail(token, "length must be a positive number of beats");
      continue;
    }

    std::vector<int> midis;
    std::string why;
    if (pitch == "r") {
      // a rest: no notes
    } else if (pitch == "x") {
      midis.push_back(60);
    } else if (pitch.size() >= 2 && pitch.front() == '[' && pitch.back() == ']') {
      std::string_view inner = pitch.substr(1, pitch.size() - 2);
      bool ok = true;
      // One pass per comma-separated note; "[F3,A3,D4]" takes three. An empty chord or a trailing
      // comma fails as an empty note.
      while (ok) {
        std::size_t comma = inner.find(',');
        int midi;
        ok = ParsePitch(inner.substr(0, comma), midi, why);
        if (ok) midis.push_back(midi);
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
      }
      // Notes parsed before the fault are still in the local list, so the whole chord is dropped,
      // not part of it.
      if (!ok) {
        fail(token, why);
        continue;
      }
    } else {
      int midi;
      if (!ParsePitch(pitch, midi, why)) {
        fail(token, why);
        continue;
      }
      midis.push_back(midi);
    }
    // A chord's notes share one start, and the beat moves on once for the whole token. Rests add
    // no notes but also advance the beat and set the length that the next token inherits.
    for (int m : midis) outNotes.push_back({beat, beats, m, velocity});
    beat += beats;
    lastBeats = beats;
  }
  outScore.beats = beat;
  return outError.empty();
}

struct TuneRender::State {
  // An own copy, so the caller's tune need not outlive a rendering spread over many steps.
  Tune tune;
  double secondsPerBeat = 0;
  std::vector<float> mix;
  // Scratch for one note, reused so that its storage need not be allocated afresh for each.
  std::vector<float> note;
  Wavetables tables;
  // The voice being rendered, its parsed score, its noise and the next note.
  std::size_t voice = 0;
  Score score;
  Random rng{0};
  std::size_t nextNote = 0;
  std::int64_t lastStepWork = 0;

  // Moves on to the next voice that has notes; false when every voice is done.
  bool SeekNote() {
    // Loops because a voice may hold nothing but rests or faulty tokens. Does nothing while a note
    // is pending, so it can be called repeatedly.
    while (voice < tune.voices.size() && nextNote >= score.notes.size()) {
      if (++voice < tune.voices.size()) StartVoice();
    }
    return voice < tune.voices.size();
  }
  void StartVoice() {
    const TuneVoice& v = tune.voices[voice];
    std::string error;
    score = {};
    if (!TuneSynth::ParseScore(v.score, score, error))
      log::Error("tune '{}' voice '{}': {}; the token is skipped", tune.name, v.name, error);
    // The tolerance absorbs float rounding in sums of lengths such as 1/3. A mismatch is just a
    // warning, and the loop keeps the tune's length.
    if (std::fabs(score.beats - tune.beats) > 1e-3f)
      log::Warning("tune '{}' voice '{}': the score lasts {} beats, the loop {}", tune.name, v.name,
                   score.beats, tune.beats);
    // The seed depends on the voice's index alone (7919, 15838, ...), so editing one voice leaves
    // the noise of the others unchanged.
    rng = Random((voice + 1) * 7919);
    nextNote = 0;
  }
};

TuneRender::TuneRender(const Tune& tune) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative values. Returning
  // early leaves state_ null, which the other methods treat as nothing to render.
  if (!(tune.bpm > 0) || !(tune.beats > 0)) {
    log::Error("tune '{}': tempo ({} bpm) and length ({} beats) must be positive", tune.name, tune.bpm, tune.beats);
    return;
  }
  if (tune.sampleRate < AudioClip::kMinSampleRate || tune.sampleRate > AudioClip::kMaxSampleRate) {
    log::Error("tune '{}': sample rate {} Hz is outside {}..{} Hz", tune.name, tune.sampleRate,
               AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
    return;
  }
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.tune = tune;
  s.secondsPerBeat = 60.0 / tune.bpm;
  // The mix is exactly one loop long: 32 beats at 116 bpm last 16.55 s, or 729931 samples at 44.1
  // kHz.
  s.mix.assign(std::size_t(std::llround(tune.beats * s.secondsPerBeat * tune.sampleRate)), 0.0f);
  // SeekNote starts a voice only after stepping past the previous one, so the first has to be
  // started here.
  if (!tune.voices.empty()) s.StartVoice();
}

// Defined here, where State is complete; unique_ptr cannot delete an incomplete type.
TuneRender::~TuneRender() = default;
TuneRender::TuneRender(TuneRender&&) noexcept = default;
TuneRender& TuneRender::operator=(TuneRender&&) noexcept = default;

bool TuneRender::Step(std::int64_t budget) {
  if (!state_) return false;
  State& s = *state_;
  s.lastStepWork = 0;
  const int fs = s.tune.sampleRate;
  // SeekNote comes first because it makes voice and nextNote valid for the body. The zero test
  // lets one note through even with a budget of 0. With a budget of 30000 and notes of 25000
  // samples, two are rendered.
  while (s.SeekNote() && (s.lastStepWork == 0 || s.lastStepWork < budget)) {
    const TuneVoice& voice = s.tune.voices[s.voice];
    const ScoreNote& n = s.score.notes[s.nextNote++];
    RenderNote(voice.instrument, TuneSynth::MidiToHz(n.midi), float(n.beats * s.secondsPerBeat), n.velocity, fs,
               s.rng, s.tables, s.note);
    // Computed from the note's beat rather than by adding up sample counts, so rounding does not
    // drift along the score.
    const std::size_t start = std::size_t(std::llround(n.beat * s.secondsPerBeat * fs));
    synth::AddCircular(s.mix, start, s.note, voice.gain);
    s.lastStepWork += std::int64_t(s.note.size());
  }
  // Looks ahead so that the answer is already false after the last note. This may parse the next
  // voice's score and log its errors.
  return s.SeekNote();
}

std::int64_t TuneRender::lastStepWork() const { return state_ ? state_->lastStepWork : 0; }

AudioClipPtr TuneRender::Finish() {
  if (!state_) return nullptr;
  while (Step(std::numeric_limits<std::int64_t>::max())) {
  }
  State& s = *state_;
  // A silent mix skips the scaling, which would divide by zero. Otherwise the level SoftClip
  // returned is brought to 0.85, so the voice gains set a balance, not the final loudness.
  if (const float loudest = synth::SoftClip(s.mix); loudest > 0) {
    const float scale = 0.85f / loudest;
    for (float& v : s.mix) v *= scale;
  }
  AudioClipPtr clip = AudioClip::FromSamples(s.tune.name, std::move(s.mix), s.tune.sampleRate);
  // The samples have been moved out, so the state is dropped: a second Finish returns null and
  // Step returns false.
  state_.reset();
  return clip;
}

AudioClipPtr TuneSynth::Render(const Tune& tune) { return TuneRender(tune).Finish(); }

// ---- The game's tunes ----------------------------------------------------------------------

Tune TuneSynth::BattleMarch() {
  // Eight bars of four beats, about 16.6 s. Edits must keep every voice at 32 beats, or it drifts
  // against the others and StartVoice warns.
  Tune t;
  t.name = "bgm_battle";
  t.bpm = 116;
  t.beats = 32;
  t.voices = {
      {"trumpet", Instrument::Brass, 1.0f,
       ">D4:1 D4:.5 D4:.5 >A4:1.5 F4:.5 | >D4:1 F4:.5 A4:.5 >D5:2 | >D5:1 C5:.5 Bb4:.5 F4:1 Bb4:1 | "
       ">A4:1.5 G4:.5 E4:1 A4:1 | >D5:1 D5:.5 E5:.5 >F5:1.5 D5:.5 | >D5:1 Bb4:.5 D5:.5 >G5:2 | "
       ">E5:1.5 D5:.5 C#5:1 E5:1 | >D5:2 A4:1 r:1"},
      {"horns", Instrument::Brass, 0.4f,
       "r:1 [F3,A3,D4]:1 r:1 [F3,A3,D4]:1 | r:1 [F3,A3,D4]:1 r:1 [F3,A3,D4]:1 | "
       "r:1 [F3,Bb3,D4]:1 r:1 [F3,Bb3,D4]:1 | r:1 [E3,A3,C#4]:1 r:1 [E3,A3,C#4]:1 | "
       "r:1 [F3,A3,D4]:1 r:1 [F3,A3,D4]:1 | r:1 [G3,Bb3,D4]:1 r:1 [G3,Bb3,D4]:1 | "
       "r:1 [E3,A3,C#4]:1 r:1 [E3,A3,C#4]:1 | r:1 [F3,A3,D4]:1 r:1 [F3,A3,D4]:1"},
      {"tuba", Instrument::Bass, 0.9f,
       ">D2:1 r:1 A1:1 r:1 | >D2:1 r:1 A1:1 r:1 | >Bb1:1 r:1 F2:1 r:1 | >A1:1 r:1 E2:1 r:1 | "
       ">D2:1 r:1 A1:1 r:1 | >G1:1 r:1 D2:1 r:1 | >A1:1 r:1 E2:1 r:1 | >D2:1 r:1 A1:1 r:1"},
      {"snare", Instrument::Snare, 0.55f,
       ">x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | >x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | "
       ">x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | >x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | "
       ">x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | >x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | "
       ">x:1 x:.5 x:.25 x:.25 >x:1 x:.5 x:.5 | x:.25 x x x x x x x >x:1 r:1"},
      {"bass drum", Instrument::Kick, 0.8f,
       ">x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1 | "
       ">x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1 | >x:1 r:1 x:1 r:1"},
  };
  return t;
}

Tune TuneSynth::VictoryFanfare() {
  // 32 beats in 16 s. A timpani stroke rings 1.6 s, or 3.2 beats, so the last one, at beat 30,
  // carries over into the loop's start.
  Tune t;
  t.name = "bgm_victory";
  t.bpm = 120;
  t.beats = 32;
  t.voices = {
      {"trumpet", Instrument::Brass, 1.0f,
       "G4:.5 C5:.5 E5:.5 G5:.5 >E5:1 C5:1 | >F5:1.5 E5:.5 D5:1 C5:1 | >D5:1 G4:.5 B4:.5 D5:1 G5:1 | "
       ">E5:2 C5:2 | >E5:1 A4:.5 C5:.5 E5:1 A5:1 | >F5:1.5 A5:.5 F5:1 C5:1 | >D5:1 F5:1 E5:1 D5:1 | "
       ">C5:3 G4:1"},
      {"horns", Instrument::Brass, 0.4f,
       "[E4,G4]:4 | [F4,A4]:4 | [D4,G4]:4 | [E4,G4]:4 | [C4,E4]:4 | [A3,C4,F4]:4 | [B3,D4,F4]:4 | [E4,G4]:4"},
      {"low brass", Instrument::Bass, 0.8f,
       "C3:2 G2:2 | F2:2 C3:2 | G2:2 D3:2 | C3:2 G2:2 | A2:2 E2:2 | F2:2 C3:2 | G2:2 B2:2 | C3:2 G2:2"},
      {"timpani", Instrument::Timpani, 0.7f,
       ">C3:1 r:1 G2:1 r:1 | >F2:1 r:1 C3:1 r:1 | >G2:1 r:1 D3:1 r:1 | >C3:1 C3:.5 C3:.5 >G2:1 r:1 | "
       ">A2:1 r:1 E2:1 r:1 | >F2:1 r:1 C3:1 r:1 | >G2:1 r:1 G2:1 r:1 | >C3:1 C3:.5 C3:.5 >G2:1 r:1"},
      {"snare", Instrument::Snare, 0.35f,
       "r:4 | r:4 | r:4 | r:2 x:.25 x x x x x x >x | r:4 | r:4 | r:4 | r:2 x:.25 x x x x x x >x"},
  };
  return t;
}

Tune TuneSynth::DefeatLament() {
  // About 29.1 s. The strings are held for their full length and released over 0.7 s, so chords
  // overlap and the last fades under the first.
  Tune t;
  t.name = "bgm_defeat";
  t.bpm = 66;
  t.beats = 32;
  t.voices = {
      {"flute", Instrument::Flute, 1.0f,
       "E5:2 D5:1 C5:1 | C5:1.5 B4:.5 A4:2 | D5:2 C5:1 A4:1 | B4:3 G#4:1 | A4:1 C5:1 E5:2 | "
       "F5:1.5 E5:.5 D5:2 | C5:1 B4:1 G#4:1 B4:1 | A4:4"},
      {"strings", Instrument::Strings, 0.55f,
       "[A3,C4,E4]:4 | [F3,A3,C4]:4 | [D3,F3,A3]:4 | [E3,G#3,B3]:4 | [A3,C4,E4]:4 | [D3,F3,A3]:4 | "
       "[E3,G#3,B3]:4 | [A3,C4,E4]:4"},
      {"bass", Instrument::Bass, 0.6f,
       "A2:2 E2:2 | F2:2 C2:2 | D2:2 A1:2 | E2:2 B1:2 | A2:2 E2:2 | D2:2 A1:2 | E2:2 E2:2 | A2:2 A1:2"},
  };
  return t;
}

Tune TuneSynth::MenuTheme() {
  // About 22.9 s. The flute ends on a rest and falls silent before the loop's end, while the final
  // string chord's release wraps round.
  Tune t;
  t.name = "bgm_menu";
  t.bpm = 84;
  t.beats = 32;
  t.voices = {
      {"flute", Instrument::Flute, 0.8f,
       "D5:1.5 A4:.5 F4:1 A4:1 | G4:1 Bb4:1 D5:2 | C5:1.5 A4:.5 F4:1 C5:1 | A4:3 r:1 | "
       "D5:1.5 E5:.5 F5:1 D5:1 | G5:1 F5:1 E5:1 D5:1 | C#5:1 E5:1 A4:1 C#5:1 | D5:3 r:1"},
      {"strings", Instrument::Strings, 0.45f,
       "[D3,F3,A3]:4 | [G3,Bb3,D4]:4 | [F3,A3,C4]:4 | [F3,A3,C4]:4 | [D3,F3,A3]:4 | [G3,Bb3,D4]:4 | "
       "[A3,C#4,E4]:4 | [D3,F3,A3]:4"},
      {"bass", Instrument::Bass, 0.5f,
       "D2:2 A1:2 | G1:2 D2:2 | F2:2 C2:2 | F2:2 A1:2 | D2:2 A1:2 | G1:2 D2:2 | A1:2 E2:2 | D2:2 D2:2"},
  };
  return t;
}

}  // namespace tb
