#include "platform/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/SynthDsp.h"

namespace tb {
namespace {
using synth::AddCircular;
using synth::OnePole;
using synth::Random;
using synth::SinCycles;
using synth::SoftClip;

// Linear attack over attackSeconds then exponential decay with time constant tauSeconds.
float Envelope(float t, float attackSeconds, float tauSeconds) {
  if (t < 0) return 0;
  float a = attackSeconds > 0 ? std::min(1.0f, t / attackSeconds) : 1.0f;
  return a * std::exp(-t / tauSeconds);
}

// Finishes a one-shot: saturation for punch, a short fade to silence, a common peak level.
AudioClipPtr FinishOneShot(std::string name, std::vector<float> s, int fs, float drive, float fadeOutSeconds,
                           float peak) {
  for (float& x : s) x = SoftClip(x * drive);
  synth::FadeEdges(s, 0, synth::SamplesFor(fadeOutSeconds, fs));
  synth::NormalizePeak(s, peak);
  return AudioClip::FromSamples(std::move(name), std::move(s), fs);
}
}  // namespace

AudioClipPtr AudioSynth::EngineLoop(const EngineLoopSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const float firingHz = std::max(in.firingHz, 1.0f);
  int firings = std::max(2, int(std::lround(in.seconds * firingHz)));
  if (firings % 2) ++firings;  // the half-order (crank) component needs an even count
  const std::size_t length = std::size_t(std::lround(double(firings) * fs / firingHz));
  const float roughness = std::clamp(in.roughness, 0.0f, 1.0f);
  Random rng(in.seed);
  std::vector<float> loop(length, 0.0f);

  // 1. Tonal rumble: orders of half the firing rate, each a whole number of cycles per loop.
  struct Order { int halfOrders; float amplitude; };
  static constexpr Order kOrders[] = {{1, 0.30f}, {2, 0.85f}, {3, 0.22f}, {4, 0.50f}, {5, 0.12f},
                                      {6, 0.30f}, {8, 0.16f}, {10, 0.08f}, {12, 0.06f}};
  for (const Order& o : kOrders) {
    const double cycles = double(o.halfOrders) * firings / 2;
    const double phase = rng.Unit();
    const float a = o.amplitude * 0.5f;
    for (std::size_t i = 0; i < length; ++i) loop[i] += a * SinCycles(cycles * double(i) / double(length) + phase);
  }

  // 2. Firing pulses: a low knock resonance, the high clatter of diesel injection and a burst of
  // combustion noise. Each firing has its own strength, so the loop is not a dead-even buzz;
  // pulses running past the end wrap to the start.
  const std::size_t pulseLength = synth::SamplesFor(0.07f, fs);
  std::vector<float> pulse(pulseLength);
  for (int e = 0; e < firings; ++e) {
    const double start = double(e) * double(length) / firings;
    const std::size_t first = std::size_t(std::floor(start));
    const float frac = float(start - double(first));
    const float strength = 1.0f + 0.18f * rng.Bipolar();
    const float knockHz = 92.0f * (1.0f + 0.04f * rng.Bipolar());
    const float clatterHz = 1450.0f * (1.0f + 0.12f * rng.Bipolar());
    OnePole noiseFilter;
    noiseFilter.SetCutoff(2400.0f, fsf);
    double knockPhase = rng.Unit(), clatterPhase = rng.Unit();
    for (std::size_t k = 0; k < pulseLength; ++k) {
      const float t = (float(k) - frac) / fsf;
      const float noise = noiseFilter.Process(rng.Bipolar());
      if (t < 0) {
        pulse[k] = 0;
        continue;
      }
      knockPhase += knockHz / fsf;
      clatterPhase += clatterHz / fsf;
      const float knock = Envelope(t, 0.0015f, 0.013f) * SinCycles(knockPhase);
      const float clatter = 0.22f * Envelope(t, 0.0004f, 0.0035f) * SinCycles(clatterPhase);
      const float burst = 0.9f * roughness * Envelope(t, 0.0008f, 0.009f) * noise;
      pulse[k] = strength * (knock + clatter + burst);
    }
    AddCircular(loop, first, pulse);
  }

  // 3. Mechanical hiss breathing with the firing rate, made periodic by circular filtering.
  std::vector<float> hiss(length);
  for (float& x : hiss) x = rng.Bipolar();
  synth::LowPassCircular(hiss, 700.0f, fsf);
  synth::LowPassCircular(hiss, 700.0f, fsf);
  for (std::size_t i = 0; i < length; ++i) {
    const float breath = 1.0f + 0.6f * SinCycles(double(firings) * double(i) / double(length));
    loop[i] += 1.6f * roughness * breath * hiss[i];
  }

  // A tank engine is heard through its hull: soften the top end, keep everything periodic.
  synth::LowPassCircular(loop, 3500.0f, fsf);
  for (float& x : loop) x = SoftClip(x * 1.2f);
  synth::NormalizePeak(loop, 0.9f);
  return AudioClip::FromSamples(in.name, std::move(loop), fs);
}

AudioClipPtr AudioSynth::GunShot(const ShotSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const std::size_t n = synth::SamplesFor(in.seconds, fs);
  Random rng(in.seed);
  std::vector<float> s(n, 0.0f);
  std::vector<float> dry(n, 0.0f);

  OnePole blastFilter, crackFilter, tailFilter1, tailFilter2;
  crackFilter.SetCutoff(3000.0f, fsf);
  tailFilter1.SetCutoff(170.0f, fsf);
  tailFilter2.SetCutoff(170.0f, fsf);
  double thumpPhase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = float(i) / fsf;
    const float white = rng.Bipolar();
    // Blast: the muzzle flash of noise, its brightness falling fast.
    blastFilter.SetCutoff(220.0f + 7800.0f * std::exp(-t / 0.045f), fsf);
    const float blast = 1.1f * Envelope(t, 0.0005f, 0.07f) * blastFilter.Process(white);
    // Crack: the first few milliseconds, high-passed.
    const float crack = 0.7f * Envelope(t, 0.0002f, 0.004f) * (white - crackFilter.Process(white));
    // Thump: the pressure wave, a sine sliding down.
    const float thumpHz = in.thumpEndHz + (in.thumpStartHz - in.thumpEndHz) * std::exp(-t / 0.08f);
    thumpPhase += thumpHz / fsf;
    const float thump = 1.0f * Envelope(t, 0.001f, 0.2f) * SinCycles(thumpPhase);
    // Tail: low rumble rolling over the field.
    const float rumble = tailFilter2.Process(tailFilter1.Process(white));
    const float tail = 9.0f * (1.0f - std::exp(-t / 0.03f)) * std::exp(-t / 0.42f) * rumble;
    dry[i] = blast + crack + thump;
    s[i] = dry[i] + tail;
  }
  // One dull echo from the surroundings.
  const std::size_t delay = synth::SamplesFor(0.23f, fs);
  OnePole echoFilter;
  echoFilter.SetCutoff(1200.0f, fsf);
  for (std::size_t i = delay; i < n; ++i) s[i] += 0.3f * echoFilter.Process(dry[i - delay]);
  return FinishOneShot(in.name, std::move(s), fs, 1.6f, 0.25f, 0.95f);
}

