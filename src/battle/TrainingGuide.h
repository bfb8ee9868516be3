#pragma once
// The training ground's guided sequence: one instruction at a time (drive, lock on, fire,
// destroy every target), each step done when the player has done it, then a result screen with
// the time taken. What the player does counts in any order: a step already done when it comes up
// is passed at once, and destroying every target ends the training whatever step was showing.
// The targets are the tanks of the hostile side (relationship 1) present when the player's tank
// first appears; a target counts as destroyed once its root carries the tag "Finish" or it is
// gone.
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Canvas;
class ID_Control_CS;
class LocalizedText;
class Text;

class TrainingGuide : public Component {
  TB_COMPONENT(TrainingGuide, Component)
 public:
  enum Step { kDrive = 0, kLock, kFire, kDestroy, kDone };

  // Per-scene values.
  float driveDistance = 12;       // metres the player's tank must move for the first step
  Ref<LocalizedText> instruction;  // the instruction line; its key is set per step
  Ref<Text> progressText;          // "targets destroyed" line of the last step
  Ref<Canvas> guideCanvas;         // the instruction's canvas, hidden at the end
  Ref<Canvas> resultCanvas;        // shown at the end
  Ref<Text> resultText;            // the result line: targets and time
  // Language keys: one instruction per step, the progress and result lines ("{0}" and "{1}"
  // stand for the numbers; the result's "{1}" is the time as m:ss).
  std::vector<std::string> stepKeys{"training.step_drive", "training.step_lock", "training.step_fire",
                                    "training.step_destroy"};
  std::string progressKey = "training.progress";
  std::string resultKey = "training.result";

  // Run-time state.
  int step = kDrive;
  std::vector<Ref<ID_Control_CS>> targets;
  Vector3 startPosition{0.0f};
  float startTime = -1;  // scaled time at which the player's tank appeared; -1 before
  bool hasDriven = false;  // the player's hull has been driveDistance from where it started
  bool hasLocked = false;
  bool hasFired = false;
  int destroyedShown = -1;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  int DestroyedCount() const;

 private:
  bool StepDone() const;
  void Show(int newStep);
  void ShowProgress(int destroyed);
};

}  // namespace tb
