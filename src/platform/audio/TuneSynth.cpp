#include "platform/audio/TuneSynth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/audio/SynthDsp.h"
#include "platform/log/Log.h"

namespace tb {
namespace {
using synth::OnePole;
using synth::Random;
using synth::SinCycles;

// ---- Score parsing -------------------------------------------------------------------------

bool ParseNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  std::string buffer(text);
  if (buffer[0] == '.') buffer.insert(buffer.begin(), '0');
  const char* begin = buffer.data();
  const char* end = begin + buffer.size();
  auto r = std::from_chars(begin, end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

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
    semitone += text[i] == '#' ? 1 : -1;
    ++i;
  }
  int octave = 0;
  std::string_view digits = text.substr(i);
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), octave);
  if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || octave < 0 || octave > 8) {
    outError = "octave must be 0..8";
    return false;
  }
  outMidi = 12 * (octave + 1) + semitone;
  return true;
}

// ---- Instruments ---------------------------------------------------------------------------

// One cycle of a waveform from harmonic amplitudes, read with linear interpolation.
class Wavetable {
 public:
  static constexpr int kSize = 2048;
  // amplitude(k) for harmonic k = 1..harmonics.
  template <class F> void Build(int harmonics, F amplitude) {
    table_.assign(kSize + 1, 0.0f);
    for (int k = 1; k <= harmonics; ++k) {
      const float a = amplitude(k);
      if (a == 0) continue;
      for (int i = 0; i <= kSize; ++i) table_[i] += a * SinCycles(double(k) * i / kSize);
    }
  }
  float At(double phase) const {
    double pos = (phase - std::floor(phase)) * kSize;
    int i = std::min(int(pos), kSize - 1);
    float f = float(pos - i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::vector<float> table_;
};

// Harmonics that stay below the band limit for a note of hz (with room for vibrato).
int HarmonicsFor(float hz, int fs, int cap) { return std::clamp(int(0.42f * fs / (hz * 1.02f)), 1, cap); }

// Attack-decay-sustain while held, then a linear release; t in seconds from the note's start.
struct Adsr {
  float attack, decay, sustain, release;
  float Held(float t) const {
    if (t < attack) return t / attack;
    float d = (t - attack) / decay;
    return sustain + (1 - sustain) * std::exp(-d * 3.0f);
  }
  float At(float t, float held) const {
    if (t < held) return Held(t);
    float r = (t - held) / release;
    return r >= 1 ? 0 : Held(held) * (1 - r);
  }
};

float Vibrato(float t, float delay, float rateHz, float depth) {
  float fade = std::clamp((t - delay) / 0.3f, 0.0f, 1.0f);
  return 1.0f + depth * fade * SinCycles(double(rateHz) * t);
}

// Renders one note into out (resized to its sounding length, release included).
void RenderNote(Instrument instrument, float hz, float heldSeconds, float velocity, int fs, Random& rng,
                std::vector<float>& out) {
  const float fsf = float(fs);
  auto resize = [&](float seconds) { out.assign(synth::SamplesFor(seconds, fs), 0.0f); };
  switch (instrument) {
    case Instrument::Brass: {
      const Adsr env{0.035f, 0.12f, 0.72f, 0.1f};
      const float held = heldSeconds * 0.92f;
      resize(held + env.release);
      Wavetable bright, dark;
      const int k = HarmonicsFor(hz, fs, 16);
      bright.Build(k, [](int h) { return 1.0f / h; });
      dark.Build(std::min(k, 3), [](int h) { return 1.0f / h; });
      double phase = rng.Unit();
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        const float e = env.At(t, held);
        phase += hz * Vibrato(t, 0.25f, 5.5f, 0.0035f) / fsf;
        const float w = std::sqrt(std::min(e, 1.0f)) * (0.5f + 0.5f * velocity);
        out[i] = 0.5f * velocity * e * ((1 - w) * dark.At(phase) + w * bright.At(phase));
      }
      break;
    }
    case Instrument::Flute: {
      const Adsr env{0.09f, 0.2f, 0.85f, 0.3f};
      const float held = heldSeconds * 0.97f;
      resize(held + env.release);
      Wavetable tone;
      static constexpr float kAmps[] = {1.0f, 0.22f, 0.1f, 0.04f};
      tone.Build(std::min(HarmonicsFor(hz, fs, 4), 4), [](int h) { return kAmps[h - 1]; });
      OnePole breath;
      breath.SetCutoff(2000.0f, fsf);
      double phase = rng.Unit();
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        const float e = env.At(t, held);
        phase += hz * Vibrato(t, 0.15f, 5.0f, 0.005f) / fsf;
        out[i] = 0.6f * velocity * e * (tone.At(phase) + 0.06f * breath.Process(rng.Bipolar()));
      }
      break;
    }
    case Instrument::Strings: {
      const Adsr env{0.35f, 0.3f, 0.85f, 0.7f};
      const float held = heldSeconds;
      resize(held + env.release);
      Wavetable saw;
      saw.Build(HarmonicsFor(hz, fs, 10), [](int h) { return std::pow(float(h), -1.3f); });
      static constexpr float kDetune[] = {0.9965f, 1.0f, 1.0035f};
      double phases[3] = {rng.Unit(), rng.Unit(), rng.Unit()};
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        float sum = 0;
        for (int o = 0; o < 3; ++o) {
          phases[o] += hz * kDetune[o] / fsf;
          sum += saw.At(phases[o]);
        }
        out[i] = 0.25f * velocity * env.At(t, held) * sum;
      }
      break;
    }
    case Instrument::Bass: {
      const float held = heldSeconds * 0.7f;
      const float release = 0.06f;
      resize(held + release);
      Wavetable tone;
      static constexpr float kAmps[] = {1.0f, 0.55f, 0.3f, 0.15f, 0.08f, 0.04f};
      tone.Build(std::min(HarmonicsFor(hz, fs, 6), 6), [](int h) { return kAmps[h - 1]; });
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        float e = std::min(1.0f, t / 0.008f) * std::exp(-t / 0.55f);
        if (t > held) e *= std::max(0.0f, 1 - (t - held) / release);
        phase += hz / fsf;
        out[i] = 0.7f * velocity * e * tone.At(phase);
      }
      break;
    }
    case Instrument::Timpani: {
      resize(1.6f);
      OnePole hit;
      hit.SetCutoff(1200.0f, fsf);
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        phase += hz * (1.0f + 0.02f * std::exp(-t / 0.05f)) / fsf;
        const float body = SinCycles(phase) + 0.5f * SinCycles(phase * 1.5) + 0.25f * SinCycles(phase * 1.99);
        const float e = std::min(1.0f, t / 0.003f) * std::exp(-t / 0.6f);
        const float noise = 0.35f * std::exp(-t / 0.012f) * hit.Process(rng.Bipolar());
        out[i] = 0.55f * velocity * (e * body + noise) * std::max(0.0f, 1 - t / 1.6f);
      }
      break;
    }
    case Instrument::Kick: {
      resize(0.5f);
      double phase = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        phase += (45.0f + 70.0f * std::exp(-t / 0.04f)) / fsf;
        const float e = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.16f);
        const float click = 0.3f * std::exp(-t / 0.002f) * rng.Bipolar();
        out[i] = 0.9f * velocity * (e * SinCycles(phase) + click) * (1 - t / 0.5f);
      }
      break;
    }
    case Instrument::Snare: {
      resize(0.35f);
      OnePole low;
      low.SetCutoff(1000.0f, fsf);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / fsf;
        const float white = rng.Bipolar();
        const float rattle = (white - low.Process(white)) * std::min(1.0f, t / 0.001f) * std::exp(-t / 0.09f);
        const float tone = 0.4f * std::exp(-t / 0.04f) * SinCycles(190.0 * t);
        out[i] = 0.6f * velocity * (rattle + tone) * (1 - t / 0.35f);
      }
      break;
    }
  }
}

}  // namespace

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
    if (outError.empty()) outError = "token " + std::to_string(tokenIndex) + " '" + std::string(token) + "': " + why;
  };
  while (pos < score.size()) {
    while (pos < score.size() && std::isspace(static_cast<unsigned char>(score[pos]))) ++pos;
    std::size_t end = pos;
    while (end < score.size() && !std::isspace(static_cast<unsigned char>(score[end]))) ++end;
    if (end == pos) break;
    std::string_view token = score.substr(pos, end - pos);
    pos = end;
    if (token == "|") continue;
    ++tokenIndex;

    std::string_view body = token;
    float velocity = 0.8f;
    if (body.front() == '>') {
      velocity = 1.0f;
      body.remove_prefix(1);
    }
    float beats = lastBeats;
    std::size_t colon = body.rfind(':');
    std::string_view pitch = body.substr(0, colon);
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
      while (ok) {
        std::size_t comma = inner.find(',');
        int midi;
        ok = ParsePitch(inner.substr(0, comma), midi, why);
        if (ok) midis.push_back(midi);
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
      }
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
    for (int m : midis) outNotes.push_back({beat, beats, m, velocity});
    beat += beats;
    lastBeats = beats;
  }
  outScore.beats = beat;
  return outError.empty();
}

