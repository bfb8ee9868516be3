// Durability, invincibility, destruction checks and handlers, damage and wreck effects, and the
// small companion components (armour plates, extra colliders, delete timers, breakable objects).
#include "DamageFixture.h"
#include "core/Layer_Settings_CS.h"
#include "damage/Armor_Collider_CS.h"
#include "damage/Break_Object_CS.h"
#include "damage/Delete_Timer_CS.h"
#include "damage/Extra_Collider_CS.h"
#include "damage/Wreck_Darken_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/MeshRenderer.h"

namespace tb::test {
namespace {

// Counts starts of the computer player's wake-up routine (the damage control starts it by name).
class WakeUpProbe : public Component {
  TB_COMPONENT(WakeUpProbe, Component)
 public:
  int wakeUps = 0;
  // The routine ends in its first run, so wakeUps counts starts and no routine stays active
  // between hits.
  Routine Wake_Up_Timer() {
    ++wakeUps;
    co_return;
  }
};
// Registering the routine makes it known by name, which is how the damage control reaches it.
TB_DEFINE_COMPONENT(WakeUpProbe, .routines = {TB_ROUTINE(WakeUpProbe, Wake_Up_Timer)})

class DamageControlTest : public DamageFixture {};

TEST_F(DamageControlTest, ADamageControlOutsideALinkedTankRemovesItselfWithAnError) {
  log::Capture capture;
  Damage_Control_CS* loose = Make("Loose")->AddComponent<Damage_Control_CS>();
  // The component is expected to be gone after the step, so the check goes through a Ref, which
  // then tests false; the raw pointer would dangle.
  const Ref<Damage_Control_CS> ref = loose;
  Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(capture.Contains("Loose: Damage_Control_CS is not part of a linked tank"));
}

TEST_F(DamageControlTest, HitsDuringTheFirstFiveSecondsDoNothingButWakeTheComputerPlayer) {
  SmallTank t = MakeTank("Tank");
  GameObject* ai = Make("AI", t.hull);
  WakeUpProbe* probe = ai->AddComponent<WakeUpProbe>();
  Step();
  // The field is typed for AI_Control_CS, but the handle is the probe's. This works because the
  // damage control starts the routine by name and needs nothing else of the type here.
  t.damage->aiScript = Ref<AI_Control_CS>::FromHandle(probe->handle());
  EXPECT_TRUE(t.damage->isInvincible);
  EXPECT_FALSE(t.damage->Get_Damage(500));
  EXPECT_EQ(t.damage->currentDurability, 300);
  EXPECT_EQ(probe->wakeUps, 1);
  // The two waits bracket the limit: 4.9 s is still inside the five seconds, 5.1 s is past them.
  StepSeconds(4.9f);
  EXPECT_TRUE(t.damage->isInvincible);
  StepSeconds(0.2f);
  EXPECT_FALSE(t.damage->isInvincible);
  EXPECT_FALSE(t.damage->Get_Damage(100));
  EXPECT_EQ(t.damage->currentDurability, 200);
  // The second hit, which did take durability, woke the computer player too, so waking does not
  // depend on invincibility.
  EXPECT_EQ(probe->wakeUps, 2);
}

TEST_F(DamageControlTest, TheLastHalfPointIsReportedAsOneAndTheNextHitDestroys) {
  SmallTank t = MakeTank("Tank");
  Step();
  // Clearing the flag by hand skips the five second wait, so the hits below count at once.
  t.damage->isInvincible = false;
  ASSERT_EQ(scoreProbe.durabilityReports, std::vector<float>{300});
  // 300 - 299.5 leaves 0.5. The stored value keeps the fraction while the report is rounded up to
  // 1, so a living tank is not reported with 0.
  EXPECT_FALSE(t.damage->Get_Damage(299.5f));
  EXPECT_FLOAT_EQ(t.damage->currentDurability, 0.5f);
  EXPECT_EQ(scoreProbe.durabilityReports.back(), 1);
  EXPECT_TRUE(t.damage->Get_Damage(0.5f)) << "down to exactly 0";
  EXPECT_EQ(scoreProbe.killedReports, 1);
  EXPECT_EQ(scoreProbe.durabilityReports.back(), 0);
}

TEST_F(DamageControlTest, DamageClampsAndAHitOnTheDestroyedTankCountsForNothing) {
  SmallTank t = MakeTank("Tank");
  Step();
  t.damage->isInvincible = false;
  // Negative damage adds durability: 300 + 50 would be 350 and is held at 300.
  EXPECT_FALSE(t.damage->Get_Damage(-50)) << "healing stops at the start value";
  EXPECT_EQ(t.damage->currentDurability, 300);
  EXPECT_TRUE(t.damage->Get_Damage(1000));
  EXPECT_EQ(t.damage->currentDurability, 0);
  // The component still exists until the next step, so a further hit in the same frame can reach
  // it. It must return false and add no second kill report.
  EXPECT_FALSE(t.damage->Get_Damage(10)) << "before the removal";
  EXPECT_EQ(scoreProbe.killedReports, 1);
  EXPECT_TRUE(t.root->CompareTag("Finish"));
  Step();
  EXPECT_EQ(t.root->GetComponent<Damage_Control_CS>(), nullptr);
}

TEST_F(DamageControlTest, TheDamageEffectAppearsOnceBelowTheDyingRateAndAgainAfterRecovery) {
  SmallTank t = MakeTank("Tank");
  t.damage->dyingPrefab = Template("Damage_Smoke");
  Step();
  t.damage->isInvincible = false;
  const Transform& hull = t.hull->transform();
  // 300 - 210 leaves 90, which is 30 percent of the start value. No effect at 90 but one at 89
  // fits a rate of 0.3 with a strict comparison.
  t.damage->Get_Damage(210);  // 90: not below
  EXPECT_EQ(CountBelow(hull, "Damage_Smoke"), 0);
  t.damage->Get_Damage(1);  // 89
  EXPECT_EQ(CountBelow(hull, "Damage_Smoke"), 1);
  t.damage->Get_Damage(10);
  EXPECT_EQ(CountBelow(hull, "Damage_Smoke"), 1) << "created only once";
  // The last hit left 79, so 12 points lead to 91, back over the threshold. The step lets the
  // removal of the effect take place before the count.
  t.damage->Get_Recovery(12);  // 91
  Step();
  EXPECT_EQ(CountBelow(hull, "Damage_Smoke"), 0);
  t.damage->Get_Damage(2);  // 89
  EXPECT_EQ(CountBelow(hull, "Damage_Smoke"), 1);
}

TEST_F(DamageControlTest, FallingBelowTheKillHeightOrRollingPastNinetyDegreesDestroys) {
  struct Case {
    const char* what;
    Vector3 position, euler;
    bool destroyed;
  } cases[] = {
      {"at -64.5", {0, -64.5f, 0}, {0, 0, 0}, true},
      {"at -63.5", {0, -63.5f, 0}, {0, 0, 0}, false},
      {"rolled 91", {0, 0, 0}, {0, 0, 91}, true},
      {"rolled -91", {0, 0, 0}, {0, 0, -91}, true},
      {"rolled 90", {0, 0, 0}, {0, 0, 90}, false},
      {"pitched 80", {0, 0, 0}, {80, 0, 0}, false},
  };
  // The limit comes from the score probe, so the cases at -64.5 and -63.5 lie half a unit to
  // either side of it.
  scoreProbe.killHight = -64;
  for (const Case& c : cases) {
    SmallTank t = MakeTank(c.what);
    // The tank starts in its default pose and is moved afterwards, so the running checks are what
    // find the new pose and not its start.
    Step();  // started (and invincible: the checks run anyway)
    t.hull->transform().SetPosition(c.position);
    // The root is not rotated, so local angles equal world angles. Both roll directions are
    // covered, while a roll of exactly 90 and a steep pitch must leave the tank alive.
    t.hull->transform().SetLocalEulerAngles(c.euler);
    Step();
    EXPECT_EQ(t.root->CompareTag("Finish"), c.destroyed) << c.what;
    // The tank is removed before the next case, so two hulls never stand in the same place.
    Destroy(t.root);
    Step();
  }
}

TEST_F(DamageControlTest, AnIndestructibleTankHasNoTextAndSurvivesAnyHitButNotAFall) {
  GameObject* canvas = MakeTextCanvas();
  SmallTank t = MakeTank("Tank");
  // Durability has to be set before the first step, because the tank takes its current value from
  // it when it starts.
  t.damage->durability = kInfinity;
  t.damage->textPrefab = Template("Damage_Text");
  Step();
  t.damage->isInvincible = false;
  // Both the canvas and the text prefab are there, so the missing text can come only from the
  // infinite durability.
  EXPECT_EQ(canvas->transform().childCount(), 0);
  // Infinity less any finite number is still infinity, so no such hit can bring the value down to
  // 0.
  EXPECT_FALSE(t.damage->Get_Damage(1e30f));
  EXPECT_EQ(t.damage->currentDurability, kInfinity);
  // The fall check looks at the height and not at durability, so it ends even this tank.
  t.hull->transform().SetPosition({0, -100, 0});
  Step();
  EXPECT_TRUE(t.root->CompareTag("Finish"));
}

TEST_F(DamageControlTest, DestructionLeavesTheWreckEffectAndRemovesTextAndDamageEffect) {
  GameObject* canvas = MakeTextCanvas();
  SmallTank t = MakeTank("Tank");
  t.damage->textPrefab = Template("Damage_Text");
  t.damage->dyingPrefab = Template("Damage_Smoke");
  t.damage->destroyedPrefab = Template("Wreck_Effect");
  GameObject* paint = Make("Paint", t.hull);
  // Paint and wheel name the same material as the bystander outside the tank. That lets the end of
  // the test tell a darkened copy from a change to the shared material itself.
  paint->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
  GameObject* wheel = Make("Wheel", t.hull);
  wheel->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
  MeshRenderer* bystander = Make("Bystander")->AddComponent<MeshRenderer>();
  bystander->SetMaterialNames({"Default"});
  Step();
  ASSERT_EQ(canvas->transform().childCount(), 1);
  // The display is created when the tank starts, so displayScript is filled only after the step
  // above.
  Damage_Display_CS* display = t.damage->displayScript.get();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->targetTransform.get(), &t.hull->transform());
  t.damage->isInvincible = false;
  t.damage->Get_Damage(250);
  ASSERT_EQ(CountBelow(t.hull->transform(), "Damage_Smoke"), 1);
  // 50 points are left after the first hit, so 100 is more than enough to destroy.
  EXPECT_TRUE(t.damage->Get_Damage(100));
  // This step carries out the removals: the text and the smoke go, while the wreck effect stays
  // below the hull.
  Step();
  EXPECT_EQ(canvas->transform().childCount(), 0);
  EXPECT_EQ(CountBelow(t.hull->transform(), "Damage_Smoke"), 0);
  EXPECT_EQ(CountBelow(t.hull->transform(), "Wreck_Effect"), 1);
  Step();  // the wreck effect has started: the tank's surfaces are darkened
  const MaterialPtr& burnt = paint->GetComponent<MeshRenderer>()->sharedMaterials()[0];
  EXPECT_NEAR(burnt->color().r, 0.22f, 1e-3f);
  // One darkened copy for the parts sharing a material (they still draw together); the same
  // material elsewhere keeps its colour.
  EXPECT_EQ(wheel->GetComponent<MeshRenderer>()->sharedMaterials()[0], burnt);
  EXPECT_NEAR(bystander->sharedMaterials()[0]->color().r, 1.0f, 1e-6f);
}

TEST_F(DamageControlTest, ATankRemovedWithoutBeingDestroyedTakesItsTextAlong) {
  GameObject* canvas = MakeTextCanvas();
  SmallTank t = MakeTank("Tank");
  t.damage->textPrefab = Template("Damage_Text");
  Step();
  ASSERT_EQ(canvas->transform().childCount(), 1);
  Destroy(t.root);  // a spawner clearing its tank, a scene change
  Step();
  EXPECT_EQ(canvas->transform().childCount(), 0);
}

TEST_F(DamageControlTest, AMissingCanvasIsNamedInAWarningAndDamageStillWorks) {
  // Capturing begins before the tank starts, since the search for the canvas, and with it the
  // warning, happens in that first step.
  log::Capture capture;
  SmallTank t = MakeTank("Tank");
  t.damage->textPrefab = Template("Damage_Text");
  Step();
  EXPECT_TRUE(capture.Contains("Canvas_Texts cannot be found in the scene."));
  t.damage->isInvincible = false;
  EXPECT_FALSE(t.damage->Get_Damage(100));
  EXPECT_EQ(t.damage->currentDurability, 200);
}

TEST_F(DamageControlTest, PauseStopsTheChecks) {
  SmallTank t = MakeTank("Tank");
  Step();
  t.root->BroadcastMessage("Pause", true);
  t.hull->transform().SetPosition({0, -100, 0});
  // The hull stays far below the kill height for three frames. A single running check would have
  // tagged the root.
  Step(3);
  EXPECT_FALSE(t.root->CompareTag("Finish"));
  t.root->BroadcastMessage("Pause", false);
  // The hull was not moved in between, so the first frame after the pause finds the same height
  // and destroys the tank.
  Step();
  EXPECT_TRUE(t.root->CompareTag("Finish"));
}

TEST_F(DamageControlTest, ArmourPlatesAndExtraCollidersTakeTheirLayers) {
  GameObject* plate = Make("Plate");
  auto* box = plate->AddComponent<BoxCollider>();
  // The box is made a trigger and the renderer is left enabled, so the checks below show that the
  // component changes both.
  box->SetIsTrigger(true);
  auto* renderer = plate->AddComponent<MeshRenderer>();
  plate->AddComponent<Armor_Collider_CS>();
  GameObject* extra = Make("Extra");
  extra->AddComponent<BoxCollider>();
  extra->AddComponent<Extra_Collider_CS>();
  Step();
  EXPECT_EQ(plate->layer(), Layer_Settings_CS::Armor_Collider_Layer);
  EXPECT_FALSE(box->isTrigger());
  EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(extra->layer(), Layer_Settings_CS::Extra_Collider_Layer);
  // The extra collider component removes itself once the layer is set, and the layer outlasts it.
  EXPECT_EQ(extra->GetComponent<Extra_Collider_CS>(), nullptr);
}

TEST_F(DamageControlTest, ADeleteTimerRemovesItsObjectAfterItsLifeTime) {
  world().BeginBatch();
  GameObject* effect = Make("Effect");
  effect->AddComponent<Delete_Timer_CS>()->lifeTime = 0.5f;
  world().EndBatch();
  const Ref<GameObject> ref = effect;
  // 0.45 s is short of the 0.5 s life time, and the further 0.1 s goes past it.
  StepSeconds(0.45f);
  EXPECT_TRUE(ref);
  StepSeconds(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(DamageControlTest, ABreakableObjectBreaksOnceWhenSomethingSolidEnters) {
  auto crate = Prefabs::Get("Crate_Breakable");
  ASSERT_TRUE(crate.ok()) << crate.error();
  GameObject* object = Instantiate(*crate, {0, 0, 0}, kIdentity);
  const Ref<GameObject> ref = object;
  // A trigger passing through does not break it.
  GameObject* ghost = Make("Ghost");
  // The ghost starts well above the crate and gets one step there, so it then enters the crate as
  // a moving body. Without gravity it stays where it is put.
  ghost->transform().SetPosition({0, 5, 0});
  ghost->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* ghostBox = ghost->AddComponent<BoxCollider>();
  ghostBox->SetIsTrigger(true);
  Step();
  ghost->transform().SetPosition({0, 0.6f, 0});
  Step(5);
  EXPECT_TRUE(ref);
  // A solid body does.
  GameObject* ball = Make("Ball");
  ball->transform().SetPosition({0, 0.6f, 0});
  ball->AddComponent<Rigidbody>()->SetUseGravity(false);
  ball->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
  // Two steps are enough for the contact to be noticed. The crate object still exists at this
  // point, so its cleared isLiving can be read before the broken version takes its place.
  Step(2);
  Break_Object_CS* breaker = object->GetComponent<Break_Object_CS>();
  ASSERT_NE(breaker, nullptr);
  EXPECT_FALSE(breaker->isLiving);
  StepSeconds(0.1f);
  EXPECT_FALSE(ref);
  EXPECT_NE(GameObject::Find("Crate_Broken"), nullptr);
}

}  // namespace
}  // namespace tb::test
