#pragma once
// One day of the daily reward calendar: its icon, what it gives and how much.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/FieldVisitor.h"

namespace tb {

struct ItemDeyliReward {
  enum class Type { MONEY = 0, SCENE = 1 };

  std::string SpriteItem;          // icon shown on the day's tile (a sprite name)
  Type TypeReward = Type::MONEY;
  int Reward = 1;                  // coins (MONEY) or the bonus scene's build index (SCENE)

  void VisitFields(FieldVisitor& v);
};

// Reads a calendar from the data asset assetName (assets/resources/<name>.json):
//   {"days": [{"SpriteItem": "coins", "TypeReward": "MONEY", "Reward": 100},
//             {"SpriteItem": "ticket", "TypeReward": "SCENE", "Scene": "Bonus_Range"}, ...]}
// A SCENE day names its scene by "Scene" (resolved through the scene index) or gives its build
// index as "Reward". Errors name the file and the offending member ("days[3].TypeReward: ...").
Result<std::vector<ItemDeyliReward>> LoadDayliRewards(std::string_view assetName);

}  // namespace tb
