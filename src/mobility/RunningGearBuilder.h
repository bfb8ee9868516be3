#pragma once
// Turns a tank's running-gear build data into the finished objects the drive, the tracks and
// the wheels work with. Each group marker calls its builder from Awake (while its template is
// being made, before any Start); the track builder reads the groups' build data, so it does not
// depend on the order in which the groups were built.
//
// The hull: MainBody_Settings_CS's bodyMass on its rigid body (added if missing) and its mesh.
// Finished tree below the hull (names 1-based, front first; L = left, +y of the group frame):
//   Create_RoadWheels      Suspension_L_1 ...  arm: visual node on Reinforce_Layer; with
//                                              armBodies a rigid body (susMass), sphere collider
//                                              of reinforceRadius and a hinge to the hull with
//                                              the suspension spring and limits, else a
//                                              SuspensionArm pointing it at its wheel
//                          RoadWheel_L_1 ...   wheel: rigid body, sphere collider (wheelRadius)
//                                              on Wheels_Layer, Wheel_Rotate_CS; with armBodies
//                                              a free hinge on its arm, else (wheelMass +
//                                              susMass) a wheel-mode hinge to the hull: free
//                                              axle, travel along the arm's arc with the spring,
//                                              damper, target and limits converted over the
//                                              arm's reach
//   Create_SprocketWheels  SprocketWheel_L     driven wheel (wheelMass > 0: rigid body, sphere,
//                                              free hinge on the hull, Wheel_Rotate_CS) or visual
//                                              (Wheel_Sync_CS); an optional visual arm
//   Create_SupportWheels   SupportWheel_L_1 .. visual rollers with Wheel_Sync_CS
//   Track_L, Track_R       the belt mesh, Track_Scroll_CS (reference: the middle road wheel of
//                          the side) and Track_Deform_CS (anchors: the side's road wheels)
// Generated meshes are added to the asset library under names made from their shape, so a copy
// of a built tank finds them again.
#include <string>
#include <vector>

#include "platform/math/Types.h"

namespace tb {

class Create_RoadWheels_CS;
class Create_SprocketWheels_CS;
class Create_SupportWheels_CS;
class Create_Tracks_CS;
class GameObject;
class Transform;

class RunningGearBuilder {
 public:
  // A wheel of a group as built, in the group's frame (x up, y left, z forward).
  struct WheelPlace {
    std::string name;      // the wheel object's name
    bool left = false;
    Vector3 center{0.0f};  // wheel centre
    Vector3 pivot{0.0f};   // arm pivot (the centre when there is no arm)
  };

  static std::vector<WheelPlace> RoadWheelLayout(const Create_RoadWheels_CS& group);
  static std::vector<WheelPlace> SprocketWheelLayout(const Create_SprocketWheels_CS& group);
  static std::vector<WheelPlace> SupportWheelLayout(const Create_SupportWheels_CS& group);

  // The hull from its MainBody_Settings_CS (if it has one): a rigid body of bodyMass, and the
  // bodyMesh with its materials when the hull has no mesh yet. Each group builder runs it first.
  static void BuildHull(GameObject& hull);
  static void BuildRoadWheels(Create_RoadWheels_CS& group);
  static void BuildSprocketWheels(Create_SprocketWheels_CS& group);
  static void BuildSupportWheels(Create_SupportWheels_CS& group);
  // Lays the belt, makes the mesh and sets up the track's components. Errors (no hull, fewer
  // than two wheels on the side, wheels that do not make a convex belt) are logged with the
  // track's path; the track is then left without a mesh.
  static void BuildTrack(Create_Tracks_CS& track);

  // Wheel object name prefix of a sprocket-type group: "Create_IdlerWheels" -> "IdlerWheel".
  static std::string WheelBaseName(const std::string& groupName, const char* fallback);
};

}  // namespace tb
