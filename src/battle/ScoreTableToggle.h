#pragma once
// Folds the score tables of the battle HUD: collapsed (the default) only their titles show, so
// the tables take little of the view; "Toggle" (the titles' button, or its key binding) shows or
// hides the rest of them (sections) for both sides at once. Unfolded tables fold again by
// themselves after foldAfterSeconds of real time (0: only by another toggle), so that they do not
// stay over the controls at the sides.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class ScoreTableToggle : public Component {
  TB_COMPONENT(ScoreTableToggle, Component)
 public:
  // Per-scene values.
  std::vector<Ref<GameObject>> sections;  // shown only while expanded
  bool expanded = false;
  float foldAfterSeconds = 6;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void Toggle();
  void Apply();

 private:
  float expandedFor_ = 0;
};

}  // namespace tb
