#pragma once
// The physics layers of tank objects, the layer masks of the game's ray casts and the layer
// collision matrix. Class-wide constants; never placed on objects.
#include <cstdint>

namespace tb {

class PhysicsWorld;

struct Layer_Settings_CS {
  // Highest layer the collision matrix touches (it switches layers 0..14 only).
  static constexpr int maxLayersNum = 14;

  static constexpr int Wheels_Layer = 9;           // road wheels, sprockets, idlers, support wheels
  static constexpr int Reinforce_Layer = 10;       // suspension arms and reinforcement colliders
  static constexpr int Body_Layer = 11;            // tank hulls
  static constexpr int Bullet_Layer = 12;          // shells in flight
  static constexpr int Armor_Collider_Layer = 13;  // armour hit boxes
  static constexpr int Extra_Collider_Layer = 14;  // extra colliders

  // Ray masks, bit i = layer i (as signed 32-bit values; pass them to queries as LayerMask).
  static constexpr int32_t Layer_Mask = -21509;                // all but 2, 10, 12, 14
  static constexpr int32_t Aiming_Layer_Mask = -22021;         // all but 2, 9, 10, 12, 14
  static constexpr int32_t Anti_Slipping_Layer_Mask = -19461;  // all but 2, 10, 11, 14
  static constexpr int32_t Detect_Body_Layer_Mask = 2048;      // layer 11 only

  // Applies the layer collision matrix as switches in a fixed order (a later switch of the same
  // pair overrides an earlier one); pairs it does not switch keep their current state. Called
  // once by the game controller when it is created, on the running world's physics; the
  // overload applies it to a given physics world.
  static void Layers_Collision_Settings();
  static void Layers_Collision_Settings(PhysicsWorld& physics);
};

}  // namespace tb
