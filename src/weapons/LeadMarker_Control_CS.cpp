/*
 * Simulates the player's shot each frame and shows its end point on the HUD. LateUpdate asks
 * PredictNow for a flight; PredictNow builds the start point, relative velocity and reach from the
 * muzzle and the lock, and Predict steps along the arc. The muzzle arrives through
 * Get_Fire_Spwan_Script and aimingScript is set from outside; while either is absent the image is
 * disabled.
 */
#include "weapons/LeadMarker_Control_CS.h"

#include <cmath>

#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/HudPlacement.h"

namespace tb {

TB_DEFINE_COMPONENT(LeadMarker_Control_CS)

void LeadMarker_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("rightSprite", rightSprite);
  v.Field("wrongSprite", wrongSprite);
  v.Field("calculationTime", calculationTime);
}

void LeadMarker_Control_CS::Awake() { instance = this; }

void LeadMarker_Control_CS::Start() {
  thisTransform = &transform();
  thisImage = GetComponent<Image>();
}

void LeadMarker_Control_CS::Get_Fire_Spwan_Script(Fire_Spawn_CS* fireSpawnScript) {
  if (!fireSpawnScript) return;
  firePointTransform = &fireSpawnScript->transform();
  bulletSpeed = fireSpawnScript->bulletVelocity;
}

// Each sample is computed from the start values, so rounding errors do not add up from step to
// step. With steps of 0.02 s, gravity -9.81 and a level 250 m/s, the first step lies 5 m ahead and
// about 0.002 m lower.
LeadMarker_Control_CS::Prediction LeadMarker_Control_CS::Predict(const Vector3& p0, const Vector3& v,
                                                                 float reach) const {
  if (calculationTime <= 0) return {p0, false, false, 0, v};
  const float g = Physics::gravity().y;
  const float dt = Time::fixedDeltaTime();
  const LayerMask mask = LayerMask(Layer_Settings_CS::Aiming_Layer_Mask);
  Vector3 previous = p0;
  Vector3 point = p0;
  // Step counting instead of a running sum keeps "below calculationTime" exact.
  for (int i = 0;; ++i) {
    const float t = float(i) * dt;
    point = Vector3(p0.x + v.x * t, p0.y + v.y * t + 0.5f * g * t * t, p0.z + v.z * t);
    RaycastHit hit;
    // At i = 0 both points equal p0, so there is no stretch to cast. Skipping it also keeps chord
    // above from being zero in the division below.
    if (point != previous && Physics::Linecast(previous, point, hit, mask)) {
      const bool live = hit.rigidbody && hit.transform && !hit.transform->root().gameObject().CompareTag(tags::Finish);
      // The strike lies on the chord of the last stretch; its share of the chord is its share
      // of the step's time.
      const float chord = glm::length(point - previous);
      // Example: t = 0.04, dt = 0.02 and a strike 1 m along a 4 m chord give 0.04 - 0.02 x 0.75 =
      // 0.025 s. The limit of 1 keeps rounding from placing the strike after the end of the step.
      const float at = i == 0 ? 0 : t - dt * (1 - std::fmin(hit.distance / chord, 1.0f));
      return {hit.point, live, true, at, Vector3(v.x, v.y + g * at, v.z)};
    }
    const Vector3 flight(v.x, v.y + g * t, v.z);
    // Checked after the line cast, so the stretch that passes the aim distance is still tested for
    // a strike. The returned point can lie up to one step beyond reach.
    if (std::sqrt(v.x * t * v.x * t + v.z * t * v.z * t) > reach) return {point, false, false, t, flight};
    // Looks one step ahead: with steps of 0.02 s and a calculationTime of 2 the last sample is at
    // 1.98 s.
    if (!(float(i + 1) * dt < calculationTime)) return {point, false, false, t, flight};
    previous = point;
  }
}

bool LeadMarker_Control_CS::PredictNow(Prediction& out) const {
  const Aiming_Control_CS* aim = aimingScript.get();
  const Transform* muzzle = firePointTransform.get();
  if (!aim || !muzzle || aim->mode == 0 || !aim->targetTransform) return false;
  const Vector3 p0 = muzzle->position();
  Vector3 velocity = muzzle->forward() * bulletSpeed;
  // Working relative to the target lets it be treated as standing still: a 250 m/s shell behind a
  // target driving away at 10 m/s closes at 240 m/s.
  if (const Rigidbody* target = aim->targetRigidbody.get()) velocity -= target->velocity();
  const Vector3 toAim = aim->targetPosition - p0;
  const float reach = std::sqrt(toAim.x * toAim.x + toAim.z * toAim.z);
  out = Predict(p0, velocity, reach);
  return true;
}

void LeadMarker_Control_CS::LateUpdate() {
  Image* image = thisImage.get();
  if (!image) return;
  Prediction prediction;
  if (!PredictNow(prediction)) {
    image->SetEnabled(false);
    return;
  }
  if (!HudPlacement::PlaceAt(transform(), prediction.point)) {
    image->SetEnabled(false);
    return;
  }
  const std::string& sprite = prediction.hit ? rightSprite : wrongSprite;
  if (image->sprite() != sprite) image->SetSprite(sprite);
  image->SetEnabled(true);
}

}  // namespace tb
