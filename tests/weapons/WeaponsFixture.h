#pragma once
// A headless world with physics (the battle's layer matrix applied), input and a main camera,
// and builders for small tanks with the full weapons chain: hub and damage control on the root,
// hull (rigid body, box, aiming control), turret, cannon (drive and fire control), barrel and
// muzzle (shell spawner with the game's Shell template). Probes stand in for the AI headquarters'
// tank lists and the score manager through the interfaces the weapons call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ID_Control_CS.h"
#include "core/Key_Bindings_CS.h"
#include "core/Layer_Settings_CS.h"
#include "damage/Damage_Control_CS.h"
#include "damage/ScoreLink.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Trace.h"
#include "platform/math/Euler.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Barrel_Control_CS.h"
#include "weapons/Cannon_Control_CS.h"
#include "weapons/Fire_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/TankListLink.h"
#include "weapons/Turret_Control_CS.h"

namespace tb::test {

inline void ReleaseWeaponButtons() {
  Key_Bindings_CS::IsLockButtonPressing = false;
  Key_Bindings_CS::IsAimButtonPressing = false;
  Key_Bindings_CS::IsFireButtonPressing = false;
}

// The headquarters' tank lists as the aiming control sees them: hulls per side, in order.
class HeadquartersProbe final : public TankListLink {
 public:
  std::vector<Ref<Transform>> sides[2];
  int Tank_Count(int side) const override { return side == 0 || side == 1 ? int(sides[side].size()) : 0; }
  Transform* Tank_Body(int side, int index) const override { return sides[side][size_t(index)].get(); }
};

// The score manager's entry points, recorded.
class ScoreProbe final : public ScoreLink {
 public:
  float killHight = -64;
  std::vector<float> durabilityReports;
  int killedReports = 0;
  std::vector<ObjectHandle> killCredits;
  int shotReports = 0, hitReports = 0;
  float Get_Kill_Hight() const override { return killHight; }
  void Update_Shots_Count(const Ref<Spawner_CS>&) override { ++shotReports; }
  void Update_Hits_Count(const Ref<Spawner_CS>&) override { ++hitReports; }
  void Update_Current_Durability(const Ref<Spawner_CS>&, float current, float) override {
    durabilityReports.push_back(current);
  }
  void Update_Killed_Count(const Ref<Spawner_CS>&) override { ++killedReports; }
  void Update_Kills_Count(const Ref<Spawner_CS>& spawner) override { killCredits.push_back(spawner.handle()); }
};

// Trace events of one kind, recorded while the listener is set.
struct EventLog {
  std::vector<std::string> names;
  std::vector<std::vector<trace::Field>> fields;
  EventLog() {
    trace::SetListener([this](std::string_view event, const std::vector<trace::Field>& f) {
      names.emplace_back(event);
      fields.push_back(f);
    });
  }
  ~EventLog() { trace::SetListener({}); }
  int Count(std::string_view event) const {
    int n = 0;
    for (auto& e : names) n += e == event;
    return n;
  }
  // A field of the newest event of that kind (asserts that there is one).
  template <class T> T Last(std::string_view event, std::string_view field) const {
    for (size_t i = names.size(); i-- > 0;) {
      if (names[i] != event) continue;
      for (auto& [name, value] : fields[i])
        if (name == field) return std::get<T>(value);
    }
    ADD_FAILURE() << "no " << event << " event with " << field;
    return T{};
  }
};

struct TankParts {
  GameObject* root = nullptr;
  ID_Control_CS* hub = nullptr;
  Damage_Control_CS* damage = nullptr;
  GameObject* hull = nullptr;
  Rigidbody* body = nullptr;
  Aiming_Control_CS* aim = nullptr;
  Turret_Control_CS* turret = nullptr;
  Cannon_Control_CS* cannon = nullptr;
  Fire_Control_CS* fire = nullptr;
  Barrel_Control_CS* barrel = nullptr;
  Fire_Spawn_CS* spawn = nullptr;
};

struct TankSettings {
  int relationship = 1;
  bool isPlayer = false;
  Vector3 position{0.0f};  // the hull's world position
  float yaw = 0;
  bool kinematic = true;  // kinematic hulls stay where they are put
  bool weapons = true;    // turret, cannon, barrel and muzzle
};

class WeaponsFixture : public WorldFixture {
 protected:
  WeaponsFixture() {
    ReleaseWeaponButtons();
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.025f);
    Screen::SetSize(1280, 720);
    Random::InitState(7);
    input = world().AddSystem(std::make_unique<InputSystem>(InputSystemSettings{.bindingsAsset = ""}));
    physics = &PhysicsSystem::Install(world());
    Layer_Settings_CS::Layers_Collision_Settings(physics->world());
    hqObject_ = Make("AI_Headquarters");
    scoreObject_ = Make("Score_Manager");
  }
  ~WeaponsFixture() override { ReleaseWeaponButtons(); }

