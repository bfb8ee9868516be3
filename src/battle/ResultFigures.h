#pragma once
// The figures of a finished battle on the result screen: once the scene's Score_Manager_CS has
// ended the mission, the Text on this object lists the player's kills, the losses of the player's
// side, the player's accuracy (shells that struck a tank of those fired) and the battle's time,
// one line each, in the chosen language (keys result.kills, result.losses, result.accuracy,
// result.time; "{0}" stands for the figure). They are written once, when the mission ends.
#include "platform/object/Component.h"

namespace tb {

class ResultFigures : public Component {
  TB_COMPONENT(ResultFigures, Component)
 public:
  void Update() override;

  // Run-time state: the figures have been written.
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace tb
