/*
 * Enabled instances sit in the registry list in enabling order; active() returns the last, and
 * ApplyTo copies its fields into an Environment. Disabling that one puts the one enabled before it
 * back in force.
 */
#include "platform/render/RenderSettings.h"

#include "platform/render/RenderRegistry.h"

namespace tb {

TB_DEFINE_COMPONENT(RenderSettings)

RenderSettings::~RenderSettings() { render_registry::Remove(render_registry::Settings(), this); }

void RenderSettings::VisitFields(FieldVisitor& v) {
  v.Field("ambientSkyColor", ambientSkyColor);
  v.Field("ambientGroundColor", ambientGroundColor);
  v.Field("ambientIntensity", ambientIntensity);
  v.Field("fog", fog);
  v.Field("fogColor", fogColor);
  v.Field("fogDensity", fogDensity);
  v.Field("skyTopColor", skyTopColor);
  v.Field("skyHorizonColor", skyHorizonColor);
  v.Field("skyBottomColor", skyBottomColor);
  v.Field("sunSize", sunSize);
  v.Field("shadowDistance", shadowDistance);
}

// Add skips a pointer already listed, so enabling again without a disable between keeps its place.
void RenderSettings::OnEnable() { render_registry::Add(render_registry::Settings(), this); }
void RenderSettings::OnDisable() { render_registry::Remove(render_registry::Settings(), this); }

RenderSettings* RenderSettings::active() {
  auto& list = render_registry::Settings();
  return list.empty() ? nullptr : list.back();
}

void RenderSettings::ApplyTo(Environment& env) const {
  env.ambientSky = ambientSkyColor;
  env.ambientGround = ambientGroundColor;
  env.ambientIntensity = ambientIntensity;
  env.fogColor = fogColor;
  // Environment has no fog switch: off is written as density 0, and 1 - exp(0) = 0 at every
  // distance.
  env.fogDensity = fog ? fogDensity : 0.0f;
  env.skyTop = skyTopColor;
  env.skyHorizon = skyHorizonColor;
  env.skyBottom = skyBottomColor;
  env.sunSize = sunSize;
  env.shadowDistance = shadowDistance;
}

}  // namespace tb
