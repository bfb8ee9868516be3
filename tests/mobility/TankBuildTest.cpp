// The medium tank built from its template's build data.
#include <gtest/gtest.h>

#include <set>

#include <glm/gtx/quaternion.hpp>

#include "TankAssetsWith.h"
#include "TankFixture.h"
#include "core/MainBody_Settings_CS.h"
#include "mobility/Create_RoadWheels_CS.h"
#include "mobility/Create_SprocketWheels_CS.h"
#include "mobility/Create_SupportWheels_CS.h"
#include "mobility/Create_Tracks_CS.h"
#include "mobility/SE_Control_CS.h"
#include "mobility/SuspensionArm.h"
#include "mobility/Track_Deform_CS.h"
#include "mobility/Track_Scroll_CS.h"
#include "mobility/Wheel_Rotate_CS.h"
#include "mobility/Wheel_Sync_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace tb {
namespace {

using test::TankFixture;

// Shared by the tests of both road-wheel builds, the single-body one and the one with arm bodies,
// so that the two are held to the same node names and the same spacing formula.
class TankBuild : public TankFixture {
 protected:
  // Calls check(arm, wheel, left, index) for every road wheel of the built tank, front first.
  template <class Check> void ForEachRoadWheel(Check&& check) {
    // An ASSERT that fails in here leaves only this helper, not the test that called it, so the
    // body counts after the call are still checked. In the same way a failed ASSERT in a caller's
    // lambda ends the check of that one wheel and the loop goes on to the next.
    Transform* group = hull->Find("Create_RoadWheels");
    ASSERT_NE(group, nullptr);
    for (const char* side : {"L", "R"}) {
      for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(fmt::format("{} {}", side, i));
        // Names count from 1 and carry the side letter, as in Suspension_L_1 and RoadWheel_R_5.
        // Other parts find wheels by these names: the track scroll refers to RoadWheel_L_3, and
        // the side checks look for "_L_".
        Transform* arm = group->Find(fmt::format("Suspension_{}_{}", side, i));
        Transform* wheel = group->Find(fmt::format("RoadWheel_{}_{}", side, i));
        ASSERT_NE(arm, nullptr);
        ASSERT_NE(wheel, nullptr);
        check(*arm, *wheel, side[0] == 'L', i);
      }
    }
  }
  // Where road wheel i sits along the hull: the arms' pivots 1.05 m apart, each arm 0.35 m long
  // at 25 degrees.
  static float RoadWheelZ(int i) { return 2.42f - 0.35f * std::cos(25 * kDegToRad) - 1.05f * float(i - 1); }
};

