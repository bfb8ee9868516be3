/*
 * Keeps one tally per registered spawner and turns reported losses into the end of the mission.
 * Start resets the counter bars and launches the opening routine; later reports look up their
 * tally through Find, change it and, for durability, kills and deaths, pass new text to the tank
 * list. A death goes further: its cost reaches Update_Total_Killed, which compares both side
 * totals with the goal and starts Ending_Effects. That routine sets isFinished, after which the
 * per-spawner reports return early. The other singletons used here are optional: each use is
 * skipped when the instance is null.
 */
#include "battle/Score_Manager_CS.h"

#include <cmath>

#include <fmt/format.h>

#include "battle/Audio_Manager_CS.h"
#include "battle/KillCounter_CS.h"
#include "battle/Message_Motion_CS.h"
#include "battle/Spawner_CS.h"
#include "battle/Tank_List_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "core/Game_Controller_CS.h"
#include "platform/input/Cursor.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextFormat.h"

namespace tb {

TB_DEFINE_COMPONENT(Score_Manager_CS, .routines = {TB_ROUTINE(Score_Manager_CS, Opening_Effects),
                                                   TB_ROUTINE(Score_Manager_CS, Ending_Effects)})

void Score_Manager_CS::VisitFields(FieldVisitor& v) {
  v.Field("requiredKillCount", requiredKillCount);
  v.Field("killHight", killHight);
  v.Field("messageScript", messageScript);
  v.Field("clearString", clearString);
  v.Field("failedString", failedString);
  v.Field("startString", startString);
  v.Field("gotFormat", gotFormat);
  v.Field("lostFormat", lostFormat);
  v.Field("friendColor", friendColor);
  v.Field("enemyColor", enemyColor);
  v.Field("ceaseFire", ceaseFire);
  v.Field("startCanvases", startCanvases);
  v.Field("resultCanvases", resultCanvases);
}

void Score_Manager_CS::Awake() {
  // Set in Awake because Spawner_CS::Start looks here to register; a spawner that finds no
  // instance at that moment does not try again.
  instance = this;
  ScoreLink::Publish(*this, *this);
}

void Score_Manager_CS::Start() {
  if (KillCounter_CS* counter = KillCounter_CS::instance.get()) {
    // The first argument selects the bar: true is the friendly side, matching the relationship ==
    // 0 test in Update_Total_Killed.
    counter->Update_KillCounter(true, requiredKillCount, 0, 0);
    counter->Update_KillCounter(false, requiredKillCount, 0, 0);
  }
  StartRoutine(Opening_Effects());
}

// Linear search that compares handles. The result points into tanksDictionary, so a later
// Get_Spawner can invalidate it by growing the vector; use it at once and do not store it.
ScoreProp* Score_Manager_CS::Find(const Spawner_CS* spawnerScript) {
  if (!spawnerScript) return nullptr;
  for (Entry& e : tanksDictionary)
    if (e.spawner.handle() == spawnerScript->handle()) return &e.score;
  return nullptr;
}

void Score_Manager_CS::Get_Spawner(Spawner_CS* spawnerScript) {
  // The Find test makes a repeated registration a no-op, so a spawner keeps its tally and is not
  // given a second row in the tank list.
  if (!spawnerScript || Find(spawnerScript)) return;
  tanksDictionary.push_back({spawnerScript, ScoreProp{}});
  if (Tank_List_CS* list = Tank_List_CS::instance.get()) list->Add_To_List(spawnerScript);
}

void Score_Manager_CS::Update_Current_Durability(const Ref<Spawner_CS>& spwanerScript, float currentDurability,
                                                 float initialDurability) {
  if (isFinished) return;
  ScoreProp* score = Find(spwanerScript.get());
  if (!score) return;
  score->currentDurability = currentDurability;
  // Rounding up keeps a damaged tank from reading 0 while it still has something left: 0.2 is
  // shown as 1. The initial value is only displayed, not stored in the tally.
  if (Tank_List_CS* list = Tank_List_CS::instance.get())
    list->Update_Tank_List(spwanerScript.get(), Tank_List_CS::kDurability,
                           fmt::format("{} / {}", std::ceil(currentDurability), initialDurability));
}

// Touches the shooter's own tally only. The side totals that decide the mission grow from deaths,
// in Update_Killed_Count.
void Score_Manager_CS::Update_Kills_Count(const Ref<Spawner_CS>& spwanerScript) {
  if (isFinished) return;
  ScoreProp* score = Find(spwanerScript.get());
  if (!score) return;
  score->killsCount++;
  if (Tank_List_CS* list = Tank_List_CS::instance.get())
    list->Update_Tank_List(spwanerScript.get(), Tank_List_CS::kKills, std::to_string(score->killsCount));
}

void Score_Manager_CS::Update_Killed_Count(const Ref<Spawner_CS>& spwanerScript) {
  if (isFinished) return;
  ScoreProp* score = Find(spwanerScript.get());
  if (!score) return;
  score->killedCount++;
  if (Tank_List_CS* list = Tank_List_CS::instance.get())
    list->Update_Tank_List(spwanerScript.get(), Tank_List_CS::kKilled, std::to_string(score->killedCount));
  // Find has already rejected an empty reference, so the dereference is reached only with a
  // spawner present. The side is charged the cost, not one tank: a tank of cost 3 adds 1 to
  // killedCount and 3 to its side's total.
  Update_Total_Killed(spwanerScript->relationship, spwanerScript->cost);
}

// Adds the loss first, then refreshes the counter, then tests the goals, so the bar already
// includes the deciding loss. With a goal of 10 and a hostile total of 8, losing a hostile tank of
// cost 3 gives 11 and starts the victory ending; the points message is skipped because of the
// return.
void Score_Manager_CS::Update_Total_Killed(int relationship, int count) {
  if (relationship == 0) friendTotalKilled += count;
  else if (relationship == 1) enemyTotalKilled += count;
  if (KillCounter_CS* counter = KillCounter_CS::instance.get())
    counter->Update_KillCounter(relationship == 0, requiredKillCount, enemyTotalKilled, friendTotalKilled);
  if (enemyTotalKilled >= requiredKillCount) {
    StartRoutine(Ending_Effects(true));
    return;
  }
  if (friendTotalKilled >= requiredKillCount) {
    StartRoutine(Ending_Effects(false));
    return;
  }
  // The message takes the colour of the side that benefits: a hostile loss of cost 3 reads "Got 3
  // pts" in friendColor with the default format.
  if (relationship == 1) ShowMessage(FormatIndexed(gotFormat, count), 1, friendColor);
  else if (relationship == 0) ShowMessage(FormatIndexed(lostFormat, count), 1, enemyColor);
}

// Shots and hits are only counted; unlike kills and deaths they write nothing to the tank list.
void Score_Manager_CS::Update_Shots_Count(const Ref<Spawner_CS>& spwanerScript) {
  if (isFinished) return;
  if (ScoreProp* score = Find(spwanerScript.get())) ++score->shotsCount;
}

void Score_Manager_CS::Update_Hits_Count(const Ref<Spawner_CS>& spwanerScript) {
  if (isFinished) return;
  if (ScoreProp* score = Find(spwanerScript.get())) ++score->hitsCount;
}

// Returns the first match in registration order. Entries outlive their spawners, since nothing
// here erases them, so each reference is checked before isPlayer is read.
const ScoreProp* Score_Manager_CS::PlayerScore() const {
  for (const Entry& e : tanksDictionary)
    if (const Spawner_CS* spawner = e.spawner.get(); spawner && spawner->isPlayer) return &e.score;
  return nullptr;
}

void Score_Manager_CS::ShowMessage(const std::string& text, float seconds, const Color& color) {
  if (Message_Motion_CS* display = messageScript.get()) display->Show_Message(text, seconds, color);
}

// An empty slot is logged and skipped, and the remaining canvases are still switched. The field
// name serves only that warning, which appears once per call, so an empty start slot is reported
// on both show and hide.
void Score_Manager_CS::ShowCanvases(const std::vector<Ref<Canvas>>& canvases, const char* field, bool show) {
  for (size_t i = 0; i < canvases.size(); ++i) {
    if (Canvas* canvas = canvases[i].get())
      canvas->SetEnabled(show);
    else
      log::Warning("{}: Score_Manager_CS.{}[{}] is empty", gameObject().path(), field, i);
  }
}

void Score_Manager_CS::OrderCeaseFire() {
  if (AI_Headquaters_CS* headquarters = AI_Headquaters_CS::instance.get()) headquarters->Cease_Fire();
}

// Timeline in seconds from the start: message and music at 0.5, canvases shown at 2, hidden at 4,
// when pausing is allowed again.
Routine Score_Manager_CS::Opening_Effects() {
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get()) controller->allowPause = false;
  trace::Emit("mission_start", {{"requiredKillCount", requiredKillCount}});
  co_await WaitForSeconds(0.5);
  ShowMessage(startString, 1, friendColor);
  // Taken after the first wait, so battleSeconds leaves out the half second before the message.
  startTime = Time::time();
  // Runs as a routine of the music object and is not awaited, so it does not delay the steps
  // below.
  if (Audio_Manager_CS* music = Audio_Manager_CS::instance.get()) music->StartRoutine(music->Start_Music(0.5f));
  co_await WaitForSeconds(1.5);
  ShowCanvases(startCanvases, "startCanvases", true);
  co_await WaitForSeconds(2);
  ShowCanvases(startCanvases, "startCanvases", false);
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get()) controller->allowPause = true;
}

