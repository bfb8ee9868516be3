/*
 * Keeps a light in the shared registry from enabling until disabling or destruction, and picks the
 * main light from that list. The destructor removes it as well, so the registry keeps no pointer
 * to a freed light.
 */
#include "platform/render/Light.h"

#include <algorithm>

#include "platform/render/RenderRegistry.h"

namespace tb {

TB_DEFINE_COMPONENT(Light)

Light::~Light() { render_registry::Remove(render_registry::Lights(), this); }

void Light::VisitFields(FieldVisitor& v) {
  v.Field("color", color_);
  v.Field("intensity", intensity_);
  v.Field("shadows", shadows_);
  v.Field("shadowStrength", shadowStrength_);
}

void Light::OnEnable() { render_registry::Add(render_registry::Lights(), this); }
void Light::OnDisable() { render_registry::Remove(render_registry::Lights(), this); }

const std::vector<Light*>& Light::allLights() { return render_registry::Lights(); }

// Scans the list on each call; the strict comparison keeps the earliest of equal lights, so
// intensities 1, 2, 2 give the second.
Light* Light::sun() {
  Light* best = nullptr;
  for (Light* l : render_registry::Lights())
    if (!l->isDestroyed() && (!best || l->intensity_ > best->intensity_)) best = l;
  return best;
}

void Light::SetShadowStrength(float s) { shadowStrength_ = std::clamp(s, 0.0f, 1.0f); }

}  // namespace tb
