#include "damage/Wreck_Darken_CS.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/MathUtil.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

namespace {

// One darkened copy per material and darkness, shared by every wreck that shows it, so the
// parts of all wrecks still draw together (a copy per renderer would be a draw per wheel).
// Keys are held weakly: a material no longer used anywhere lets its copy go as well.
MaterialPtr Darkened(const MaterialPtr& material, float k) {
  using Key = std::pair<std::weak_ptr<Material>, float>;
  struct Less {
    bool operator()(const Key& a, const Key& b) const {
      if (a.first.owner_before(b.first)) return true;
      if (b.first.owner_before(a.first)) return false;
      return a.second < b.second;
    }
  };
  static std::map<Key, std::weak_ptr<Material>, Less> copies;
  std::erase_if(copies, [](const auto& entry) { return entry.first.first.expired() || entry.second.expired(); });
  std::weak_ptr<Material>& slot = copies[{material, k}];
  if (MaterialPtr existing = slot.lock()) return existing;
  MaterialPtr copy = material->Clone();
  const Color c = material->color();
  copy->SetColor({c.r * k, c.g * k, c.b * k, c.a});
  slot = copy;
  return copy;
}

}  // namespace

TB_DEFINE_COMPONENT(Wreck_Darken_CS)

void Wreck_Darken_CS::VisitFields(FieldVisitor& v) { v.Field("darkness", darkness); }

void Wreck_Darken_CS::Start() {
  const float k = Clamp01(darkness);
  GameObject& tank = transform().root().gameObject();
  for (MeshRenderer* renderer : tank.GetComponentsInChildren<MeshRenderer>()) {
    std::vector<MaterialPtr> materials = renderer->sharedMaterials();
    for (MaterialPtr& material : materials)
      if (material) material = Darkened(material, k);
    renderer->SetSharedMaterials(std::move(materials));
  }
}

}  // namespace tb
