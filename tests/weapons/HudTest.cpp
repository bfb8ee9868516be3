// The aiming HUD from the game's Battle_HUD template: aim marker, lead marker, reload circle.
#include "WeaponsFixture.h"
#include "platform/ui/Image.h"
#include "weapons/AimMarker_Control_CS.h"
#include "weapons/LeadMarker_Control_CS.h"
#include "weapons/Reloading_Circle_CS.h"

namespace tb::test {
namespace {

// These tests build the aiming HUD from its template and compare the markers and the reload circle
// with the state of the player's tank. The HUD is created before the tank, whose aiming, muzzle
// and fire parts then register with the HUD's shared instances. Tests change the lock, the gun's
// direction or the reload and run a frame so that the images catch up. Predict is also called
// directly, with a start point, a velocity and a distance limit, to check the path behind the lead
// marker without waiting for a frame. The enemy's body is not kinematic but has no gravity, so it
// stays in place.
class HudTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    camera = MakeCamera({0, 4, -14}, {8, 0, 0});
    auto hud = Prefabs::Get("Battle_HUD");
    ASSERT_TRUE(hud.ok()) << hud.error();
    ASSERT_NE(Instantiate(*hud), nullptr);
    player = MakeTank("Player", {.relationship = 0, .isPlayer = true, .position = {0, 0.76f, 0}});
    enemy = MakeTank("Enemy", {.position = {0, 0.76f, 120}, .kinematic = false, .weapons = false});
    enemy.body->SetUseGravity(false);
    Step();
    aimMarker = AimMarker_Control_CS::instance.get();
    leadMarker = LeadMarker_Control_CS::instance.get();
    circle = Reloading_Circle_CS::instance.get();
    ASSERT_NE(aimMarker, nullptr);
    ASSERT_NE(leadMarker, nullptr);
    ASSERT_NE(circle, nullptr);
  }
  Image* AimImage() const { return aimMarker->GetComponent<Image>(); }
  Image* LeadImage() const { return leadMarker->GetComponent<Image>(); }
  // Turns the player's cannon straight at a world point (the drives are switched off).
  void PointGunAt(const Vector3& point) {
    player.aim->useAutoTurn = false;
    Transform& muzzle = player.spawn->transform();
    const Vector3 d = glm::normalize(point - muzzle.position());
    // The direction is measured from the muzzle, but the cannon turns about its own origin and
    // carries the muzzle along. The line of fire therefore ends up slightly beside the point,
    // which is harmless for small turns.
    player.cannon->transform().SetRotation(LookRotation(d));
  }

  Camera* camera = nullptr;
  TankParts player, enemy;
  AimMarker_Control_CS* aimMarker = nullptr;
  LeadMarker_Control_CS* leadMarker = nullptr;
  Reloading_Circle_CS* circle = nullptr;
};

// The fixture connects nothing by hand, so these pointers and the shell speed can only have come
// from the tank's own parts.
TEST_F(HudTest, ThePlayersPartsRegisterWithTheMarkersAndTheCircle) {
  EXPECT_EQ(aimMarker->aimingScript.get(), player.aim);
  EXPECT_EQ(leadMarker->aimingScript.get(), player.aim);
  EXPECT_EQ(leadMarker->firePointTransform.get(), &player.spawn->transform());
  EXPECT_EQ(leadMarker->bulletSpeed, 250);
  EXPECT_EQ(circle->fireControlScript.get(), player.fire);
}

TEST_F(HudTest, TheAimMarkerIsWhiteOnAFreePointRedOnALockAndHiddenBehindTheCamera) {
  EXPECT_FALSE(AimImage()->enabled()) << "mode 0";
  player.aim->mode = 1;
  player.aim->targetPosition = {5, 1, 60};
  Step();
  EXPECT_TRUE(AimImage()->enabled());
  EXPECT_EQ(AimImage()->color(), Color(1, 1, 1, 1));
  const Vector3 screen = camera->WorldToScreenPoint({5, 1, 60});
  EXPECT_NEAR(aimMarker->transform().position().x, screen.x, 1e-2f);
  EXPECT_NEAR(aimMarker->transform().position().y, screen.y, 1e-2f);
  // The depth is a fixed value and not the projected distance, so just x and y follow the point on
  // the screen.
  EXPECT_EQ(aimMarker->transform().position().z, 128);
  EXPECT_FALSE(LeadImage()->enabled()) << "no lead marker without a locked target, even in mode 1";

  player.aim->AI_Lock_On(&enemy.hull->transform());
  Step();
  EXPECT_EQ(AimImage()->color(), Color(1, 0, 0, 1));

  // The lock is released before the mode is set by hand, so the next check runs on a free point
  // and not on the locked enemy.
  player.aim->Lock_Off();
  player.aim->mode = 1;
  // A point behind the camera still projects to some x and y, so without the hiding the marker
  // would appear at a false place.
  player.aim->targetPosition = {0, 1, -40};  // behind the camera
  Step();
  EXPECT_FALSE(AimImage()->enabled());
}

