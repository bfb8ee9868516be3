#pragma once
// The full-screen overlay: immediate drawing from components' OnGUI, in front of every canvas.
// The UI system calls OnGUI while it draws, collects these commands and records them after the
// canvases, highest depth first (so lower depths lie in front; a curtain at depth -2 covers
// widgets at 0). Rects are screen pixels, y up from the bottom. A texture must stay alive until
// the frame has been drawn. Tint alphas are clamped to 0..1.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Canvas2D.h"

namespace tb {

class Overlay {
 public:
  static void DrawTexture(const Rect& screenRect, const Texture* texture, const Color& tint, int depth = 0);
  static void DrawRect(const Rect& screenRect, const Color& color, int depth = 0);
  static void DrawText(const Rect& screenRect, std::string_view utf8, const TextStyle& style, int depth = 0);
  // Commands given so far this frame (tests).
  static size_t commandCount();
};

namespace detail {
struct OverlayCommand {
  int depth = 0;
  Rect rect;
  const Texture* texture = nullptr;
  Color color;
  bool isText = false;
  std::string text;
  TextStyle style;
};
std::vector<OverlayCommand>& OverlayCommands();
}  // namespace detail

}  // namespace tb
