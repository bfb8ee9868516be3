/*
 * Turns each draw call into one command appended, in call order, to a single process-wide list
 * that detail::OverlayCommands() hands out for reading.
 */
#include "platform/ui/Overlay.h"

#include <algorithm>

namespace tb {

namespace detail {
std::vector<OverlayCommand>& OverlayCommands() {
  static std::vector<OverlayCommand> list;
  return list;
}
}  // namespace detail

namespace {
// Only alpha is limited: 1.5 becomes 1, while red, green and blue pass through as given.
Color Clamped(Color c) {
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  return c;
}
}  // namespace

void Overlay::DrawTexture(const Rect& rect, const Texture* texture, const Color& tint, int depth) {
  // c points into the vector, so it is valid only until the next append, which may move the
  // storage.
  detail::OverlayCommand& c = detail::OverlayCommands().emplace_back();
  c.depth = depth;
  c.rect = rect;
  c.texture = texture;
  c.color = Clamped(tint);
}

void Overlay::DrawRect(const Rect& rect, const Color& color, int depth) { DrawTexture(rect, nullptr, color, depth); }

void Overlay::DrawText(const Rect& rect, std::string_view utf8, const TextStyle& style, int depth) {
  detail::OverlayCommand& c = detail::OverlayCommands().emplace_back();
  c.depth = depth;
  c.rect = rect;
  c.isText = true;
  // Copies the characters, so the caller's view need only last for this call.
  c.text.assign(utf8);
  c.style = style;
  c.style.color = Clamped(style.color);
}

size_t Overlay::commandCount() { return detail::OverlayCommands().size(); }

}  // namespace tb
