// The difficulty manager weakens the hostile spawn points once, before they create tanks.
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "ai/Mobile_Difficulty_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "damage/Damage_Control_CS.h"
#include "platform/log/Log.h"

namespace tb {
namespace {

// A small tank as spawn points create them: hub and damage on the root, hull with its drive,
// a muzzle.
Prefab SpawnedTankTemplate() {
  static const Prefab prefab = test::TemplateFromJson("Test_SpawnedTank", R"({"name": "Test_SpawnedTank",
    "components": [{"type": "ID_Control_CS"}, {"type": "Damage_Control_CS"}],
    "children": [{"name": "MainBody", "layer": 11, "position": [0, 0.76, 0],
      "components": [{"type": "Rigidbody", "mass": 2000, "isKinematic": true},
                     {"type": "BoxCollider", "size": [3, 1.5, 6]}, {"type": "Wheel_Control_CS"}],
      "children": [{"name": "Muzzle", "position": [0, 1.4, 4], "components": [{"type": "Fire_Spawn_CS"}]}]}]})");
  return prefab;
}

class Difficulty : public test::AiFixture {
 protected:
  Spawner_CS* MakeSpawner(const std::string& name, int relationship, const Vector3& at) {
    GameObject* object = Make(name);
    object->transform().SetPosition(at);
    Spawner_CS* spawner = object->AddComponent<Spawner_CS>();
    spawner->tankPrefab = SpawnedTankTemplate();
    spawner->isPlayer = false;
    spawner->relationship = relationship;
    spawner->durability = 100;
    spawner->attackForce = 100;
    spawner->maxSpeed = 8;
    return spawner;
  }
};

TEST_F(Difficulty, HostileSpawnPointsCreateWeakerTanksFriendlyOnesAreUnchanged) {
  log::SetEchoToStderr(false);
  // As a scene loads: every object exists before any of them wakes.
  world().BeginBatch();
  Mobile_Difficulty_Manager_CS* manager = MakeWith<Mobile_Difficulty_Manager_CS>("Difficulty");
  Spawner_CS* hostile = MakeSpawner("Hostile", 1, {30, 0, 0});
  Spawner_CS* friendly = MakeSpawner("Friendly", 0, {-30, 0, 0});
  world().EndBatch();
  const Ref<Mobile_Difficulty_Manager_CS> managerRef = manager;

  EXPECT_FLOAT_EQ(hostile->durability, 75);
  EXPECT_FLOAT_EQ(hostile->attackForce, 75);
  EXPECT_FLOAT_EQ(hostile->maxSpeed, 8);  // speed multiplier 1
  EXPECT_FLOAT_EQ(friendly->durability, 100);
  EXPECT_FLOAT_EQ(friendly->attackForce, 100);

  Step(3);  // spawners start, then create their tanks
  EXPECT_FALSE(managerRef);  // it removed itself: the scaling happens once per scene load
  for (auto [spawner, expected] : {std::pair{hostile, 75.0f}, std::pair{friendly, 100.0f}}) {
    GameObject* tank = spawner->currentTank.get();
    ASSERT_NE(tank, nullptr) << spawner->gameObject().name();
    EXPECT_FLOAT_EQ(tank->GetComponent<Damage_Control_CS>()->durability, expected);
    EXPECT_FLOAT_EQ(tank->GetComponentInChildren<Fire_Spawn_CS>()->attackForce, expected);
    EXPECT_FLOAT_EQ(tank->GetComponentInChildren<Wheel_Control_CS>()->maxSpeed, 8);
  }
  log::SetEchoToStderr(true);
}

TEST_F(Difficulty, MultipliersComeFromTheScene) {
  Spawner_CS* hostile = MakeSpawner("Hostile", 1, {30, 0, 0});
  hostile->maxSpeed = 10;
  world().BeginBatch();
  Mobile_Difficulty_Manager_CS* manager = MakeWith<Mobile_Difficulty_Manager_CS>("Difficulty");
  manager->durabilityMultiplier = 2;
  manager->speedMultiplier = 0.5f;
  manager->attackMultiplier = 0;
  world().EndBatch();
  EXPECT_FLOAT_EQ(hostile->durability, 200);
  EXPECT_FLOAT_EQ(hostile->maxSpeed, 5);
  EXPECT_FLOAT_EQ(hostile->attackForce, 0);
}

}  // namespace
}  // namespace tb
