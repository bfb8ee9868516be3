/*
 * Runs the life cycle of one spawn point's tank. Start registers the spawner and launches the
 * first Respawn without delay; Update watches the current tank for the "Finish" tag and launches
 * the later ones. Respawn passes three gates in turn, the timed wait, Detect_Tank and
 * TakeCreation, before it replaces the wreck and calls Overwrite_Settings. The isRespawning flag
 * links Update and Respawn, so that one death leads to one respawn. The creation budget is static
 * and shared by all spawners, while each has its own overlap buffer.
 */
#include "battle/Spawner_CS.h"

#include <algorithm>

#include "ai/AI_Control_CS.h"
#include "battle/Respawning_Circle_CS.h"
#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "damage/Damage_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/object/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "weapons/Fire_Spawn_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Spawner_CS, .routines = {TB_ROUTINE(Spawner_CS, Respawn)})

void Spawner_CS::VisitFields(FieldVisitor& v) {
  v.Field("tankPrefab", tankPrefab);
  v.Field("interval", interval);
  v.Field("isPlayer", isPlayer);
  v.Field("relationship", relationship);
  v.Field("durability", durability);
  v.Field("maxSpeed", maxSpeed);
  v.Field("attackForce", attackForce);
  v.Field("cost", cost);
  v.Field("waypointPack", waypointPack);
  v.Field("waypointRadius", waypointRadius);
  v.Field("patrolType", patrolType);
  v.Field("noAttack", noAttack);
  v.Field("breakthrough", breakthrough);
  v.Field("visibilityRadius", visibilityRadius);
  v.Field("deadAngle", deadAngle);
  v.Field("approachDistance", approachDistance);
  v.Field("lostCount", lostCount);
}

void Spawner_CS::Start() {
  if (!tankPrefab) {
    log::Error("{}: Spawner_CS has no tankPrefab; it spawns nothing", gameObject().path());
    Destroy(this);
    // Leaving before registration means such a spawner gets neither a tally nor a row in the tank
    // list.
    return;
  }
  // Must come before the respawn: the score manager drops reports from a spawner it does not know,
  // including the new tank's first durability report.
  if (Score_Manager_CS* score = Score_Manager_CS::instance.get()) score->Get_Spawner(this);
  // Creations are handed out after Update; a count of this frame or a later one is left from a
  // world that ran before this one.
  if (creationsFrame_ >= Time::frameCount()) {
    // TakeCreation recounts only when the stored frame differs from the current one. With -1
    // stored it recounts at the next request, even if the new world reaches the same frame number
    // as the old.
    creationsFrame_ = -1;
    creations_ = 0;
  }
  StartRoutine(Respawn(0));
}

void Spawner_CS::Update() {
  // The wreck keeps its tag throughout the wait, so without this test every frame would start
  // another respawn.
  if (isRespawning) return;
  GameObject* tank = currentTank.get();
  if (!tank || !tank->transform().root().gameObject().CompareTag(tags::Finish)) return;
  StartRoutine(Respawn(interval));
  // The circle gets the same interval and starts together with the wait. A blocked spawn point can
  // still make the tank appear later than the countdown ends.
  if (isPlayer) {
    if (Respawning_Circle_CS* circle = Respawning_Circle_CS::instance.get())
      circle->StartRoutine(circle->Respawn(interval));
  }
}

Routine Spawner_CS::Respawn(float waitSeconds) {
  isRespawning = true;
  co_await WaitForSeconds(waitSeconds);
  // Disabled meanwhile (the mission ended): this spawner never spawns again.
  if (!enabled()) co_return;
  for (;;) {
    // The blocking test comes before TakeCreation so that a blocked spawner uses up none of the
    // frame's budget. After a frame lost to the budget the loop tests again, so the tank is
    // created in the same frame in which the place was found free.
    while (Detect_Tank()) {
      co_await WaitForSeconds(1);
      co_await NextFrame();
    }
    if (TakeCreation()) break;
    co_await NextFrame();
  }
  // The wreck stays until the replacement is certain to be attempted; on the first spawn there is
  // none to remove.
  if (GameObject* wreck = currentTank.get()) Destroy(wreck);
  GameObject* tank = Instantiate(tankPrefab, transform().position(), transform().rotation());
  if (!tank) {
    log::Error("{}: Spawner_CS could not create its tank from template \"{}\"", gameObject().path(),
               tankPrefab.name());
    currentTank.Reset();
    co_return;  // isRespawning stays set: a template that fails once fails every time
  }
  // Overwrite_Settings works on currentTank, so the assignment has to come first. No wait may be
  // put between creation and that call, or the tank's components could start with the template's
  // values.
  currentTank = tank;
  Overwrite_Settings();
  isRespawning = false;
  trace::Emit("spawn", {{"spawner", gameObject().name()},
                        {"tank", tank->name()},
                        {"isPlayer", isPlayer},
                        {"relationship", relationship},
                        {"position", tank->transform().position()}});
}

