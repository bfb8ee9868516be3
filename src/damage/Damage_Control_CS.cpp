/*
 * Keeps a tank's hit points and turns three causes of loss into one destruction sequence.
 * Get_ID_Script must deliver the hull before Start, which sets the hit points and opens the
 * invincible period. Get_Damage and Get_Recovery then change currentDurability and pass it on to
 * the score manager and the floating text, while Update watches height and roll. All causes meet
 * in Start_Destroying, whose broadcast comes back to Destroyed_Linkage here for the clean-up.
 * isDead makes that path run once.
 */
#include "damage/Damage_Control_CS.h"

#include <cmath>

#include "core/ID_Control_CS.h"
#include "damage/Damage_Display_CS.h"
#include "damage/ScoreLink.h"
#include "damage/Warning_Image_CS.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/math/MathUtil.h"
#include "platform/scenes/Prefabs.h"

namespace tb {

TB_DEFINE_COMPONENT(Damage_Control_CS,
                    .messages = {TB_MESSAGE(Damage_Control_CS, Get_ID_Script),
                                 TB_MESSAGE(Damage_Control_CS, Destroyed_Linkage),
                                 TB_MESSAGE(Damage_Control_CS, Pause),
                                 TB_MESSAGE(Damage_Control_CS, Get_Recovery)},
                    .routines = {TB_ROUTINE(Damage_Control_CS, Invincible_Timer)})

namespace {
// The computer player lives with the AI; its wake-up routine is started by name.
constexpr std::string_view kWakeUpRoutine = "Wake_Up_Timer";
}  // namespace

void Damage_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("durability", durability);
  v.Field("destroyedPrefab", destroyedPrefab);
  v.Field("dyingPrefab", dyingPrefab);
  v.Field("dyingRate", dyingRate);
  v.Field("textPrefab", textPrefab);
  v.Field("canvasName", canvasName);
  v.Field("killHight", killHight);
}

// A null script leaves bodyTransform unset, which makes Initialize remove the component.
void Damage_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  isPlayer = idScript->isPlayer;
  bodyTransform = idScript->bodyTransform;
  aiScript = idScript->aiScript;
}

void Damage_Control_CS::Start() { Initialize(); }

void Damage_Control_CS::Initialize() {
  if (!bodyTransform) {
    log::Error("{}: Damage_Control_CS is not part of a linked tank (no hull from \"Get_ID_Script\"); it is removed",
               gameObject().path());
    Destroy(this);
    return;
  }
  // Read once, so a later change in the score manager does not reach this tank.
  if (ScoreLink* score = ScoreLink::Manager()) killHight = score->Get_Kill_Hight();
  // Both values are copied from durability here, so a spawner has to write durability before this
  // step; later writes to it have no effect.
  initialDurability = currentDurability = durability;
  Report_Durability();

  // A tank with infinite durability gets no text, as its share of remaining hit points could not
  // be worked out.
  if (textPrefab && !canvasName.empty() && initialDurability != kInfinity) {
    GameObject* canvas = GameObject::Find(canvasName);
    if (!canvas) {
      log::Warning("{} cannot be found in the scene.", canvasName);
    } else if (GameObject* text = Instantiate(textPrefab, Vector3(0.0f), kIdentity, &canvas->transform())) {
      displayScript = text->GetComponent<Damage_Display_CS>();
      if (Damage_Display_CS* display = displayScript.get()) {
        display->targetTransform = bodyTransform;
        display->isPlayer = isPlayer;
      } else {
        log::Warning("{}: the text template {} has no Damage_Display_CS; no floating text is shown",
                     gameObject().path(), textPrefab.name());
      }
    }
  }
  StartRoutine(Invincible_Timer(invincibleSeconds));
}

Routine Damage_Control_CS::Invincible_Timer(float duration) {
  isInvincible = true;
  co_await WaitForSeconds(duration);
  isInvincible = false;
}

// Rounds up, so a living tank with 0.4 points left is reported as 1 and not as 0.
void Damage_Control_CS::Report_Durability() const {
  if (!spawnerScript) return;
  if (ScoreLink* score = ScoreLink::Manager())
    score->Update_Current_Durability(spawnerScript, std::ceil(currentDurability), initialDurability);
}

