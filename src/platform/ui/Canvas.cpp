/*
 * Tracks the enabled canvases and resolves nesting. OnEnable appends to a shared list and
 * OnDisable erases from it, so the list stays in enabling order, which the rising serial also
 * records. A nested canvas keeps its own scale factor but reports its root's.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/object/SessionStatics.h"
#include "platform/render/Camera.h"

namespace tb {

TB_DEFINE_COMPONENT(Canvas)

namespace {
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> list;
  return list;
}
long long gEnableSerial = 0;
const bool kSerialReset = AddSessionStaticReset([] { gEnableSerial = 0; });
}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() { return EnabledCanvases(); }

void Canvas::OnEnable() {
  enableSerial_ = ++gEnableSerial;
  EnabledCanvases().push_back(this);
}

void Canvas::OnDisable() { std::erase(EnabledCanvases(), this); }

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Climbs to the very top instead of stopping at the first canvas found, so the outermost one
  // wins.
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // Recurses once at most: the root is its own rootCanvas and returns its field.
  return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::SetScaleFactor(float factor) { scaleFactor_ = factor > 0 ? factor : 1; }

Camera* Canvas::worldCamera() const { return worldCamera_.get(); }
void Canvas::SetWorldCamera(Camera* camera) { worldCamera_ = camera; }

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("renderMode", renderMode_);
  v.Field("sortingOrder", sortingOrder_);
  v.Field("scaleFactor", scaleFactor_);
  v.Field("planeDistance", planeDistance_);
  v.Field("worldCamera", worldCamera_);
  v.Field("raycast", raycast_);
  // A visitor may have written the field directly, past SetScaleFactor. The negated test also
  // catches NaN, which "<= 0" would let through.
  if (!(scaleFactor_ > 0)) scaleFactor_ = 1;
}

}  // namespace tb
