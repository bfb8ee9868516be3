#pragma once
// Surface description for the 3D renderer. A material is shared by every renderer that lists
// it; a renderer that changes its look (a scrolling track, a worn skin) uses its own copy made
// with Clone. Colours are display (sRGB) values; lighting happens in linear space.
//
// Texture slots are addressed by name. The renderer samples "_MainTex" (albedo, multiplied by
// the colour and vertex colours) and "_DetailTex" (a grey "x2" detail map); any other name is
// kept so game code may store offsets in it. Each slot has its own uv offset and scale:
// uv' = uv * scale + offset.
#include "platform/math/Types.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

enum class BlendMode {
  Opaque,       // depth-written, drawn front to back
  Transparent,  // alpha-blended, not depth-written, drawn back to front after the opaque ones
  Additive      // added on top (muzzle flashes, sparks), drawn with the transparent ones
};

class Material {
 public:
  static constexpr std::string_view kMainTex = "_MainTex";
  static constexpr std::string_view kDetailTex = "_DetailTex";

  explicit Material(std::string name = "Material") : name_(std::move(name)) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;
  // A copy to change without touching the shared original.
  std::shared_ptr<Material> Clone(std::string name = "") const;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  // Light the surface gives off itself (display colour, added after lighting).
  const Color& emission() const { return emission_; }
  void SetEmission(const Color& c) { emission_ = c; }
  // Unlit: colour x texture as it is, no light or shadow (fog still applies).
  bool unlit() const { return unlit_; }
  void SetUnlit(bool on) { unlit_ = on; }
  BlendMode blendMode() const { return blend_; }
  void SetBlendMode(BlendMode m) { blend_ = m; }
  bool transparent() const { return blend_ != BlendMode::Opaque; }
  // Both faces drawn (thin sheets, foliage, flags).
  bool doubleSided() const { return doubleSided_; }
  void SetDoubleSided(bool on) { doubleSided_ = on; }
  // 0 = matte, 1 = glossy (the size and strength of the highlight).
  float smoothness() const { return smoothness_; }
  void SetSmoothness(float s) { smoothness_ = s; }
  // Opaque surfaces cast shadows unless switched off here.
  bool castShadows() const { return castShadows_; }
  void SetCastShadows(bool on) { castShadows_ = on; }

  // Texture slots; reading a missing slot gives no texture, offset (0,0) and scale (1,1).
  void SetTexture(std::string_view slot, TexturePtr texture);
  const TexturePtr& texture(std::string_view slot) const;
  const TexturePtr& mainTexture() const { return texture(kMainTex); }
  void SetMainTexture(TexturePtr t) { SetTexture(kMainTex, std::move(t)); }
  // Cheap enough to call every frame (no allocation once the slot exists).
  void SetTextureOffset(std::string_view slot, const Vector2& offset);
  Vector2 textureOffset(std::string_view slot) const;
  void SetTextureScale(std::string_view slot, const Vector2& scale);
  Vector2 textureScale(std::string_view slot) const;
  bool HasSlot(std::string_view slot) const { return Find(slot) != nullptr; }

 private:
  struct Slot {
    std::string name;
    TexturePtr texture;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
  };
  const Slot* Find(std::string_view slot) const;
  Slot& FindOrAdd(std::string_view slot);

  std::string name_;
  Color color_ = Color::White();
  Color emission_ = Color::Black();
  bool unlit_ = false;
  BlendMode blend_ = BlendMode::Opaque;
  bool doubleSided_ = false;
  float smoothness_ = 0.2f;
  bool castShadows_ = true;
  std::vector<Slot> slots_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace tb
