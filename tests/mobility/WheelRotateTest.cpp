// Driven wheels under torque and the angular-speed cap.
#include <gtest/gtest.h>

#include <cmath>

#include "MobilityFixture.h"
#include "mobility/Wheel_Control_CS.h"
#include "mobility/Wheel_Rotate_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace tb {
namespace {

// The wheels a test makes share one drive. Tests write rates and torque straight into its fields,
// step the physics, then read the spin back from each wheel's body.
class WheelRotate : public test::MobilityFixture {
 protected:
  WheelRotate() {
    Physics();
    // The drive is data only here: switched off so it never starts.
    drive = MakeWith<Wheel_Control_CS>("Drive");
    drive->SetEnabled(false);
    drive->maxSpeed = 10;
    group = Make("Group");
  }
  // A free wheel (no gravity) of radius 0.5 at local y = +-1 in the group.
  Wheel_Rotate_CS* MakeWheel(bool left) {
    GameObject* w = Make(left ? "Wheel_L" : "Wheel_R", group);
    w->transform().SetLocalPosition({0, left ? 1.0f : -1.0f, 0});
    auto* body = w->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(100);
    w->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rotate = w->AddComponent<Wheel_Rotate_CS>();
    rotate->controlScript = drive;
    return rotate;
  }
  Wheel_Control_CS* drive = nullptr;
  GameObject* group = nullptr;
};

TEST_F(WheelRotate, StartFindsSideLayerAndTopSpeed) {
  Wheel_Rotate_CS* left = MakeWheel(true);
  Wheel_Rotate_CS* right = MakeWheel(false);
  // The wheels work out their side, layer and speed cap during this first frame, so nothing can be
  // checked before it.
  Step();
  EXPECT_TRUE(left->isLeft);
  EXPECT_FALSE(right->isLeft);
  EXPECT_EQ(left->gameObject().layer(), 9);
  EXPECT_NEAR(left->maxAngVelocity, 20.0f, 1e-4f);  // 10 m/s at 0.5 m radius
  drive->maxSpeed = 20;  // later changes do not reach the wheels
  // A wheel that read the drive again here would show 20 / 0.5 = 40 rad/s instead.
  Step();
  EXPECT_NEAR(left->maxAngVelocity, 20.0f, 1e-4f);
}

// The expected spin is the rate times the cap of 20 rad/s: -1 gives -20 and 0.5 gives 10. The
// torque is the same in each case, so only the rate can explain the difference.
TEST_F(WheelRotate, RateSetsTorqueDirectionAndSpeedCap) {
  const struct {
    const char* name;
    float rate;
    float expectedSpin;  // about the wheel's own y, rad/s
  } cases[] = {
      {"rate 0 holds the wheel still whatever the torque", 0, 0},
      {"full negative rate", -1, -20},
      {"half positive rate", 0.5f, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel_Rotate_CS* wheel = MakeWheel(true);
    drive->wheelLeftRate = c.rate;
    drive->wheelTorque = 50000;
    StepSeconds(1);
    const Vector3 w = wheel->thisRigidbody->angularVelocity();
    EXPECT_NEAR(w.y, c.expectedSpin, 0.05f);
    // The drive may turn the wheel about y alone. hypot joins the other two axes into one size, so
    // opposite signs cannot hide a wobble.
    EXPECT_NEAR(std::hypot(w.x, w.z), 0, 1e-3f);
    // Each case gets a new wheel, so it starts from rest and not with the spin of the case before.
    Destroy(wheel->gameObject());
    Step();
  }
}

TEST_F(WheelRotate, EachSideFollowsItsOwnRate) {
  Wheel_Rotate_CS* left = MakeWheel(true);
  Wheel_Rotate_CS* right = MakeWheel(false);
  drive->wheelLeftRate = -1;
  drive->wheelRightRate = 0;
  StepSeconds(1);
  EXPECT_NEAR(left->thisRigidbody->angularVelocity().y, -20, 0.05f);
  EXPECT_NEAR(glm::length(right->thisRigidbody->angularVelocity()), 0, 1e-3f);
}

TEST_F(WheelRotate, StabilizeKeepsOnlyTheSpinAboutY) {
  Wheel_Rotate_CS* wheel = MakeWheel(true);
  wheel->transform().SetLocalEulerAngles({0, 0, 90});
  // This frame records the resting angles that Stabilize_Wheel later returns to.
  Step();
  EXPECT_EQ(wheel->initialAngles, Vector3(0, 0, 90));
  wheel->transform().SetLocalEulerAngles({4, 30, 95});
  // Tilts x by 4 and z by 5 and spins y to 30. Stabilizing puts x and z back to 0 and 90, keeps y,
  // and stores that y in initialAngles.
  wheel->Stabilize_Wheel();
  const Vector3 e = wheel->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(Fold(e.y - 30), 0, 0.5f);  // the tilt read back moves y a little; the spin stays
  EXPECT_NEAR(e.z, 90, 1e-3f);
  EXPECT_NEAR(wheel->initialAngles.y, e.y, 0.5f);
}

TEST_F(WheelRotate, DestructionLocksTheWheel) {
  Wheel_Rotate_CS* wheel = MakeWheel(true);
  drive->wheelLeftRate = -1;
  StepSeconds(0.5f);
  // Fetched before the message, because the wheel component is gone after the next frame and the
  // wheel pointer must not be used then.
  Rigidbody* body = wheel->thisRigidbody.get();
  wheel->gameObject().BroadcastMessage("Destroyed_Linkage");
  Step();
  EXPECT_EQ(body->angularDrag(), kInfinity);
  EXPECT_EQ(body->gameObject().GetComponent<Wheel_Rotate_CS>(), nullptr);
  // A large torque applied after the lock must come to nothing, which shows that the drag holds
  // the wheel and not just the missing drive.
  body->AddRelativeTorque({0, 50000, 0});
  Step(4);
  EXPECT_NEAR(glm::length(body->angularVelocity()), 0, 1e-3f);
}

TEST_F(WheelRotate, AWheelWithoutItsPartsIsNotDriven) {
  log::Capture capture;
  // The errors are expected, so they go to the capture and are kept off stderr until the frame is
  // over.
  log::SetEchoToStderr(false);
  GameObject* w = Make("Bare", group);
  w->AddComponent<Rigidbody>();
  w->AddComponent<Wheel_Rotate_CS>()->controlScript = drive;
  GameObject* unlinked = Make("Unlinked", group);
  unlinked->AddComponent<Rigidbody>();
  unlinked->AddComponent<SphereCollider>();
  // Has its body and collider but leaves controlScript unset, so the missing link is the one thing
  // to complain about.
  unlinked->AddComponent<Wheel_Rotate_CS>();
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("Group/Bare: Wheel_Rotate_CS needs a SphereCollider"));
  EXPECT_TRUE(capture.Contains("Group/Unlinked: Wheel_Rotate_CS needs a linked Wheel_Control_CS"));
  EXPECT_EQ(w->GetComponent<Wheel_Rotate_CS>(), nullptr);
  EXPECT_EQ(unlinked->GetComponent<Wheel_Rotate_CS>(), nullptr);
}

}  // namespace
}  // namespace tb
