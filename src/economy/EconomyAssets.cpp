/*
 * Builds the coin mesh, the gold and ring materials and the pickup sound in code, and registers
 * them by name. The mesh and materials are handed over as generator functions, while the sound's
 * samples are computed during Register itself. Each entry is added only if its name is not
 * registered yet, so Register can be repeated. A constant at the end of the file makes the first
 * call during static initialization.
 */
#include "economy/EconomyAssets.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/ProceduralMeshes.h"

namespace tb {
namespace {

MaterialPtr MakeGold(std::string_view name, const Color& emission, float smoothness) {
  auto m = std::make_shared<Material>(std::string(name));
  m->SetColor({1.0f, 0.78f, 0.22f, 1});
  m->SetEmission(emission);
  m->SetSmoothness(smoothness);
  m->SetCastShadows(false);
  return m;
}

// A bell-like pickup sound: two notes a fifth apart, each a few decaying partials.
AudioClipPtr MakePickupClip() {
  constexpr int rate = AudioClip::kDefaultSampleRate;
  constexpr float seconds = 0.6f;
  std::vector<float> samples(size_t(rate * seconds), 0.0f);
  struct Note {
    float start, frequency;
  };
  // The second note starts 0.085 s after the first and rings over it; 1975.5 / 1318.5 is about
  // 1.5, the fifth.
  constexpr Note notes[] = {{0.0f, 1318.5f}, {0.085f, 1975.5f}};
  // The ratio multiplies both the pitch and the decay rate, so higher partials die sooner: the
  // 2.76 partial of the first note sounds at about 3639 Hz and fades as exp(-24.8 t), against
  // exp(-9 t) for the fundamental.
  constexpr float partials[][2] = {{1.0f, 1.0f}, {2.76f, 0.35f}, {5.4f, 0.12f}};  // ratio, level
  for (const Note& n : notes) {
    const size_t first = size_t(n.start * rate);
    for (size_t i = first; i < samples.size(); ++i) {
      const float t = float(i - first) / rate;
      float v = 0;
      for (const auto& p : partials)
        v += p[1] * std::sin(2 * std::numbers::pi_v<float> * n.frequency * p[0] * t) * std::exp(-t * 9.0f * p[0]);
      const float attack = std::min(1.0f, t / 0.004f);  // no click at the onset
      // The levels add up to 1.47, so one note stays within 0.3 * 1.47 = 0.441 and both together
      // within 0.882, below full scale. Raising 0.3 much further could push the sum past 1.
      samples[i] += 0.3f * attack * v;
    }
  }
  return AudioClip::FromSamples(std::string(EconomyAssets::kPickupClip), std::move(samples), rate);
}

}  // namespace

void EconomyAssets::Register() {
  AssetLibrary& lib = AssetLibrary::Instance();
  if (!lib.HasMesh(kCoinMesh))
    lib.AddMeshGenerator(std::string(kCoinMesh), [] {
      CylinderMeshSettings s;
      s.radius = 0.6f;
      s.height = 0.12f;
      s.segments = 32;
      s.axis = Axis::Z;
      return MakeCylinder(s, std::string(kCoinMesh));
    });
  if (!lib.HasMaterial(kCoinRim))
    lib.AddMaterialGenerator(std::string(kCoinRim), [] { return MakeGold(kCoinRim, {0.25f, 0.18f, 0.04f, 1}, 0.8f); });
  if (!lib.HasMaterial(kCoinFace))
    lib.AddMaterialGenerator(std::string(kCoinFace), [] { return MakeGold(kCoinFace, {0.55f, 0.4f, 0.08f, 1}, 0.7f); });
  if (!lib.HasMaterial(kGroundRing))
    lib.AddMaterialGenerator(std::string(kGroundRing), [&lib] {
      // The lambda keeps a reference to the library, because the "Ring" texture is looked up when
      // the material is generated, not when it is registered.
      auto m = std::make_shared<Material>(std::string(kGroundRing));
      m->SetColor({1.0f, 0.8f, 0.25f, 0.9f});
      m->SetEmission({1.0f, 0.75f, 0.2f, 1});
      m->SetUnlit(true);
      m->SetBlendMode(BlendMode::Additive);
      m->SetDoubleSided(true);
      m->SetCastShadows(false);
      m->SetMainTexture(lib.FindTexture("Ring"));
      return m;
    });
  if (!AudioClips::Find(kPickupClip))
    if (AudioClipPtr clip = MakePickupClip()) AudioClips::Register(std::move(clip));
}

namespace {
// The comma expression runs Register and then yields true; the constant exists only for that call.
const bool kRegistered = (EconomyAssets::Register(), true);
}  // namespace

}  // namespace tb
