/*
 * Checks the two components that put a tank's objects on their collision layers: one sets up the
 * hull when it starts and then removes itself, the other sorts the running gear on request. The
 * sorting depends on which marker classes sit on an object and its parents, so the test builds a
 * small tank from empty markers. Objects start on layers that differ from the expected ones where
 * a change is expected, and on recognisable ones where they must be left alone.
 */
#include <gtest/gtest.h>

#include "core/Layer_Settings_CS.h"
#include "core/MainBody_Settings_CS.h"
#include "core/Utility_Update_Layer_Settings_CS.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "support/WorldFixture.h"

namespace tb::test {

// The running-gear classes the layer tool looks for by name. The mobility subsystem has the real
// ones; this test executable does not link it, so these markers take their names here.
class Create_RoadWheels_CS : public Component {
  TB_COMPONENT(Create_RoadWheels_CS, Component)
};
class Create_SprocketWheels_CS : public Component {
  TB_COMPONENT(Create_SprocketWheels_CS, Component)
};
class Create_SupportWheels_CS : public Component {
  TB_COMPONENT(Create_SupportWheels_CS, Component)
};
class Wheel_Rotate_CS : public Component {
  TB_COMPONENT(Wheel_Rotate_CS, Component)
};
class Wheel_Sync_CS : public Component {
  TB_COMPONENT(Wheel_Sync_CS, Component)
};
// The registration is what makes the markers findable by class name; they need no messages or
// behaviour.
TB_DEFINE_COMPONENT(Create_RoadWheels_CS)
TB_DEFINE_COMPONENT(Create_SprocketWheels_CS)
TB_DEFINE_COMPONENT(Create_SupportWheels_CS)
TB_DEFINE_COMPONENT(Wheel_Rotate_CS)
TB_DEFINE_COMPONENT(Wheel_Sync_CS)

namespace {

class TankLayers : public WorldFixture {
 protected:
  // Installed before a test adds its first Rigidbody.
  TankLayers() { PhysicsSystem::Install(world()); }
};

TEST_F(TankLayers, MainBodySettingsPutsTheHullOnTheBodyLayerAndRemovesItself) {
  GameObject* hull = Make("MainBody");
  hull->SetLayer(3);  // whatever the scene says
  auto* body = hull->AddComponent<Rigidbody>();
  auto* settings = hull->AddComponent<MainBody_Settings_CS>();
  settings->solverIterationCount = 12;
  // Lets the test see that the component is gone after the Step, when the raw pointer may no
  // longer be used.
  Ref<MainBody_Settings_CS> ref = settings;
  Step();
  EXPECT_EQ(hull->layer(), Layer_Settings_CS::Body_Layer);
  EXPECT_EQ(body->solverIterations(), 12);
  EXPECT_FALSE(ref);
  EXPECT_EQ(hull->GetComponent<MainBody_Settings_CS>(), nullptr);
}

// Three groups hang below the hull, each sorted by its own rule. Under road wheels everything goes
// to the reinforcement layer except objects with a wheel script. Under sprockets only objects with
// a wheel script move. Under support wheels the whole group moves, scripts or not.
TEST_F(TankLayers, UpdateLayerSettingsSortsTheRunningGear) {
  GameObject* root = Make("Tank");
  GameObject* hull = Make("MainBody", root);
  hull->AddComponent<Rigidbody>();
  GameObject* road = Make("RoadWheels", hull);
  road->AddComponent<Create_RoadWheels_CS>();
  GameObject* arm = Make("Arm", road);
  GameObject* wheel = Make("RoadWheel", arm);
  wheel->AddComponent<Wheel_Rotate_CS>();
  GameObject* sprockets = Make("Sprockets", hull);
  sprockets->AddComponent<Create_SprocketWheels_CS>();
  GameObject* sprocket = Make("Sprocket", sprockets);
  sprocket->AddComponent<Wheel_Rotate_CS>();
  GameObject* idler = Make("Idler", sprockets);
  idler->AddComponent<Wheel_Sync_CS>();
  GameObject* bracket = Make("Bracket", sprockets);
  // Layer 5 is neither the default nor a layer the tool assigns, so finding it again proves that
  // the bracket was not touched.
  bracket->SetLayer(5);
  GameObject* support = Make("SupportWheels", hull);
  support->AddComponent<Create_SupportWheels_CS>();
  GameObject* roller = Make("Roller", support);
  roller->SetActive(false);  // inactive objects are sorted too
  GameObject* turret = Make("Turret_Base", hull);
  turret->SetLayer(0);

  root->AddComponent<Utility_Update_Layer_Settings_CS>();
  // Sorting is finished when the call returns, so the layers are read without a Step.
  root->SendMessage("Update_Layer_Settings");

  struct Expect {
    GameObject* object;
    int layer;
  };
  // For example, the arm has no wheel script and gets 10, while the wheel below it has
  // Wheel_Rotate_CS and gets 9. The sprocket group itself stays on 0, but its sprocket and idler
  // go to 9. The roller gets 9 merely by being under the support wheels.
  for (Expect e : {Expect{hull, 11}, Expect{road, 10}, Expect{arm, 10}, Expect{wheel, 9}, Expect{sprockets, 0},
                   Expect{sprocket, 9}, Expect{idler, 9}, Expect{bracket, 5}, Expect{support, 9}, Expect{roller, 9},
                   Expect{turret, 0}})
    EXPECT_EQ(e.object->layer(), e.layer) << e.object->name();
}

}  // namespace
}  // namespace tb::test
