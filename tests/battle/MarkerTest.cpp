/*
 * Checks the on-screen position markers of tanks: their colour, opacity and size, the place and
 * turn they get for tanks in and out of view, their removal, and the warnings for a bad set-up.
 * The fixture builds a canvas, a main camera and a controller with the marker component; tests add
 * bare tanks around the camera, step the world and read the entry whose idScript is the tank's
 * hub. Two frames are stepped after tanks are made before their markers are read, and one after a
 * later change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BattleFlowFixture.h"
#include "ai/AI_Control_CS.h"
#include "battle/PosMarker_Control_CS.h"
#include "core/Game_Controller_CS.h"
#include "core/ID_Control_CS.h"
#include "platform/math/Euler.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace tb::test {
namespace {

// A 1280 x 720 screen and a marker canvas laid out for 640 x 360: offsets count twice (k = 2).
class Markers : public BattleFlowFixture {
 protected:
  Markers() {
    InstallPhysics();
    WriteTemplate("Marker", R"({"name": "Marker", "components": [{"type": "RectTransform", "sizeDelta": [32, 32]},
        {"type": "Image", "raycastTarget": false}]})");
    GameObject* canvas = MakeCanvas("Canvas_Images");
    // Half of the 1280 x 720 screen in both directions, so the scale is 2 and a layout offset of
    // 64 moves a marker 128 pixels. With a scale of 1, an offset that was never scaled would go
    // unnoticed.
    canvas->GetComponent<CanvasScaler>()->referenceResolution = {640, 360};
    GameObject* eye = Make("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>()->SetFieldOfView(60);
    controller = Make("Controller");
    controller->AddComponent<Game_Controller_CS>();
    Prefab marker = Template("Marker");
    // The batch holds Awake back until the template is assigned. canvasName keeps its default,
    // which has to match the canvas created above.
    world().BeginBatch();
    markers = controller->AddComponent<PosMarker_Control_CS>();
    markers->markerPrefab = marker;
    world().EndBatch();
  }

  struct Tank {
    ID_Control_CS* hub = nullptr;
    AI_Control_CS* ai = nullptr;
  };
  // A tank whose hull stands at `at`; with AI, its computer player is switched off so only its
  // state (actionType) matters here.
  Tank MakeTank(const Vector3& at, int relationship, bool withAI, bool isPlayer = false) {
    Tank t;
    GameObject* root = Make("Tank");
    GameObject* hull = Make("Hull", root);
    // Physics runs in these tests; without this the hull would fall while frames are stepped and
    // the expected positions would no longer hold.
    hull->AddComponent<Rigidbody>()->SetUseGravity(false);
    if (withAI) {
      t.ai = Make("AI", hull)->AddComponent<AI_Control_CS>();
      t.ai->SetEnabled(false);
    }
    t.hub = root->AddComponent<ID_Control_CS>();
    t.hub->relationship = relationship;
    t.hub->isPlayer = isPlayer;
    // The hull has no offset of its own, so moving the root puts it exactly at the given point.
    root->transform().SetPosition(at);
    return t;
  }
  // Matches by hub pointer, so it must not be called for a tank whose object has been destroyed.
  const PositionMarkerProp& Marker(const Tank& t) const {
    for (const PositionMarkerProp& p : markers->markerDictionary)
      if (p.idScript == t.hub) return p;
    // ADD_FAILURE records the failure without leaving the function, so a reference still has to be
    // returned.
    ADD_FAILURE() << "no marker";
    return markers->markerDictionary.front();
  }
  Image& MarkerImage(const Tank& t) const { return *Marker(t).markerImage; }
  Transform& MarkerNode(const Tank& t) const { return *Marker(t).markerTransform; }
  // Expected screen height of a marker at the side edge: it rises with distance from 20 % of the
  // screen to 90 % at 500 units and beyond. For (-300, 0, 100) the distance is about 316, giving
  // 0.643 * 720, or about 463; (-600, 0, 200) is past 500 and gives 648. The camera stands at the
  // origin, so the length of the position is the distance.
  static float Band(const Vector3& at) { return (std::min(glm::length(at) / 500.0f, 1.0f) * 0.7f + 0.2f) * 720; }

  GameObject* controller = nullptr;
  PosMarker_Control_CS* markers = nullptr;
};

TEST_F(Markers, AnAttackingHostileGetsALargerOpaqueMarkerAndAPatrollingOneAFaintOne) {
  Tank hostile = MakeTank({0, 0, 100}, 1, true);
  Tank friendly = MakeTank({10, 0, 100}, 0, true);
  Tank plain = MakeTank({-10, 0, 100}, 1, false);  // after the hostile AI tank in the list
  Step(2);
  ASSERT_EQ(markers->markerDictionary.size(), 3u);
  EXPECT_EQ(MarkerNode(hostile).parent(), &GameObject::Find("Canvas_Images")->transform());
  EXPECT_TRUE(MarkerImage(hostile).enabled());
  EXPECT_EQ(MarkerImage(hostile).color(), Color(1, 0, 0, 0.25f));
  EXPECT_EQ(MarkerNode(hostile).localScale(), Vector3(1));
  EXPECT_EQ(MarkerImage(friendly).color(), Color(0, 0, 1, 0.25f));
  EXPECT_EQ(MarkerImage(plain).color(), Color(1, 0, 0, 0.25f)) << "the last hostile AI's opacity stays";

  // The same action makes both markers opaque, but only the hostile one grows to 1.5. Setting it
  // back to 0 below shows that both effects are undone rather than kept.
  hostile.ai->actionType = 1;
  friendly.ai->actionType = 1;
  Step();
  EXPECT_EQ(MarkerImage(hostile).color(), Color(1, 0, 0, 1));
  EXPECT_EQ(MarkerNode(hostile).localScale(), Vector3(1.5f));
  EXPECT_EQ(MarkerImage(friendly).color(), Color(0, 0, 1, 1));
  EXPECT_EQ(MarkerNode(friendly).localScale(), Vector3(1)) << "only hostile markers grow";

  hostile.ai->actionType = 0;
  Step();
  EXPECT_EQ(MarkerImage(hostile).color(), Color(1, 0, 0, 0.25f));
  EXPECT_EQ(MarkerNode(hostile).localScale(), Vector3(1));
}

TEST_F(Markers, MarkersGoToTheEdgeThatShowsWhereTheTankIs) {
  struct Case { const char* what; Vector3 at; Vector3 marker; float turn; };  // turn about the screen normal
  // Marker z is the tank's depth, negative behind the camera. The far cases lie three times as far
  // sideways as in depth, well outside the view, and go to the side edges; a tank 20 aside and 100
  // behind goes to the bottom, 2 * 96 = 192 pixels up.
  const Case cases[] = {
      {"straight ahead", {0, 0, 100}, {640, 720 - 2 * 64, 100}, 0},
      {"far left", {-300, 0, 100}, {2 * 64, Band({-300, 0, 100}), 100}, -90},
      {"farther left, higher", {-600, 0, 200}, {2 * 64, 648, 100}, -90},
      {"far right", {300, 0, 100}, {1280 - 2 * 64, Band({300, 0, 100}), 100}, 90},
      {"behind, slightly left", {-20, 0, -100}, {0, 2 * 96, -100}, 0},
      {"behind, far left", {-300, 0, -100}, {2 * 64, Band({-300, 0, -100}), -100}, -90},
      {"behind, far right", {300, 0, -100}, {1280 - 2 * 64, Band({300, 0, -100}), -100}, 90},
  };
  std::vector<Tank> tanks;
  for (const Case& c : cases) tanks.push_back(MakeTank(c.at, 1, false));
  Step(2);
  for (size_t i = 0; i < tanks.size(); ++i) {
    const Case& c = cases[i];
    const Vector3 p = MarkerNode(tanks[i]).position();
    // Here x follows the projection, so only its side and rough range are checked; the 0 in the
    // table is not used.
    if (std::string(c.what) == "behind, slightly left") {
      EXPECT_GT(p.x, 400) << c.what;
      EXPECT_LT(p.x, 640) << c.what << ": left of the centre";
      EXPECT_FLOAT_EQ(p.y, c.marker.y) << c.what;
      EXPECT_FLOAT_EQ(p.z, c.marker.z) << c.what;
    } else {
      EXPECT_NEAR(p.x, c.marker.x, 1e-3f) << c.what;
      EXPECT_NEAR(p.y, c.marker.y, 1e-2f) << c.what;
      EXPECT_FLOAT_EQ(p.z, c.marker.z) << c.what;
    }
    // Comparing a turned axis avoids comparing quaternions, where q and -q are the same rotation.
    // A turn of -90 takes (1, 0, 0) to (0, -1, 0).
    const Vector3 expected = AngleAxis(c.turn, {0, 0, 1}) * Vector3(1, 0, 0);
    const Vector3 actual = MarkerNode(tanks[i]).rotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(glm::length(actual - expected), 0, 1e-4f) << c.what;
  }
}

TEST_F(Markers, ThePlayersTankAndDestroyedTanksShowNoMarker) {
  Tank player = MakeTank({0, 0, 50}, 0, false, true);
  Tank enemy = MakeTank({0, 0, 100}, 1, false);
  Tank neutral = MakeTank({5, 0, 100}, 2, false);
  Step(2);
  EXPECT_FALSE(MarkerImage(player).enabled());
  EXPECT_FALSE(MarkerImage(neutral).enabled());
  EXPECT_TRUE(MarkerImage(enemy).enabled());
  enemy.hub->gameObject().BroadcastMessage("Destroyed_Linkage");
  Step();
  EXPECT_FALSE(MarkerImage(enemy).enabled()) << "hidden in the frame of the destruction";
  // Taken before Destroy, since the lookup needs the hub, which dies with the tank.
  Ref<GameObject> marker = &MarkerNode(enemy).gameObject();
  Destroy(&enemy.hub->gameObject());
  Step(2);
  EXPECT_FALSE(marker) << "removed with its tank";
  // The player and the neutral tank remain: their markers are hidden, yet they keep their entries.
  EXPECT_EQ(markers->markerDictionary.size(), 2u);
  EXPECT_EQ(markers->idScriptsList.size(), 2u);
}

TEST_F(Markers, SetUpFailuresWarnAndRemoveTheComponent) {
  struct Case { const char* canvasName; bool withTemplate; const char* warning; };
  // Each case breaks one thing only, so exactly one warning is expected and its text tells which
  // check stopped the set-up.
  const Case cases[] = {
      {"Canvas_Images", false, "'Prefab for 'Position Maker' is not assigned."},
      {"", true, "Canvas name for 'Position Maker' is not assigned."},
      {"Nowhere", true, "Canvas for 'Position Maker' cannot be found."},
  };
  for (const Case& c : cases) {
    log::Capture log;
    log::SetEchoToStderr(false);
    Prefab marker = c.withTemplate ? Template("Marker") : Prefab();
    world().BeginBatch();
    // A second component beside the fixture's working one. The Ref turns false once the failed
    // component has removed itself.
    Ref<PosMarker_Control_CS> failed = controller->AddComponent<PosMarker_Control_CS>();
    failed->markerPrefab = marker;
    failed->canvasName = c.canvasName;
    world().EndBatch();
    Step();
    log::SetEchoToStderr(true);
    EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
    EXPECT_EQ(log.Count(log::Level::Warning), 1);
    EXPECT_FALSE(failed) << c.warning;
  }
}

}  // namespace
}  // namespace tb::test
