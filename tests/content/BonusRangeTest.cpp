// The bonus range as a ticket opens it: a lane of money zones, breakable targets and target tanks
// for the player's tank, with a gate back to the menu at its end.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "ai/AI_Headquaters_CS.h"
#include "core/ID_Control_CS.h"
#include "economy/MoneySystem.h"
#include "economy/MoneyTrigger.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace tb::test {
namespace {

class BonusRange : public ContentFixture {
 protected:
  void SetUp() override {
    log::Capture log;
    Start("Bonus_Range");
    errors = log.Count(log::Level::Error) + log.Count(log::Level::Warning);
    auto* hub = world().FindObject("Player_Tank")->GetComponent<ID_Control_CS>();
    ASSERT_NE(hub, nullptr);
    hull = hub->bodyTransform.get();
    ASSERT_NE(hull, nullptr);
  }
  int errors = 0;
  Transform* hull = nullptr;
};

TEST_F(BonusRange, LoadsCleanlyWithZonesInTheLaneAndTargetsToLockOn) {
  EXPECT_EQ(errors, 0);
  const std::vector<MoneyTrigger*> zones = world().FindObjectsOfType<MoneyTrigger>();
  EXPECT_GE(zones.size(), 6u);
  for (MoneyTrigger* zone : zones) {
    SCOPED_TRACE(zone->gameObject().name());
    auto* box = zone->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_NE(zone->effect.get(), nullptr);
    EXPECT_TRUE(bool(zone->TextEffect));
    EXPECT_TRUE(zone->onceActivation);
    EXPECT_LT(std::abs(zone->transform().position().x), 9.0f) << "inside the lane's walls";
  }
  StepSeconds(1);
  auto* hq = AI_Headquaters_CS::instance.get();
  ASSERT_NE(hq, nullptr);
  EXPECT_EQ(hq->hostileTanksList.size(), 4u) << "the target tanks are the lock's candidates";
}

// The first zone lies straight ahead of the start: holding forward drives into it and it pays
// once. (The player's hull is the object the zones look for by the tag "Player".)
TEST_F(BonusRange, DrivingStraightAheadCollectsTheFirstZoneOnce) {
  if (!hull->gameObject().CompareTag("Player")) hull->gameObject().SetTag("Player");
  MoneySystem* wallet = MoneySystem::Instance();
  ASSERT_NE(wallet, nullptr) << "the range carries the wallet for runs started on it";
  const int before = wallet->CurrentMoney();
  StepSeconds(1);
  Press("Button_Forward");
  float waited = 0;
  while (wallet->CurrentMoney() == before && waited < 8) {
    Step();
    waited += 0.025f;
  }
  Lift();
  EXPECT_EQ(wallet->CurrentMoney(), before + 50) << "after " << waited << " s";
  EXPECT_LT(waited, 6.0f);
  StepSeconds(3);
  EXPECT_EQ(wallet->CurrentMoney(), before + 50) << "a zone pays once";
}

// The lane's first crates and block stand beside the straight line from the start, not on it.
TEST_F(BonusRange, DrivingStraightFromTheStartPassesTheFirstCratesAndBlock) {
  StepSeconds(1);
  const Vector3 start = hull->position();
  Press("Button_Forward");
  StepSeconds(6);
  Lift();
  EXPECT_GT(hull->position().z - start.z, 40.0f) << "stuck at z " << hull->position().z;
  EXPECT_LT(std::abs(hull->position().x - start.x), 1.0f);
}

TEST_F(BonusRange, TheGateAtTheEndLeadsBackToTheMenu) {
  GameObject* gate = world().FindObject("Exit_Gate");
  ASSERT_NE(gate, nullptr);
  EXPECT_GT(gate->transform().position().z, hull->position().z + 100) << "at the far end of the lane";
  // Something tagged as the player's rolls through the gate.
  GameObject* probe = world().CreateObject("Probe");
  probe->SetTag("Player");
  probe->transform().SetPosition(gate->transform().position() + Vector3(0, 1.5f, -6));
  auto* body = probe->AddComponent<Rigidbody>();
  probe->AddComponent<BoxCollider>();
  body->SetUseGravity(false);
  body->SetVelocity({0, 0, 8});
  StepSeconds(2);
  EXPECT_EQ(scenes->activeScene().name, "Menu");
}

}  // namespace
}  // namespace tb::test
