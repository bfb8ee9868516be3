/*
 * Builds the on-screen table of spawn points by copying template texts, then keeps its changing
 * cells up to date. Add_To_List collects spawners into one list per side; Start sorts the lists,
 * loads the name texts and builds the rows, and from then on a new spawner gets its row at once.
 * Update_Tank_List finds a spawner's index in its side's list and writes to the text row at the
 * same index. The spawner lists and text lists must therefore stay parallel: once rows exist,
 * removing or reordering entries would send values to the wrong row.
 */
#include "battle/Tank_List_CS.h"

#include <algorithm>

#include <fmt/format.h>

#include "battle/Spawner_CS.h"
#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/scenes/ObjectWriter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(Tank_List_CS, .executionOrder = Tank_List_CS::kExecutionOrder)

void Tank_List_CS::VisitFields(FieldVisitor& v) {
  v.Field("friendNameText", friendNameText);
  v.Field("friendCostText", friendCostText);
  v.Field("friendAPText", friendAPText);
  v.Field("friendHPText", friendHPText);
  v.Field("friendKillsText", friendKillsText);
  v.Field("friendKilledText", friendKilledText);
  v.Field("enemyNameText", enemyNameText);
  v.Field("enemyCostText", enemyCostText);
  v.Field("enemyAPText", enemyAPText);
  v.Field("enemyHPText", enemyHPText);
  v.Field("enemyKillsText", enemyKillsText);
  v.Field("enemyKilledText", enemyKilledText);
}

void Tank_List_CS::Awake() {
  instance = this;
  thisCanvas = GetComponentInParent<Canvas>();
  for (Ref<Text>* t : {&friendNameText, &friendCostText, &friendAPText, &friendHPText, &friendKillsText,
                       &friendKilledText, &enemyNameText, &enemyCostText, &enemyAPText, &enemyHPText,
                       &enemyKillsText, &enemyKilledText}) {
    if (Text* text = t->get()) text->SetEnabled(false);
  }
}

void Tank_List_CS::Start() {
  // Ascending sibling order; spawners removed meanwhile drop out.
  auto sortBySibling = [](std::vector<Ref<Spawner_CS>>& list) {
    // Has to precede the sort, whose comparison dereferences both references. Erasing is harmless
    // here because no rows have been built yet.
    std::erase_if(list, [](const Ref<Spawner_CS>& s) { return !s; });
    // Stable, so spawners with equal sibling indices, possible under different parents, keep their
    // registration order.
    std::stable_sort(list.begin(), list.end(), [](const Ref<Spawner_CS>& a, const Ref<Spawner_CS>& b) {
      return a->transform().GetSiblingIndex() < b->transform().GetSiblingIndex();
    });
  };
  sortBySibling(friendSpawnerList);
  sortBySibling(enemySpawnerList);
  // A missing key and an empty text both give the English fallback.
  auto text = [](std::string_view key, std::string_view fallback) {
    std::optional<std::string> value = Language::LoadJson(key);
    return value && !value->empty() ? *value : std::string(fallback);
  };
  // These three must be loaded before the first BuildRow, since DisplayName reads them.
  youLabel_ = text("hud.tank_list.you", "You");
  allyFormat_ = text("hud.tank_list.ally", "Ally {0}");
  enemyFormat_ = text("hud.tank_list.enemy", "Enemy {0}");
  for (size_t i = 0; i < friendSpawnerList.size(); ++i) BuildRow(true, int(i));
  for (size_t i = 0; i < enemySpawnerList.size(); ++i) BuildRow(false, int(i));
  // Set only after the loops. Until then Add_To_List just appends, and the loops above build those
  // rows; building them earlier as well would double them.
  built_ = true;
}

void Tank_List_CS::Add_To_List(Spawner_CS* spawnerScript) {
  if (!spawnerScript) return;
  std::vector<Ref<Spawner_CS>>* list = spawnerScript->relationship == 0   ? &friendSpawnerList
                                       : spawnerScript->relationship == 1 ? &enemySpawnerList
                                                                          : nullptr;
  if (!list) return;
  list->emplace_back(spawnerScript);
  // The new spawner is the last entry, so its index is size - 1. Late arrivals are not sorted in,
  // which leaves existing rows where they are.
  if (built_) BuildRow(list == &friendSpawnerList, int(list->size() - 1));
}