TEST_F(TankBuild, RoadWheelsAreOneBodyEachOnASprungWheelJoint) {
  // The capture has to exist before MakeTank, or errors logged while the tank is built would not
  // be counted at the end.
  log::Capture capture;
  ASSERT_NE(MakeTank(), nullptr);
  Rigidbody* hullRb = hullBody();
  ForEachRoadWheel([&](Transform& armNode, Transform& wheelNode, bool left, int i) {
    Transform* arm = &armNode;
    Transform* wheel = &wheelNode;
    EXPECT_EQ(arm->gameObject().layer(), 10);
    EXPECT_EQ(wheel->gameObject().layer(), 9);
    // The arm is a visual node following its wheel; the wheel is one body on one joint to the
    // hull whose travel is the arm's swing over its length (pivot to wheel centre).
    EXPECT_EQ(arm->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(arm->GetComponent<HingeJoint>(), nullptr);
    ASSERT_NE(arm->GetComponent<SuspensionArm>(), nullptr);
    // The arm holds a link to the wheel rather than being its parent: both nodes are looked up
    // directly under the group.
    EXPECT_EQ(arm->GetComponent<SuspensionArm>()->wheel.get(), wheel);
    HingeJoint* joint = wheel->GetComponent<HingeJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody(), hullRb);
    EXPECT_TRUE(joint->useSuspension());
    // The arm's reach square to the axle.
    const Vector3 reach = wheel->position() - arm->position();
    // The wheel also sits sideways of its arm, so the plain distance would be too long. Taking
    // away the part of the reach along the hull's right axis leaves the length in the plane the
    // arm swings in.
    const float kArm = glm::length(reach - hull->right() * glm::dot(reach, hull->right()));
    EXPECT_NEAR(kArm, 0.35f, 1e-3f);
    // Turns a spring about the pivot into one along the wheel's path. Travel is angle times arm
    // length and force is torque over arm length, so the rate is divided by the length twice:
    // 15000 / 0.35² is about 122449. The damper goes the same way, 600 / 0.35² being about 4898.
    EXPECT_NEAR(joint->travelSpring(), 15000 / (kArm * kArm), 1);
    EXPECT_NEAR(joint->travelDamper(), 600 / (kArm * kArm), 0.1f);
    // Angles become arc lengths, radians times arm length. With 0.35 m, the target of -6 degrees
    // is about -0.037 m, and the limits of -20 and 14 degrees are about -0.122 m and 0.086 m.
    // Negative travel is the wheel hanging lower.
    EXPECT_NEAR(joint->targetTravel(), -6 * kDegToRad * kArm, 1e-4f);
    EXPECT_NEAR(joint->minTravel(), -20 * kDegToRad * kArm, 1e-4f);
    EXPECT_NEAR(joint->maxTravel(), 14 * kDegToRad * kArm, 1e-4f);
    // Travel runs square to the arm, upwards: the arc's tangent at the wheel.
    const Vector3 travel = wheel->TransformDirection(joint->travelAxis());
    const Vector3 armDir = glm::normalize(wheel->position() - arm->position());
    EXPECT_NEAR(glm::dot(travel, armDir), 0, 1e-4f);
    // Being square to the arm leaves two directions open; this picks the upward one. With the arm
    // at 25 degrees the value is near cos 25, about 0.91, and a flipped axis would give the same
    // size with a minus.
    EXPECT_GT(glm::dot(travel, hull->up()), 0.5f);
    ASSERT_NE(wheel->GetComponent<SphereCollider>(), nullptr);
    EXPECT_FLOAT_EQ(wheel->GetComponent<SphereCollider>()->radius(), 0.46f);
    EXPECT_FLOAT_EQ(wheel->GetComponent<Rigidbody>()->mass(), 160);  // wheel and arm
    EXPECT_NE(wheel->GetComponent<Wheel_Rotate_CS>(), nullptr);
    // Left wheels sit at the hull's left (-x), front first.
    const Vector3 inHull = hull->InverseTransformPoint(wheel->position());
    EXPECT_NEAR(inHull.x, left ? -1.25f : 1.25f, 1e-4f);
    // Measured in the hull's own space, so where the tank was placed does not matter. The formula
    // gives about 2.10 for the first wheel and, four spacings of 1.05 further back, about -2.10
    // for the fifth.
    EXPECT_NEAR(inHull.z, RoadWheelZ(i), 1e-4f);
  });
  // One body for the hull and one per road wheel; the rest of the running gear is visual.
  EXPECT_EQ(PhysicsSystem::Find()->rigidbodyCount(), 11u);
  // One joint for each of the ten road wheels. An extra joint or body here would mean that a
  // sprocket, idler or roller had become physical.
  EXPECT_EQ(world().FindObjectsOfType<HingeJoint>().size(), 10u);
  EXPECT_EQ(capture.Count(log::Level::Error), 0);
}

