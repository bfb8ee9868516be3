#pragma once
// A headless world with physics and a main camera for the damage tests, small tanks (hub and
// damage control on the root, a kinematic hull), the screen canvas "Canvas_Texts" for floating
// texts, and a probe standing in for the score manager through the interface damage reports to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ID_Control_CS.h"
#include "damage/Damage_Control_CS.h"
#include "damage/Damage_Display_CS.h"
#include "damage/ScoreLink.h"
#include "platform/input/Screen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/WorldFixture.h"

namespace tb::test {

class ScoreProbe final : public ScoreLink {
 public:
  float killHight = -64;
  std::vector<float> durabilityReports;
  int killedReports = 0;
  float Get_Kill_Hight() const override { return killHight; }
  void Update_Current_Durability(const Ref<Spawner_CS>&, float current, float) override {
    durabilityReports.push_back(current);
  }
  void Update_Killed_Count(const Ref<Spawner_CS>&) override { ++killedReports; }
  void Update_Kills_Count(const Ref<Spawner_CS>&) override {}
};

struct SmallTank {
  GameObject* root = nullptr;
  ID_Control_CS* hub = nullptr;
  Damage_Control_CS* damage = nullptr;
  GameObject* hull = nullptr;
};

class DamageFixture : public WorldFixture {
 protected:
  DamageFixture() {
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.025f);
    Screen::SetSize(1280, 720);
    PhysicsSystem::Install(world());
    GameObject* cameraObject = Make("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0, 2, -20});
    camera = cameraObject->AddComponent<Camera>();
    GameObject* score = Make("Score_Manager");
    ScoreLink::Publish(score->transform(), scoreProbe);
    spawner = Make("Spawner");
  }

  // The screen canvas floating texts go to.
  GameObject* MakeTextCanvas() {
    GameObject* canvas = world().CreateObject("Canvas_Texts", nullptr, &RectTransform::StaticClass());
    canvas->AddComponent<Canvas>();
    return canvas;
  }

  // A tank with a kinematic hull at position; settings applied before it starts (next frame).
  SmallTank MakeTank(const std::string& name, const Vector3& position = {0, 0, 0}, bool isPlayer = false) {
    SmallTank t;
    t.root = Make(name);
    t.damage = t.root->AddComponent<Damage_Control_CS>();
    t.damage->spawnerScript = Ref<Spawner_CS>::FromHandle(spawner->handle());
    t.hull = Make("Hull", t.root);
    t.hull->transform().SetPosition(position);
    auto* body = t.hull->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    t.hull->AddComponent<BoxCollider>()->SetSize({3, 1.5f, 6});
    t.hub = t.root->AddComponent<ID_Control_CS>();
    t.hub->isPlayer = isPlayer;
    t.hub->relationship = 1;
    return t;
  }
  static Prefab Template(const std::string& name) {
    auto p = Prefabs::Get(name);
    EXPECT_TRUE(p.ok()) << p.error();
    return p.ok() ? *p : Prefab();
  }
  // Objects of that name below a node.
  static int CountBelow(const Transform& node, const std::string& name) {
    int n = 0;
    for (Transform* child : node.children()) n += child->gameObject().name() == name && !child->gameObject().isDestroyed();
    return n;
  }

  Camera* camera = nullptr;
  ScoreProbe scoreProbe;
  GameObject* spawner = nullptr;
};

}  // namespace tb::test
