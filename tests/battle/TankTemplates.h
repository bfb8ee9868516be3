#pragma once
// Small tank templates for the battle-flow tests: a hub and a damage control on the root, a
// hull on the body layer that floats (no gravity) where it is created, and a muzzle. "Tank" has
// no drive and no AI; "AITank" adds a wheel drive, a computer player with its own values (which
// a spawner must overwrite) and the helper that registers it with the headquarters.
#include <string>

namespace tb::test {

inline constexpr const char* kShellTemplate = R"({"name": "Shell", "components": [
    {"type": "Rigidbody", "mass": 10, "useGravity": false}, {"type": "SphereCollider", "radius": 0.1},
    {"type": "Bullet_Nav_CS"}]})";

inline constexpr const char* kAgentTemplate = R"({"name": "Agent", "components": [{"type": "NavMeshAgent"}]})";

inline std::string TankTemplate(const std::string& name, bool withAI) {
  std::string hullParts = R"({"name": "Muzzle", "position": [0, 0.5, 2], "components": [
      {"type": "Fire_Spawn_CS", "bulletPrefab": "Shell", "attackForce": 1}]})";
  std::string hullComponents = R"({"type": "Rigidbody", "mass": 1000, "useGravity": false},
      {"type": "BoxCollider", "size": [2, 1, 4]})";
  if (withAI) {
    hullComponents += R"(, {"type": "Wheel_Control_CS", "maxSpeed": 11})";
    hullParts += R"(, {"name": "AI", "components": [{"type": "AI_Control_CS", "navMeshAgentPrefab": "Agent",
        "waypointRadius": 1, "patrolType": 1, "noAttack": false, "breakthrough": false, "visibilityRadius": 1,
        "deadAngle": 1, "approachDistance": 1, "lostCount": 1}],
        "children": [{"name": "AI_Eye", "position": [0, 1, 0]}]})";
  }
  const std::string helper = withAI ? R"(, {"type": "AI_Helper_CS"})" : "";
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "ID_Control_CS", "isPlayer": true, "relationship": 0, "cost": 9},
      {"type": "Damage_Control_CS", "durability": 300})" + helper + R"(],
    "children": [{"name": "Hull", "layer": 11, "position": [0, 1, 0], "components": [)" +
         hullComponents + R"(], "children": [)" + hullParts + "]}]}";
}

}  // namespace tb::test