AudioClipPtr AudioSynth::Impact(const ImpactSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const std::size_t n = synth::SamplesFor(in.seconds, fs);
  Random rng(in.seed);
  std::vector<float> s(n, 0.0f);

  // Modes of a thick steel plate: inharmonic, the higher ones dying first.
  struct Partial { float ratio, amplitude, tau; };
  static constexpr Partial kPartials[] = {{1.00f, 1.00f, 0.32f}, {1.59f, 0.70f, 0.24f}, {2.14f, 0.55f, 0.19f},
                                          {2.30f, 0.50f, 0.17f}, {2.65f, 0.40f, 0.13f}, {3.16f, 0.30f, 0.10f},
                                          {3.91f, 0.22f, 0.07f}};
  for (const Partial& p : kPartials) {
    const double hz = in.ringHz * p.ratio * (1.0f + 0.01f * rng.Bipolar());
    const double phase = rng.Unit();
    for (std::size_t i = 0; i < n; ++i) {
      const float t = float(i) / fsf;
      s[i] += 0.3f * p.amplitude * Envelope(t, 0.0003f, p.tau) * SinCycles(phase + hz * t);
    }
  }
  OnePole crackFilter, debrisFilter;
  crackFilter.SetCutoff(2500.0f, fsf);
  debrisFilter.SetCutoff(3000.0f, fsf);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = float(i) / fsf;
    const float white = rng.Bipolar();
    const float crack = 1.0f * Envelope(t, 0.0001f, 0.003f) * (white - crackFilter.Process(white));
    const float thud = 0.7f * Envelope(t, 0.001f, 0.05f) * SinCycles(70.0 * t);
    const float debris = 0.5f * Envelope(t, 0.002f, 0.06f) * debrisFilter.Process(white);
    s[i] += crack + thud + debris;
  }
  return FinishOneShot(in.name, std::move(s), fs, 1.4f, 0.12f, 0.95f);
}

namespace {

// A falling sine boom under low-passed noise whose cutoff falls too: the body of an explosion.
struct BoomAndRoarShape {
  float boomHz, boomSweepHz, boomSweepSeconds, boomGain, boomAttack, boomDecay;
  float roarHz, roarSweepHz, roarSweepSeconds, roarGain, roarAttack, roarDecay;
};

class BoomAndRoar {
 public:
  BoomAndRoar(const BoomAndRoarShape& shape, float sampleRate) : shape_(shape), fs_(sampleRate) {}

