/*
 * Polls the score manager each frame until the mission has finished, then writes the headline and
 * its colour a single time, with an English fallback when the language table yields nothing.
 */
#include "battle/ResultTitle.h"

#include "battle/Score_Manager_CS.h"
#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(ResultTitle)

void ResultTitle::VisitFields(FieldVisitor& v) {
  v.Field("victoryKey", victoryKey);
  v.Field("defeatKey", defeatKey);
  v.Field("victoryColor", victoryColor);
  v.Field("defeatColor", defeatColor);
}

void ResultTitle::Update() {
  if (shown_) return;
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  if (!score || !score->isFinished) return;
  // Set before the label is looked up, so an object without a Text is warned about once and not
  // every frame.
  shown_ = true;
  // With a goal of 10, enemy losses of 10 or 12 count as won and 9 as lost.
  const bool won = score->enemyTotalKilled >= score->requiredKillCount;
  Text* label = GetComponent<Text>();
  if (!label) {
    log::Warning("{}: ResultTitle has no Text on its object", gameObject().path());
    return;
  }
  const std::string& key = won ? victoryKey : defeatKey;
  if (std::optional<std::string> value = Language::LoadJson(key); value && !value->empty()) {
    label->SetText(std::move(*value));
  } else {
    log::Error("Couldn't find '{}/{}' in {} file! ({})", Language::GetLanguage(), key, Language::jsonFileName,
               gameObject().name());
    label->SetText(won ? "Victory" : "Defeat");
  }
  label->SetColor(won ? victoryColor : defeatColor);
}

}  // namespace tb