  // A main camera at position looking along the given Euler angles.
  Camera* MakeCamera(const Vector3& position, const Vector3& euler = Vector3(0.0f)) {
    GameObject* object = Make("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetPosition(position);
    object->transform().SetEulerAngles(euler);
    return object->AddComponent<Camera>();
  }
  void PublishHeadquarters() { TankListLink::Publish(hqObject_->transform(), headquarters); }
  void PublishScore() { ScoreLink::Publish(scoreObject_->transform(), score); }

  // A static box (ground, walls, plates) of the given size centred at position.
  GameObject* MakeBlock(const std::string& name, const Vector3& position, const Vector3& size,
                        const Vector3& euler = Vector3(0.0f)) {
    GameObject* block = Make(name);
    block->transform().SetPosition(position);
    block->transform().SetEulerAngles(euler);
    block->AddComponent<BoxCollider>()->SetSize(size);
    return block;
  }

  // The tank's parts are created before its hub (only the execution order makes the hub start
  // first); everything starts in the next frame.
  TankParts MakeTank(const std::string& name, const TankSettings& s = {}) {
    TankParts t;
    t.root = Make(name);
    t.damage = t.root->AddComponent<Damage_Control_CS>();
    t.hull = Make("Hull", t.root);
    t.hull->SetLayer(Layer_Settings_CS::Body_Layer);
    t.hull->transform().SetPosition(s.position);
    t.hull->transform().SetEulerAngles({0, s.yaw, 0});
    t.body = t.hull->AddComponent<Rigidbody>();
    t.body->SetMass(2000);
    t.body->SetIsKinematic(s.kinematic);
    t.hull->AddComponent<BoxCollider>()->SetSize({3, 1.5f, 6});
    t.aim = t.hull->AddComponent<Aiming_Control_CS>();
    if (s.weapons) {
      GameObject* turret = Make("Turret_Base", t.hull);
      turret->transform().SetLocalPosition({0, 1, 0});
      t.turret = turret->AddComponent<Turret_Control_CS>();
      auto* turretBox = turret->AddComponent<BoxCollider>();
      turretBox->SetCenter({0, 0.4f, 0});
      turretBox->SetSize({2, 0.8f, 2.6f});
      GameObject* cannon = Make("Cannon_Base", turret);
      cannon->transform().SetLocalPosition({0, 0.4f, 1});
      t.cannon = cannon->AddComponent<Cannon_Control_CS>();
      t.fire = cannon->AddComponent<Fire_Control_CS>();
      GameObject* barrel = Make("Barrel_Base", cannon);
      t.barrel = barrel->AddComponent<Barrel_Control_CS>();
      GameObject* muzzle = Make("Muzzle", barrel);
      muzzle->transform().SetLocalPosition({0, 0, 3});
      t.spawn = muzzle->AddComponent<Fire_Spawn_CS>();
      auto shell = Prefabs::Get("Shell");
      EXPECT_TRUE(shell.ok()) << shell.error();
      if (shell.ok()) t.spawn->bulletPrefab = *shell;
    }
    t.hub = t.root->AddComponent<ID_Control_CS>();
    t.hub->isPlayer = s.isPlayer;
    t.hub->relationship = s.relationship;
    return t;
  }

  // Adds a tank's hull to the headquarters' list of its side.
  void Register(const TankParts& t, int side) { headquarters.sides[side].push_back(&t.hull->transform()); }

  // Ends the tank's start invincibility at once (it would end by itself after 5 s).
  static void EndInvincibility(const TankParts& t) { t.damage->isInvincible = false; }

  InputSystem* input = nullptr;
  PhysicsSystem* physics = nullptr;
  HeadquartersProbe headquarters;
  ScoreProbe score;

 private:
  GameObject* hqObject_ = nullptr;
  GameObject* scoreObject_ = nullptr;
};

// A point `distance` metres from origin at a horizontal bearing (degrees, positive to the right of +z).
inline Vector3 AtBearing(const Vector3& origin, float bearingDegrees, float distance, float height = 0) {
  const float r = bearingDegrees * 0.017453292519943295f;
  return origin + Vector3(std::sin(r) * distance, height, std::cos(r) * distance);
}

}  // namespace tb::test
