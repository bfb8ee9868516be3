#pragma once
// Opacity and interaction switches for a widget and everything below it. Alphas multiply down
// the tree; interactable false disables the selectables below; blocksRaycasts false lets
// pointers pass through. ignoreParentGroups stops the groups above from counting.
#include "platform/object/Component.h"

namespace tb {

class CanvasGroup : public Component {
  TB_COMPONENT(CanvasGroup, Component)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void VisitFields(FieldVisitor& v) override;
};

// What the enabled groups from a node up to its canvas allow.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

}  // namespace tb
