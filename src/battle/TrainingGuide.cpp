/*
 * Polls the player's tank each frame and moves a step-by-step training guide forward until its
 * result screen. Start checks the configured text and keys; Update then waits for a live player
 * hub, records the start time, position and targets once, and from there sets flags that are not
 * cleared again. Show is the one place that changes the step after construction, so the trace
 * events, instruction line and result screen stay in line with it.
 */
#include "battle/TrainingGuide.h"

#include <cmath>

#include <fmt/format.h>

#include "core/Game_Controller_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "localization/Language.h"
#include "localization/LocalizedText.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Fire_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(TrainingGuide)

namespace {
// Indexed by step in Show, so the order must match the Step enum.
constexpr const char* kStepNames[] = {"drive", "lock", "fire", "destroy", "done"};

ID_Control_CS* PlayerHub() {
  Game_Controller_CS* controller = Game_Controller_CS::instance.get();
  if (!controller) return nullptr;
  for (const Ref<ID_Control_CS>& ref : controller->idScriptsList) {
    ID_Control_CS* hub = ref.get();
    // A player hub tagged Finish is passed over, so Update returns early and the guide stands
    // still while no other player hub qualifies.
    if (hub && hub->isPlayer && !hub->gameObject().CompareTag(tags::Finish) && hub->bodyTransform) return hub;
  }
  return nullptr;
}

// The translated text of key with {0} and {1} replaced.
std::string Localized(const std::string& key, const std::string& first, const std::string& second) {
  // Without a translation the key itself becomes the text. Only the first occurrence of each mark
  // is replaced.
  std::string text = Language::LoadJson(key).value_or(key);
  for (const auto& [mark, value] : {std::pair<std::string_view, const std::string&>{"{0}", first}, {"{1}", second}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}
}  // namespace

void TrainingGuide::VisitFields(FieldVisitor& v) {
  v.Field("driveDistance", driveDistance);
  v.Field("instruction", instruction);
  v.Field("progressText", progressText);
  v.Field("guideCanvas", guideCanvas);
  v.Field("resultCanvas", resultCanvas);
  v.Field("resultText", resultText);
  v.Field("stepKeys", stepKeys);
  v.Field("progressKey", progressKey);
  v.Field("resultKey", resultKey);
}

void TrainingGuide::Start() {
  if (!instruction) {
    log::Error("{}: TrainingGuide has no instruction text; the guide is removed", gameObject().path());
    Destroy(this);
    return;
  }
  // Show indexes stepKeys with steps 0 to 3, so four keys are required; kDone shows no instruction
  // and needs none.
  if (stepKeys.size() < size_t(kDone)) {
    log::Error("{}: TrainingGuide.stepKeys needs {} keys, has {}; the guide is removed", gameObject().path(), int(kDone),
               stepKeys.size());
    Destroy(this);
    return;
  }
  if (Canvas* canvas = resultCanvas.get()) canvas->SetEnabled(false);
  if (Text* progress = progressText.get()) progress->SetEnabled(false);
}

int TrainingGuide::DestroyedCount() const {
  int destroyed = 0;
  for (const Ref<ID_Control_CS>& target : targets) {
    const ID_Control_CS* hub = target.get();
    // Only live hubs are put into targets, so an empty reference here means the tank has since
    // gone.
    if (!hub || hub->gameObject().CompareTag(tags::Finish)) ++destroyed;
  }
  return destroyed;
}

bool TrainingGuide::StepDone() const {
  switch (step) {
    case kDrive:
      return hasDriven;
    case kLock:
      return hasLocked;
    case kFire:
      return hasFired;
    case kDestroy:
      // With no targets this is 0 >= 0, so the step passes as soon as it is reached.
      return DestroyedCount() >= int(targets.size());
    default:
      return false;
  }
}

void TrainingGuide::Update() {
  if (step == kDone) return;
  ID_Control_CS* player = PlayerHub();
  if (!player) return;
  // The negative start value makes this block run once; hubs added to the list later do not become
  // targets.
  if (startTime < 0) {
    startTime = Time::time();
    startPosition = player->bodyTransform->position();
    if (Game_Controller_CS* controller = Game_Controller_CS::instance.get())
      for (const Ref<ID_Control_CS>& ref : controller->idScriptsList)
        if (ID_Control_CS* hub = ref.get(); hub && hub->relationship == 1) targets.emplace_back(hub);
    Show(kDrive);
  }
  // What the player has done so far, in any order.
  if (glm::length(player->bodyTransform->position() - startPosition) >= driveDistance) hasDriven = true;
  if (const Aiming_Control_CS* aiming = player->aimingScript.get(); aiming && aiming->mode == 2 && aiming->targetTransform)
    hasLocked = true;
  if (const Fire_Control_CS* fire = player->gameObject().GetComponentInChildren<Fire_Control_CS>(); fire && !fire->isLoaded)
    hasFired = true;
  // Every target destroyed ends the training, whatever step was showing.
  if (!targets.empty() && DestroyedCount() >= int(targets.size())) {
    Show(kDone);
    return;
  }
  while (step != kDone && StepDone()) Show(step + 1);
  if (step == kDestroy) ShowProgress(DestroyedCount());
}

void TrainingGuide::Show(int newStep) {
  step = newStep;
  trace::Emit("training_step", {{"step", kStepNames[step]}});
  if (step == kDestroy) ShowProgress(DestroyedCount());
  if (step != kDone) {
    if (LocalizedText* line = instruction.get()) {
      line->key = stepKeys[size_t(step)];
      line->Localize();
    }
    return;
  }
  const float seconds = Time::time() - startTime;
  // Rounding before splitting keeps the seconds below 60: 119.6 becomes 120 and prints 2:00, not
  // 1:60.
  const int whole = int(std::lround(seconds));
  const std::string time = fmt::format("{}:{:02}", whole / 60, whole % 60);
  log::Info("Training complete: {} targets destroyed in {}", targets.size(), time);
  trace::Emit("training_complete", {{"targets", int(targets.size())}, {"seconds", seconds}});
  if (Canvas* canvas = guideCanvas.get()) canvas->SetEnabled(false);
  if (Text* result = resultText.get()) result->SetText(Localized(resultKey, std::to_string(targets.size()), time));
  if (Canvas* canvas = resultCanvas.get()) canvas->SetEnabled(true);
}

void TrainingGuide::ShowProgress(int destroyed) {
  // Update calls this every frame of the destroy step, so unchanged counts stop here. The initial
  // -1 lets a first count of 0 through.
  if (destroyed == destroyedShown) return;
  destroyedShown = destroyed;
  Text* progress = progressText.get();
  if (!progress) return;
  progress->SetEnabled(true);
  progress->SetText(Localized(progressKey, std::to_string(destroyed), std::to_string(targets.size())));
}

}  // namespace tb
