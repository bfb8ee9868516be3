#pragma once
// Folds the score tables of the battle HUD: collapsed (the default) only their titles show, so
// the tables take little of the view; "Toggle" (the titles' button, or its key binding) shows or
// hides the rest of them (sections) for both sides at once.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class ScoreTableToggle : public Component {
  TB_COMPONENT(ScoreTableToggle, Component)
 public:
  // Per-scene values.
  std::vector<Ref<GameObject>> sections;  // shown only while expanded
  bool expanded = false;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  void Toggle();
  void Apply();
};

}  // namespace tb