TEST_F(TankBuild, WithArmBodiesRoadWheelsAreSprungArmsWithDrivenWheels) {
  // Must come before MakeTank: it points the assets folder at a copy with armBodies switched on
  // and clears the prefab cache, so the tank is built from the changed template. Its destructor
  // puts the folder back, also when an ASSERT ends the test early.
  test::TankAssetsWith assets("MediumTank", true);
  log::Capture capture;
  ASSERT_NE(MakeTank(), nullptr);
  Rigidbody* hullRb = hullBody();
  ForEachRoadWheel([&](Transform& armNode, Transform& wheelNode, bool left, int i) {
    Transform* arm = &armNode;
    Transform* wheel = &wheelNode;
    HingeJoint* spring = arm->GetComponent<HingeJoint>();
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->connectedBody(), hullRb);
    EXPECT_TRUE(spring->useSpring());
    // The same spring as in the single-body build, but kept in angular terms: here the hinge turns
    // about the arm's pivot, so rate, target and limits need no division or multiplication by the
    // arm's length.
    EXPECT_FLOAT_EQ(spring->spring(), 15000);
    EXPECT_FLOAT_EQ(spring->targetPosition(), -6);
    EXPECT_FLOAT_EQ(spring->minLimit(), -20);
    EXPECT_FLOAT_EQ(spring->maxLimit(), 14);
    HingeJoint* axle = wheel->GetComponent<HingeJoint>();
    ASSERT_NE(axle, nullptr);
    // The chain runs hull, arm, wheel. The wheel's hinge is a bare axle on the arm's body; a limit
    // or spring on it would stop the wheel from rolling freely.
    EXPECT_EQ(axle->connectedBody(), arm->GetComponent<Rigidbody>());
    EXPECT_FALSE(axle->useSpring());
    EXPECT_FALSE(axle->useLimits());
    EXPECT_FALSE(axle->useSuspension());
    EXPECT_EQ(arm->GetComponent<SuspensionArm>(), nullptr);
    // The wheel's own mass alone, as the arm has a body to itself. The single-body build expects
    // 160 on the wheel because the arm's share is added there.
    EXPECT_FLOAT_EQ(wheel->GetComponent<Rigidbody>()->mass(), 100);
    const Vector3 inHull = hull->InverseTransformPoint(wheel->position());
    EXPECT_NEAR(inHull.z, RoadWheelZ(i), 1e-4f);
  });
  // One body for the hull, two per road wheel.
  EXPECT_EQ(PhysicsSystem::Find()->rigidbodyCount(), 21u);
  // Two joints a wheel, the arm's sprung hinge and the wheel's axle, for ten wheels.
  EXPECT_EQ(world().FindObjectsOfType<HingeJoint>().size(), 20u);
  EXPECT_EQ(capture.Count(log::Level::Error), 0);
}

TEST_F(TankBuild, VisualWheelsAndTracksFollowTheDrivenOnes) {
  ASSERT_NE(MakeTank(), nullptr);
  // A sample of each visual group, from both sides; the rollers are checked at the first on the
  // left and the last on the right.
  for (const char* path : {"Create_SprocketWheels/SprocketWheel_L", "Create_SprocketWheels/SprocketWheel_R",
                           "Create_IdlerWheels/IdlerWheel_L", "Create_IdlerWheels/IdlerWheel_R",
                           "Create_SupportWheels/SupportWheel_L_1", "Create_SupportWheels/SupportWheel_R_3"}) {
    SCOPED_TRACE(path);
    Transform* wheel = hull->Find(path);
    ASSERT_NE(wheel, nullptr);
    EXPECT_NE(wheel->GetComponent<Wheel_Sync_CS>(), nullptr);
    EXPECT_EQ(wheel->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(wheel->gameObject().layer(), 9);
  }
  for (const char* name : {"Track_L", "Track_R"}) {
    SCOPED_TRACE(name);
    Transform* track = hull->Find(name);
    ASSERT_NE(track, nullptr);
    const auto* marker = track->GetComponent<Create_Tracks_CS>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->positionArray.size(), 10u);  // 5 road wheels, sprocket, idler, 3 rollers
    EXPECT_EQ(marker->radiusArray.size(), 10u);
    const MeshPtr& mesh = track->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), marker->savedMesh);
    EXPECT_EQ(track->GetComponent<MeshRenderer>()->materialNames(), (std::vector<std::string>{"Tank_Track", "Tank_Track"}));
    const auto* scroll = track->GetComponent<Track_Scroll_CS>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->referenceParentName, "Create_RoadWheels");
    // The third of five, so each track takes its scroll from the middle road wheel of its own
    // side.
    EXPECT_EQ(scroll->referenceName, std::string(name) == "Track_L" ? "RoadWheel_L_3" : "RoadWheel_R_3");
    EXPECT_TRUE(scroll->scrollYAxis);
    EXPECT_GT(scroll->scrollRate, 0);
    const auto* deform = track->GetComponent<Track_Deform_CS>();
    ASSERT_NE(deform, nullptr);
    ASSERT_EQ(deform->anchorNum, 5);
    // One stored position per mesh vertex, so the indices in the movable lists can be used on this
    // array as they are below.
    EXPECT_EQ(deform->initialVertices.size(), mesh->vertexCount());
    // Made afresh for each track, since both number their vertices from 0. The insert reports
    // false for an index already met, which shows a vertex listed under two anchors.
    std::set<int> seen;
    for (const IntArray& list : deform->movableVerticesList) {
      EXPECT_FALSE(list.intArray.empty());
      for (int k : list.intArray) {
        EXPECT_TRUE(seen.insert(k).second) << "vertex " << k << " under two anchors";
        EXPECT_LT(deform->initialVertices[size_t(k)].y, 0.0f) << "only the lower run bends";
      }
    }
    // Both tracks stand at their side of the hull.
    EXPECT_NEAR(track->localPosition().x, std::string(name) == "Track_L" ? -1.25f : 1.25f, 1e-6f);
  }
}

