#pragma once
// A headless battlefield for the AI tests: physics with the game's layer matrix, a flat ground
// (a static box for physics, the same floor as a navigation mesh), walls, and builders for small
// tanks. A test tank is the real tree the game uses (hub on the root, hull with its rigid body and
// wheel drive, the AI object below the hull with its eye and hand, a helper on the root) but its
// hull is kinematic and has no wheels: tests place it by code and read the AI's orders.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>
#include <string>
#include <vector>

#include "ai/AI_Control_CS.h"
#include "ai/AI_Hand_Control_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "ai/AI_Helper_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/math/Euler.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Cannon_Control_CS.h"
#include "weapons/Fire_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/Turret_Control_CS.h"

namespace tb::test {

// An object template made from JSON text in the test (the file name marks it as such).
inline Prefab TemplateFromJson(const std::string& name, const std::string& json) {
  return Prefab(name, std::make_shared<PrefabData>(PrefabData{name, "<test " + name + ">", nlohmann::json::parse(json)}));
}

// The agent the AI drives after: small, quick to turn, no avoidance of other agents.
inline Prefab AgentTemplate() {
  static const Prefab prefab = TemplateFromJson("AI_NavMeshAgent", R"({"name": "AI_NavMeshAgent",
    "components": [{"type": "NavMeshAgent", "speed": 10, "angularSpeed": 720, "radius": 1.5, "height": 2,
                    "stoppingDistance": 0, "obstacleAvoidanceType": 0}]})");
  return prefab;
}

// The escape obstacle: a 6 m block carved out of the mesh.
inline Prefab ObstacleTemplate() {
  static const Prefab prefab = TemplateFromJson("AI_NavMeshObstacle", R"({"name": "AI_NavMeshObstacle",
    "components": [{"type": "NavMeshObstacle", "shape": 1, "size": [6, 3, 6], "carving": true}]})");
  return prefab;
}

// A plain shell: a small body with the game's shell component.
inline Prefab ShellTemplate() {
  static const Prefab prefab = TemplateFromJson("Test_Shell", R"({"name": "Test_Shell",
    "components": [{"type": "Rigidbody", "mass": 10}, {"type": "SphereCollider", "radius": 0.1},
                   {"type": "Bullet_Nav_CS", "lifeTime": 2}]})");
  return prefab;
}

struct AiTank {
  GameObject* root = nullptr;
  ID_Control_CS* hub = nullptr;
  AI_Helper_CS* helper = nullptr;
  Transform* hull = nullptr;
  Rigidbody* body = nullptr;
  Wheel_Control_CS* drive = nullptr;
  AI_Control_CS* ai = nullptr;          // absent on target tanks
  AI_Hand_Control_CS* hand = nullptr;   // absent on target tanks
  Transform* eye = nullptr;
  // Weapons (armed tanks only).
  Aiming_Control_CS* aiming = nullptr;
  Turret_Control_CS* turret = nullptr;
  Cannon_Control_CS* cannon = nullptr;
  Fire_Control_CS* fire = nullptr;
  Fire_Spawn_CS* muzzle = nullptr;

  // Moves the whole tank (its hull) to a ground position facing yawDegrees.
  void Place(const Vector3& ground, float yawDegrees = 0) const {
    hull->SetPositionAndRotation(ground + Vector3(0, kHullHeight, 0), QuatFromEuler(0, yawDegrees, 0));
  }
  static constexpr float kHullHeight = 0.76f;
};

class AiFixture : public WorldFixture {
 protected:
  static constexpr float kGroundHalf = 120;

  AiFixture() {
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.025f);
    Random::InitState(7);
    PhysicsSystem::Install(world());
    Layer_Settings_CS::Layers_Collision_Settings();
    navigation_ = &NavigationSystem::Install(world());
    GameObject* ground = Make("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2 * kGroundHalf, 1, 2 * kGroundHalf});
  }

