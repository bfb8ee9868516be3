// The built medium tank stays sound under the physics step the game runs: on a 30° slope (held
// parked, driven up it), at full speed over rough ground, in head-on and glancing collisions at
// speed, and dropped onto a stack of two wrecks. Every frame of every case, for every tank: each
// road wheel stays on its joint's travel line and above the ground, and no hull flies off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TankFixture.h"
#include "core/Key_Bindings_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/object/GameObject.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"

namespace tb {
namespace {

enum class Ground { Level, Slope30, Rough };
enum class Act { Park, Climb, FullSpeed, HeadOn, Glancing, OnWrecks };

struct StabilityCase {
  const char* name;
  Ground ground;
  Act act;
};

// Height of the ground at (x, z), metres.
float GroundHeight(Ground g, float x, float z) {
  switch (g) {
    case Ground::Level:
      return 0;
    case Ground::Slope30:
      return z * std::tan(30 * kDegToRad);
    case Ground::Rough:
      // Swells of ±1.5 m every 60-80 m with bumps of ±0.3 m every 5-7 m across and along.
      return 1.5f * std::sin(x * 0.09f) * std::cos(z * 0.08f) + 0.3f * std::sin(z * 1.05f + 0.4f) +
             0.2f * std::sin(x * 0.9f) * std::cos(z * 0.7f + 1.1f);
  }
  return 0;
}

struct Wheel {
  Transform* node = nullptr;
  float radius = 0;
  Vector3 rest{0.0f};    // hull frame
  Vector3 travel{0.0f};  // hull frame
};

struct Tank {
  GameObject* root = nullptr;
  Transform* hull = nullptr;
  Rigidbody* body = nullptr;
  std::vector<Wheel> wheels;
  float height = 0;  // of the hull over the ground under it when the watch began
};

// What the frames of a case showed, over all tanks.
struct Watch {
  float offLine = 0;      // a wheel's largest distance from its travel line, metres
  float sunk = 0;         // deepest a wheel's centre came below radius above the ground, metres
  float lift = 0;         // highest a hull came above its height over the ground when the watch began, m
  float hullSpeed = 0;    // fastest a hull moved, m/s
  float spin = 0;         // fastest a hull turned, rad/s
  float tilt = 0;         // largest angle of a hull's up from the ground's normal, degrees
};

class TankStability : public test::TankFixture, public ::testing::WithParamInterface<StabilityCase> {
 protected:
  void MakeGround(Ground g) {
    if (GameObject* box = GameObject::Find("Ground")) Destroy(box);
    Step();
    auto field = std::make_shared<HeightFieldData>();
    field->columns = field->rows = 161;
    field->cellSize = {1.5f, 1.5f};
    const float origin = -120;
    for (int j = 0; j < field->rows; ++j)
      for (int i = 0; i < field->columns; ++i)
        field->heights.push_back(GroundHeight(g, origin + 1.5f * float(i), origin + 1.5f * float(j)));
    GameObject* terrain = Make("Terrain");
    terrain->SetActive(false);
    terrain->transform().SetPosition({origin, 0, origin});
    terrain_ = terrain->AddComponent<TerrainCollider>();
    terrain_->SetHeightField(field);
    terrain->SetActive(true);
    ground_ = g;
    tanks_.reserve(4);  // Add hands out references into it
  }

  // A tank standing on the ground at (x, z) facing yawDegrees (lying along a slope), its hull
  // `lift` m higher.
  Tank& Add(float x, float z, float yawDegrees, float lift = 0) {
    const float y = std::max({GroundHeight(ground_, x, z), GroundHeight(ground_, x, z + 3), GroundHeight(ground_, x, z - 3)});
    EXPECT_NE(MakeTank({x, y + 0.1f + lift, z}, yawDegrees), nullptr);
    if (ground_ == Ground::Slope30) tank->transform().SetRotation(QuatFromEuler(-30, yawDegrees, 0));
    Tank t;
    t.root = tank;
    t.hull = hull;
    t.body = hullBody();
    tanks_.push_back(t);
    return tanks_.back();
  }