TEST_F(TankBuild, TheTreeHasEverySlotThePartsLookFor) {
  ASSERT_NE(MakeTank(), nullptr);
  Transform* turret = hull->Find("Turret_Base");
  ASSERT_NE(turret, nullptr);
  ASSERT_NE(turret->Find("Cannon_Base/Barrel_Base/Muzzle"), nullptr);
  Transform* sight = turret->Find("Cannon_Base/Gun_Camera");
  ASSERT_NE(sight, nullptr);
  ASSERT_NE(sight->GetComponent<Camera>(), nullptr);
  EXPECT_FALSE(sight->GetComponent<Camera>()->enabled());
  ASSERT_NE(hull->Find("AI/AI_Eye"), nullptr);
  ASSERT_NE(hull->Find("AI/AI_Hand"), nullptr);
  Transform* engine = hull->Find("Engine_Sound");
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(engine->GetComponent<SE_Control_CS>(), nullptr);
  // The muzzle points along the barrel, out past the hull's front.
  Transform* muzzle = turret->Find("Cannon_Base/Barrel_Base/Muzzle");
  EXPECT_GT(hull->InverseTransformPoint(muzzle->position()).z, 5.5f);
  // The sight looks out of the muzzle along the bore, so its own barrel never crosses the view.
  Transform* cannon = turret->Find("Cannon_Base");
  // Compared in the cannon's space, where the bore is the z axis, so neither turret turn nor gun
  // elevation affects the result.
  const Vector3 sightInCannon = cannon->InverseTransformPoint(sight->position());
  const Vector3 muzzleInCannon = cannon->InverseTransformPoint(muzzle->position());
  EXPECT_NEAR(sightInCannon.x, 0, 1e-4f);
  EXPECT_NEAR(sightInCannon.y, 0, 1e-4f);
  EXPECT_GE(sightInCannon.z, muzzleInCannon.z);
}

