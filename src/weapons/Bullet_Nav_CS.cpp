#include "weapons/Bullet_Nav_CS.h"

#include <cmath>

#include "core/Layer_Settings_CS.h"
#include "damage/Damage_Control_CS.h"
#include "damage/ScoreLink.h"
#include "platform/log/Trace.h"
#include "platform/math/Euler.h"
#include "platform/math/MathUtil.h"
#include "platform/object/SessionStatics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "weapons/ShellImpact.h"

namespace tb {
namespace {
const bool kKillsReset = AddSessionStaticReset([] { Bullet_Nav_CS::playerKills = 0; });
}

TB_DEFINE_COMPONENT(Bullet_Nav_CS)

namespace {
constexpr float kStillSpeed = 0.00001f;  // m/s: below this the shell has no direction
}  // namespace

void Bullet_Nav_CS::VisitFields(FieldVisitor& v) {
  v.Field("lifeTime", lifeTime);
  v.Field("brokenObject", brokenObject);
  v.Field("thisRigidbody", thisRigidbody);
}

void Bullet_Nav_CS::Start() {
  thisTransform = &transform();
  if (!thisRigidbody) thisRigidbody = GetComponent<Rigidbody>();
  Destroy(&gameObject(), lifeTime);
}

void Bullet_Nav_CS::FixedUpdate() {
  if (!isLiving) return;
  Rigidbody* body = thisRigidbody.get();
  Transform* node = thisTransform.get();
  if (!body || !node) return;
  const Vector3 velocity = body->velocity();
  if (glm::length(velocity) > kStillSpeed) {
    const Vector3 up = std::fabs(glm::normalize(velocity).y) > 0.999f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    node->SetRotation(LookRotation(velocity, up));
  }
  Cast_Ray();
}

void Bullet_Nav_CS::Cast_Ray() {
  Transform* node = thisTransform.get();
  Rigidbody* body = thisRigidbody.get();
  if (!node || !body) return;
  if (hasDetected) {
    node->SetPosition(hitPos);
    Hit();
    return;
  }
  const Vector3 velocity = body->velocity();
  const float speed = glm::length(velocity);
  rayOrigin = body->position();
  rayDirection = speed > kStillSpeed ? velocity / speed : Vector3(0.0f);
  if (speed <= kStillSpeed) return;
  RaycastHit hit;
  if (Physics::Raycast(rayOrigin, rayDirection, hit, speed * Time::fixedDeltaTime(),
                       LayerMask(Layer_Settings_CS::Layer_Mask))) {
    hitPos = hit.point;
    hitTransform = hit.transform;
    hitNormal = hit.normal;
    hasDetected = true;
  }
}

void Bullet_Nav_CS::OnCollisionEnter(const Collision& collision) {
  if (!isLiving || collision.contacts.empty()) return;
  if (hasDetected) {
    // The look-ahead ray already found the first surface on this step's path; a collision
    // reported after the step is with whatever the shell tunnelled into behind it (the hull
    // behind an armour plate), so the ray's hit is the one that counts.
    transform().SetPosition(hitPos);
    Hit();
    return;
  }
  hitTransform = collision.collider ? &collision.collider->transform() : collision.transform;
  hitNormal = collision.contacts[0].normal;
  Hit();
}

float Bullet_Nav_CS::Damage(float attackForce, float angleDegrees, float armourMultiplier) {
  return attackForce * ShellImpact::AngleFactor(angleDegrees) * armourMultiplier;
}

void Bullet_Nav_CS::Hit() {
  isLiving = false;
  const Vector3 position = transform().position();
  if (brokenObject) Instantiate(brokenObject, position, kIdentity);
  Transform* struck = hitTransform.get();
  if (!struck) return;  // the struck object is gone; the life-time timer removes the shell

  GameObject& root = struck->root().gameObject();
  // A hit the ray found is struck along the nose's direction when the ray found it: the contact
  // of the physics step since may have spun or deflected the body, which would misstate the angle.
  const bool alongRay = hasDetected && rayDirection != Vector3(0.0f);
  const Vector3 nose = alongRay ? rayDirection : transform().forward();
  const ShellImpact impact = ShellImpact::Evaluate(attackForce, nose, *struck, hitNormal);
  if (Damage_Control_CS* damage = impact.target) {
    const float value = impact.damage;
    const bool destroyed = damage->Get_Damage(value);
    if (ScoreLink* score = spawnerScript ? ScoreLink::Manager() : nullptr) score->Update_Hits_Count(spawnerScript);
    if (trace::Listening())
      trace::Emit("hit", {{"tank", root.name()}, {"object", struck->gameObject().name()}, {"damage", value},
                          {"durability", damage->currentDurability}, {"destroyed", destroyed}, {"point", position}});
    if (destroyed && spawnerScript) {
      if (ScoreLink* score = ScoreLink::Manager()) score->Update_Kills_Count(spawnerScript);
    }
    if (destroyed && firedByPlayer) ++playerKills;
  } else if (trace::Listening()) {
    trace::Emit("hit", {{"object", struck->gameObject().name()}, {"damage", 0.0f}, {"point", position}});
  }
  Destroy(&gameObject());
}

}  // namespace tb
