/*
 * Runs the shot cycle of one gun. Get_ID_Script delivers the tank's links, Initialize uses them to
 * attach an input component, and Update polls that input while isLoaded is set. The input decides
 * and calls Fire back on this component; Fire starts Reload, which clears isLoaded, so polling
 * rests until the timer sets it again. Get_ID_Script has to run before Start, because the choice
 * of input and the link to the reload indicator depend on aiScript and isPlayer.
 */
#include "weapons/Fire_Control_CS.h"

#include "core/ClassLookup.h"
#include "core/Fire_Control_Input_00_Base_CS.h"
#include "core/ID_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "weapons/Barrel_Control_CS.h"
#include "weapons/Fire_Control_Input_02_Mobile_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/Reloading_Circle_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Fire_Control_CS,
                    .messages = {TB_MESSAGE(Fire_Control_CS, Get_ID_Script), TB_MESSAGE(Fire_Control_CS, Fire),
                                 TB_MESSAGE(Fire_Control_CS, Destroyed_Linkage), TB_MESSAGE(Fire_Control_CS, Pause)},
                    .routines = {TB_ROUTINE(Fire_Control_CS, Reload)})

namespace {
// The computer player's trigger lives with the AI; it is attached by class name so the weapons
// do not depend on the AI.
constexpr std::string_view kAiInputClass = "Fire_Control_Input_99_AI_CS";
}  // namespace

void Fire_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("reloadTime", reloadTime);
  v.Field("recoilForce", recoilForce);
  v.Field("useReloadingCircle", useReloadingCircle);
}

void Fire_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  isPlayer = idScript->isPlayer;
  bodyRigidbody = idScript->bodyRigidbody;
  aimingControlScript = idScript->aimingScript;
  fireSpawnScript = idScript->fireSpawnScript;
  aiScript = idScript->aiScript;
}

// Tests the raw handle, so AI_Control_CS need not be a complete type here.
bool Fire_Control_CS::hasAiScript() const { return detail::Resolve(aiScript.handle()) != nullptr; }

void Fire_Control_CS::Start() { Initialize(); }

void Fire_Control_CS::Initialize() {
  thisTransform = &transform();
  Transform* turret = transform().parent();
  // The search starts at the parent so that a barrel mounted beside the cannon is found too; a
  // cannon without a parent searches from its own object.
  barrelScript = (turret ? turret->gameObject() : gameObject()).GetComponentInChildren<Barrel_Control_CS>();
  Set_Input_Script();
  if (Fire_Control_Input_00_Base_CS* input = inputScript.get()) input->Prepare(this);
  if (isPlayer && useReloadingCircle) {
    if (Reloading_Circle_CS* circle = Reloading_Circle_CS::instance.get()) circle->fireControlScript = this;
  }
}

void Fire_Control_CS::Set_Input_Script() {
  Component* added = nullptr;
  if (hasAiScript()) {
    const ClassInfo* ai = ClassLookup::Find(kAiInputClass);
    // Without the class inputScript stays empty, and Update then finds no input to poll.
    if (!ai) {
      log::Error("{}: the tank is computer-driven but {} is not part of this program; the gun gets no trigger",
                 gameObject().path(), kAiInputClass);
      return;
    }
    added = gameObject().AddComponent(*ai);
  } else {
    added = gameObject().AddComponent<Fire_Control_Input_02_Mobile_CS>();
  }
  // AddComponent by class information yields a plain Component, so the cast checks that it really
  // is an input; any other class leaves inputScript null.
  inputScript = dynamic_cast<Fire_Control_Input_00_Base_CS*>(added);
}

void Fire_Control_CS::Update() {
  if (!isLoaded || !(isPlayer || hasAiScript())) return;
  if (Fire_Control_Input_00_Base_CS* input = inputScript.get()) input->Get_Input();
}

void Fire_Control_CS::Fire() {
  if (Fire_Spawn_CS* spawn = fireSpawnScript.get()) spawn->Fire_Linkage();
  if (Barrel_Control_CS* barrel = barrelScript.get()) barrel->Fire_Linkage();
  // The impulse acts at the cannon, not at the hull's centre of mass, so it can rock the hull as
  // well as push it back.
  if (Rigidbody* hull = bodyRigidbody.get())
    hull->AddForceAtPosition(-transform().forward() * recoilForce, transform().position(), ForceMode::Impulse);
  StartRoutine(Reload());
}

Routine Fire_Control_CS::Reload() {
  // Each run takes its own number. If run 1 is waiting when another shot starts run 2, run 1
  // wakes, sees 1 against 2 and ends without touching the newer run's state.
  const int generation = ++reloadGeneration_;
  isLoaded = false;
  loadingCount = 0;
  // Time is added before the wait. With reloadTime 0.05 and frames of 0.02 s the count goes 0.02,
  // 0.04, 0.06 and the gun is loaded after three waits; a reloadTime of 0 skips the loop.
  while (loadingCount < reloadTime) {
    loadingCount += Time::deltaTime();
    co_await NextFrame{};
    if (generation != reloadGeneration_) co_return;
  }
  // Drops the overshoot of the last frame, here from 0.06 back to 0.05.
  loadingCount = reloadTime;
  isLoaded = true;
}

void Fire_Control_CS::Destroyed_Linkage() { Destroy(this); }

void Fire_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
