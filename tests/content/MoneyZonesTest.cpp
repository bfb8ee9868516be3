// Money zones on every map the player drives: each is the shipped pickup (a once-only trigger with
// its sparkle, spinning coin and floating number), stands on open ground, and the player's tank
// driven through one is paid exactly once, with the floating number and the pickup sound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ContentFixture.h"
#include "core/ID_Control_CS.h"
#include "economy/FlyingText.h"
#include "economy/MoneySystem.h"
#include "economy/MoneyTrigger.h"
#include "economy/MoneyZoneMarker.h"
#include "platform/physics/BoxCollider.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Euler.h"
#include "platform/physics/Physics.h"

namespace tb::test {
namespace {

struct MapCase {
  const char* scene;
  size_t minZones, maxZones;
};
constexpr MapCase kMaps[] = {{"Bonus_Range", 6, 8}, {"Battle_Plains", 4, 8}, {"Battle_Town", 4, 8}};

class MoneyZones : public ContentFixture {
 protected:
  ID_Control_CS* PlayerTank() {
    for (ID_Control_CS* hub : world().FindObjectsOfType<ID_Control_CS>())
      if (hub->isPlayer) return hub;
    return nullptr;
  }
  // Where a ray from high above comes down on solid ground (terrain or buildings).
  static bool Ground(const Vector3& at, RaycastHit& hit) {
    return Physics::Raycast(at + Vector3(0, 60, 0), {0, -1, 0}, hit, 120);
  }
};

TEST_F(MoneyZones, EveryMapHasPickupsOnOpenGroundThatTheShippedTemplateMakes) {
  for (const MapCase& map : kMaps) {
    SCOPED_TRACE(map.scene);
    Start(map.scene);
    const std::vector<MoneyTrigger*> zones = world().FindObjectsOfType<MoneyTrigger>();
    EXPECT_GE(zones.size(), map.minZones);
    EXPECT_LE(zones.size(), map.maxZones);
    for (MoneyTrigger* zone : zones) {
      SCOPED_TRACE(zone->gameObject().path());
      auto* box = zone->GetComponent<BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isTrigger());
      EXPECT_TRUE(zone->onceActivation);
      EXPECT_GT(zone->moneyAward, 0);
      EXPECT_NE(zone->effect.get(), nullptr) << "the sparkle";
      EXPECT_TRUE(bool(zone->TextEffect)) << "the floating number";
      EXPECT_NE(zone->GetComponentInChildren<MoneyZoneMarker>(), nullptr) << "the spinning coin";
      // On the ground: what lies under the zone's centre is the terrain, at the zone's height.
      const Vector3 at = zone->transform().position();
      RaycastHit hit;
      ASSERT_TRUE(Ground(at, hit));
      EXPECT_EQ(hit.transform->gameObject().name(), "Terrain") << "not on a roof or a wall";
      EXPECT_NEAR(hit.point.y, at.y, 0.4f) << "neither floating nor buried";
      // Open: no solid collider but the terrain reaches into the zone's volume.
      for (Collider* c : Physics::OverlapSphere(at + Vector3(0, 1.8f, 0), 2.5f)) {
        if (c->gameObject().name() == "Terrain") continue;
        ADD_FAILURE() << "overlaps " << c->gameObject().path();
      }
    }
  }
}

// The tank is set down on the ground 12 m before the nearest zone, facing it, driven forward
// through it and backed through it again: the wallet grows by the zone's award once.
TEST_F(MoneyZones, ThePlayersTankDrivenThroughAZoneIsPaidExactlyOnce) {
  for (const MapCase& map : kMaps) {
    SCOPED_TRACE(map.scene);
    Start(map.scene);
    StepSeconds(1);
    ID_Control_CS* hub = PlayerTank();
    ASSERT_NE(hub, nullptr);
    MoneySystem* wallet = MoneySystem::Instance();
    ASSERT_NE(wallet, nullptr) << "the map carries the wallet for runs started on it";
    const Vector3 start = hub->bodyTransform->position();
    MoneyTrigger* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (MoneyTrigger* zone : world().FindObjectsOfType<MoneyTrigger>()) {
      const float d = glm::length(zone->transform().position() - start);
      if (d < best) best = d, nearest = zone;
    }
    ASSERT_NE(nearest, nullptr);
    Vector3 toZone = nearest->transform().position() - start;
    toZone.y = 0;
    const Vector3 dir = glm::normalize(toZone);
    RaycastHit ground;
    ASSERT_TRUE(Ground(nearest->transform().position() - dir * 12.0f, ground));
    // The hull settles below the tank's root when the tank spawns above the ground: the root is
    // placed so that the hull comes to 1.76 m over the ground.
    Transform& root = hub->transform();
    const float hullOverRoot = hub->bodyTransform->position().y - root.position().y;
    root.SetPositionAndRotation(ground.point + Vector3(0, 1.76f - hullOverRoot, 0),
                                QuatFromEuler(0, glm::degrees(std::atan2(dir.x, dir.z)), 0));
    StepSeconds(1.5f);
    const int before = wallet->CurrentMoney();
    Press("Button_Forward");
    float waited = 0;
    while (wallet->CurrentMoney() == before && waited < 8) {
      Step();
      waited += 0.025f;
    }
    // The pickup shows its number and rings.
    const std::vector<FlyingText*> popups = world().FindObjectsOfType<FlyingText>();
    ASSERT_EQ(popups.size(), 1u);
    auto* sound = popups[0]->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clipName(), "coin_pickup");
    EXPECT_NE(sound->clip(), nullptr);
    EXPECT_TRUE(sound->isPlaying());
    StepSeconds(1.5f);
    Lift();
    EXPECT_EQ(wallet->CurrentMoney(), before + nearest->moneyAward) << "after " << waited << " s";
    Press("Button_Backward");
    StepSeconds(3);
    Lift();
    EXPECT_FALSE(nearest->GetComponentInChildren<MoneyZoneMarker>(true)->gameObject().activeSelf())
        << "the coin is gone once collected";
    EXPECT_EQ(wallet->CurrentMoney(), before + nearest->moneyAward)
        << "tank at " << hub->bodyTransform->position().x << ", " << hub->bodyTransform->position().z;
  }
}

}  // namespace
}  // namespace tb::test
