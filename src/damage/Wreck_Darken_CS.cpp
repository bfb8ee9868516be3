#include "damage/Wreck_Darken_CS.h"

#include "platform/math/MathUtil.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

TB_DEFINE_COMPONENT(Wreck_Darken_CS)

void Wreck_Darken_CS::VisitFields(FieldVisitor& v) { v.Field("darkness", darkness); }

void Wreck_Darken_CS::Start() {
  const float k = Clamp01(darkness);
  GameObject& tank = transform().root().gameObject();
  for (MeshRenderer* renderer : tank.GetComponentsInChildren<MeshRenderer>()) {
    for (const MaterialPtr& material : renderer->materials()) {
      if (!material) continue;
      const Color c = material->color();
      material->SetColor({c.r * k, c.g * k, c.b * k, c.a});
    }
  }
}

}  // namespace tb