TEST_F(TankBuild, StartLinksEveryPart) {
  ASSERT_NE(MakeTank(), nullptr);
  // One frame lets the start code run. The links checked below are made then, not while the tree
  // is being built.
  Step();
  auto* id = tank->GetComponent<ID_Control_CS>();
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->bodyTransform.get(), hull);
  EXPECT_EQ(id->wheelControlScript.get(), drive);
  EXPECT_EQ(hull->gameObject().layer(), 11);
  EXPECT_EQ(hull->GetComponent<MainBody_Settings_CS>(), nullptr) << "the hull settings leave after start";
  EXPECT_EQ(hullBody()->solverIterations(), 7);
  // The track markers were still there straight after the build, where another test reads their
  // wheel arrays; after the first frame they are gone.
  EXPECT_TRUE(world().FindObjectsOfType<Create_Tracks_CS>().empty());
  EXPECT_EQ(world().FindObjectsOfType<Create_RoadWheels_CS>().size(), 1u) << "groups stay as markers";
  for (Wheel_Rotate_CS* wheel : tank->GetComponentsInChildren<Wheel_Rotate_CS>()) {
    EXPECT_EQ(wheel->controlScript.get(), drive);
    EXPECT_EQ(wheel->isLeft, wheel->gameObject().name().find("_L_") != std::string::npos);
    // The spin at which a wheel of 0.46 m radius rolls at 8 m/s without slipping: 8 / 0.46, about
    // 17.4 radians a second.
    EXPECT_NEAR(wheel->maxAngVelocity, 8 / 0.46f, 1e-3f);
  }
  for (Wheel_Sync_CS* sync : tank->GetComponentsInChildren<Wheel_Sync_CS>()) {
    SCOPED_TRACE(sync->gameObject().name());
    ASSERT_NE(sync->scrollTrackScript.get(), nullptr);
    // Looks for "_L" without a closing underscore, unlike the road wheels above, because names
    // such as SprocketWheel_L end with the side letter.
    EXPECT_EQ(sync->scrollTrackScript->isLeft, sync->gameObject().name().find("_L") != std::string::npos);
  }
  for (Track_Deform_CS* deform : tank->GetComponentsInChildren<Track_Deform_CS>())
    for (const Ref<Transform>& anchor : deform->anchorArray) EXPECT_NE(anchor.get(), nullptr);
  auto* sound = hull->Find("Engine_Sound")->GetComponent<SE_Control_CS>();
  EXPECT_EQ(sound->wheelControlScript.get(), drive);
}

TEST_F(TankBuild, StandsLevelOnItsSuspension) {
  // Placed 5 cm up, so the tank drops and has to settle; the three seconds that follow give the
  // springs time to come to rest.
  ASSERT_NE(MakeTank({0, 0.05f, 0}), nullptr);
  StepSeconds(3);
  const Vector3 p = hull->position();
  EXPECT_NEAR(p.x, 0, 0.05f);
  EXPECT_NEAR(p.z, 0, 0.1f);
  // Built with the wheels just touching; the springs give a few centimetres under the load.
  EXPECT_NEAR(p.y, 0.76f, 0.12f);
  const Vector3 up = hull->up();
  // The y part of a unit up vector is the cosine of the tilt, so this allows less than 2 degrees
  // of lean in any direction.
  EXPECT_GT(up.y, std::cos(2 * kDegToRad));
  EXPECT_LT(glm::length(hullBody()->velocity()), 0.05f);
  EXPECT_TRUE(drive->parkingBrake);
  // Road wheels hold within their travel and their arms point at them.
  int sprung = 0;
  for (HingeJoint* joint : tank->GetComponentsInChildren<HingeJoint>()) {
    if (!joint->useSuspension()) continue;
    ++sprung;
    // The limits are in metres along the wheel's path; a centimetre is allowed past each end, as a
    // solver holds limits only approximately.
    EXPECT_GE(joint->suspensionTravel(), joint->minTravel() - 0.01f);
    EXPECT_LE(joint->suspensionTravel(), joint->maxTravel() + 0.01f);
  }
  EXPECT_EQ(sprung, 10);
  // No camera sees the tank, so its culling keeps the visual arms still (as built, at rest).
  const std::vector<SuspensionArm*> arms = tank->GetComponentsInChildren<SuspensionArm>(true);
  EXPECT_EQ(arms.size(), 10u);
  for (SuspensionArm* arm : arms) {
    EXPECT_FALSE(arm->enabled()) << arm->gameObject().name();
    const Vector3 toWheel = glm::normalize(arm->wheel->position() - arm->transform().position());
    const Vector3 along = arm->transform().TransformDirection(glm::normalize(arm->restDirection));
    // Both vectors have length 1, so their dot product is the cosine of the angle between them:
    // the arm may miss its wheel by less than 1 degree.
    EXPECT_GT(glm::dot(toWheel, along), std::cos(1 * kDegToRad)) << arm->gameObject().name();
  }
}