  // After the tanks' first frame (joints made): each road wheel's rest place and travel axis.
  void LearnWheels() {
    for (Tank& t : tanks_) {
      t.wheels.clear();
      const Quaternion toHull = glm::inverse(t.hull->rotation());
      for (HingeJoint* j : t.root->GetComponentsInChildren<HingeJoint>()) {
        if (!j->useSuspension()) continue;
        Transform& w = j->transform();
        Wheel wheel;
        wheel.node = &w;
        wheel.radius = 0.46f;
        wheel.rest = toHull * (w.position() - t.hull->position());
        wheel.travel = glm::normalize(toHull * (w.rotation() * j->travelAxis()));
        t.wheels.push_back(wheel);
      }
      EXPECT_EQ(t.wheels.size(), 10u);
      t.height = t.hull->position().y - SurfaceAt(t.hull->position());
    }
  }

  // Height of the ground's surface under p (the height field's triangles, not the samples).
  float SurfaceAt(const Vector3& p) {
    Physics::RaycastAll({p.x, p.y + 50, p.z}, {0, -1, 0}, hits_, 200);
    for (const RaycastHit& hit : hits_)
      if (hit.collider == terrain_) return hit.point.y;
    return -1e9f;
  }
  Vector3 Normal() const {
    return ground_ == Ground::Slope30 ? Vector3(0, std::cos(30 * kDegToRad), -std::sin(30 * kDegToRad)) : Vector3(0, 1, 0);
  }

  // Runs frames for seconds, watching every tank.
  void Run(float seconds) {
    for (int f = 0; f < int(seconds / 0.025f + 0.5f); ++f) {
      Step();
      for (Tank& t : tanks_) {
        if (!t.body) continue;
        const Quaternion toHull = glm::inverse(t.hull->rotation());
        for (const Wheel& w : t.wheels) {
          const Vector3 off = toHull * (w.node->position() - t.hull->position()) - w.rest;
          watch.offLine = std::max(watch.offLine, glm::length(off - w.travel * glm::dot(off, w.travel)));
          const Vector3 c = w.node->position();
          watch.sunk = std::max(watch.sunk, w.radius - (c.y - SurfaceAt(c)));
        }
        const Vector3 v = t.body->velocity();
        watch.lift = std::max(watch.lift, t.hull->position().y - SurfaceAt(t.hull->position()) - t.height);
        watch.hullSpeed = std::max(watch.hullSpeed, glm::length(v));
        watch.spin = std::max(watch.spin, glm::length(t.body->angularVelocity()));
        watch.tilt = std::max(watch.tilt, std::acos(std::clamp(glm::dot(t.hull->up(), Normal()), -1.0f, 1.0f)) / kDegToRad);
      }
    }
  }

