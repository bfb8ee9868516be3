#pragma once
// The tank linkage hub, one per tank on the tank root (the topmost object of the tank). When the
// tank starts, the hub collects the references its parts need and hands itself to every part by
// the broadcast "Get_ID_Script"; the parts never look each other up. It registers the tank with
// the game controller and unregisters it when the tank root is removed.
//
// The linkage messages below are delivered by operation name; a part without an operation of a
// message's name does not take part in it, which is never an error.
//
// Start order: the hub's start step runs before the start step of every other component of its
// tank (execution order kExecutionOrder), so each part has had "Get_ID_Script" before it starts.
#include <string_view>

#include "platform/object/Component.h"

namespace tb {

class Rigidbody;
// Classes of the higher subsystems the hub refers to (weapons, mobility, AI). They are found by
// class name, so the battle core links against none of them; users of these references include
// the class's own header.
class Aiming_Control_CS;
class Wheel_Control_CS;
class Fire_Spawn_CS;
class AI_Control_CS;

namespace linkage {
// Broadcast from the tank root by the hub's start step; argument: the hub.
inline constexpr std::string_view Get_ID_Script = "Get_ID_Script";
// To every component of the game controller's object when a tank has linked; argument: the hub.
inline constexpr std::string_view Receive_ID_Script = "Receive_ID_Script";
// To every component of the game controller's object when a hub is removed; argument: the hub.
inline constexpr std::string_view Remove_ID = "Remove_ID";
// Broadcast from each registered tank root and from the camera rig's root; argument: bool, the
// new paused state. Receivers switch their per-frame and physics-step work off while paused.
inline constexpr std::string_view Pause = "Pause";
// Broadcast from the tank root when the tank is destroyed; no argument.
inline constexpr std::string_view Destroyed_Linkage = "Destroyed_Linkage";
}  // namespace linkage

class ID_Control_CS : public Component {
  TB_COMPONENT(ID_Control_CS, Component)
 public:
  static constexpr int kExecutionOrder = -1000;

  // Per-tank values, from the scene or overwritten by the spawner before the tank starts.
  bool isPlayer = true;    // the player's tank
  int relationship = 0;    // 0 the player's side, 1 the enemy; other values belong to no side
  int cost = 1;            // score value
  float cameraOffset = 3;  // height of the camera rig above the player's hull, metres

  // Filled by Store_Components at start; never changed afterwards (run-time state).
  Ref<Rigidbody> bodyRigidbody;              // the hull's rigid body: the first one in the tank's tree
  Ref<Transform> bodyTransform;              // the hull's node
  Ref<Aiming_Control_CS> aimingScript;       // on the hull object, may be absent
  Ref<Wheel_Control_CS> wheelControlScript;  // on the hull object, may be absent
  Ref<Fire_Spawn_CS> fireSpawnScript;        // first one in the hull's tree, may be absent
  Ref<AI_Control_CS> aiScript;               // first one in the hull's tree; present exactly on computer-driven tanks

  // The tank start sequence: Store_Components, broadcast "Get_ID_Script", follow the hull with
  // the camera rig (player's tank), register with the game controller. A tank without a rigid
  // body cannot be linked: one error is logged and the sequence stops.
  void Start() override;
  // Unregisters the tank ("Remove_ID" to the game controller's object).
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

  // Fills the six references; false when the tank's tree holds no rigid body.
  bool Store_Components();
  // Answer to the destruction message: the tank root is tagged "Finish" (out of the battle).
  void Destroyed_Linkage();
};

}  // namespace tb