bool Spawner_CS::TakeCreation() {
  if (isPlayer) return true;
  const long long frame = Time::frameCount();
  // The first computer-driven request of a frame resets the shared count and works out the
  // allowance; later requests in that frame only draw from it.
  if (creationsFrame_ != frame) {
    creationsFrame_ = frame;
    creations_ = 0;
    const int spawnPoints = int(World::Current().FindObjectsOfType<Spawner_CS>().size());
    // Division rounded up. For 40 spawn points (40 + 15) / 16 gives 3 a frame, which serves them
    // in 14 frames; up to 32 points the minimum of 2 applies.
    creationsAllowed_ = std::max(kTanksPerFrame, (spawnPoints + kOpeningFrames - 1) / kOpeningFrames);
  }
  if (creations_ >= creationsAllowed_) return false;
  ++creations_;
  return true;
}

bool Spawner_CS::Detect_Tank() const {
  // The pointers are valid for this frame only; the buffer is reused to allocate nothing.
  std::vector<Collider*>& found = overlaps_;
  Physics::OverlapSphere(transform().position(), kDetectRadius, found,
                         LayerMask(uint32_t(Layer_Settings_CS::Detect_Body_Layer_Mask)));
  const GameObject* current = currentTank.get();
  if (!current) return !found.empty();
  for (const Collider* collider : found) {
    // Compares roots because a collider may sit deep in a tank's tree. Skipping the current tank
    // keeps a wreck from blocking its own replacement.
    if (&collider->transform().root().gameObject() != current) return true;
  }
  return false;
}

// A missing hub, damage component or muzzle is logged and the remaining settings are still
// written. Wheels and AI are optional and are passed over silently.
void Spawner_CS::Overwrite_Settings() {
  GameObject* tank = currentTank.get();
  if (!tank) return;
  const std::string& templateName = tankPrefab.name();
  if (ID_Control_CS* hub = tank->GetComponent<ID_Control_CS>()) {
    hub->isPlayer = isPlayer;
    hub->relationship = relationship;
    hub->cost = cost;
  } else {
    log::Error("{}: tank template \"{}\" has no ID_Control_CS on its root", gameObject().path(), templateName);
  }
  if (Damage_Control_CS* damage = tank->GetComponent<Damage_Control_CS>()) {
    damage->spawnerScript = this;
    damage->durability = durability;
  } else {
    log::Error("{}: tank template \"{}\" has no Damage_Control_CS on its root", gameObject().path(), templateName);
  }
  if (Wheel_Control_CS* wheels = tank->GetComponentInChildren<Wheel_Control_CS>()) wheels->maxSpeed = maxSpeed;
  if (Fire_Spawn_CS* muzzle = tank->GetComponentInChildren<Fire_Spawn_CS>()) {
    muzzle->spawnerScript = this;
    muzzle->attackForce = attackForce;
  } else {
    log::Error("{}: tank template \"{}\" has no Fire_Spawn_CS in its tree", gameObject().path(), templateName);
  }
  if (AI_Control_CS* ai = tank->GetComponentInChildren<AI_Control_CS>()) {
    ai->waypointPack = waypointPack;
    ai->waypointRadius = waypointRadius;
    ai->patrolType = patrolType;
    ai->noAttack = noAttack;
    ai->breakthrough = breakthrough;
    ai->visibilityRadius = visibilityRadius;
    ai->deadAngle = deadAngle;
    ai->approachDistance = approachDistance;
    ai->lostCount = lostCount;
  }
}

}  // namespace tb
