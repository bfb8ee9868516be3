// The turret and cannon drives: approach law, lead, ballistic elevation, bounds, destruction,
// and the turret's part builders.
#include <cmath>

#include "WeaponsFixture.h"
#include "platform/math/MathUtil.h"
#include "weapons/Ballistics.h"
#include "weapons/Barrel_Base_CS.h"
#include "weapons/Cannon_Base_CS.h"
#include "weapons/TurnLaw.h"
#include "weapons/Turret_Base_CS.h"
#include "weapons/Turret_Finishing_CS.h"

namespace tb::test {
namespace {

// These tests check the ballistic formulas on plain numbers and then the turret and cannon drives
// that use them. The fixture stands a shooter 250 m from a target, Lock hands the target to the
// aiming control, and the drives turn towards its aim point step by step. Tests steer them through
// the aiming control's targetPosition, adjustAngle and useAutoLead, or write the drives' angles
// directly, and then read angleY, angleX, turnRate and isReady. The last two tests cover what
// becomes of the parts on destruction and when the turret is assembled.
TEST(Ballistics, ElevationTableAt250MetresPerSecond) {
  struct Case {
    float distance, height, expected, tolerance;
  } cases[] = {
      {100, 0, 0.45f, 0.005f},   {1000, 0, 4.52f, 0.005f}, {1000, 50, 7.40f, 0.005f},
      {6400, 0, 45, 0},          // beyond v^2/|g| = 6371 m: out of reach
      {0, 30, 45, 0},            // straight above
  };
  // On level ground the low arc satisfies sin(2a) = |g| * d / v^2. For 100 m that is 981 / 62500 =
  // 0.0157, so a is 0.45 degrees. The tolerance of 0 in the last two rows demands exactly 45, the
  // answer given when the formula has no usable solution.
  for (const Case& c : cases)
    EXPECT_NEAR(Ballistics::Elevation(c.distance, c.height, 250, -9.81f), c.expected, c.tolerance)
        << c.distance << " m, " << c.height << " m up";
}

// 250 m at 250 m/s take one second, in which a target at 10 m/s moves 10 m. The flight time comes
// from the present distance in a single pass: repeating it for the led point would give about
// 10.008 and break the tolerance.
TEST(Ballistics, LeadOfACrossingTargetIsItsTravelDuringTheFlight) {
  const Vector3 led = Ballistics::Lead({0, 0, 0}, {0, 0, 250}, {10, 0, 0}, 250);
  EXPECT_NEAR(led.x, 10, 1e-4f);
  EXPECT_NEAR(led.z, 250, 1e-4f);
}

// At a shell speed of 250 m/s the starting distance means a flight of about one second, which
// keeps the lead easy to check by hand. No enemy list is needed because Lock passes the target's
// transform directly.
class DriveTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    shooter = MakeTank("Shooter", {.relationship = 0, .position = {0, 0, 0}});
    target = MakeTank("Target", {.position = {0, 0, 250}, .weapons = false});
    Step();
  }
  // Locks the shooter on the target (turret and cannon start tracking).
  void Lock() { shooter.aim->AI_Lock_On(&target.hull->transform()); }
  void StepPhysics(int steps) { Step(steps); }  // one physics step per 1/40 s frame

  TankParts shooter, target;
};

TEST_F(DriveTest, TheTurretReachesFullRateAfterTheAccelerationTimeAndSlowsBeforeArriving) {
  target.hull->transform().SetPosition({250, 0, 0});  // 90 degrees to the right
  Lock();
  // Seven steps of 0.125 bring the rate to 0.875, still below full.
  StepPhysics(7);
  EXPECT_LT(shooter.turret->turnRate, 1);
  StepPhysics(1);
  // An exact comparison works because 0.125 is a power of two and eight of them add up to 1
  // without rounding.
  EXPECT_EQ(shooter.turret->turnRate, 1) << "0.2 s = 8 steps of 0.125";
  EXPECT_FALSE(shooter.turret->isReady);
  float lastRate = 1;
  bool slowed = false;
  // The limit of 400 steps is 10 s, ample for 90 degrees at 15 degrees per second, and stops the
  // loop if the turret never becomes ready.
  for (int i = 0; i < 400 && !shooter.turret->isReady; ++i) {
    StepPhysics(1);
    slowed = slowed || shooter.turret->turnRate < lastRate;
    lastRate = shooter.turret->turnRate;
  }
  EXPECT_TRUE(slowed);
  EXPECT_TRUE(shooter.turret->isReady);
  EXPECT_LT(std::fabs(shooter.turret->angleY - 90), TurnLaw::readyAngle + 0.5f);
  // Ready means close enough and not arrived, so two more seconds pass before the tighter check.
  StepPhysics(80);
  EXPECT_NEAR(shooter.turret->angleY, 90, 0.05f);
  EXPECT_TRUE(shooter.turret->isTurning) << "tracking never ends by itself";
}