Routine Score_Manager_CS::Ending_Effects(bool hasWon) {
  // isFinished stays false across this wait, so further deaths reported before the routine resumes
  // still enter the totals that are traced below.
  co_await NextFrame();
  // One ending per mission, even when a second decision arrives within the frame.
  if (isFinished) co_return;
  isFinished = true;
  battleSeconds = Time::time() - startTime;
  trace::Emit("mission_end", {{"won", hasWon}, {"friendTotalKilled", friendTotalKilled},
                              {"enemyTotalKilled", enemyTotalKilled}});
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get()) controller->allowPause = false;
  Cursor::SetLockState(CursorLockMode::None);
  Cursor::SetVisible(true);
  // Respawn tests enabled() after its timed wait, so a spawner still counting down its interval
  // ends there without creating a tank.
  for (Spawner_CS* spawner : World::Current().FindObjectsOfType<Spawner_CS>()) spawner->SetEnabled(false);
  if (ceaseFire) OrderCeaseFire();
  if (hasWon) ShowMessage(clearString, 3, friendColor);
  else ShowMessage(failedString, 3, enemyColor);
  if (Audio_Manager_CS* music = Audio_Manager_CS::instance.get()) {
    if (hasWon) music->StartRoutine(music->Play_Victory(0.5f));
    else music->StartRoutine(music->Play_Defeat(0.5f));
  }
  // Matches the 3 seconds given to the closing message, so the result canvases follow it.
  co_await WaitForSeconds(3);
  ShowCanvases(resultCanvases, "resultCanvases", true);
}

}  // namespace tb
