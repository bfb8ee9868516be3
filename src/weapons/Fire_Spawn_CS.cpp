/*
 * Turns a fire message into a muzzle effect and a flying shell. The linkage supplies isPlayer,
 * which Start reads to decide whether to register with the lead marker, so that message has to
 * arrive before Start. Each shot runs as its own routine, which equips the shell before its first
 * wait and launches it after.
 */
#include "weapons/Fire_Spawn_CS.h"

#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "damage/ScoreLink.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/Prefabs.h"
#include "weapons/Bullet_Nav_CS.h"
#include "weapons/LeadMarker_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Fire_Spawn_CS,
                    .messages = {TB_MESSAGE(Fire_Spawn_CS, Get_ID_Script), TB_MESSAGE(Fire_Spawn_CS, Fire_Linkage)},
                    .routines = {TB_ROUTINE(Fire_Spawn_CS, Generate_Bullet)})

void Fire_Spawn_CS::VisitFields(FieldVisitor& v) {
  v.Field("bulletPrefab", bulletPrefab);
  v.Field("firePrefab", firePrefab);
  v.Field("attackForce", attackForce);
  v.Field("bulletVelocity", bulletVelocity);
  v.Field("spawnOffset", spawnOffset);
}

void Fire_Spawn_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (idScript) isPlayer = idScript->isPlayer;
}

void Fire_Spawn_CS::Start() {
  thisTransform = &transform();
  if (!bulletPrefab) log::Error("{}: Fire_Spawn_CS has no bulletPrefab; the gun fires nothing", gameObject().path());
  if (isPlayer) {
    if (LeadMarker_Control_CS* marker = LeadMarker_Control_CS::instance.get()) marker->Get_Fire_Spwan_Script(this);
  }
}

void Fire_Spawn_CS::Fire_Linkage() { StartRoutine(Generate_Bullet()); }

Routine Fire_Spawn_CS::Generate_Bullet() {
  Transform& muzzle = transform();
  const Vector3 position = muzzle.position();
  const Quaternion rotation = muzzle.rotation();
  // The effect is parented to the muzzle and moves with it; the shell below gets no parent, so
  // later turret or barrel motion does not drag it along.
  if (firePrefab) Instantiate(firePrefab, position, rotation, &muzzle);
  if (!bulletPrefab) co_return;
  GameObject* shell = Instantiate(bulletPrefab, position + muzzle.forward() * spawnOffset, rotation);
  if (!shell) co_return;
  if (Bullet_Nav_CS* nav = shell->GetComponent<Bullet_Nav_CS>()) {
    nav->attackForce = attackForce;
    nav->spawnerScript = spawnerScript;
    nav->firedByPlayer = isPlayer;
  } else {
    log::Warning("{}: the shell template {} has no Bullet_Nav_CS; its hits do no damage", gameObject().path(),
                 bulletPrefab.name());
  }
  shell->SetTag(std::string(tags::Finish));
  shell->SetLayer(Layer_Settings_CS::Bullet_Layer);
  if (trace::Listening())
    trace::Emit("fire", {{"tank", transform().root().gameObject().name()}, {"attackForce", attackForce}});
  // A gun without a spawner still fires, but its shot is not counted.
  if (ScoreLink* score = spawnerScript ? ScoreLink::Manager() : nullptr) score->Update_Shots_Count(spawnerScript);

  // The shell can be destroyed during the wait, so it is held through a Ref and looked up again
  // afterwards; the raw pointer could dangle by then.
  const Ref<GameObject> shot = shell;
  co_await WaitForPhysicsStep{};
  GameObject* live = shot.get();
  if (!live || live->isDestroyed()) co_return;
  // The axis is read after the wait, so the launch follows the shell's current heading: at
  // bulletVelocity 250 it leaves at 250 m/s along its nose.
  if (Rigidbody* body = live->GetComponent<Rigidbody>())
    body->SetVelocity(live->transform().forward() * bulletVelocity);
}

}  // namespace tb