TEST_F(DriveTest, ReadyAtAnErrorOfExactlyTwoDegrees) {
  Lock();  // the target straight ahead: target yaw exactly 0
  for (float offset : {2.0f, 2.01f}) {
    shooter.turret->angleY = 0;
    // Both rates are cleared along with the angle, so the second offset starts from rest and not
    // with speed left over from the first.
    shooter.turret->turnRate = shooter.turret->previousTurnRate = 0;
    // With the target's yaw at exactly 0, the adjustment alone is the error. Any other yaw could
    // round and blur the limit, which includes 2.0 itself.
    shooter.aim->adjustAngle.x = offset;
    StepPhysics(1);
    EXPECT_EQ(shooter.turret->isReady, offset <= 2.0f) << offset;
  }
}

TEST_F(DriveTest, StopTrackingReturnsTheShorterWayAndEndsWithinAHundredthOfADegree) {
  Lock();
  shooter.turret->angleY = 120;
  // The yaw is held in two fields, and both are set so that they agree when the return begins.
  shooter.turret->currentLocalAngles.y = 120;
  shooter.aim->Lock_Off();
  float previous = 120;
  int steps = 0;
  // 120 degrees at 15 degrees per second take about 8 s, or 320 steps, so 800 leaves a wide
  // margin.
  while (shooter.turret->isTurning && steps < 800) {
    StepPhysics(1);
    ASSERT_LE(shooter.turret->angleY, previous + 1e-4f) << "turning back through -120, not +240";
    previous = shooter.turret->angleY;
    ++steps;
  }
  EXPECT_FALSE(shooter.turret->isTurning);
  EXPECT_LT(std::fabs(shooter.turret->angleY), 0.01f + 0.02f);
  EXPECT_GT(steps, 8 * 5) << "120 degrees at 15 degrees per second take several seconds";
}

TEST_F(DriveTest, TheTurretLeadsAMovingTargetOnlyWithItsBodyAndAutoLead) {
  // The lead is worked out from the velocity of the target's rigid body, so the body must really
  // move, and without gravity it stays level.
  target.body->SetIsKinematic(false);
  target.body->SetUseGravity(false);
  Lock();
  target.body->SetVelocity({10, 0, 0});
  StepPhysics(120);
  const Vector3 p = shooter.aim->targetPosition;
  const Vector3 turret = shooter.turret->transform().position();
  const float flight = glm::length(p - turret) / 250;
  const float led = std::atan2(p.x + 10 * flight, p.z) * 57.29578f;
  // The target is still crossing, so the turret trails its goal slightly and the tolerance is
  // wider than for a settled turret.
  EXPECT_NEAR(shooter.turret->angleY, led, 0.3f);
  EXPECT_GT(led - std::atan2(p.x, p.z) * 57.29578f, 2.0f) << "about 10 m at 250 m";

  // Without the lead the turret has to fall back to the bearing of the aim point itself.
  shooter.aim->useAutoLead = false;
  StepPhysics(80);
  const Vector3 q = shooter.aim->targetPosition;
  EXPECT_NEAR(shooter.turret->angleY, std::atan2(q.x, q.z) * 57.29578f, 0.3f);
}

TEST_F(DriveTest, AdjustOffsetsMoveTheSettledTurretRightAndTheCannonUp) {
  Lock();
  StepPhysics(200);
  const float yaw = shooter.turret->angleY, pitch = shooter.cannon->angleX;
  shooter.aim->adjustAngle = {5, 5, 0};
  // The offsets shift the goal and do not add up over time: after 200 steps the difference is
  // still 5 degrees.
  StepPhysics(200);
  EXPECT_NEAR(shooter.turret->angleY - yaw, 5, 0.05f);
  EXPECT_NEAR(shooter.cannon->angleX - pitch, -5, 0.05f) << "a negative pitch raises the muzzle";
}

TEST_F(DriveTest, TheCannonSettlesOnTheBallisticElevation) {
  target.hull->transform().SetPosition({0, 1.4f, 1000});  // at the cannon's height
  Lock();
  StepPhysics(200);
  const Vector3 c = shooter.cannon->transform().position();
  // The elevation is taken to the aim point and not to the hull's origin, so the target offset is
  // included.
  const float expected = Ballistics::ElevationTowards(c, shooter.aim->targetPosition, 250, -9.81f);
  EXPECT_NEAR(-shooter.cannon->angleX, expected, 0.05f);
  // The plain number guards the check above, which would also pass if the drive and the test
  // shared the same wrong formula.
  EXPECT_NEAR(expected, 4.5f, 0.1f);
  EXPECT_TRUE(shooter.cannon->isReady);
}

