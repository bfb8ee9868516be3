// Track texture scrolling, synced wheels, track bending, culling and the track marker's check.
#include <gtest/gtest.h>

#include "MobilityFixture.h"
#include "mobility/Create_Tracks_CS.h"
#include "mobility/Culling_Control_CS.h"
#include "mobility/TankAssets.h"
#include "mobility/Track_Deform_CS.h"
#include "mobility/Track_Scroll_CS.h"
#include "mobility/Wheel_Sync_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/RenderSystem.h"

namespace tb {
namespace {

// A hull with a group holding a reference wheel of radius 0.4 at the left, idlers of radius
// 0.2 on both sides, and a left track scrolling by the reference wheel.
class Tracks : public test::MobilityFixture {
 protected:
  // Only configures the components. The names are resolved in the first Step, so a test can still
  // change fields such as referenceName before it.
  Tracks() {
    TankAssets::Register();
    hull = Make("Hull");
    GameObject* group = Make("Wheels", hull);
    reference = Make("RefWheel", group);
    // Positive local y is the left side here: the reference wheel and Idler_L sit at +1, Idler_R
    // at -1.
    reference->transform().SetLocalPosition({0, 1, 0});
    reference->AddComponent<MeshFilter>()->SetSharedMesh(MakeWheel({.radius = 0.4f}, "Ref"));
    idlerLeft = MakeIdler(group, "Idler_L", 1);
    idlerRight = MakeIdler(group, "Idler_R", -1);
    GameObject* track = Make("Track_L", hull);
    track->AddComponent<MeshFilter>()->SetMeshName("Cube");
    track->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
    scroll = track->AddComponent<Track_Scroll_CS>();
    scroll->referenceName = "RefWheel";
    scroll->referenceParentName = "Wheels";
    // Texture offset per degree of wheel turn: 10 degrees move the texture by 0.1.
    scroll->scrollRate = 0.01f;
  }
  Wheel_Sync_CS* MakeIdler(GameObject* group, const char* name, float side) {
    GameObject* idler = Make(name, group);
    idler->transform().SetLocalPosition({0, side, 1});
    idler->AddComponent<MeshFilter>()->SetSharedMesh(MakeWheel({.radius = 0.2f}, "Idler"));
    return idler->AddComponent<Wheel_Sync_CS>();
  }
  // Sets an absolute angle about the wheel's local y axis, not an increment, then runs one frame
  // so that the track and the idlers see the change.
  void TurnReference(float degrees) {
    reference->transform().SetLocalEulerAngles({0, degrees, 0});
    Step();
  }
  GameObject* hull = nullptr;
  GameObject* reference = nullptr;
  Wheel_Sync_CS* idlerLeft = nullptr;
  Wheel_Sync_CS* idlerRight = nullptr;
  Track_Scroll_CS* scroll = nullptr;
};

TEST_F(Tracks, TenDegreesOfWheelTurnScrollTheTexture) {
  Step();
  ASSERT_EQ(scroll->referenceWheel.get(), &reference->transform());
  TurnReference(10);
  // The delta is the previous angle minus the current one, 0 - 10, so a positive wheel turn
  // scrolls the texture negatively.
  EXPECT_FLOAT_EQ(scroll->deltaAng, -10);
  EXPECT_FLOAT_EQ(scroll->offset.x, -10 * 0.01f);
  EXPECT_EQ(scroll->offset.y, 0);
  EXPECT_EQ(scroll->thisMaterial->textureOffset("_MainTex"), scroll->offset);
  // The renderer draws the scrolled copy; the shared material is untouched.
  EXPECT_EQ(scroll->GetComponent<MeshRenderer>()->sharedMaterial(), scroll->thisMaterial);
  EXPECT_EQ(AssetLibrary::Instance().FindMaterial("Default")->textureOffset("_MainTex"), Vector2(0, 0));
}

TEST_F(Tracks, ATurnAcrossZeroIsMeasuredTheShortWay) {
  scroll->scrollYAxis = true;
  Step();
  // From 0 to 355 the raw difference is -355, which is taken as 5 the short way round.
  TurnReference(355);
  EXPECT_NEAR(scroll->deltaAng, 5, 1e-3f);
  // From 355 to 5 the raw difference is 350, taken as -10. The offset adds up both turns: (5 - 10)
  // * 0.01 = -0.05.
  TurnReference(5);
  EXPECT_NEAR(scroll->deltaAng, -10, 1e-3f);
  EXPECT_NEAR(scroll->offset.y, -5 * 0.01f, 1e-5f);
  EXPECT_EQ(scroll->offset.x, 0);
}

TEST_F(Tracks, AnIdlerOfHalfTheRadiusTurnsTwiceAsFar) {
  Step();
  // Reference radius over idler radius: 0.4 / 0.2.
  EXPECT_FLOAT_EQ(idlerLeft->radiusRate, 2);
  EXPECT_EQ(idlerRight->scrollTrackScript.get(), nullptr) << "the right idler belongs to no left track";
  TurnReference(10);
  EXPECT_NEAR(idlerLeft->transform().localEulerAngles().y, 20, 1e-3f);
  EXPECT_NEAR(idlerRight->transform().localEulerAngles().y, 0, 1e-3f);
  // A switched-off track stops its synced wheels.
  scroll->SetEnabled(false);
  // The reference wheel turns another 20 degrees, which would take the idler to 60 if it still
  // followed.
  TurnReference(30);
  EXPECT_NEAR(idlerLeft->transform().localEulerAngles().y, 20, 1e-3f);
}

TEST_F(Tracks, RadiusOffsetAddsToTheSyncedWheelsRadius) {
  idlerLeft->radiusOffset = 0.2f;
  Step();
  // The offset enlarges the divisor: 0.4 / (0.2 + 0.2) = 1.
  EXPECT_FLOAT_EQ(idlerLeft->radiusRate, 1);
}

TEST_F(Tracks, PauseStopsScrollingAndSyncing) {
  Step();
  // Sent to the hull, the message reaches the track and the idlers as its descendants, so one
  // broadcast switches both kinds of component.
  hull->BroadcastMessage("Pause", true);
  EXPECT_FALSE(scroll->enabled());
  EXPECT_FALSE(idlerLeft->enabled());
  hull->BroadcastMessage("Pause", false);
  EXPECT_TRUE(scroll->enabled());
  EXPECT_TRUE(idlerLeft->enabled());
}

TEST_F(Tracks, AMissingReferenceWheelIsASetUpError) {
  scroll->referenceName = "NoSuchWheel";
  log::Capture capture;
  // The error is expected, so it is kept off stderr while the capture still records it; the echo
  // is switched back on straight after the step.
  log::SetEchoToStderr(false);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("'Reference wheel' for the Track cannot be found."));
  // After reporting the error the component removes itself, so no half-configured track keeps
  // running.
  EXPECT_TRUE(world().FindObjectsOfType<Track_Scroll_CS>().empty());
}

class TrackBending : public test::MobilityFixture {
 protected:
  // Builds a box mesh as the belt, with two anchors whose vertex lists overlap at vertex 1. Vertex
  // 3 is in neither list and serves as the control that must not move.
  TrackBending() {
    hull = Make("Hull");
    GameObject* group = Make("Wheels", hull);
    a = Make("A", group);
    b = Make("B", group);
    GameObject* track = Make("Track", hull);
    auto mesh = MakeBox({}, "Belt");
    track->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    shared = mesh;
    deform = track->AddComponent<Track_Deform_CS>();
    deform->anchorNum = 2;
    deform->anchorNames = {"A", "B"};
    deform->anchorParentNames = {"Wheels", "Wheels"};
    // The anchors' local x at rest. B is placed at 0.5 below to match, so the belt starts unbent.
    deform->initialPosArray = {0, 0.5f};
    deform->initialVertices = mesh->vertices();
    deform->movableVerticesList = {IntArray{{0, 1}}, IntArray{{1, 2}}};
    b->transform().SetLocalPosition({0.5f, 0, 0});
  }
  GameObject *hull = nullptr, *a = nullptr, *b = nullptr;
  MeshPtr shared;
  Track_Deform_CS* deform = nullptr;
};

TEST_F(TrackBending, VerticesFollowTheirAnchorsTravel) {
  Step();
  ASSERT_EQ(deform->anchorArray[0].get(), &a->transform());
  // A travels 0.1 and B 0.05 from rest. An anchor's travel along x shifts its vertices along y, so
  // vertex 0 moves 0.1, vertex 2 moves 0.05 and vertex 1 moves 0.15.
  a->transform().SetLocalPosition({0.1f, 0.3f, 0.2f});  // only x (the travel axis) counts
  b->transform().SetLocalPosition({0.55f, 0, 0});
  Step();
  const std::vector<Vector3>& v = deform->thisMesh->vertices();
  const std::vector<Vector3>& rest = deform->initialVertices;
  EXPECT_NEAR(v[0].y - rest[0].y, 0.1f, 1e-5f);
  EXPECT_NEAR(v[1].y - rest[1].y, 0.15f, 1e-5f);  // listed under both: the sum
  EXPECT_NEAR(v[2].y - rest[2].y, 0.05f, 1e-5f);
  EXPECT_EQ(v[3], rest[3]);
  EXPECT_EQ(v[0].x, rest[0].x);
  EXPECT_EQ(shared->vertices()[0], rest[0]) << "the shared mesh is not bent";
  EXPECT_EQ(deform->GetComponent<MeshFilter>()->sharedMesh(), deform->thisMesh);
  // Back at rest, the mesh is as built.
  a->transform().SetLocalPosition({0, 0, 0});
  b->transform().SetLocalPosition({0.5f, 0, 0});
  Step();
  // Exact equality holds because the bend is taken from the rest vertices; offsets piled up frame
  // after frame would not return here.
  EXPECT_EQ(deform->thisMesh->vertices(), rest);
}

TEST_F(TrackBending, UnassignedAnchorsAreASetUpError) {
  deform->anchorNames = {"A", ""};
  log::Capture capture;
  log::SetEchoToStderr(false);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("'Anchor wheels' of the Track are not assigned."));
  EXPECT_TRUE(world().FindObjectsOfType<Track_Deform_CS>().empty());
}

