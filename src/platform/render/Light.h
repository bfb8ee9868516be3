#pragma once
// A directional light (the sun): it shines along its object's +z (forward). The render system
// lights every view with the brightest enabled light on an active object.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

// Hard: one filtered shadow-map lookup per pixel; Soft: four (wider edges, four times the cost).
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
  TB_COMPONENT(Light, Component)
 public:
  ~Light() override;
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Every enabled light on an active object, in enabling order.
  static const std::vector<Light*>& allLights();
  // The brightest of them (intensity), or null.
  static Light* sun();

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i < 0 ? 0 : i; }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }
  // 0..1: how dark shadows are.
  float shadowStrength() const { return shadowStrength_; }
  void SetShadowStrength(float s);

 private:
  // Per-scene values.
  Color color_{1.0f, 0.96f, 0.88f};
  float intensity_ = 1.25f;
  LightShadows shadows_ = LightShadows::Hard;
  float shadowStrength_ = 0.85f;
};

}  // namespace tb
