#pragma once
// The headline of a result screen: once the scene's Score_Manager_CS has finished the mission, the
// Text on this object says whether it was won or lost, in the chosen language (the table's
// victoryKey or defeatKey) and in that outcome's colour. The outcome is read when the mission
// ends and kept: a victory when the hostile side's losses reached the required count.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class ResultTitle : public Component {
  TB_COMPONENT(ResultTitle, Component)
 public:
  // Per-scene values.
  std::string victoryKey = "result.victory";
  std::string defeatKey = "result.defeat";
  Color victoryColor{1, 0.84f, 0.3f, 1};
  Color defeatColor{1, 0.35f, 0.28f, 1};

  void VisitFields(FieldVisitor& v) override;
  void Update() override;

  // Run-time state: the outcome has been written.
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace tb