  // The navigation floor; holes (x0, z0, x1, z1) are left out of it (walls the agents go round).
  void BuildNavMesh(std::vector<Vector4> holes = {}) {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    constexpr float cell = 4;
    const int n = int(2 * kGroundHalf / cell);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const float x = -kGroundHalf + float(i) * cell, z = -kGroundHalf + float(j) * cell;
        const float cx = x + cell / 2, cz = z + cell / 2;
        bool inHole = false;
        for (const Vector4& h : holes) inHole = inHole || (cx > h.x && cx < h.z && cz > h.y && cz < h.w);
        if (inHole) continue;
        const int base = int(vertices.size());
        // Clockwise seen from above (x right, z up the view): the engine's front face.
        vertices.insert(vertices.end(), {{x, 0, z}, {x, 0, z + cell}, {x + cell, 0, z + cell}, {x + cell, 0, z}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    NavMeshBuildSettings settings;
    settings.cellSize = 0.5f;
    ASSERT_TRUE(navigation_->BuildFromTriangles(vertices, indices, settings));
  }

  // A static wall (layer 0) from its centre on the ground, size in metres.
  GameObject* MakeWall(const Vector3& groundCenter, const Vector3& size) {
    GameObject* wall = Make("Wall");
    wall->transform().SetPosition(groundCenter + Vector3(0, size.y / 2, 0));
    wall->AddComponent<BoxCollider>()->SetSize(size);
    return wall;
  }

  // A tank without an AI (the player's, or a target), standing on the ground.
  AiTank MakeTargetTank(const std::string& name, const Vector3& ground, int relationship, float yawDegrees = 0) {
    AiTank t;
    t.root = Make(name);
    t.hub = t.root->AddComponent<ID_Control_CS>();
    t.hub->isPlayer = false;
    t.hub->relationship = relationship;
    t.helper = t.root->AddComponent<AI_Helper_CS>();
    GameObject* hull = Make("MainBody", t.root);
    hull->SetLayer(Layer_Settings_CS::Body_Layer);
    t.hull = &hull->transform();
    t.body = hull->AddComponent<Rigidbody>();
    t.body->SetIsKinematic(true);
    hull->AddComponent<BoxCollider>()->SetSize({3, 1.5f, 6});
    t.drive = hull->AddComponent<Wheel_Control_CS>();
    t.drive->maxSpeed = 8;
    t.Place(ground, yawDegrees);
    return t;
  }

  // An AI tank; Start (and the agent) follows in the next frame.
  AiTank MakeAiTank(const std::string& name, const Vector3& ground, int relationship, float yawDegrees = 0) {
    AiTank t = MakeTargetTank(name, ground, relationship, yawDegrees);
    GameObject* aiObject = Make("AI", &t.hull->gameObject());
    t.ai = aiObject->AddComponent<AI_Control_CS>();
    t.ai->navMeshAgentPrefab = AgentTemplate();
    t.eye = &Make("AI_Eye", aiObject)->transform();
    t.eye->SetLocalPosition({0, 2.0f, 0.4f});
    GameObject* handObject = Make("AI_Hand", aiObject);
    handObject->transform().SetLocalPosition({0, 0.3f, 3.6f});
    handObject->AddComponent<BoxCollider>()->SetSize({2.5f, 1, 1});
    t.hand = handObject->AddComponent<AI_Hand_Control_CS>();
    return t;
  }

  // Gives a tank (before it starts) the weapons of the game: aiming on the hull, a turret, a gun
  // with its fire control, and a muzzle 2.2 m above the ground that fires plain shells.
  void Arm(AiTank& t) {
    GameObject* hull = &t.hull->gameObject();
    t.aiming = hull->AddComponent<Aiming_Control_CS>();
    GameObject* turret = Make("Turret_Base", hull);
    turret->transform().SetLocalPosition({0, 1.0f, 0.2f});
    t.turret = turret->AddComponent<Turret_Control_CS>();
    GameObject* cannon = Make("Cannon_Base", turret);
    cannon->transform().SetLocalPosition({0, 0.4f, 1.2f});
    t.cannon = cannon->AddComponent<Cannon_Control_CS>();
    t.fire = cannon->AddComponent<Fire_Control_CS>();
    GameObject* muzzle = Make("Muzzle", cannon);
    muzzle->transform().SetLocalPosition({0, 0, 4.45f});
    t.muzzle = muzzle->AddComponent<Fire_Spawn_CS>();
    t.muzzle->bulletPrefab = ShellTemplate();
  }

  // An object whose children (at ground positions, facing yaw) are the waypoints.
  GameObject* MakeWaypointPack(const std::vector<Vector3>& points, float yawDegrees = 0) {
    GameObject* pack = Make("WaypointPack");
    for (size_t i = 0; i < points.size(); ++i) {
      GameObject* p = Make("Waypoint (" + std::to_string(i + 1) + ")", pack);
      p->transform().SetPositionAndRotation(points[i], QuatFromEuler(0, yawDegrees, 0));
    }
    return pack;
  }

  AI_Headquaters_CS* MakeHeadquarters() { return MakeWith<AI_Headquaters_CS>("AI_Headquaters"); }

  static float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

  NavigationSystem* navigation_ = nullptr;
};

}  // namespace tb::test