  // The sample at time t (seconds; called once per sample, in order), drawing its noise from rng.
  float Next(float t, Random& rng) {
    const BoomAndRoarShape& k = shape_;
    phase_ += (k.boomHz + k.boomSweepHz * std::exp(-t / k.boomSweepSeconds)) / fs_;
    const float boom = k.boomGain * Envelope(t, k.boomAttack, k.boomDecay) * SinCycles(phase_);
    const float cutoff = k.roarHz + k.roarSweepHz * std::exp(-t / k.roarSweepSeconds);
    roar1_.SetCutoff(cutoff, fs_);
    roar2_.SetCutoff(cutoff, fs_);
    return boom + k.roarGain * Envelope(t, k.roarAttack, k.roarDecay) * roar2_.Process(roar1_.Process(rng.Bipolar()));
  }

 private:
  BoomAndRoarShape shape_;
  float fs_;
  OnePole roar1_, roar2_;
  double phase_ = 0;
};

}  // namespace

AudioClipPtr AudioSynth::Explosion(const ExplosionSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const std::size_t n = synth::SamplesFor(in.seconds, fs);
  Random rng(in.seed);
  std::vector<float> s(n, 0.0f);

  BoomAndRoar blast({.boomHz = 22.0f, .boomSweepHz = 33.0f, .boomSweepSeconds = 0.3f, .boomGain = 1.0f,
                     .boomAttack = 0.003f, .boomDecay = 0.5f, .roarHz = 150.0f, .roarSweepHz = 2500.0f,
                     .roarSweepSeconds = 0.25f, .roarGain = 2.5f, .roarAttack = 0.01f, .roarDecay = 0.9f},
                    fsf);
  for (std::size_t i = 0; i < n; ++i) s[i] = blast.Next(float(i) / fsf, rng);
  // Crackles of burning debris, dense at first and thinning out.
  const int crackles = 70;
  OnePole hp;
  hp.SetCutoff(1500.0f, fsf);
  for (int c = 0; c < crackles; ++c) {
    const float u = rng.Unit();
    const float at = 0.05f + 1.9f * u * u;
    const float len = rng.Range(0.004f, 0.016f);
    const float amp = 0.45f * std::exp(-at / 0.8f) * rng.Range(0.5f, 1.0f);
    const std::size_t first = synth::SamplesFor(at, fs);
    const std::size_t count = synth::SamplesFor(len * 4, fs);
    for (std::size_t k = 0; k < count && first + k < n; ++k) {
      const float white = rng.Bipolar();
      s[first + k] += amp * Envelope(float(k) / fsf, 0.0002f, len) * (white - hp.Process(white));
    }
  }
  return FinishOneShot(in.name, std::move(s), fs, 1.8f, 0.4f, 0.95f);
}

AudioClipPtr AudioSynth::KillConfirm(const KillSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const std::size_t n = synth::SamplesFor(in.seconds, fs);
  Random rng(in.seed);
  std::vector<float> s(n, 0.0f);
  BoomAndRoar blast({.boomHz = 40.0f, .boomSweepHz = 60.0f, .boomSweepSeconds = 0.12f, .boomGain = 1.4f,
                     .boomAttack = 0.002f, .boomDecay = 0.35f, .roarHz = 300.0f, .roarSweepHz = 5000.0f,
                     .roarSweepSeconds = 0.15f, .roarGain = 3.0f, .roarAttack = 0.002f, .roarDecay = 0.4f},
                    fsf);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = float(i) / fsf;
    const float blastSample = blast.Next(t, rng);
    // The bell: the note and its fifth, the fifth a little later.
    const float bell = 0.5f * Envelope(t, 0.003f, 0.5f) * SinCycles(double(in.bellHz) * t) +
                       0.4f * Envelope(t - 0.12f, 0.003f, 0.45f) * SinCycles(double(in.bellHz) * 1.5 * t);
    s[i] = blastSample + bell;
  }
  return FinishOneShot(in.name, std::move(s), fs, 2.6f, 0.3f, 0.95f);
}

AudioClipPtr AudioSynth::UiClick(const ClickSettings& in) {
  const int fs = in.sampleRate;
  const float fsf = float(fs);
  const std::size_t n = synth::SamplesFor(in.seconds, fs);
  Random rng(in.seed);
  std::vector<float> s(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = float(i) / fsf;
    const float tone = SinCycles(double(in.toneHz) * t) + 0.3f * SinCycles(2.0 * in.toneHz * t);
    s[i] = Envelope(t, 0.0003f, 0.008f) * tone + 0.3f * Envelope(t, 0.0001f, 0.0015f) * rng.Bipolar();
  }
  return FinishOneShot(in.name, std::move(s), fs, 1.0f, 0.005f, 0.6f);
}

}  // namespace tb
