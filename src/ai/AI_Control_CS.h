#pragma once
// The computer player of one tank, on an object directly below the hull (the hull directly below
// the tank root). It drives by following a navigation-mesh agent that runs a few metres ahead of
// the tank: it gives the agent its destination (the current waypoint while patrolling, the
// target while attacking), keeps it on a leash near the tank, and turns the agent's position
// and path into two orders for the wheel drive, speedOrder (0..1) and turnOrder (-1..1, positive
// right), which Wheel_Control_Input_99_AI_CS copies into the drive each frame.
//
// It does not look for enemies itself: the headquarters (AI_Headquaters_CS) hands it a target,
// and from then on it checks once a second whether it still sees it. A seen target switches it to
// the attack state (actionType 1): it chases the target (or keeps to its waypoints when
// breakthrough is set), stops within approachDistance when the line of fire is clear, locks its
// aiming control on the target and grants its fire input permission to shoot (the muzzle's
// canAim). A target unseen for lostCount seconds, or destroyed, is given up. A hit wakes the
// tank for 5 s ("Wake_Up_Timer"), switching off the blind cone behind it.
//
// Spaces: positions are world space; angles are degrees. Timing: everything runs in the per-frame
// step with the scaled frame time; nothing runs while the component is disabled ("Pause").
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class AI_Hand_Control_CS;
class AI_Helper_CS;
class Aiming_Control_CS;
class Fire_Spawn_CS;
class ID_Control_CS;
class NavMeshAgent;
class Wheel_Control_CS;

// How far a computer player's aim point strays from the point its aiming control drew on the
// target: up to spread metres sideways and half that up or down, with spread = perMetre × range
// + perSpeed × the target's speed, at most max. All 0 (the default): no extra scatter.
struct AimSpread {
  float perMetre = 0;  // m of spread per m of range
  float perSpeed = 0;  // m of spread per m/s of target speed
  float max = 0;       // m, largest spread
  float At(float range, float targetSpeed) const {
    const float s = perMetre * range + perSpeed * targetSpeed;
    return s < max ? s : max;
  }
  void VisitFields(FieldVisitor& v) {
    v.Field("perMetre", perMetre);
    v.Field("perSpeed", perSpeed);
    v.Field("max", max);
  }
};

class AI_Control_CS : public Component {
  TB_COMPONENT(AI_Control_CS, Component)
 public:
  // Seconds between destination updates of the agent, and between detection checks.
  static constexpr float updateDestinationPeriod = 1.0f;
  static constexpr float searchingInterval = 1.0f;
  // Acceleration given to the agent, m/s², and its top speed at the tank, m/s.
  static constexpr float agentAcceleration = 120.0f;
  static constexpr float agentTopSpeed = 64.0f;
  // Seconds of wakefulness after a hit, and of the escape flag after an obstacle was placed.
  static constexpr float wakefulTime = 5.0f;
  static constexpr float escapeObstacleTime = 20.0f;
  // While attacking with a finite approach distance, a standing tank turns its hull only when
  // the target is at least this far off the nose, degrees.
  static constexpr float attackTurnAngle = 60.0f;
  // Seconds (counted in physics steps) between two line-of-fire checks.
  static constexpr float canAimInterval = 2.0f;

  // Per-tank values (scene or template; a spawner overwrites the patrol and perception values).
  Ref<GameObject> waypointPack;        // its children, in sibling order, are the waypoints
  float waypointRadius = 5;            // m: a waypoint counts as reached inside this distance
  int patrolType = 1;                  // 0 visit the waypoints in order, 1 pick the next at random
  bool noAttack = false;               // the tank never gets a target
  bool breakthrough = false;           // while attacking, keep following the waypoints
  float visibilityRadius = 512;        // m, detection range
  float deadAngle = 30;                // degrees, blind cone behind the tank while patrolling
  float approachDistance = 128;        // m at which an attacking tank stops; +infinity: never drives
  float lostCount = 10;                // seconds an attacked target may stay unseen
  Ref<Transform> eyeTransform;         // origin of sight lines; the child "AI_Eye" when unset
  Ref<AI_Hand_Control_CS> handScript;  // the bumper trigger; the first one below when unset
  float pivotTurnAngle = 30;           // degrees off the driving target beyond which the tank pivots
  float slowDownRange = 20;            // m to the next path corner under which the tank slows down
  Prefab obstaclePrefab;               // navigation obstacle dropped to get out of a jam (optional)
  Prefab navMeshAgentPrefab;           // object carrying the NavMeshAgent (required)
  float agentDistance = 5;             // m, leash of the agent ahead of a standing tank
  float agentAdditionalDistance = 10;  // m, extra leash at full speed
  AimSpread aimSpread;                 // scatter of the aim point by range and target speed

