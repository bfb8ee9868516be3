#pragma once
// The table of all spawn points, one row per spawner and side: name, cost, attack, durability,
// kills and deaths. The name is the one the player reads: "You" for the player's spawner, else
// "Ally N" or "Enemy N" numbered down the side's list (the language table's texts). The rows are copies of six template texts per side, stacked downwards from
// the templates in the order of the spawners among their parent's children. Scene singleton:
// the last one created is `instance`.
//
// It starts after the spawners (execution order kExecutionOrder), so every spawner of the scene
// has registered when the rows are built; a spawner registering later gets a row at the end.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Canvas;
class Spawner_CS;
class Text;

// The three texts of one row that change.
struct TextListProp {
  Ref<Text> hpText;
  Ref<Text> killsText;
  Ref<Text> killedText;
};

class Tank_List_CS : public Component {
  TB_COMPONENT(Tank_List_CS, Component)
 public:
  static constexpr int kExecutionOrder = 100;
  // scoreType of Update_Tank_List.
  static constexpr int kDurability = 0;
  static constexpr int kKills = 1;
  static constexpr int kKilled = 2;

  // Per-scene values: the template texts, hidden at creation.
  Ref<Text> friendNameText, friendCostText, friendAPText, friendHPText, friendKillsText, friendKilledText;
  Ref<Text> enemyNameText, enemyCostText, enemyAPText, enemyHPText, enemyKillsText, enemyKilledText;

  // Run-time state.
  std::vector<Ref<Spawner_CS>> friendSpawnerList;
  std::vector<Ref<Spawner_CS>> enemySpawnerList;
  std::vector<TextListProp> friendTextList;  // one per row, in list order
  std::vector<TextListProp> enemyTextList;
  Ref<Canvas> thisCanvas;

  static inline Ref<Tank_List_CS> instance;

  // Registers, remembers the canvas and hides the twelve templates.
  void Awake() override;
  // Sorts both lists by the spawners' sibling order and builds the rows.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Relationship 0 goes to the friendly list, 1 to the hostile list, other values to neither.
  void Add_To_List(Spawner_CS* spawnerScript);
  // Writes valueString into the spawner's row: scoreType kDurability, kKills or kKilled.
  void Update_Tank_List(Spawner_CS* spawnerScript, int scoreType, const std::string& valueString);

 private:
  void BuildRow(bool friendSide, int index);
  std::string DisplayName(bool friendSide, int index) const;
  bool built_ = false;
  // The row names' texts in the scene's language, read once when the rows are first built (a
  // change of language reloads the scene).
  std::string youLabel_, allyFormat_, enemyFormat_;
};

}  // namespace tb