// With 300 points, a hit of 250 leaves 50 and returns false; a further hit of 60 is clamped to 0,
// starts the destruction and returns true.
bool Damage_Control_CS::Get_Damage(float damageValue) {
  if (isDead) return false;
  // Has to come before the invincibility test, or hits in the first seconds would not wake the
  // computer player. The script is handled as a plain Component and its routine is started by
  // name.
  if (auto* ai = dynamic_cast<Component*>(detail::Resolve(aiScript.handle()))) ai->StartRoutine(kWakeUpRoutine);
  if (isInvincible) return false;

  currentDurability = Clamp(currentDurability - damageValue, 0.0f, initialDurability);
  Report_Durability();
  // Returns before the text, warning and effect steps, because the broadcast has already started
  // removing the text and any damage effect.
  if (currentDurability <= 0) {
    Start_Destroying();
    return true;
  }
  if (Damage_Display_CS* display = displayScript.get()) display->Get_Damage(currentDurability, initialDurability);
  if (isPlayer) {
    if (Warning_Image_CS* warning = Warning_Image_CS::instance.get()) warning->StartRoutine(warning->Hit_Warning());
  }
  // With 300 points and a rate of 0.3 the effect starts below 90. The dyingObject test keeps later
  // hits from adding a second one.
  if (!dyingObject && currentDurability < initialDurability * dyingRate) Show_Dying_Effect();
  return false;
}

void Damage_Control_CS::Show_Dying_Effect() {
  Transform* hull = bodyTransform.get();
  if (!dyingPrefab || !hull) return;
  // Parented to the hull, so the effect moves with the tank.
  dyingObject = Instantiate(dyingPrefab, hull->position(), kIdentity, hull);
}

void Damage_Control_CS::Get_Recovery(float recoveryValue) {
  if (isDead) return;
  currentDurability = Clamp(currentDurability + recoveryValue, 0.0f, initialDurability);
  Report_Durability();
  if (Damage_Display_CS* display = displayScript.get()) display->Get_Damage(currentDurability, initialDurability);
  // At exactly the threshold neither this test nor the one in Get_Damage holds, so the effect
  // keeps its current state.
  if (GameObject* effect = dyingObject.get(); effect && currentDurability > initialDurability * dyingRate) {
    Destroy(effect);
    // Emptied at once so that the next hit below the threshold can create a new effect.
    dyingObject.Reset();
  }
}

// Neither isInvincible nor the durability is consulted, so a fall or a rollover also destroys a
// fresh tank or one with infinite durability.
void Damage_Control_CS::Update() {
  if (isDead) return;
  Transform* hull = bodyTransform.get();
  if (!hull) return;
  if (hull->position().y < killHight) {
    Start_Destroying();
    return;
  }
  // Roll is the hull's local z angle; the comparison is strict, so exactly 90 degrees is still
  // accepted.
  if (std::fabs(Fold(hull->localEulerAngles().z)) > 90) Start_Destroying();
}

void Damage_Control_CS::Start_Destroying() {
  if (isDead) return;
  // Set before the report and the broadcast, so a call made by one of their receivers returns at
  // once and the loss is counted once.
  isDead = true;
  if (spawnerScript) {
    if (ScoreLink* score = ScoreLink::Manager()) score->Update_Killed_Count(spawnerScript);
  }
  GameObject& root = transform().root().gameObject();
  if (trace::Listening()) trace::Emit("destroyed", {{"tank", root.name()}, {"isPlayer", isPlayer}});
  root.BroadcastMessage(linkage::Destroyed_Linkage);
}

// Reached through the broadcast from Start_Destroying. The wreck effect is a child of the hull and
// outlives this component.
void Damage_Control_CS::Destroyed_Linkage() {
  if (Transform* hull = bodyTransform.get(); hull && destroyedPrefab)
    Instantiate(destroyedPrefab, hull->position(), kIdentity, hull);
  if (Damage_Display_CS* display = displayScript.get()) Destroy(&display->gameObject());
  if (GameObject* effect = dyingObject.get()) Destroy(effect);
  Destroy(this);
}

// Covers a tank that is removed without having been destroyed, where Destroyed_Linkage never ran.
void Damage_Control_CS::OnDestroy() {
  if (Damage_Display_CS* display = displayScript.get()) Destroy(&display->gameObject());
}

// Get_Damage and Get_Recovery do not check the enabled state, so direct calls still change the
// durability during a pause.
void Damage_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
