/*
 * Keeps a process-wide table of sprites by name, filled on first use with a few shapes computed
 * pixel by pixel. A lookup tries the table first, then the asset library; a texture found there is
 * stored as a whole-image sprite without borders, so the next lookup ends at the table. Replacing
 * an entry frees the old sprite and raises the version number, which tells holders of a pointer to
 * look it up again.
 */
#include "platform/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/render/AssetLibrary.h"

namespace tb {
namespace {

TexturePtr MakeFrameTexture() {
  TextureSettings s;
  s.width = s.height = 16;
  s.wrap = TextureWrap::Clamp;
  s.filter = TextureFilter::Bilinear;
  auto t = std::make_shared<Texture>("Frame", s);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Pixels 4 to 11 are clear both ways, which leaves a 4-pixel rim to match the borders
      // registered for this sprite. The clear pixels stay white so that bilinear filtering fades
      // only the alpha and does not darken the rim.
      const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
      t->SetPixel(x, y, edge ? Color::White() : Color(1, 1, 1, 0));
    }
  return t;
}

TexturePtr MakeKnobTexture() {
  const int n = 64;
  TextureSettings s;
  s.width = s.height = n;
  s.wrap = TextureWrap::Clamp;
  s.filter = TextureFilter::Bilinear;
  auto t = std::make_shared<Texture>("Knob", s);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Distance is taken from pixel centres, so alpha falls from 1 to 0 over the last pixel: d =
      // 31.5 gives 0.5.
      const float a = std::clamp(n / 2.0f - d, 0.0f, 1.0f);
      const float shade = d < n / 2.0f - 4 ? 1.0f : 0.75f;  // a darker rim
      t->SetPixel(x, y, Color(shade, shade, shade, a));
    }
  return t;
}

TexturePtr MakeTriangleTexture() {
  const int n = 64;
  TextureSettings s;
  s.width = s.height = n;
  s.wrap = TextureWrap::Clamp;
  s.filter = TextureFilter::Bilinear;
  auto t = std::make_shared<Texture>("Triangle", s);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Apex at the top centre, base along the bottom row; one pixel of soft edge.
      const float half = (n - (y + 0.5f)) * 0.5f;
      // The half-width shrinks from 31.75 in row 0 to 0.25 in row 63.
      const float a = std::clamp(half - std::fabs(x + 0.5f - n / 2.0f) + 0.5f, 0.0f, 1.0f);
      t->SetPixel(x, y, Color(1, 1, 1, a));
    }
  return t;
}

// A frame that glows at the edges and is clear inside, for a flash around the screen: sliced, the
// inside stretches (clear) and the borders keep their fade from the edge inwards.
constexpr int kEdgeGlowBorder = 56;
TexturePtr MakeEdgeGlowTexture() {
  const int n = 2 * kEdgeGlowBorder + 16;
  TextureSettings s;
  s.width = s.height = n;
  s.wrap = TextureWrap::Clamp;
  s.filter = TextureFilter::Bilinear;
  auto t = std::make_shared<Texture>("EdgeGlow", s);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float edge = float(std::min(std::min(x, n - 1 - x), std::min(y, n - 1 - y))) + 0.5f;
      // With n = 128, alpha reaches 0 at pixel 56, so just the middle 16 pixels stretch when
      // sliced. Squaring makes the fade steeper near the edge: halfway in, 0.5 becomes 0.25.
      const float a = std::clamp(1.0f - edge / kEdgeGlowBorder, 0.0f, 1.0f);
      t->SetPixel(x, y, Color(1, 1, 1, a * a));
    }
  return t;
}

struct Registry {
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;
  unsigned version = 1;
  bool builtins = false;
};

Registry& R() {
  static Registry r;
  if (!r.builtins) {
    r.builtins = true;
    auto add = [&](std::string name, TexturePtr tex, Borders b) {
      r.sprites[name] = std::make_unique<Sprite>(Sprite{std::move(tex), {0, 0, 1, 1}, b});
    };
    AssetLibrary& lib = AssetLibrary::Instance();
    // Registered here to give it borders; if the library lacks it at this moment, a later lookup
    // can still find the texture, but without borders.
    if (TexturePtr rounded = lib.FindTexture("RoundedRect")) add("RoundedRect", rounded, {16, 16, 16, 16});
    add("Frame", MakeFrameTexture(), {4, 4, 4, 4});
    add("Knob", MakeKnobTexture(), {});
    add("Triangle", MakeTriangleTexture(), {});
    add("EdgeGlow", MakeEdgeGlowTexture(), {kEdgeGlowBorder, kEdgeGlowBorder, kEdgeGlowBorder, kEdgeGlowBorder});
  }
  return r;
}

}  // namespace

const Sprite* Sprites::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  Registry& r = R();
  if (auto it = r.sprites.find(name); it != r.sprites.end()) return it->second.get();
  TexturePtr tex = AssetLibrary::Instance().FindTexture(name);
  // A miss is not stored, so a texture added to the library later can still be found.
  if (!tex) return nullptr;
  auto [it, added] = r.sprites.emplace(std::string(name), std::make_unique<Sprite>(Sprite{std::move(tex), {0, 0, 1, 1}, {}}));
  return it->second.get();
}

void Sprites::Add(std::string name, Sprite sprite) {
  Registry& r = R();
  r.sprites[std::move(name)] = std::make_unique<Sprite>(std::move(sprite));
  ++r.version;
}

unsigned Sprites::version() { return R().version; }

}  // namespace tb