AudioClipPtr TuneSynth::Render(const Tune& tune) {
  if (!(tune.bpm > 0) || !(tune.beats > 0)) {
    log::Error("tune '{}': tempo ({} bpm) and length ({} beats) must be positive", tune.name, tune.bpm, tune.beats);
    return nullptr;
  }
  if (tune.sampleRate < AudioClip::kMinSampleRate || tune.sampleRate > AudioClip::kMaxSampleRate) {
    log::Error("tune '{}': sample rate {} Hz is outside {}..{} Hz", tune.name, tune.sampleRate,
               AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate);
    return nullptr;
  }
  const int fs = tune.sampleRate;
  const double secondsPerBeat = 60.0 / tune.bpm;
  const std::size_t length = std::size_t(std::llround(tune.beats * secondsPerBeat * fs));
  std::vector<float> mix(length, 0.0f);
  std::vector<float> note;
  Score score;
  std::uint64_t seed = 0;
  for (const TuneVoice& voice : tune.voices) {
    std::string error;
    if (!TuneSynth::ParseScore(voice.score, score, error))
      log::Error("tune '{}' voice '{}': {}; the token is skipped", tune.name, voice.name, error);
    if (std::fabs(score.beats - tune.beats) > 1e-3f)
      log::Warning("tune '{}' voice '{}': the score lasts {} beats, the loop {}", tune.name, voice.name,
                   score.beats, tune.beats);
    Random rng(++seed * 7919);
    for (const ScoreNote& n : score.notes) {
      RenderNote(voice.instrument, MidiToHz(n.midi), float(n.beats * secondsPerBeat), n.velocity, fs, rng, note);
      for (float& s : note) s *= voice.gain;
      const std::size_t start = std::size_t(std::llround(n.beat * secondsPerBeat * fs));
      synth::AddCircular(mix, start, note);
    }
  }
  for (float& s : mix) s = synth::SoftClip(s);
  synth::NormalizePeak(mix, 0.85f);
  return AudioClip::FromSamples(tune.name, std::move(mix), fs);
}

// ---- The game's tunes ----------------------------------------------------------------------

Tune TuneSynth::BattleMarch() {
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

}  // namespace tb
