// Locking by touch alone on the training ground, through the real pointer dispatch: the lock area
// over the middle of the screen turns the camera when dragged and locks the tank under a tap, the
// on-screen lock controls show only when they can act, cycle and release the lock, and a lock on a
// tank that is destroyed lets go of the wreck.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "cameras/Camera_Rotate_CS.h"
#include "damage/Damage_Control_CS.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Aiming_Lock_Buttons_CS.h"

namespace tb::test {
namespace {

class TouchLock : public ContentFixture {
 protected:
  void SetUp() override {
    Start("Battle_Training");
    StepSeconds(2);
    aim = Aiming_Lock_Buttons_CS::PlayerAiming();
    ASSERT_NE(aim, nullptr);
  }
  // Whether a finger at the centre of the widget reaches it.
  bool Reachable(const char* widget) {
    const GameObject* target = world().FindObject(widget);
    for (const GameObject* hit = ui->Raycast(CentreOf(widget)); hit; hit = hit->transform().parent() ? &hit->transform().parent()->gameObject() : nullptr)
      if (hit == target) return true;
    return false;
  }
  bool Shown(const char* widget) {
    const GroupState state = GroupStateOf(*world().FindObject(widget));
    return state.alpha > 0.99f && state.blocksRaycasts && Reachable(widget);
  }
  bool HintShown() { return world().FindObject("Panel_Lock")->transform().Find("Hint")->gameObject().activeInHierarchy(); }
  Transform* TargetHull(const char* name) {
    return world().FindObject(name)->transform().Find("MainBody");
  }
  Aiming_Control_CS* aim = nullptr;
};

TEST_F(TouchLock, ATapInTheLockAreaLocksTheTankUnderItAndADragFromThereTurnsTheCamera) {
  // A tap on a tank seen in the lock area locks that one.
  Transform* hull = nullptr;
  Vector2 at;
  for (const char* name : {"Target_Tank_1", "Target_Tank_2", "Target_Tank_3"}) {
    Transform* candidate = TargetHull(name);
    const Vector3 screen = Camera::main()->WorldToScreenPoint(candidate->position() + candidate->up() * 0.5f);
    if (screen.z > 0 && ui->Raycast(Vector2(screen.x, screen.y)) == world().FindObject("Panel_Lock")) {
      hull = candidate;
      at = Vector2(screen.x, screen.y);
    }
  }
  ASSERT_NE(hull, nullptr) << "a target in view in the lock area";
  PressAt(at, 2);
  Lift(2);
  Step();
  EXPECT_EQ(aim->mode, 2);
  EXPECT_EQ(aim->targetTransform.get(), hull);
  EXPECT_FALSE(Key_Bindings_CS::IsLockButtonPressing) << "the tap's press lasts one frame";
  StepSeconds(1);  // the camera has swung to the target

  Camera_Rotate_CS* rig = Camera_Rotate_CS::instance.get();
  ASSERT_NE(rig, nullptr);
  const Vector2 centre = CentreOf("Panel_Lock");
  ASSERT_TRUE(Reachable("Panel_Lock"));
  const float yaw = rig->targetAngles.y;
  PressAt(centre, 2);
  EXPECT_TRUE(Key_Bindings_CS::IsCameraButtonPressing);
  EXPECT_FALSE(Key_Bindings_CS::IsLockButtonPressing);
  for (int i = 1; i <= 10; ++i) {
    input->QueuePointerMove(2, centre + Vector2(10.0f * float(i), 0));
    Step();
  }
  Lift(2);
  Step();
  EXPECT_FALSE(Key_Bindings_CS::IsCameraButtonPressing);
  // 100 pixels at 0.3 degrees a pixel, one physics step per frame.
  EXPECT_NEAR(rig->targetAngles.y - yaw, 30.0f, 1.5f);
  EXPECT_EQ(aim->targetTransform.get(), hull) << "a drag changes no lock";
}

TEST_F(TouchLock, TheLockControlsShowWhenTheyCanActCycleAndReleaseAndTheLockLeavesAWreck) {
  EXPECT_TRUE(Shown("Button_Lock_Left"));
  EXPECT_TRUE(Shown("Button_Lock_Right"));
  EXPECT_FALSE(Shown("Button_Lock_Off")) << "nothing to release";
  EXPECT_TRUE(HintShown());
  // The hint sits above the own tank, turret and gun included, not on it.
  const Transform& hull = aim->transform();
  const Vector3 top = Camera::main()->WorldToScreenPoint(hull.position() + hull.up() * 3.0f);
  EXPECT_GT(ScreenRect(world().FindObject("Panel_Lock")->transform().Find("Hint")->gameObject()).y, top.y);

  Tap("Button_Lock_Right", 2);
  ASSERT_EQ(aim->mode, 2);
  Transform* first = aim->targetTransform.get();
  ASSERT_NE(first, nullptr);
  Step();
  EXPECT_TRUE(Shown("Button_Lock_Off"));
  EXPECT_FALSE(HintShown()) << "the hint goes while a tank is locked";
  Tap("Button_Lock_Left", 2);
  EXPECT_EQ(aim->mode, 2);
  EXPECT_NE(aim->targetTransform.get(), first) << "three targets: cycling moves on";
  Tap("Button_Lock_Off", 2);
  Step();
  EXPECT_EQ(aim->mode, 0);
  EXPECT_EQ(aim->targetTransform.get(), nullptr);
  EXPECT_FALSE(Shown("Button_Lock_Off"));
  EXPECT_TRUE(HintShown());

  // Each target in turn: locked, destroyed, and the lock lets go of the wreck.
  for (const char* name : {"Target_Tank_1", "Target_Tank_2", "Target_Tank_3"}) {
    SCOPED_TRACE(name);
    Tap("Button_Lock_Right", 2);
    ASSERT_EQ(aim->mode, 2);
    Transform* hull = aim->targetTransform.get();
    ASSERT_NE(hull, nullptr);
    hull->root().gameObject().GetComponent<Damage_Control_CS>()->Start_Destroying();
    Step(3);
    EXPECT_EQ(aim->mode, 0);
    EXPECT_EQ(aim->targetTransform.get(), nullptr);
  }
  Step();
  EXPECT_FALSE(Shown("Button_Lock_Left")) << "no tank left to lock";
  EXPECT_FALSE(Shown("Button_Lock_Right"));
  EXPECT_FALSE(HintShown());
}

}  // namespace
}  // namespace tb::test
