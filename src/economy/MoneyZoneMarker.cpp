/*
 * Start takes the parent zone and the rest height once and writes the award on the sign. Each
 * Update first checks whether the zone is spent, then turns the node and moves it along a sine,
 * with phase_ carrying the bob between frames.
 */
#include "economy/MoneyZoneMarker.h"

#include <cmath>
#include <numbers>
#include <string>

#include "economy/MoneyTrigger.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyZoneMarker)

void MoneyZoneMarker::VisitFields(FieldVisitor& v) {
  v.Field("spinSpeed", spinSpeed);
  v.Field("bobHeight", bobHeight);
  v.Field("bobPeriod", bobPeriod);
  v.Field("sign", sign);
}

void MoneyZoneMarker::Start() {
  zone_ = GetComponentInParent<MoneyTrigger>();
  baseHeight_ = transform().localPosition().y;
  if (MoneyTrigger* zone = zone_.get())
    if (TextMesh* text = sign.get()) text->SetText("+" + std::to_string(zone->moneyAward));
}

void MoneyZoneMarker::Update() {
  if (MoneyTrigger* zone = zone_.get(); zone && zone->onceActivation && zone->activated) {
    gameObject().SetActive(false);
    return;
  }
  const float dt = Time::deltaTime();
  transform().Rotate(Vector3(0, spinSpeed * dt, 0), Space::World);
  // A period of 0 would divide by zero below; such a marker spins without bobbing.
  if (bobPeriod > 0) {
    phase_ = std::fmod(phase_ + dt, bobPeriod);
    Vector3 p = transform().localPosition();
    // Computed from baseHeight_, not from the current height, so errors do not add up. With the
    // defaults, phase 0.4 of 1.6 is a quarter turn: the sine is 1 and the node stands 0.2 above
    // its base.
    p.y = baseHeight_ + bobHeight * std::sin(2 * std::numbers::pi_v<float> * phase_ / bobPeriod);
    transform().SetLocalPosition(p);
  }
}

}  // namespace tb
