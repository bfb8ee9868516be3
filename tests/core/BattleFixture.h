#pragma once
// A headless world with physics and input, and builders for small tanks and a game controller.
#include <memory>
#include <string>

#include "LinkageProbes.h"
#include "core/Game_Controller_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Key_Bindings_CS.h"
#include "core/Touch_Pad_Event_Listener_CS.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "support/WorldFixture.h"

namespace tb::test {

struct TestTank {
  GameObject* root = nullptr;
  ID_Control_CS* hub = nullptr;
  Rigidbody* hullBody = nullptr;
  PartProbe* hull = nullptr;    // on the hull object
  PartProbe* turret = nullptr;  // below the hull
};

class BattleFixture : public WorldFixture {
 protected:
  BattleFixture() {
    PhysicsSystem::Install(world());
    input_ = world().AddSystem(std::make_unique<InputSystem>(InputSystemSettings{.bindingsAsset = ""}));
    pad_ = Make("TouchControls")->AddComponent<Touch_Pad_Event_Listener_CS>();
    Key_Bindings_CS::IsPauseButtonPressing = false;
    LinkJournal().clear();
  }
  ~BattleFixture() override { Key_Bindings_CS::IsPauseButtonPressing = false; }

  // A tank whose parts are created before its hub, so only the execution order can make the
  // hub start first. It starts in the next frame.
  TestTank MakeTank(const std::string& name, bool isPlayer = true) {
    TestTank t;
    t.root = Make(name);
    GameObject* hullObject = Make("Hull", t.root);
    t.hull = hullObject->AddComponent<PartProbe>();
    t.hull->label = name + ".hull";
    t.hullBody = hullObject->AddComponent<Rigidbody>();
    GameObject* turretObject = Make("Turret_Base", hullObject);
    t.turret = turretObject->AddComponent<PartProbe>();
    t.turret->label = name + ".turret";
    t.hub = t.root->AddComponent<ID_Control_CS>();
    t.hub->isPlayer = isPlayer;  // overwritten before the start step, as a spawner does
    return t;
  }

  Game_Controller_CS* MakeController() {
    controllerObject_ = Make("GameController");
    return controllerObject_->AddComponent<Game_Controller_CS>();
  }

  void PressPause() { pad_->PauseButtonDown(); }
  void ReleasePause() { pad_->PauseButtonUp(); }

  InputSystem* input_ = nullptr;
  Touch_Pad_Event_Listener_CS* pad_ = nullptr;
  GameObject* controllerObject_ = nullptr;
};

}  // namespace tb::test
