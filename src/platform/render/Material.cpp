/*
 * Stores texture slots in a small list searched by name. Setters go through FindOrAdd, which
 * creates a missing slot with default values; getters go through Find and fall back to the same
 * defaults without adding anything.
 */
#include "platform/render/Material.h"

namespace tb {

std::shared_ptr<Material> Material::Clone(std::string name) const {
  // The copy has its own slot list, but the pointers in it still refer to the same textures.
  auto copy = std::make_shared<Material>(*this);
  copy->name_ = name.empty() ? name_ + " (Instance)" : std::move(name);
  return copy;
}

const Material::Slot* Material::Find(std::string_view slot) const {
  for (const Slot& s : slots_)
    if (s.name == slot) return &s;
  return nullptr;
}

Material::Slot& Material::FindOrAdd(std::string_view slot) {
  for (Slot& s : slots_)
    if (s.name == slot) return s;
  slots_.push_back(Slot{std::string(slot), nullptr, {0, 0}, {1, 1}});
  return slots_.back();
}

void Material::SetTexture(std::string_view slot, TexturePtr texture) { FindOrAdd(slot).texture = std::move(texture); }

const TexturePtr& Material::texture(std::string_view slot) const {
  // The getter returns a reference, so a missing slot needs a null pointer that outlives the call.
  static const TexturePtr kNone;
  const Slot* s = Find(slot);
  return s ? s->texture : kNone;
}

void Material::SetTextureOffset(std::string_view slot, const Vector2& offset) { FindOrAdd(slot).offset = offset; }
Vector2 Material::textureOffset(std::string_view slot) const {
  const Slot* s = Find(slot);
  return s ? s->offset : Vector2(0, 0);
}
void Material::SetTextureScale(std::string_view slot, const Vector2& scale) { FindOrAdd(slot).scale = scale; }
Vector2 Material::textureScale(std::string_view slot) const {
  const Slot* s = Find(slot);
  return s ? s->scale : Vector2(1, 1);
}

}  // namespace tb