TEST_F(TrackBending, VertexListsOutsideTheMeshAreRefused) {
  // The index goes into B's list, which the message calls anchor 1 because anchors count from 0.
  deform->movableVerticesList[1].intArray.push_back(1000);
  log::Capture capture;
  log::SetEchoToStderr(false);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("lists vertex 1000 under anchor 1"));
  EXPECT_TRUE(world().FindObjectsOfType<Track_Deform_CS>().empty());
}

// Culling against a real visibility pass (headless renderer).
class Culling : public test::MobilityFixture {
 protected:
  // Sets up a tank whose hull carries the culling and whose track carries both animated
  // components, plus a camera that culling finds by its MainCamera tag.
  Culling() {
    RenderSystemSettings s;
    s.renderer = std::make_unique<NullRenderer>(800, 600);
    RenderSystem::Install(world(), std::move(s));
    GameObject* tank = Make("Tank");
    hull = Make("Hull", tank);
    hull->AddComponent<MeshFilter>()->SetMeshName("Cube");
    hull->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
    culling = hull->AddComponent<Culling_Control_CS>();
    GameObject* track = Make("Track", hull);
    track->AddComponent<MeshFilter>()->SetMeshName("Cube");
    track->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
    scroll = track->AddComponent<Track_Scroll_CS>();
    // Assigned directly, so no lookup by name is needed; the hull merely stands in for a wheel.
    scroll->referenceWheel = &hull->transform();
    deform = track->AddComponent<Track_Deform_CS>();
    deform->initialVertices = AssetLibrary::Instance().FindMesh("Cube")->vertices();
    GameObject* eye = Make("Camera");
    eye->SetTag("MainCamera");
    camera = eye->AddComponent<Camera>();
  }
  // The camera looks at the hull from distance metres (or away from it).
  void View(float distance, float fov, bool facing = true) {
    camera->SetFieldOfView(fov);
    camera->transform().SetPosition({0, 0, -distance});
    camera->transform().SetEulerAngles({0, facing ? 0.0f : 180.0f, 0});
  }
  // True only with both components on, so a false result does not tell which of them is off.
  bool Animated() const { return scroll->enabled() && deform->enabled(); }