TEST_F(TankBuild, VisualArmsFollowTheirWheelsWhileTheTankIsSeenUpClose) {
  RenderSystemSettings rs;
  rs.renderer = std::make_unique<NullRenderer>(800, 600);
  // Gives the world a camera view, which the test above lacks. The eye stands 12 m to the tank's
  // left, and a yaw of 90 degrees turns it to look along +x, straight at the hull.
  RenderSystem::Install(world(), std::move(rs));
  GameObject* eye = Make("Eye");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>();
  eye->transform().SetPosition({-12, 1, 0});
  eye->transform().SetEulerAngles({0, 90, 0});
  ASSERT_NE(MakeTank({0, 0.05f, 0}), nullptr);
  StepSeconds(1);
  // Throw the hull up: the wheels drop on their springs and the arms swing down after them.
  hullBody()->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
  Step(6);
  int swung = 0;
  for (SuspensionArm* arm : tank->GetComponentsInChildren<SuspensionArm>(true)) {
    EXPECT_TRUE(arm->enabled()) << arm->gameObject().name();
    const Vector3 toWheel = glm::normalize(arm->wheel->position() - arm->transform().position());
    const Vector3 along = arm->transform().TransformDirection(glm::normalize(arm->restDirection));
    EXPECT_GT(glm::dot(toWheel, along), std::cos(1 * kDegToRad)) << arm->gameObject().name();
    // Counts the arms turned more than 2 degrees from their unrotated pose. Without it the
    // direction check above could pass with arms that never moved, if the wheels had not dropped.
    swung += glm::angle(arm->transform().localRotation()) > 2 * kDegToRad;
  }
  EXPECT_GT(swung, 0) << "no arm moved with its wheel";
}

