#pragma once
// Puts the result messages of the Score_Manager_CS on its object into the chosen language when it
// starts: clearString from the table's clearKey, failedString from failedKey, startString from
// startKey, and the point messages gotFormat / lostFormat ("{0}" for the points) from gotKey /
// lostKey. A key the language lacks leaves the authored string and logs an error naming the
// language, the key and the object.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class ScoreStringsLocalizer : public Component {
  TB_COMPONENT(ScoreStringsLocalizer, Component)
 public:
  // Per-scene values: keys of the language table.
  std::string clearKey = "battle.mission_clear";
  std::string failedKey = "battle.mission_failed";
  std::string startKey = "battle.mission_start";
  std::string gotKey = "battle.points_got";
  std::string lostKey = "battle.points_lost";

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace tb
