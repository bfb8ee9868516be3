#pragma once
// A simple particle effect: coloured billboards emitted from the object's position into a cone
// around its +z axis (shapeAngle degrees wide, from a disc of shapeRadius metres), moving at
// startSpeed metres per second under gravityModifier x the world's gravity, living
// startLifetime seconds (fading out with fadeOut). Emission: burstCount particles at the start
// of each cycle of duration seconds plus emissionRate per second; looping repeats the cycle.
// Simulated in scaled time in world space; drawn through the main camera after the 3D scene.
// Changing startColor affects particles emitted from then on. Each effect draws from its own
// random sequence, so effects do not change the game's random numbers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Canvas2D;
struct UICameraView;

struct Particle {
  Vector3 position{0.0f};
  Vector3 velocity{0.0f};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
};

class ParticleEffect : public Component {
  TB_COMPONENT(ParticleEffect, Component)
 public:
  Color startColor = Color::White();
  float startSize = 1;          // metres
  float startLifetime = 2;      // seconds
  float startSpeed = 2;         // metres per second
  float gravityModifier = 0;
  float emissionRate = 10;      // particles per second
  int burstCount = 0;           // particles at the start of each cycle
  float duration = 5;           // seconds per cycle
  bool looping = true;
  bool playOnAwake = true;
  int maxParticles = 500;
  float shapeAngle = 25;        // degrees
  float shapeRadius = 0;        // metres
  bool fadeOut = true;
  std::string sprite = "Circle";

  void Play();
  // Stops emitting; living particles run out.
  void Stop();
  void Clear();
  // Emits count particles now (within maxParticles).
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(particles_.size()); }
  std::span<const Particle> particles() const { return particles_; }
  // Advances the simulation (Update does this with the frame's scaled time).
  void Simulate(float seconds);

  void Draw(Canvas2D& canvas, const UICameraView& camera, const Matrix4& clipFromWorld) const;

  void Awake() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;
  static const std::vector<ParticleEffect*>& enabledEffects();

 private:
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace tb