TEST_F(TankBuild, TwoTanksShareTheirGeneratedMeshes) {
  ASSERT_NE(MakeTank({-10, 0, 0}), nullptr);
  // Taken before the second MakeTank, after which hull means the new tank. The comparison is of
  // pointers, so an equal but separate copy of the mesh would fail.
  const MeshPtr first = hull->Find("Track_L")->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_NE(MakeTank({10, 0, 0}), nullptr);
  EXPECT_EQ(hull->Find("Track_L")->GetComponent<MeshFilter>()->sharedMesh(), first);
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// Groups put together by hand on a bare hull, without a tank template, so that single settings and
// faulty set-ups can be tried.
class GroupBuild : public test::MobilityFixture {
 protected:
  // The base fixture only offers the physics system; asking for it here installs it before a test
  // adds its first body.
  GroupBuild() { Physics(); }
};

TEST_F(GroupBuild, ADrivenSprocketIsAWheelOnAFreeAxleOfTheHull) {
  // The group needs its fields and the hull above it in place before it builds. Inside the batch
  // they can be set in any order, and the wheels are looked up only after EndBatch.
  world().BeginBatch();
  GameObject* hull = Make("Hull");
  hull->AddComponent<Rigidbody>()->SetMass(2000);
  GameObject* group = Make("Create_SprocketWheels", hull);
  // Rolled by 90 degrees, the group's y axis points to the hull's left and its x axis points up.
  // That is why the left wheel is expected at positive y below, and why down is negative x.
  group->transform().SetLocalEulerAngles({0, 0, 90});
  auto* data = group->AddComponent<Create_SprocketWheels_CS>();
  data->wheelMass = 80;
  data->wheelRadius = 0.35f;
  data->wheelDistance = 2.4f;
  data->useArm = true;
  data->armLength = 0.3f;
  data->armAngle = 30;
  world().EndBatch();
  for (const char* side : {"L", "R"}) {
    SCOPED_TRACE(side);
    Transform* wheel = group->transform().Find(fmt::format("SprocketWheel_{}", side));
    ASSERT_NE(wheel, nullptr);
    EXPECT_NE(wheel->GetComponent<Wheel_Rotate_CS>(), nullptr);
    EXPECT_FLOAT_EQ(wheel->GetComponent<Rigidbody>()->mass(), 80);
    EXPECT_FLOAT_EQ(wheel->GetComponent<SphereCollider>()->radius(), 0.35f);
    ASSERT_NE(wheel->GetComponent<HingeJoint>(), nullptr);
    EXPECT_EQ(wheel->GetComponent<HingeJoint>()->connectedBody(), hull->GetComponent<Rigidbody>());
    // At the end of its visual arm: forward and down from the pivot.
    const Vector3 at = wheel->localPosition();
    // With an arm of 0.3 at 30 degrees the wheel sits 0.15 down and about 0.26 forward. Sideways
    // it is half the wheel distance, 2.4 / 2 = 1.2, to either side.
    EXPECT_NEAR(at.x, -0.3f * std::sin(30 * kDegToRad), 1e-5f);
    EXPECT_NEAR(at.z, 0.3f * std::cos(30 * kDegToRad), 1e-5f);
    EXPECT_NEAR(at.y, side[0] == 'L' ? 1.2f : -1.2f, 1e-5f);
    Transform* arm = group->transform().Find(fmt::format("SprocketWheelArm_{}", side));
    ASSERT_NE(arm, nullptr);
    // The arm is only a mesh here; the wheel's hinge goes straight to the hull.
    EXPECT_EQ(arm->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(arm->GetComponent<MeshFilter>()->sharedMesh(), nullptr);
  }
}

TEST_F(GroupBuild, AGroupWithoutAHullOrATrackWithoutWheelsIsASetUpError) {
  log::Capture capture;
  // The errors are wanted, so they are kept off the console while the capture still collects them.
  // The switch is turned back on right after the batch, before any check can end the test.
  log::SetEchoToStderr(false);
  world().BeginBatch();
  GameObject* loose = Make("Loose");
  // Two faults in one batch: this group has no rigid body above it, while the track further down
  // has a hull but no wheels to run around. Each must be reported under its own path.
  Make("Create_RoadWheels", loose)->AddComponent<Create_RoadWheels_CS>();
  GameObject* hull = Make("Hull");
  hull->AddComponent<Rigidbody>();
  Make("Track_L", hull)->AddComponent<Create_Tracks_CS>();
  world().EndBatch();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("Loose/Create_RoadWheels: no rigid body above the group (the hull); the road wheels are not built"));
  EXPECT_TRUE(capture.Contains("Hull/Track_L: the left side has 0 wheel(s); a track needs at least 2"));
  // The group is refused as a whole, with no arm or wheel nodes left behind.
  EXPECT_EQ(loose->transform().Find("Create_RoadWheels")->childCount(), 0);
}

TEST_F(GroupBuild, WheelsThatMakeNoConvexBeltLeaveTheTrackUnbuilt) {
  log::Capture capture;
  log::SetEchoToStderr(false);
  world().BeginBatch();
  GameObject* hull = Make("Hull");
  hull->AddComponent<Rigidbody>();
  GameObject* wheels = Make("Create_RoadWheels", hull);
  wheels->transform().SetLocalEulerAngles({0, 0, 90});
  auto* road = wheels->AddComponent<Create_RoadWheels_CS>();
  // Two road wheels and one roller make three wheels on the left, more than the two a track needs,
  // so it is the outline that fails and not the count.
  road->num = 2;
  road->spacing = 3;
  // A roller between the road wheels and below their tops: the belt would have to bend in.
  GameObject* rollers = Make("Create_SupportWheels", hull);
  rollers->transform().SetLocalPosition({0, 0.1f, -1.88f});
  rollers->transform().SetLocalEulerAngles({0, 0, 90});
  auto* roller = rollers->AddComponent<Create_SupportWheels_CS>();
  roller->num = 1;
  roller->wheelDistance = 2.9f;
  roller->radiusOffset = 0.1f;  // no mesh: the offset is its radius
  GameObject* track = Make("Track_L", hull);
  track->AddComponent<Create_Tracks_CS>();
  world().EndBatch();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("Hull/Track_L: track loop: the wheels do not form a convex outline"));
  // The outline is rejected before a mesh is attached, so the track node stays bare instead of
  // showing a broken belt.
  EXPECT_EQ(track->GetComponent<MeshFilter>(), nullptr);
}

}  // namespace
}  // namespace tb