// Numbers count only the computer-driven spawners up to and including this one. In a friendly list
// of ally, player, ally, the entry at index 2 becomes "Ally 2", because the player uses no number.
std::string Tank_List_CS::DisplayName(bool friendSide, int index) const {
  const std::vector<Ref<Spawner_CS>>& list = friendSide ? friendSpawnerList : enemySpawnerList;
  if (list[size_t(index)]->isPlayer) return youLabel_;
  int number = 0;
  for (int i = 0; i <= index; ++i) number += !list[size_t(i)]->isPlayer;
  // The pattern comes from the language table at run time, so fmt::runtime is needed to bypass the
  // compile-time format check.
  return fmt::format(fmt::runtime(friendSide ? allyFormat_ : enemyFormat_), number);
}

// Fills one row column by column. The two template arrays and the values share one column order,
// and cells 3 to 5 are the ones kept for updates, so a change of order has to be made in all of
// them.
void Tank_List_CS::BuildRow(bool friendSide, int index) {
  const Spawner_CS* spawner = (friendSide ? friendSpawnerList : enemySpawnerList)[size_t(index)].get();
  std::vector<TextListProp>& rows = friendSide ? friendTextList : enemyTextList;
  const Ref<Text>* templates[6] = {&friendNameText, &friendCostText, &friendAPText,
                                   &friendHPText,   &friendKillsText, &friendKilledText};
  const Ref<Text>* enemyTemplates[6] = {&enemyNameText, &enemyCostText, &enemyAPText,
                                        &enemyHPText,   &enemyKillsText, &enemyKilledText};
  // Durability starts as the plain setting, such as "100"; the first report from the score manager
  // replaces it with the "current / initial" form.
  const std::string values[6] = {DisplayName(friendSide, index),
                                 std::to_string(spawner->cost),
                                 fmt::format("{}", spawner->attackForce),
                                 fmt::format("{}", spawner->durability),
                                 "0",
                                 "0"};
  Text* cells[6] = {};
  for (int c = 0; c < 6; ++c) {
    Text* source = (friendSide ? templates : enemyTemplates)[c]->get();
    if (!source) continue;
    auto* sourceRect = dynamic_cast<RectTransform*>(&source->transform());
    GameObject* copy = Instantiate(source->gameObject(), source->transform().parent());
    if (!copy) continue;
    Text* cell = copy->GetComponent<Text>();
    cell->SetText(values[c]);
    // Awake disabled the template, so the copy has to be switched on explicitly.
    cell->SetEnabled(true);
    if (sourceRect) {
      // Row index rows below the template, in canvas units (the canvas scale applies on top).
      const float height = sourceRect->rect().height;
      // With a template at y = -20 and a height of 30, row 2 lands at -20 - 2 * 30 = -80.
      if (auto* rect = dynamic_cast<RectTransform*>(&copy->transform()))
        rect->SetAnchoredPosition(sourceRect->anchoredPosition() - Vector2(0, float(index) * height));
      // The parent is sized to hold all rows so far: at index 2 and height 30 it becomes 90. Rows
      // are built in ascending order, so the last one leaves the final size.
      if (auto* parentRect = dynamic_cast<RectTransform*>(sourceRect->parent()))
        parentRect->SetSizeWithCurrentAnchors(RectAxis::Vertical, height * float(index + 1));
    }
    cells[c] = cell;
  }
  // Pushed even when templates were missing and some cells are null, so that row and spawner
  // indices still agree.
  rows.push_back({cells[3], cells[4], cells[5]});
}

void Tank_List_CS::Update_Tank_List(Spawner_CS* spawnerScript, int scoreType, const std::string& valueString) {
  if (!spawnerScript) return;
  std::vector<Ref<Spawner_CS>>* list = spawnerScript->relationship == 0   ? &friendSpawnerList
                                       : spawnerScript->relationship == 1 ? &enemySpawnerList
                                                                          : nullptr;
  if (!list) return;
  std::vector<TextListProp>& rows = list == &friendSpawnerList ? friendTextList : enemyTextList;
  // Bounded by both lists because spawners may register before any row exists; a report arriving
  // then is dropped.
  for (size_t i = 0; i < list->size() && i < rows.size(); ++i) {
    if ((*list)[i].handle() != spawnerScript->handle()) continue;
    const TextListProp& row = rows[i];
    // An unknown scoreType falls through to killedText here, and the range test below keeps it
    // from being written. The same test skips a cell whose template was missing.
    const Ref<Text>& cell = scoreType == kDurability ? row.hpText : scoreType == kKills ? row.killsText : row.killedText;
    if (scoreType >= kDurability && scoreType <= kKilled && cell) cell->SetText(valueString);
    return;
  }
}

}  // namespace tb