TEST_F(HudTest, TheLeadMarkerShowsTheRightSpriteOnALiveHullAndTheWrongOneElsewhere) {
  player.aim->AI_Lock_On(&enemy.hull->transform());
  Step();
  // The shell needs a little under half a second to the hull and drops about 1 m, so aiming 1 m
  // above the centre strikes near the centre.
  PointGunAt(enemy.hull->transform().position() + Vector3(0, 1, 0));  // over the drop of the shell
  Step();
  ASSERT_TRUE(LeadImage()->enabled());
  EXPECT_EQ(LeadImage()->sprite(), leadMarker->rightSprite);
  const Transform& muzzleNode = player.spawn->transform();
  // The huge distance limit keeps the path from ending at the target's distance before it meets
  // the hull.
  const LeadMarker_Control_CS::Prediction strike = leadMarker->Predict(muzzleNode.position(), muzzleNode.forward() * 250.0f, 1e6f);
  EXPECT_TRUE(strike.hit);
  // The hull's centre is at 120 and its front face 3 m nearer.
  EXPECT_NEAR(strike.point.z, 117, 1e-2f) << "the hull's front face";
  const Vector3 at = leadMarker->transform().position();
  const Vector3 screen = camera->WorldToScreenPoint(strike.point);
  EXPECT_NEAR(at.x, screen.x, 1e-2f);
  EXPECT_NEAR(at.y, screen.y, 1e-2f);

  // Turned 10 degrees away over open ground: the path reaches the target's distance unbroken.
  player.cannon->transform().SetRotation(QuatFromEuler(0, 10, 0) * player.cannon->transform().rotation());
  Step();
  EXPECT_EQ(LeadImage()->sprite(), leadMarker->wrongSprite);
  const Vector3 muzzle = player.spawn->transform().position();
  // The limit is the horizontal distance to the aim point, with the height left out, as in the two
  // lengths measured below.
  const LeadMarker_Control_CS::Prediction miss =
      leadMarker->Predict(muzzle, player.spawn->transform().forward() * 250.0f,
                          glm::length(Vector3(player.aim->targetPosition.x - muzzle.x, 0,
                                              player.aim->targetPosition.z - muzzle.z)));
  EXPECT_FALSE(miss.hit);
  const float reach = glm::length(Vector3(player.aim->targetPosition.x - muzzle.x, 0, player.aim->targetPosition.z - muzzle.z));
  const float travelled = glm::length(Vector3(miss.point.x - muzzle.x, 0, miss.point.z - muzzle.z));
  EXPECT_GT(travelled, reach);
  // The path advances in steps of 0.025 s, or 6.25 m at this speed, so its end may lie past the
  // limit by up to one step.
  EXPECT_LT(travelled, reach + 250 * 0.025f + 1e-3f) << "the first point past the target's distance";
}

TEST_F(HudTest, AWreckOrScenerySaysMiss) {
  player.aim->AI_Lock_On(&enemy.hull->transform());
  Step();
  PointGunAt(enemy.hull->transform().position() + Vector3(0, 1, 0));
  enemy.root->SetTag("Finish");  // still locked this frame: the aim control drops it at its next step
  const Vector3 muzzle = player.spawn->transform().position();
  const Vector3 v = player.spawn->transform().forward() * 250.0f;
  EXPECT_FALSE(leadMarker->Predict(muzzle, v, 200).hit) << "a wreck";
  // Restoring the tag with nothing else changed shows that the tag alone turned the hit into a
  // miss.
  enemy.root->SetTag("Untagged");
  EXPECT_TRUE(leadMarker->Predict(muzzle, v, 200).hit);
  MakeBlock("Wall", {0, 1, 60}, {10, 10, 1});
  const LeadMarker_Control_CS::Prediction wall = leadMarker->Predict(muzzle, v, 200);
  EXPECT_FALSE(wall.hit) << "scenery has no rigid body";
  // The wall is 1 m thick around z = 60, so its near face is at 59.5. The path stops there even
  // though the result does not count as a hit.
  EXPECT_NEAR(wall.point.z, 59.5f, 0.05f);
}

TEST_F(HudTest, WithNothingInTheWayThePathEndsOnTheLastPointBeforeTheCalculationTime) {
  const Vector3 p0{0, 500, 0};
  const Vector3 v{0, 0, 250};
  const LeadMarker_Control_CS::Prediction p = leadMarker->Predict(p0, v, 1e6f);
  // The last point lies 79 steps after the start, at 1.975 s. By then the shell is 493.75 m out
  // and about 19.1 m lower, still far above anything in the world.
  const float t = 79 * 0.025f;
  EXPECT_FALSE(p.hit);
  EXPECT_NEAR(p.point.z, 250 * t, 1e-2f);
  EXPECT_NEAR(p.point.y, 500 - 0.5f * 9.81f * t * t, 1e-2f);
  leadMarker->calculationTime = 0;
  // With no time to calculate, the path consists of its start, which comes back unchanged.
  EXPECT_EQ(leadMarker->Predict(p0, v, 1e6f).point, p0);
}

TEST_F(HudTest, TheReloadRingIsHiddenWhileLoadedAndHalfFullHalfwayThroughTheReload) {
  Image* background = circle->GetComponent<Image>();
  Image* ring = circle->timerCircleImage.get();
  ASSERT_NE(ring, nullptr);
  EXPECT_FALSE(background->enabled());
  EXPECT_FALSE(ring->enabled());
  Key_Bindings_CS::IsFireButtonPressing = true;
  Step();
  Key_Bindings_CS::IsFireButtonPressing = false;
  ASSERT_FALSE(player.fire->isLoaded);
  // The shot's own frame already counted 0.025 s, so this brings the reload to 2 s of its 4 s and
  // the ring to one half.
  StepSeconds(2 - 0.025f);  // two seconds after the shot's frame began
  EXPECT_TRUE(background->enabled());
  EXPECT_TRUE(ring->enabled());
  EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.01f);
  // This takes the total to 4.1 s, just past the end of the reload, when the ring has to disappear
  // again.
  StepSeconds(2.1f);
  EXPECT_TRUE(player.fire->isLoaded);
  EXPECT_FALSE(ring->enabled());
}

}  // namespace
}  // namespace tb::test
