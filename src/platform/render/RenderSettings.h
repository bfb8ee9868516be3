#pragma once
// A scene's atmosphere: ambient light, fog, sky colours and the shadowed distance. While
// enabled on an active object, the last one enabled sets the render system's environment; a
// scene without one keeps the defaults of Environment (Renderer.h).
#include <vector>

#include "platform/object/Component.h"
#include "platform/render/Renderer.h"

namespace tb {

class RenderSettings : public Component {
  TB_COMPONENT(RenderSettings, Component)
 public:
  ~RenderSettings() override;
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The one in force (last enabled), or null.
  static RenderSettings* active();
  // Writes these values into env (light fields untouched).
  void ApplyTo(Environment& env) const;

  // Per-scene values (defaults as in Environment).
  Color ambientSkyColor{0.52f, 0.60f, 0.72f};
  Color ambientGroundColor{0.36f, 0.33f, 0.28f};
  float ambientIntensity = 0.6f;
  bool fog = true;
  Color fogColor{0.70f, 0.78f, 0.86f};
  float fogDensity = 0.004f;
  Color skyTopColor{0.28f, 0.46f, 0.74f};
  Color skyHorizonColor{0.70f, 0.78f, 0.86f};
  Color skyBottomColor{0.42f, 0.42f, 0.40f};
  float sunSize = 1;
  float shadowDistance = 60;
};

}  // namespace tb
