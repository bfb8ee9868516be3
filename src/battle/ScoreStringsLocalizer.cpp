/*
 * Runs once at Start and overwrites five message strings of the score manager on the same object
 * with their translations. Anything that reads those strings before this Start gets the authored
 * text.
 */
#include "battle/ScoreStringsLocalizer.h"

#include "battle/Score_Manager_CS.h"
#include "localization/Language.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(ScoreStringsLocalizer)

void ScoreStringsLocalizer::VisitFields(FieldVisitor& v) {
  v.Field("clearKey", clearKey);
  v.Field("failedKey", failedKey);
  v.Field("startKey", startKey);
  v.Field("gotKey", gotKey);
  v.Field("lostKey", lostKey);
}

void ScoreStringsLocalizer::Start() {
  Score_Manager_CS* score = GetComponent<Score_Manager_CS>();
  if (!score) {
    log::Warning("{}: ScoreStringsLocalizer has no Score_Manager_CS on its object", gameObject().path());
    return;
  }
  // Writes straight into the score manager's field through target, and only when the table has a
  // non-empty text; an empty entry counts as missing.
  auto translate = [&](const std::string& key, std::string& target) {
    if (std::optional<std::string> value = Language::LoadJson(key); value && !value->empty()) {
      target = std::move(*value);
      return;
    }
    log::Error("Couldn't find '{}/{}' in {} file! ({})", Language::GetLanguage(), key, Language::jsonFileName,
               gameObject().name());
  };
  // The keys are handled independently, so one that is missing does not keep the others from being
  // translated.
  translate(clearKey, score->clearString);
  translate(failedKey, score->failedString);
  translate(startKey, score->startString);
  translate(gotKey, score->gotFormat);
  translate(lostKey, score->lostFormat);
}

}  // namespace tb