  // Run-time state.
  Ref<Transform> thisTransform;         // own node
  Ref<NavMeshAgent> navAgent;           // the tank's agent, created at start
  Ref<Transform> navAgentTransform;     // the agent object's node (a child of the tank root)
  Ref<Aiming_Control_CS> aimingScript;  // from "Get_ID_Script"
  float updateDestinationCount = 0;     // seconds since the agent's destination was last sent
  bool ceaseFire = false;               // mission over: the tank stands and never gets a target
  Ref<Transform> targetTransform;       // hull of the current target
  Ref<Transform> targetRootTransform;   // root of the current target
  float targetUpperOffset = 0;          // m above the target hull of the point looked at
  int actionType = 0;                   // 0 patrol, 1 attack
  std::vector<Ref<Transform>> wayPoints;
  int nextWayPoint = -1;                // index of the waypoint being driven to
  Vector3 lookAtPosition{0, 0, 0};      // faced while waiting at the only waypoint
  bool isStaying = false;               // waiting at the only waypoint
  float searchingCount = 0;             // seconds to the next detection check
  float targetDistance = 0;             // m, eye to target at the last check
  bool detectFlag = false;              // the target is seen now
  float losingCount = 0;                // remaining patience while the target is unseen, s
  bool wakefulFlag = false;             // the blind cone is off after a hit
  int wakefulFlagTimerID = 0;           // generation of the wake-up timer
  Ref<Fire_Spawn_CS> fireSpawnScript;   // the muzzle, from "Get_ID_Script"; its canAim is the permission
  float castRayCount = 0;               // accumulator of the line-of-fire check, s
  bool isEscapingFromStuck = false;     // an escape obstacle was placed less than 20 s ago
  float drivingTargetAngle = 0;         // degrees to the driving target, positive right
  float drivingTargetDistance = 0;      // m to the next path corner; 0 = do not move
  float drivingNextCornerAngle = 0;     // 0 path straight on at the next corner .. 180 end of path
  float speedOrder = 0;                 // output, 0..1
  float turnOrder = 0;                  // output, -1..1, positive right
  Ref<Wheel_Control_CS> wheelControlScript;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Start step: references, the agent, the waypoints and the first destination. Without an
  // agent template one error is logged and the component removes itself.
  void Initialize();
  // wayPoints = the pack's children, or one new waypoint at the tank when there is no pack.
  void Set_WayPoints();
  // Chooses the next waypoint (in order or at random) and sends the agent there.
  void Update_Next_WayPoint();
  void WayPoint_Mode();
  // Driving target from the agent's position and path corners.
  void Set_Driving_Target_Angle_And_Distance();
  // Signed horizontal angle of targetPosition seen from this node, degrees in -180..180,
  // positive to the right, height ignored.
  float Calculate_2D_Angle(const Vector3& targetPosition) const;
  // drivingTarget* -> speedOrder, turnOrder.
  void Auto_Drive();
  // Called by the hand after 2 s of contact: next waypoint or an escape obstacle.
  void Escape_From_Stuck();
  // Places obstaclePrefab here and keeps isEscapingFromStuck for 20 s.
  Routine Create_NavMeshObstacle_Object();

  // Perception and attack.
  void Search_Target();
  bool Cast_Line_For_Searching(const Vector3& targetPosition);
  // Started by name by the damage component on every hit: 5 s without the blind cone.
  Routine Wake_Up_Timer();
  void Chase_Mode();
  void Breakthrough_Mode();
  // Line of fire from the muzzle to the aim point is clear (or ends on the target).
  bool Set_Can_Aim();
  // Called by the headquarters.
  void Set_Target(AI_Helper_CS* targetAIHelperScript);
  bool Check_for_Assigning(AI_Helper_CS* targetAIHelperScript);
  void Lost_Target();
  void Cease_Fire();

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  void Destroyed_Linkage();
  void Pause(bool isPaused);

  // The eye's world position (own node when the eye is missing).
  Vector3 eyePosition() const;

 private:
  void Control_Agent();
  void Fire_Permission();
  void Send_Destination_To_WayPoint();
  void Warp_Agent_Here();
  Transform* WayPoint(int index) const;
};

}  // namespace tb