  GameObject* hull = nullptr;
  Culling_Control_CS* culling = nullptr;
  Track_Scroll_CS* scroll = nullptr;
  Track_Deform_CS* deform = nullptr;
  Camera* camera = nullptr;
};

TEST_F(Culling, TracksAnimateOnlyWhenSeenAndNear) {
  // The view height is 2 x distance x tan(fov / 2). The near rows give about 11.5 m and the gun
  // sight row 2 x 40 x tan 5 = 7 m, so the narrow view at 40 m counts as nearer than the wide one
  // at 10 m.
  const struct {
    const char* name;
    float distance, fov;
    bool facing, animated;
  } cases[] = {
      {"near and seen", 10, 60, true, true},
      {"far: the view is 2 x 40 x tan 30 = 46 m high", 40, 60, true, false},
      {"near but not seen", 10, 60, false, false},
      {"the gun sight's narrow view keeps far tanks animated", 40, 10, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View(c.distance, c.fov, c.facing);
    Step(2);  // the visibility pass runs at the end of a frame, culling in the next
    // Visibility ignores distance: the far row is visible and yet not animated.
    EXPECT_EQ(culling->isVisible, c.facing);
    EXPECT_EQ(Animated(), c.animated);
  }
}

TEST_F(Culling, AViewExactlyAsHighAsTheThresholdIsOff) {
  View(20, 60);
  Step(2);
  // About 23.1 m for 20 m and 60 degrees. It is computed from the actual transforms so that the
  // threshold can match what culling calculates, to the last bit.
  const float height = Culling_Control_CS::ViewHeight(glm::length(hull->transform().position() - camera->transform().position()), 60);
  culling->Threshold = height;
  // One frame is enough, because the camera has not moved and the visibility found above still
  // holds.
  Step();
  EXPECT_FALSE(Animated());
  culling->Threshold = height * 1.0001f;
  Step();
  EXPECT_TRUE(Animated());
  // The distance is chosen so that the tangent cancels: 2 x 15 = 30.
  EXPECT_NEAR(Culling_Control_CS::ViewHeight(15 / std::tan(30 * kDegToRad), 60), 30, 1e-4f);
}

TEST_F(Culling, NoMainCameraMeansNoAnimation) {
  View(10, 60);
  Step(2);
  ASSERT_TRUE(Animated());
  // The camera still exists and still faces the hull; only the tag that makes it the main camera
  // is gone.
  camera->gameObject().SetTag("Untagged");
  Step();
  EXPECT_FALSE(Animated());
}

TEST_F(Tracks, TrackMarkerChecksItsMeshOnceAndLeaves) {
  log::Capture capture;
  log::SetEchoToStderr(false);
  GameObject* bare = Make("Bare_Track", hull);
  bare->AddComponent<Create_Tracks_CS>();
  GameObject* unsaved = Make("Unsaved_Track", hull);
  // This mesh exists but carries the bare instance name, which is reported as unsaved, unlike a
  // missing mesh.
  unsaved->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>(" Instance"));
  unsaved->AddComponent<Create_Tracks_CS>();
  GameObject* saved = Make("Saved_Track", hull);
  saved->AddComponent<MeshFilter>()->SetMeshName("Cube");
  saved->AddComponent<Create_Tracks_CS>();
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("The mesh of 'Bare_Track' is not created yet."));
  EXPECT_TRUE(capture.Contains("The mesh of 'Unsaved_Track' is not saved yet."));
  EXPECT_FALSE(capture.Contains("'Saved_Track'"));
  // The marker goes in all three cases, whether its mesh passed or not.
  EXPECT_TRUE(world().FindObjectsOfType<Create_Tracks_CS>().empty());
}

}  // namespace
}  // namespace tb
