/*
 * Keeps a capped pool of world-space particles per effect and draws them as camera-facing squares.
 * Particles enter through Emit, which Play calls for the opening burst and Simulate calls for the
 * steady rate and later cycles. Simulate ages, moves and removes them, and Draw only reads what is
 * left. Awake has to seed the random state before anything is emitted. Enabled effects are listed
 * as raw pointers in one shared list.
 */
#include "platform/ui/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/object/SessionStatics.h"
#include "platform/render/Canvas2D.h"
#include "platform/time/Time.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/UICameras.h"

namespace tb {

TB_DEFINE_COMPONENT(ParticleEffect)

namespace {
constexpr float kGravity = -9.81f;
std::vector<ParticleEffect*>& EnabledEffects() {
  static std::vector<ParticleEffect*> list;
  return list;
}
constexpr uint64_t kSeedStep = 0x9E3779B97F4A7C15ull;
// Shared by all effects and stepped once per Awake, so effects woken in the same order get the
// same seeds again after a session reset.
uint64_t gSeedCounter = kSeedStep;
const bool kSeedReset = AddSessionStaticReset([] { gSeedCounter = kSeedStep; });
}  // namespace

const std::vector<ParticleEffect*>& ParticleEffect::enabledEffects() { return EnabledEffects(); }

float ParticleEffect::Random01() {
  // xorshift64*: a short sequence of its own per effect.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and stays below 1.
  return float((rng_ * 2685821657736338717ull) >> 40) / float(1u << 24);
}

void ParticleEffect::Awake() {
  gSeedCounter += kSeedStep;
  // xorshift would stay at 0 forever from a zero state; setting the low bit rules that out.
  rng_ = gSeedCounter | 1;
  particles_.reserve(size_t(std::max(0, maxParticles)));
  if (playOnAwake) Play();
}

void ParticleEffect::OnEnable() { EnabledEffects().push_back(this); }
void ParticleEffect::OnDisable() { std::erase(EnabledEffects(), this); }

void ParticleEffect::Play() {
  // A second call while playing changes nothing; restarting a running cycle takes Stop first.
  if (playing_) return;
  playing_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
  Emit(burstCount);
}

void ParticleEffect::Stop() { playing_ = false; }
void ParticleEffect::Clear() { particles_.clear(); }

// Once maxParticles are alive the rest of the count is dropped, not postponed. A zero or negative
// count emits nothing.
void ParticleEffect::Emit(int count) {
  const Vector3 origin = transform().position();
  const Quaternion rotation = transform().rotation();
  // The angle is measured from the axis to the cone's edge: 25 gives cosines from about 0.906 to
  // 1, and 180 covers the whole sphere.
  const float spread = glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f));
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // A direction inside the cone (uniform over the cap), a start point on the disc.
    const float cosTheta = 1 - Random01() * (1 - std::cos(spread));
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = Random01() * 6.2831853f;
    const Vector3 dir(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    // The square root spreads the points evenly by area; a draw of 0.25 lands at half the radius.
    // Without it they would crowd the centre.
    const float r = shapeRadius * std::sqrt(Random01());
    const float a = Random01() * 6.2831853f;
    Particle p;
    p.position = origin + rotation * Vector3(r * std::cos(a), r * std::sin(a), 0);
    p.velocity = rotation * dir * startSpeed;
    // Kept above 0 because Draw divides the age by it.
    p.lifetime = std::max(0.001f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  if (dt <= 0) return;
  const Vector3 g(0, kGravity * gravityModifier, 0);
  for (Particle& p : particles_) {
    p.age += dt;
    // Exact for constant acceleration, whatever the step.
    p.position += p.velocity * dt + g * (0.5f * dt * dt);
    p.velocity += g * dt;
  }
  // Expired particles go before emission, so their places under maxParticles are free in the same
  // step. New ones start at age 0 and first move in the next step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  cycleTime_ += dt;
  emitCarry_ += emissionRate * dt;
  // The fraction is carried between steps: at 10 per second and 0.016 s steps, 0.16 is added each
  // time, and the seventh step reaches 1.12, emits one and keeps 0.12.
  const int n = int(emitCarry_);
  emitCarry_ -= float(n);
  Emit(n);
  if (cycleTime_ >= duration) {
    // The overshoot is kept, so 5.2 s of a 5 s cycle continues at 0.2. A step spanning several
    // cycles still gives one burst. A duration of 0 ends the effect even when looping, which also
    // keeps 0 out of fmod.
    if (looping && duration > 0) {
      cycleTime_ = std::fmod(cycleTime_, duration);
      Emit(burstCount);
    } else {
      playing_ = false;
    }
  }
}

void ParticleEffect::Update() { Simulate(Time::deltaTime()); }

void ParticleEffect::Draw(Canvas2D& canvas, const UICameraView& camera, const Matrix4& clipFromWorld) const {
  if (particles_.empty()) return;
  const Sprite* s = Sprites::Find(sprite);
  const Texture* tex = s ? s->texture.get() : nullptr;
  const Rect uv = s ? s->uv : Rect{0, 0, 1, 1};
  // One camera-facing plane through the middle of the cloud carries every billboard (one batch
  // per effect); a particle farther than that plane is drawn smaller and nearer to the middle,
  // as perspective would show it. The cloud shares the plane's depth against the 3D scene.
  const Vector3 forward = camera.rotation * Vector3(0, 0, 1);
  Vector3 centre(0.0f);
  for (const Particle& p : particles_) centre += p.position;
  centre /= float(particles_.size());
  const float planeDistance = glm::dot(centre - camera.position, forward);
  if (planeDistance <= 0.05f) return;
  const Quaternion inverse = glm::inverse(camera.rotation);
  canvas.SetMatrix(clipFromWorld * glm::translate(Matrix4(1.0f), centre) * glm::mat4_cast(camera.rotation), true);
  for (const Particle& p : particles_) {
    Color c = p.color;
    if (fadeOut) c.a *= 1 - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    if (c.a <= 0) continue;
    const float d = glm::dot(p.position - camera.position, forward);
    if (d <= 0.05f) continue;
    // Scale that moves a particle along its line of sight onto the shared plane: with the plane at
    // 10 and the particle at 20, k is 0.5, halving both its size and its offset from the view
    // axis.
    const float k = planeDistance / d;
    const Vector3 rel = inverse * (p.position - camera.position);
    const Vector3 relCentre = inverse * (centre - camera.position);
    // The matrix has its origin at the cloud's centre, so the centre's camera-space offset is
    // subtracted after scaling.
    const Vector2 at = Vector2(rel) * k - Vector2(relCentre);
    const float h = p.size * 0.5f * k;
    canvas.DrawRect(Rect(at.x - h, at.y - h, 2 * h, 2 * h), c, tex, uv);
  }
}

void ParticleEffect::VisitFields(FieldVisitor& v) {
  v.Field("startColor", startColor);
  v.Field("startSize", startSize);
  v.Field("startLifetime", startLifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("gravityModifier", gravityModifier);
  v.Field("emissionRate", emissionRate);
  v.Field("burstCount", burstCount);
  v.Field("duration", duration);
  v.Field("looping", looping);
  v.Field("playOnAwake", playOnAwake);
  v.Field("maxParticles", maxParticles);
  v.Field("shapeAngle", shapeAngle);
  v.Field("shapeRadius", shapeRadius);
  v.Field("fadeOut", fadeOut);
  v.Field("sprite", sprite);
}

}  // namespace tb