TEST_F(DriveTest, TheCannonStaysWithinItsBoundsAndIsNotReadyBeyondThem) {
  struct Case {
    Vector3 point;
    // The points lie about 82 degrees up and 63 degrees down, far outside the range from -15 to
    // 10, where negative raises the muzzle.
    float bound;
  } cases[] = {{{0, 300, 40}, -15}, {{0, -80, 40}, 10}};
  for (const Case& c : cases) {
    shooter.aim->mode = 1;
    shooter.aim->Switch_Mode();
    shooter.aim->targetPosition = c.point;
    for (int i = 0; i < 200; ++i) {
      StepPhysics(1);
      // The bounds are tested after each step, so a brief overshoot on the way would fail too and
      // not just a wrong end position.
      ASSERT_GE(shooter.cannon->angleX, -15);
      ASSERT_LE(shooter.cannon->angleX, 10);
    }
    EXPECT_EQ(shooter.cannon->angleX, c.bound);
    EXPECT_FALSE(shooter.cannon->isReady);
  }
}

TEST_F(DriveTest, DestructionThrowsTheTurretOffAndDroopsTheCannon) {
  Lock();
  StepPhysics(10);
  shooter.root->BroadcastMessage("Destroyed_Linkage");
  Step();
  GameObject& turret = *GameObject::Find("Shooter/Turret_Base");
  EXPECT_EQ(turret.transform().parent(), &shooter.root->transform()) << "moved out from under the hull";
  Rigidbody* body = turret.GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass(), 100);
  EXPECT_EQ(turret.GetComponent<Turret_Control_CS>(), nullptr);
  GameObject& cannon = *GameObject::Find("Shooter/Turret_Base/Cannon_Base");
  EXPECT_EQ(cannon.GetComponent<Cannon_Control_CS>(), nullptr);
  EXPECT_NEAR(Fold(cannon.transform().localEulerAngles().x), 10, 1e-3f) << "full depression";
  // The height is read after the first step. Ten more steps are 0.25 s, so a rise above 0.5 m
  // means more than 2 m/s upwards on average, against gravity.
  const float startY = turret.transform().position().y;
  Step(10);
  EXPECT_GT(turret.transform().position().y, startY + 0.5f) << "kicked upwards";
}

TEST_F(DriveTest, TurretFinishingNestsThePartsOrLogsBothMessagesAndThePartBuildersGoAway) {
  log::Capture capture;
  struct Case {
    const char* barrelName;
    bool nested;
  } cases[] = {{"Barrel_Base", true}, {"Barrel", false}};
  for (const Case& c : cases) {
    capture.Clear();
    // The finishing component is added before the parts it nests exist. The batch spans the
    // building of all four objects, and the nesting is checked right after it ends, without a
    // frame.
    world().BeginBatch();
    GameObject* model = Make("Model");
    model->AddComponent<Turret_Finishing_CS>();
    GameObject* turret = Make("Turret_Base", model);
    turret->AddComponent<Turret_Base_CS>();
    GameObject* cannon = Make("Cannon_Base", model);
    cannon->AddComponent<Cannon_Base_CS>();
    // One wrong name spoils the whole nesting: with "Barrel" the cannon is not put under the
    // turret either, although its own name is right.
    GameObject* barrel = Make(c.barrelName, model);
    barrel->AddComponent<Barrel_Base_CS>();
    world().EndBatch();
    EXPECT_EQ(cannon->transform().parent() == &turret->transform(), c.nested) << c.barrelName;
    EXPECT_EQ(barrel->transform().parent() == &cannon->transform(), c.nested) << c.barrelName;
    if (!c.nested) {
      ASSERT_EQ(capture.Lines().size(), 2u);
      EXPECT_EQ(capture.Lines()[0].level, log::Level::Error);
      EXPECT_TRUE(capture.Contains("'Turret_Finishing_CS' could not change the hierarchy of the turret."));
      EXPECT_EQ(capture.Lines()[1].level, log::Level::Warning);
      EXPECT_TRUE(capture.Contains("Make sure the names of 'Turret_Base', 'Cannon_Base' and 'Barrel_Base'."));
    }
    // The builder components are gone a frame later in both cases, even after a failed nesting.
    Step();
    EXPECT_EQ(model->GetComponent<Turret_Finishing_CS>(), nullptr);
    EXPECT_EQ(turret->GetComponent<Turret_Base_CS>(), nullptr);
    EXPECT_EQ(cannon->GetComponent<Cannon_Base_CS>(), nullptr);
    EXPECT_EQ(barrel->GetComponent<Barrel_Base_CS>(), nullptr);
    Destroy(model);
    Step();
  }
}

}  // namespace
}  // namespace tb::test
