/*
 * Folds the enabled groups from an object up through its ancestors into one state: alphas
 * multiply, so 0.5 under 0.5 gives 0.25, and one false switch is enough to turn a flag off.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/ui/ClassCast.h"

namespace tb {

TB_DEFINE_COMPONENT(CanvasGroup)

void CanvasGroup::VisitFields(FieldVisitor& v) {
  v.Field("alpha", alpha);
  v.Field("interactable", interactable);
  v.Field("blocksRaycasts", blocksRaycasts);
  v.Field("ignoreParentGroups", ignoreParentGroups);
}

GroupState GroupStateOf(const GameObject& object) {
  GroupState s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject().components()) {
      auto* g = ClassCast<CanvasGroup>(c.get());
      if (!g || !g->enabled()) continue;
      s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested after the whole component loop, so other groups on the same object still count.
    if (stop) break;
  }
  return s;
}

}  // namespace tb
