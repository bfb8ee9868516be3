/*
 * Checks every frame whether the score manager has finished the mission, then builds the four-line
 * text a single time and does nothing from then on. Each line goes through Line, which joins a
 * translated or English pattern with its figure.
 */
#include "battle/ResultFigures.h"

#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "battle/Score_Manager_CS.h"
#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(ResultFigures)

namespace {
// The table's line for key with "{0}" replaced by figure; the English line when the table has none.
std::string Line(std::string_view key, std::string_view english, const std::string& figure) {
  std::string line = Language::LoadJson(key).value_or(std::string());
  // An empty table entry is treated like a missing one.
  if (line.empty()) line = english;
  // The search restarts at the beginning after each replacement, so figure must not contain "{0}"
  // itself; the numbers passed below never do.
  for (size_t at; (at = line.find("{0}")) != std::string::npos;) line.replace(at, 3, figure);
  return line;
}
}  // namespace

void ResultFigures::Update() {
  if (shown_) return;
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  if (!score || !score->isFinished) return;
  // Set before the Text is looked up, so a missing Text is logged once and not on every frame.
  shown_ = true;
  Text* label = GetComponent<Text>();
  if (!label) {
    log::Warning("{}: ResultFigures has no Text on its object", gameObject().path());
    return;
  }
  // Stands in when the player has no score record, so the figures read as zeros.
  const ScoreProp none;
  const ScoreProp& player = score->PlayerScore() ? *score->PlayerScore() : none;
  // Rounded to the nearest percent: 7 hits of 9 shots is 77.8, shown as 78. Without shots it is 0,
  // which avoids a division by zero.
  const int accuracy = player.shotsCount > 0 ? int(std::lround(100.0 * player.hitsCount / player.shotsCount)) : 0;
  // Fractions of a second are dropped: 125.9 becomes 125 and is shown as "2:05".
  const int seconds = int(score->battleSeconds);
  label->SetText(Line("result.kills", "Your kills: {0}", std::to_string(player.killsCount)) + "\n" +
                 Line("result.losses", "Losses of your side: {0}", std::to_string(score->friendTotalKilled)) + "\n" +
                 Line("result.accuracy", "Accuracy: {0} %", std::to_string(accuracy)) + "\n" +
                 Line("result.time", "Time: {0}", fmt::format("{}:{:02}", seconds / 60, seconds % 60)));
}

}  // namespace tb