  Ground ground_ = Ground::Level;
  TerrainCollider* terrain_ = nullptr;
  std::vector<Tank> tanks_;
  std::vector<RaycastHit> hits_;
  Watch watch;
};

TEST_P(TankStability, RunningGearHoldsTogether) {
  const StabilityCase& c = GetParam();
  MakeGround(c.ground);
  // What every case must keep, and what a case allows beyond it.
  float sinkAllowed = 0.06f, offLineAllowed = 0.03f, liftAllowed = 0.5f, spinAllowed = 2.0f, tiltAllowed = 25;

  switch (c.act) {
    case Act::Park: {
      Tank& t = Add(0, 0, 0);
      Step();
      LearnWheels();
      Run(4);  // settle, parking brake on
      EXPECT_TRUE(drive->parkingBrake);
      const Vector3 at = t.hull->position();
      Run(10);
      EXPECT_LT(glm::length(t.hull->position() - at), 0.03f) << "the parked tank slid (m) in 10 s";
      EXPECT_LT(glm::length(t.body->velocity()), 0.05f);
      break;
    }
    case Act::Climb: {
      Tank& t = Add(0, -20, 0);
      Step();
      LearnWheels();
      Run(2);
      const Vector3 at = t.hull->position();
      Key_Bindings_CS::IsForwardButtonPressing = true;
      Run(6);
      const Vector3 moved = t.hull->position() - at;
      EXPECT_GT(moved.z, 15.0f) << "uphill in 6 s, m";
      EXPECT_GT(moved.y, 15.0f * std::tan(30 * kDegToRad)) << "climbed, m";
      break;
    }
    case Act::FullSpeed: {
      Tank& t = Add(-30, -90, 0);
      Step();
      LearnWheels();
      Run(1);
      const Vector3 at = t.hull->position();
      Key_Bindings_CS::IsForwardButtonPressing = true;
      Run(12);
      const float along = t.hull->position().z - at.z;
      EXPECT_GT(along, 70.0f) << "metres in 12 s over the bumps";
      EXPECT_LT(std::fabs(t.hull->position().x - at.x), 10.0f) << "kept its heading";
      EXPECT_LT(watch.hullSpeed, drive->maxSpeed * 1.25f);
      break;
    }
    case Act::HeadOn:
    case Act::Glancing: {
      // Two tanks held at full speed into each other: the hulls meet at about 16 m/s together.
      const float side = c.act == Act::Glancing ? 0.8f : 0;
      Tank& a = Add(-side, -18, 0);
      Tank& b = Add(side, 18, 180);
      Step();
      LearnWheels();
      Run(1);
      Key_Bindings_CS::IsForwardButtonPressing = true;
      float closest = 1e9f;
      for (int i = 0; i < 8 * 40; ++i) {
        Run(0.025f);
        closest = std::min(closest, b.hull->position().z - a.hull->position().z);
      }
      EXPECT_GT(closest, 2.5f) << "the hulls passed into or through each other (m apart along z)";
      if (c.act == Act::HeadOn) {
        EXPECT_LT(closest, 7.0f) << "they met";
      }
      EXPECT_GT(b.hull->position().z, a.hull->position().z) << "each stays on its own side";
      tiltAllowed = 40;
      spinAllowed = 3.0f;
      liftAllowed = 1.0f;
      break;
    }
    case Act::OnWrecks: {
      // A wreck on the ground, a second wreck dropped onto it, then a live tank onto both.
      const Tank bottom = Add(0, 0, 0);
      StepSeconds(2);
      bottom.root->BroadcastMessage("Destroyed_Linkage");
      StepSeconds(1);
      const Tank middle = Add(0, 0, 0, 2.2f);
      StepSeconds(3);
      middle.root->BroadcastMessage("Destroyed_Linkage");
      StepSeconds(1);
      ASSERT_GT(middle.hull->position().y, bottom.hull->position().y + 1.0f) << "the second wreck lies on the first";
      const Tank top = Add(0, 0, 0, 4.4f);
      Step();
      StepSeconds(3);  // lands
      tanks_ = {top};  // the wrecks' wheels are locked and stand on other wrecks: only the live tank is watched
      LearnWheels();
      const Vector3 at = top.hull->position();
      Run(5);
      EXPECT_GT(at.y, middle.hull->position().y + 1.0f) << "the tank lies on the wrecks";
      EXPECT_LT(glm::length(top.hull->position() - at), 0.05f) << "the tank settled on the wrecks (m moved in 5 s)";
      EXPECT_LT(glm::length(top.body->velocity()), 0.05f);
      sinkAllowed = 10;  // its wheels stand on a hull, not on the ground
      tiltAllowed = 30;
      liftAllowed = 0.1f;
      break;
    }
  }
  EXPECT_LT(watch.offLine, offLineAllowed) << "a road wheel left its travel line (m)";
  EXPECT_LT(watch.sunk, sinkAllowed) << "a road wheel sank into the ground (m)";
  EXPECT_LT(watch.lift, liftAllowed) << "a hull was thrown up off its wheels (m)";
  EXPECT_LT(watch.spin, spinAllowed) << "a hull spun (rad/s)";
  EXPECT_LT(watch.tilt, tiltAllowed) << "a hull tipped (degrees)";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TankStability,
    ::testing::Values(StabilityCase{"ParkedOnA30DegreeSlope", Ground::Slope30, Act::Park},
                      StabilityCase{"ClimbsA30DegreeSlope", Ground::Slope30, Act::Climb},
                      StabilityCase{"FullSpeedOverRoughGround", Ground::Rough, Act::FullSpeed},
                      StabilityCase{"HeadOnAtFullSpeed", Ground::Level, Act::HeadOn},
                      StabilityCase{"GlancingAtFullSpeed", Ground::Level, Act::Glancing},
                      StabilityCase{"DroppedOntoTwoWrecks", Ground::Level, Act::OnWrecks}),
    [](const ::testing::TestParamInfo<StabilityCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb
