#pragma once
// Handles and settings of the navigation world's agents and obstacles.
#include <cstdint>
#include <string_view>

#include "platform/math/Types.h"

namespace tb {

// A generational handle: slot index + 1 in the low 16 bits, generation in the high 16 bits.
// Zero is the null handle; a handle of a removed agent or obstacle is stale and every
// operation on it is a no-op returning defaults.
struct NavAgentId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const NavAgentId&) const = default;
};

struct NavObstacleId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const NavObstacleId&) const = default;
};

// How hard an agent works to steer around other agents and walls (more velocity samples).
enum class NavAvoidance { None, Low, Medium, Good, High };

struct NavAgentSettings {
  float radius = 2.0f;            // m, for steering around other agents
  float height = 2.5f;            // m
  float speed = 10.0f;            // m/s, top speed along the path
  float acceleration = 20.0f;     // m/s², how fast the velocity may change
  float stoppingDistance = 0.0f;  // m: the agent brakes once the path end is this close
  NavAvoidance avoidance = NavAvoidance::High;
  float separationWeight = 2.0f;  // push away from nearby agents; 0 turns it off
  std::string_view name;          // for diagnostics only; copied when the agent is added
};

enum class NavObstacleShape { Box, Cylinder };

// An obstacle carves its footprint, grown by the mesh's agent radius, out of every walkable
// surface it overlaps vertically. Positions in world space. One obstacle carves at most 8 tile
// layers (a warning says when it would touch more): keep it under a tile across (32 m with the
// default settings); a box turned by other than quarter turns counts its bounding circle.
struct NavObstacleSettings {
  NavObstacleShape shape = NavObstacleShape::Box;
  Vector3 center{0, 0, 0};            // middle of the box or of the cylinder
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float yaw = 0;                      // box, degrees about y; positive turns +z towards +x
  float radius = 0.5f;                // cylinder
  float height = 2.0f;                // cylinder
};

enum class NavPathStatus {
  Complete,  // the path reaches the requested end
  Partial,   // the end cannot be reached; the path ends at the nearest reachable point
  Invalid,   // no path (no mesh, start or end off the mesh)
};

struct NavRaycastHit {
  Vector3 position{0, 0, 0};  // where the ray left the walkable surface
  Vector3 normal{0, 0, 0};    // horizontal normal of the edge that stopped it
  float distance = 0;         // m from the start, along the ray
};

}  // namespace tb
