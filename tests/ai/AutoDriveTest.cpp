// The AI's conversion of a driving target into speed and turn orders, and its 2D angle.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AI_Control_CS.h"
#include "platform/math/Euler.h"
#include "support/WorldFixture.h"

namespace tb {
namespace {

class AutoDrive : public test::WorldFixture {
 protected:
  // A bare component: Auto_Drive and Calculate_2D_Angle need no start.
  AI_Control_CS* ai = MakeWith<AI_Control_CS>("AI");
};

struct DriveCase {
  const char* name;
  float angle;        // drivingTargetAngle, degrees, positive right
  float distance;     // drivingTargetDistance, m
  float cornerAngle;  // drivingNextCornerAngle, degrees
  float speed;        // expected speedOrder
  float turn;         // expected turnOrder
};

TEST_F(AutoDrive, OrdersFollowTheDrivingTarget) {
  const DriveCase cases[] = {
      // Beyond the pivot angle: turn on the spot, either way.
      {"31 deg right pivots", 31, 50, 0, 0, 1},
      {"31 deg left pivots", -31, 50, 0, 0, -1},
      {"30 deg right is still a driving turn", 30, 50, 0, 0, 1},
      {"30 deg left keeps the speed", -30, 50, 0, 1, -1},
      // The 2 degree dead band.
      {"2 deg right: no turn", 2, 50, 0, 1, 0},
      {"-2 deg: no turn", -2, 50, 0, 1, 0},
      {"2.1 deg right turns a little", 2.1f, 50, 0, 1 - 2.1f / 30, 2.1f / 30},
      // Straight-on path: full speed at any distance.
      {"straight on, far", 0, 100, 0, 1, 0},
      {"straight on, 1 m", 0, 1, 0, 1, 0},
      // End of the path: brake over the last slowDownRange (20 m).
      {"end of path at 30 m", 0, 30, 180, 1, 0},
      {"end of path at 10 m", 0, 10, 180, 0.5f, 0},
      {"end of path at 2 m", 0, 2, 180, 0.1f, 0},
      // A 15 degree corner allows half speed once near.
      {"15 deg corner at 5 m", 0, 5, 15, 0.5f + 0.25f * 0.5f, 0},
      // Turning: the signed turn order lowers the speed to the right only.
      {"15 deg left", -15, 50, 0, 1, -0.5f},
      {"15 deg right", 15, 50, 0, 0.5f, 0.5f},
      // Told to stand (distance 0): turn without moving.
      {"stand, 10 deg right", 10, 0, 0, 0, 10.0f / 30},
      {"stand, straight", 0, 0, 0, 0, 0},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ai->drivingTargetAngle = c.angle;
    ai->drivingTargetDistance = c.distance;
    ai->drivingNextCornerAngle = c.cornerAngle;
    ai->Auto_Drive();
    EXPECT_NEAR(ai->speedOrder, c.speed, 1e-5f);
    EXPECT_NEAR(ai->turnOrder, c.turn, 1e-5f);
    EXPECT_FLOAT_EQ(ai->drivingTargetAngle, std::fabs(c.angle));  // stored back as a magnitude
  }
}

TEST_F(AutoDrive, NeverReverses) {
  for (float angle = -180; angle <= 180; angle += 7.5f)
    for (float corner : {0.0f, 20.0f, 60.0f, 180.0f})
      for (float distance : {0.0f, 3.0f, 40.0f}) {
        ai->drivingTargetAngle = angle;
        ai->drivingTargetDistance = distance;
        ai->drivingNextCornerAngle = corner;
        ai->Auto_Drive();
        EXPECT_GE(ai->speedOrder, 0);
        EXPECT_LE(ai->speedOrder, 1);
        EXPECT_LE(std::fabs(ai->turnOrder), 1);
      }
}

TEST_F(AutoDrive, AngleIsSignedHorizontalAndInTheOwnFrame) {
  ai->transform().SetPositionAndRotation({10, 2, 10}, QuatFromEuler(0, 90, 0));  // facing +x
  struct {
    Vector3 point;
    float angle;
  } cases[] = {
      {{20, 2, 10}, 0},       // straight ahead
      {{20, 50, 10}, 0},      // ahead and high above: height is ignored
      {{10, 2, 0}, 90},       // -z is to the right of a tank facing +x
      {{10, 2, 20}, -90},     // +z to its left
      {{0, 2, 10}, 180},      // behind
      {{20, 2, 0}, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
    const float angle = ai->Calculate_2D_Angle(c.point);
    // Straight behind may come out as either end of the range.
    EXPECT_NEAR(c.angle == 180 ? std::fabs(angle) : angle, c.angle, 1e-3f);
  }
}

}  // namespace
}  // namespace tb
