#pragma once
// Sprites by name: a texture (from the render module's asset library), the part of it to show
// and the borders that stay unstretched when a sliced image is drawn. A name without a sprite
// entry of its own is looked up as a texture and shown whole, so every generated texture is a
// sprite too. Built in: "RoundedRect" sliced with 16-pixel borders, "Frame" (a hollow rectangle,
// 4-pixel borders), "Knob" (a filled circle), "Triangle" (pointing up); the library's "White",
// "Circle", "Ring" and the rest as whole textures.
#include <string>
#include <string_view>

#include "platform/render/Canvas2D.h"
#include "platform/render/Texture.h"

namespace tb {

struct Sprite {
  TexturePtr texture;
  Rect uv{0, 0, 1, 1};
  Borders borders;  // texture pixels
};

class Sprites {
 public:
  // Null when neither a sprite nor a texture has that name. The address stays valid until the
  // entry is replaced (compare version() to notice).
  static const Sprite* Find(std::string_view name);
  static void Add(std::string name, Sprite sprite);
  // Bumped whenever an entry is added or replaced.
  static unsigned version();
};

}  // namespace tb
