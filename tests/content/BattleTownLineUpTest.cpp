// The town battle as the program loads it: its spawn points field light, medium and heavy tanks,
// each a computer tank of its side in its own camouflage, and the light raiders outrun the heavy
// guards of the base.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ContentFixture.h"
#include "ai/AI_Control_CS.h"
#include "battle/Spawner_CS.h"
#include "core/ID_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "weapons/Fire_Control_CS.h"

namespace tb::test {
namespace {

struct Post {
  const char* spawner;
  const char* tank;       // the template the tank is made from (its root's name)
  const char* hull;       // hull mesh: the silhouette
  const char* camo;       // first material of hull, turret and gun; nullptr: not checked
  int relationship;
  float reloadTime;       // seconds, the model's gun
};

const Post kPosts[] = {
    {"Raider_1", "EnemyTank_Light", "LightTank_Hull", "Tank_Camo_Desert", 1, 2.5f},
    {"Raider_2", "EnemyTank_Light", "LightTank_Hull", "Tank_Camo_Desert", 1, 2.5f},
    {"Enemy_1", "EnemyTank_Desert", "MediumTank_Hull", nullptr, 1, 4.0f},
    {"Ally_1", "FriendTank_Urban", "MediumTank_Hull", nullptr, 0, 4.0f},
    {"Guard_1", "FriendTank_Heavy", "HeavyTank_Hull", "Skin_Urban", 0, 6.0f},
    {"Guard_2", "FriendTank_Heavy", "HeavyTank_Hull", "Skin_Urban", 0, 6.0f},
};

class BattleTown : public ContentFixture {
 protected:
  Spawner_CS& SpawnerOf(const std::string& name) {
    GameObject* go = world().FindObject("Spawn_Points/" + name);
    EXPECT_NE(go, nullptr) << name;
    return *go->GetComponent<Spawner_CS>();
  }
  static std::string FirstMaterial(const GameObject& part) {
    const MeshRenderer* r = part.GetComponent<MeshRenderer>();
    return r && !r->sharedMaterials().empty() && r->sharedMaterials()[0] ? r->sharedMaterials()[0]->name() : "";
  }
};

TEST_F(BattleTown, FieldsLightMediumAndHeavyComputerTanksInTheirOwnCamouflage) {
  log::Capture log;
  Start("Battle_Town");
  StepSeconds(1);
  EXPECT_EQ(log.Count(log::Level::Error), 0);
  std::set<std::string> silhouettes;
  for (const Post& post : kPosts) {
    SCOPED_TRACE(post.spawner);
    Spawner_CS& spawner = SpawnerOf(post.spawner);
    GameObject* tank = spawner.currentTank.get();
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->name(), post.tank);
    const ID_Control_CS* hub = tank->GetComponent<ID_Control_CS>();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->isPlayer);
    EXPECT_EQ(hub->relationship, post.relationship);
    EXPECT_NE(tank->GetComponentInChildren<AI_Control_CS>(), nullptr) << "driven by the AI";
    EXPECT_EQ(tank->GetComponentInChildren<Wheel_Control_CS>()->maxSpeed, spawner.maxSpeed);
    EXPECT_FLOAT_EQ(tank->GetComponentInChildren<Fire_Control_CS>()->reloadTime, post.reloadTime);
    Transform* hull = tank->transform().Find("MainBody");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->GetComponent<MeshFilter>()->meshName(), post.hull);
    silhouettes.insert(post.hull);
    if (post.camo) {
      // The skin catalogue paints the player's skins; these models keep their side's colours.
      for (const char* part : {"MainBody", "MainBody/Turret_Base", "MainBody/Turret_Base/Cannon_Base",
                               "MainBody/Turret_Base/Cannon_Base/Barrel_Base"}) {
        EXPECT_EQ(FirstMaterial(tank->transform().Find(part)->gameObject()), post.camo) << part;
      }
    }
  }
  EXPECT_EQ(silhouettes.size(), 3u) << "light, medium and heavy";
  // A fast light raider against a slow heavy defender.
  EXPECT_GT(SpawnerOf("Raider_1").maxSpeed, SpawnerOf("Enemy_1").maxSpeed);
  EXPECT_LT(SpawnerOf("Guard_1").maxSpeed, SpawnerOf("Ally_1").maxSpeed);
  EXPECT_GT(SpawnerOf("Guard_1").durability, SpawnerOf("Ally_1").durability);

  // On the move: the raiders run for the base and cover far more ground than the guards.
  auto hullPosition = [&](const char* spawner) {
    return SpawnerOf(spawner).currentTank->transform().Find("MainBody")->position();
  };
  const Vector3 raiderFrom = hullPosition("Raider_1"), guardFrom = hullPosition("Guard_1");
  StepSeconds(6);
  const float raider = glm::length(hullPosition("Raider_1") - raiderFrom);
  const float guard = glm::length(hullPosition("Guard_1") - guardFrom);
  EXPECT_GT(raider, 25.0f);
  EXPECT_GT(raider, 2 * guard);
}

}  // namespace
}  // namespace tb::test
