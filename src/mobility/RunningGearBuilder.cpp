/*
 * Builds a tank's running gear from the data of its group components. Layout functions work out
 * where each wheel belongs, and the Build functions turn those places into nodes with bodies,
 * joints and meshes. BuildTrack uses the same layouts instead of the finished wheel nodes, so a
 * belt can be laid before the wheels exist. Wheels with bodies need the hull's rigid body first,
 * which is why their builds go through HullBodyAbove and BuildHull. Generated arm and track meshes
 * are shared through the asset library under names made from their shape.
 */
#include "mobility/RunningGearBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "core/Layer_Settings_CS.h"
#include "core/MainBody_Settings_CS.h"
#include "mobility/Create_RoadWheels_CS.h"
#include "mobility/Create_SprocketWheels_CS.h"
#include "mobility/Create_SupportWheels_CS.h"
#include "mobility/Create_Tracks_CS.h"
#include "mobility/SuspensionArm.h"
#include "mobility/TankAssets.h"
#include "mobility/TrackLoop.h"
#include "mobility/Track_Deform_CS.h"
#include "mobility/Track_Scroll_CS.h"
#include "mobility/Wheel_Rotate_CS.h"
#include "mobility/Wheel_Sync_CS.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/math/MathUtil.h"
#include "platform/object/World.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"

namespace tb {
namespace {

// Local angles of a wheel in its group: a left wheel's own y axis is the group's +y (left), a
// right wheel is turned half round about x (the hull's up) so its own y points right. Both then
// roll forward with a falling y angle.
Vector3 WheelAngles(bool left) { return left ? Vector3(0, 0, 0) : Vector3(0, 0, 180); }

const char* Side(bool left) { return left ? "L" : "R"; }

GameObject& MakeChild(GameObject& parent, std::string name, const Vector3& localPosition, const Vector3& localAngles,
                      int layer) {
  GameObject* go = World::Current().CreateObject(std::move(name), &parent.transform());
  go->transform().SetLocalPosition(localPosition);
  go->transform().SetLocalEulerAngles(localAngles);
  go->SetLayer(layer);
  return *go;
}

// The list wins over the single name. A positive num cuts it short, so 1 with three entries keeps
// the first; a num of 0 or less, or one above the list's size, keeps the whole list. With neither
// a list nor a name the result is "Default", so it is never empty.
std::vector<std::string> MaterialList(const std::vector<std::string>& list, int num, const std::string& single) {
  std::vector<std::string> out;
  if (!list.empty()) {
    const size_t n = num > 0 ? std::min(size_t(num), list.size()) : list.size();
    out.assign(list.begin(), list.begin() + long(n));
  } else if (!single.empty()) {
    out.push_back(single);
  } else {
    out.push_back("Default");
  }
  return out;
}

// A named mesh takes precedence over the generated one. With neither, the node still gets its
// filter and renderer, but no mesh is set.
void AddVisual(GameObject& go, const std::string& meshName, const MeshPtr& generated, std::vector<std::string> materials) {
  MeshFilter* filter = go.AddComponent<MeshFilter>();
  if (!meshName.empty()) filter->SetMeshName(meshName);
  else if (generated) filter->SetSharedMesh(generated);
  go.AddComponent<MeshRenderer>()->SetMaterialNames(std::move(materials));
}

// A plain bar from a node's origin to `to` (node frame), registered under a name made from its
// shape so every arm of that shape shares it.
MeshPtr ArmMesh(const Vector3& to, float thickness, const Vector3& up) {
  // The name leaves out `up`, so callers must use the same `up` for the same shape, or they would
  // share a mesh rolled the wrong way. Both callers here pass the group's x axis.
  const std::string name = fmt::format("Arm {:.3f} {:.3f} {:.3f} {:.3f}", to.x, to.y, to.z, thickness);
  AssetLibrary& lib = AssetLibrary::Instance();
  if (MeshPtr mesh = lib.FindMesh(name)) return mesh;
  const float length = glm::length(to);
  MeshBuilder b;
  const Matrix4 m = glm::mat4_cast(LookRotation(to, up));
  // The box reaches half a thickness past both ends: for length 0.4 and thickness 0.12 it runs
  // from -0.06 to 0.46 along the bar. The cylinder added next sits at the origin, which is the
  // arm's pivot.
  b.Append(*MakeBox({.size = {thickness, thickness, length + thickness}, .center = {0, 0, length * 0.5f}}), m);
  b.Append(*MakeCylinder({.radius = thickness * 0.8f, .height = thickness * 1.6f, .segments = 12}), Matrix4(1.0f));
  MeshPtr mesh = b.Build(name);
  lib.AddMesh(name, mesh);
  return mesh;
}

// Takes half the mesh's width along x as its radius. A result of 0 means no name or no such mesh,
// and BuildTrack relies on it: road wheels then fall back to their collider radius, and rollers
// are left out unless their offset makes up a radius.
float MeshRadius(const std::string& meshName) {
  if (meshName.empty()) return 0;
  MeshPtr mesh = AssetLibrary::Instance().FindMesh(meshName);
  return mesh ? mesh->bounds().extents().x : 0.0f;
}

Rigidbody* HullBodyAbove(GameObject& group, const char* what) {
  Transform* parent = group.transform().parent();
  // Sets up the hull's body before looking for it, so the group does not depend on the hull having
  // been built earlier. BuildHull adds only what is absent, so several groups can each call it.
  if (parent) RunningGearBuilder::BuildHull(parent->gameObject());
  Rigidbody* hull = parent ? parent->gameObject().GetComponentInParent<Rigidbody>() : nullptr;
  if (!hull)
    log::Error("{}: no rigid body above the group (the hull); the {} are not built", group.path(), what);
  return hull;
}

// FNV-1a over the bytes of the values, for names made from a shape.
uint32_t HashFloats(const std::vector<float>& values) {
  uint32_t h = 2166136261u;
  for (float f : values) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken by shifts, lowest first, so the hash does not depend on the machine's byte
      // order.
      h ^= (bits >> (8 * k)) & 0xffu;
      h *= 16777619u;
    }
  }
  return h;
}

}  // namespace

// Does nothing on a node without hull settings. The mass is set again on each call, while the body
// and the visual are added only when absent, which makes repeated calls harmless to an existing
// hull.
void RunningGearBuilder::BuildHull(GameObject& hull) {
  const MainBody_Settings_CS* settings = hull.GetComponent<MainBody_Settings_CS>();
  if (!settings) return;
  Rigidbody* body = hull.GetComponent<Rigidbody>();
  if (!body) body = hull.AddComponent<Rigidbody>();
  body->SetMass(settings->bodyMass);
  if (!hull.GetComponent<MeshFilter>() && !settings->bodyMesh.empty())
    AddVisual(hull, settings->bodyMesh, nullptr, MaterialList(settings->materials, settings->materialsNum, ""));
}

// Turns a group's name into the name of one wheel: "Create_SprocketWheels" loses its prefix and
// the final s and becomes "SprocketWheel". A name without the prefix, or with nothing left after
// trimming, gives the fallback.
std::string RunningGearBuilder::WheelBaseName(const std::string& groupName, const char* fallback) {
  std::string base = groupName;
  if (base.rfind("Create_", 0) == 0) base = base.substr(7);
  else return fallback;
  if (!base.empty() && base.back() == 's') base.pop_back();
  return base.empty() ? std::string(fallback) : base;
}

// Places follow each other left side first and front to back within a side. BuildTrack depends on
// that order when it picks the middle road wheel.
std::vector<RunningGearBuilder::WheelPlace> RunningGearBuilder::RoadWheelLayout(const Create_RoadWheels_CS& g) {
  std::vector<WheelPlace> out;
  const float a = g.susAngle * kDegToRad;
  for (bool left : {true, false}) {
    const float s = left ? 1.0f : -1.0f;
    for (int i = 0; i < g.num; ++i) {
      WheelPlace p;
      p.name = fmt::format("RoadWheel_{}_{}", Side(left), i + 1);
      p.left = left;
      p.pivot = Vector3(0, s * g.susDistance * 0.5f, -g.spacing * float(i));
      // The group's x points up, so the negative x puts the wheel below its pivot and the negative
      // z behind it. With an arm of 0.4 m at 18 degrees the centre is about 0.124 m lower and
      // 0.380 m further back; y comes from wheelDistance, so the wheel can sit further out than
      // the arm.
      p.center = Vector3(-g.susLength * std::sin(a), s * g.wheelDistance * 0.5f, p.pivot.z - g.susLength * std::cos(a));
      out.push_back(p);
    }
  }
  return out;
}

std::vector<RunningGearBuilder::WheelPlace> RunningGearBuilder::SprocketWheelLayout(const Create_SprocketWheels_CS& g) {
  std::vector<WheelPlace> out;
  const std::string base = WheelBaseName(g.gameObject().name(), "SprocketWheel");
  const float a = g.armAngle * kDegToRad;
  for (bool left : {true, false}) {
    const float s = left ? 1.0f : -1.0f;
    WheelPlace p;
    p.name = fmt::format("{}_{}", base, Side(left));
    p.left = left;
    p.pivot = Vector3(0, s * (g.useArm ? g.armDistance : g.wheelDistance) * 0.5f, 0);
    // The arm points forward here, so z grows where a road wheel's falls: 0.15 m at 60 degrees
    // puts the centre about 0.130 m below the pivot and 0.075 m ahead of it.
    p.center = g.useArm ? Vector3(-g.armLength * std::sin(a), s * g.wheelDistance * 0.5f, g.armLength * std::cos(a))
                        : Vector3(0, s * g.wheelDistance * 0.5f, 0);
    out.push_back(p);
  }
  return out;
}

std::vector<RunningGearBuilder::WheelPlace> RunningGearBuilder::SupportWheelLayout(const Create_SupportWheels_CS& g) {
  std::vector<WheelPlace> out;
  for (bool left : {true, false}) {
    const float s = left ? 1.0f : -1.0f;
    for (int i = 0; i < g.num; ++i) {
      WheelPlace p;
      p.name = fmt::format("SupportWheel_{}_{}", Side(left), i + 1);
      p.left = left;
      // A roller has no arm, so its pivot and centre are the same point.
      p.center = p.pivot = Vector3(0, s * g.wheelDistance * 0.5f, -g.spacing * float(i));
      out.push_back(p);
    }
  }
  return out;
}

void RunningGearBuilder::BuildRoadWheels(Create_RoadWheels_CS& g) {
  TankAssets::Register();
  GameObject& group = g.gameObject();
  Rigidbody* hull = HullBodyAbove(group, "road wheels");
  // Without a hull body nothing has been added yet, so the group stays empty rather than half
  // built.
  if (!hull) return;
  const std::vector<std::string> armMaterials = MaterialList(g.susMaterials, g.susMaterialsNum, g.susMaterial);
  const std::vector<std::string> wheelMaterials = MaterialList(g.wheelMaterials, g.wheelMaterialsNum, g.wheelMaterial);
  const Vector3 groupUp(1, 0, 0);
  for (const WheelPlace& p : RoadWheelLayout(g)) {
    // Keeps the side and number, so the arm of "RoadWheel_L_1" is named "Suspension_L_1".
    const std::string index = p.name.substr(std::string("RoadWheel_").size());
    const std::string& armMesh = p.left ? g.susMesh_L : g.susMesh_R;
    GameObject& arm = MakeChild(group, "Suspension_" + index, p.pivot, Vector3(0.0f), Layer_Settings_CS::Reinforce_Layer);
    Rigidbody* armBody = nullptr;
    if (g.armBodies) {
      // The arm: pivot on the hull, hinge angle growing as the wheel rises.
      armBody = arm.AddComponent<Rigidbody>();
      armBody->SetMass(g.susMass);
      // Arm and wheel hang in a chain off a hull twenty times their mass, which the solver holds
      // together only with about six iterations an internal step.
      armBody->SetSolverIterations(24);
      arm.AddComponent<SphereCollider>()->SetRadius(g.reinforceRadius);
      HingeJoint* spring = arm.AddComponent<HingeJoint>();
      spring->SetConnectedBody(hull);
      // The arm trails towards -z with x up, so a positive turn about -y lifts its end. This sign
      // is what lets the limits below read as drop (negative) and rise (positive): -30 to 10
      // degrees with the defaults.
      spring->SetAxis(Vector3(0, -1, 0));
      spring->SetSpring(true, g.susSpring, g.susDamper, g.susTarget);
      spring->SetLimits(true, -g.susBackwardLimit, g.susForwardLimit);
    }
    AddVisual(arm, armMesh, armMesh.empty() ? ArmMesh(p.center - p.pivot, 0.12f, groupUp) : nullptr, armMaterials);

    GameObject& wheel = MakeChild(group, p.name, p.center, WheelAngles(p.left), Layer_Settings_CS::Wheels_Layer);
    // In the one-body form the wheel also carries the arm's mass, so the total stays the same: 200
    // kg with the defaults, against two bodies of 100 kg each.
    wheel.AddComponent<Rigidbody>()->SetMass(g.armBodies ? g.wheelMass : g.wheelMass + g.susMass);
    SphereCollider* sphere = wheel.AddComponent<SphereCollider>();
    sphere->SetRadius(g.wheelRadius);
    sphere->SetFriction(g.wheelFriction);
    HingeJoint* joint = wheel.AddComponent<HingeJoint>();
    joint->SetAxis(Vector3(0, 1, 0));
    if (g.armBodies) {
      // The wheel on a free axle at the end of its arm.
      joint->SetConnectedBody(armBody);
    } else {
      // One body (wheel and arm mass) on a wheel joint to the hull. The arm's swing about its
      // pivot becomes travel along the arc's tangent at the wheel centre: an arm of length L
      // turning by a small angle t moves the wheel by L t, so a spring of k N·m/rad becomes
      // k / L² N/m (the damper likewise) and the angle limits and target become L t metres,
      // positive upwards as the arm's angle grows when the wheel rises.
      // The lever is the arm's reach square to the axle (group y): the wheel sits further out
      // than the pivot, and that offset does not swing.
      const Vector3 radius = p.center - p.pivot;
      const float armLength = glm::length(Vector3(radius.x, 0, radius.z));
      Vector3 travel = groupUp;
      if (armLength > 1e-3f) {
        // The tangent is square to both the axle and the arm, but may come out pointing down, so
        // it is flipped to point up. For the default arm the cross product gives about (-0.95, 0,
        // 0.31), which becomes (0.95, 0, -0.31): a rising wheel also moves slightly back.
        travel = glm::normalize(glm::cross(Vector3(0, 1, 0), radius));
        if (travel.x < 0) travel = -travel;
      }
      // The minimum of 0.05 m keeps the divisions by lever squared finite for an arm of almost no
      // length; such an arm also keeps the straight upward travel set above.
      const float lever = std::max(armLength, 0.05f);
      // The joint's travel is given in the wheel's own frame, and a right wheel is turned against
      // the group, so the direction goes from group to world to wheel. The wheel must already have
      // its final rotation, which MakeChild has set.
      const Vector3 travelInWheel =
          wheel.transform().InverseTransformDirection(group.transform().TransformDirection(travel));
      joint->SetConnectedBody(hull);
      // With the default values and a lever of 0.4 m, 15000 N·m/rad becomes 93750 N/m and 500
      // becomes 3125 N·s/m. The target and the lower limit both become about -0.21 m, and the
      // upper limit about 0.07 m.
      joint->SetSuspension(true, travelInWheel, g.susSpring / (lever * lever), g.susDamper / (lever * lever),
                           lever * g.susTarget * kDegToRad, -lever * g.susBackwardLimit * kDegToRad,
                           lever * g.susForwardLimit * kDegToRad);
      auto* follower = arm.AddComponent<SuspensionArm>();
      follower->wheel = &wheel.transform();
      // The full offset from pivot to wheel in the group's frame, including the sideways part that
      // the lever leaves out.
      follower->restDirection = radius;
    }
    wheel.AddComponent<Wheel_Rotate_CS>();
    AddVisual(wheel, g.wheelMesh, nullptr, wheelMaterials);
  }
}

void RunningGearBuilder::BuildSprocketWheels(Create_SprocketWheels_CS& g) {
  TankAssets::Register();
  GameObject& group = g.gameObject();
  const bool driven = g.wheelMass > 0;
  // Only wheels with a mass are jointed to the hull. Visual wheels are built even where no rigid
  // body is found above the group.
  Rigidbody* hull = driven ? HullBodyAbove(group, "sprocket wheels") : nullptr;
  if (driven && !hull) return;
  const std::vector<std::string> armMaterials = MaterialList(g.armMaterials, g.armMaterialsNum, g.armMaterial);
  const std::vector<std::string> wheelMaterials = MaterialList(g.wheelMaterials, g.wheelMaterialsNum, g.wheelMaterial);
  const std::string base = WheelBaseName(group.name(), "SprocketWheel");
  for (const WheelPlace& p : SprocketWheelLayout(g)) {
    if (g.useArm) {
      // The arm gets neither body nor joint here. A driven wheel is hinged straight to the hull,
      // so the arm only shows where the wheel is held.
      GameObject& arm = MakeChild(group, fmt::format("{}Arm_{}", base, Side(p.left)), p.pivot, Vector3(0.0f),
                                  Layer_Settings_CS::Reinforce_Layer);
      const std::string& armMesh = p.left ? g.armMesh_L : g.armMesh_R;
      AddVisual(arm, armMesh, armMesh.empty() ? ArmMesh(p.center - p.pivot, 0.1f, Vector3(1, 0, 0)) : nullptr,
                armMaterials);
    }
    GameObject& wheel = MakeChild(group, p.name, p.center, WheelAngles(p.left), Layer_Settings_CS::Wheels_Layer);
    if (driven) {
      wheel.AddComponent<Rigidbody>()->SetMass(g.wheelMass);
      SphereCollider* sphere = wheel.AddComponent<SphereCollider>();
      sphere->SetRadius(g.wheelRadius);
      sphere->SetFriction(g.wheelFriction);
      HingeJoint* axle = wheel.AddComponent<HingeJoint>();
      axle->SetConnectedBody(hull);
      axle->SetAxis(Vector3(0, 1, 0));
      wheel.AddComponent<Wheel_Rotate_CS>();
    } else {
      wheel.AddComponent<Wheel_Sync_CS>()->radiusOffset = g.radiusOffset;
    }
    AddVisual(wheel, g.wheelMesh, nullptr, wheelMaterials);
  }
}

// Rollers have no body, collider or joint, so unlike the other groups this one needs no hull body
// and does not look for it.
void RunningGearBuilder::BuildSupportWheels(Create_SupportWheels_CS& g) {
  TankAssets::Register();
  GameObject& group = g.gameObject();
  const std::vector<std::string> materials = MaterialList(g.wheelMaterials, g.wheelMaterialsNum, g.wheelMaterial);
  for (const WheelPlace& p : SupportWheelLayout(g)) {
    GameObject& wheel = MakeChild(group, p.name, p.center, WheelAngles(p.left), Layer_Settings_CS::Wheels_Layer);
    wheel.AddComponent<Wheel_Sync_CS>()->radiusOffset = g.radiusOffset;
    AddVisual(wheel, g.wheelMesh, nullptr, materials);
  }
}

namespace {

// One wheel as the belt sees it. The circle drives the wrapping, while the remaining values are
// carried along so the scroll and deform components can find the wheel and know its built pose.
struct BeltWheel {
  TrackCircle circle;  // in the track's frame
  // Road wheels only: anchors of the deformation.
  bool roadWheel = false;
  std::string name, parentName;
  float restX = 0;           // local x in its group, as built
  float rollingRadius = 0;   // collider radius
  float spacing = 0;         // distance to its neighbours along the group
};

}  // namespace

void RunningGearBuilder::BuildTrack(Create_Tracks_CS& t) {
  TankAssets::Register();
  GameObject& go = t.gameObject();
  Transform* hullNode = go.transform().parent();
  if (!hullNode) {
    log::Error("{}: a track must be a child of its hull; the track is not built", go.path());
    return;
  }
  const Vector3 at = go.transform().localPosition();
  // The track is moved to its side before any wheel is placed, because the wheel positions below
  // are converted into this node's frame.
  go.transform().SetLocalPosition(Vector3(t.isLeft ? -t.posX : t.posX, at.y, at.z));

  // Every wheel of this side, in the track's frame.
  std::vector<BeltWheel> wheels;
  auto place = [&](const Transform& group, const WheelPlace& p, float radius) {
    const Vector3 local = go.transform().InverseTransformPoint(group.TransformPoint(p.center));
    BeltWheel w;
    // The belt is laid in a flat side view, so a circle's x holds the track's z and its y the
    // height; the sideways position is dropped.
    w.circle = {Vector2(local.z, local.y), radius};
    w.name = p.name;
    w.parentName = group.gameObject().name();
    w.restX = p.center.x;
    return w;
  };
  GameObject& hull = hullNode->gameObject();
  for (const Create_RoadWheels_CS* g : hull.GetComponentsInChildren<Create_RoadWheels_CS>(true)) {
    const float meshRadius = MeshRadius(g->wheelMesh);
    for (const WheelPlace& p : RoadWheelLayout(*g)) {
      if (p.left != t.isLeft) continue;
      // The belt wraps the wheel as it is seen, so the mesh's radius comes first. The collider
      // radius is kept apart as rollingRadius, because that is what rolls on the ground and sets
      // the scroll speed.
      BeltWheel w = place(g->transform(), p, meshRadius > 0 ? meshRadius : g->wheelRadius);
      w.roadWheel = true;
      w.rollingRadius = g->wheelRadius;
      w.spacing = g->spacing;
      wheels.push_back(w);
    }
  }
  for (const Create_SprocketWheels_CS* g : hull.GetComponentsInChildren<Create_SprocketWheels_CS>(true))
    for (const WheelPlace& p : SprocketWheelLayout(*g))
      if (p.left == t.isLeft) wheels.push_back(place(g->transform(), p, g->wheelRadius));
  for (const Create_SupportWheels_CS* g : hull.GetComponentsInChildren<Create_SupportWheels_CS>(true)) {
    const float radius = MeshRadius(g->wheelMesh) + g->radiusOffset;
    for (const WheelPlace& p : SupportWheelLayout(*g))
      if (p.left == t.isLeft && radius > 0) wheels.push_back(place(g->transform(), p, radius));
  }
  if (wheels.size() < 2) {
    log::Error("{}: the {} side has {} wheel(s); a track needs at least 2", go.path(), t.isLeft ? "left" : "right",
               wheels.size());
    return;
  }

  // Belt order: counter-clockwise around the wheels' centroid in the (z, y) view.
  Vector2 centroid(0.0f);
  for (const BeltWheel& w : wheels) centroid += w.circle.center;
  centroid /= float(wheels.size());
  std::vector<BeltWheel> order = wheels;
  std::stable_sort(order.begin(), order.end(), [&](const BeltWheel& a, const BeltWheel& b) {
    const Vector2 da = a.circle.center - centroid, db = b.circle.center - centroid;
    // The angle runs from -180 to 180 degrees, so the order goes from the rear through the bottom
    // and the front to the top. Wheels at -90, 0 and 170 degrees come out as bottom, front, rear.
    // The sort is stable, so equal angles keep the order in which the wheels were collected.
    return std::atan2(da.y, da.x) < std::atan2(db.y, db.x);
  });
  TrackLoopSettings loop;
  for (const BeltWheel& w : order) loop.circles.push_back(w.circle);
  Result<std::vector<TrackArc>> arcs = TrackLoop::Wrap(loop);
  if (!arcs) {
    log::Error("{}: {}; the track is not built", go.path(), arcs.error());
    return;
  }
  const std::vector<Vector3> path = TrackLoop::Path(*arcs, loop.maxArcStepDegrees);
  const float length = TrackLoop::Length(path);
  // The minimum link of 1 cm avoids a division by zero when scale is 0 or negative.
  const float link = t.scale > 0.01f ? t.scale : 0.01f;
  // A closed belt needs a whole number of links: a length of 10.04 m with links of 0.1 m gives
  // 100. The scroll rate further down uses this rounded count.
  const float links = std::max(1.0f, std::round(length / link));

  // The key holds the belt's cross-section, link length and path, but not its side, so left and
  // right tracks of equal shape share one mesh.
  std::vector<float> key = {t.width, t.height, link};
  for (const Vector3& p : path) key.insert(key.end(), {p.y, p.z});
  const std::string meshName = fmt::format("Track {:08x}", HashFloats(key));
  AssetLibrary& lib = AssetLibrary::Instance();
  MeshPtr mesh = lib.FindMesh(meshName);
  if (!mesh) {
    mesh = MakeTrackStrip({.path = path, .closed = true, .widthAxis = {1, 0, 0}, .width = t.width,
                           .thickness = t.height, .linkLength = link, .wholeLinks = true},
                          meshName);
    if (!mesh) {
      log::Error("{}: the track mesh could not be made; the track is not built", go.path());
      return;
    }
    lib.AddMesh(meshName, mesh);
  }

  // The record of what was built.
  t.positionArray.clear();
  t.radiusArray.clear();
  t.startAngleArray.clear();
  t.endAngleArray.clear();
  // The four arrays run in step: the same index in each describes the same arc. They were cleared
  // first, so building again replaces the record instead of adding to it.
  for (const TrackArc& arc : *arcs) {
    t.positionArray.push_back(arc.circle.center);
    t.radiusArray.push_back(arc.circle.radius);
    t.startAngleArray.push_back(arc.startAngle);
    t.endAngleArray.push_back(arc.endAngle);
  }
  t.savedMesh = meshName;

  // Filter and renderer are reused when present, so an object that already has them does not get a
  // second set.
  MeshFilter* filter = go.GetComponent<MeshFilter>();
  if (!filter) filter = go.AddComponent<MeshFilter>();
  filter->SetSharedMesh(mesh);
  MeshRenderer* renderer = go.GetComponent<MeshRenderer>();
  if (!renderer) renderer = go.AddComponent<MeshRenderer>();
  // The outer face and the inner face with the edges (two sub-meshes) in the track's material.
  if (!t.mat.empty()) renderer->SetMaterialNames(std::vector<std::string>(mesh->subMeshes().size(), t.mat));

  // These pointers refer to elements of `wheels`, which must not grow or be reordered from here
  // on. The sorting above worked on a copy, so the road wheels are still in layout order, front to
  // back within each group.
  std::vector<const BeltWheel*> roadWheels;
  for (const BeltWheel& w : wheels)
    if (w.roadWheel) roadWheels.push_back(&w);

  if (t.showTexture && !roadWheels.empty()) {
    // The middle road wheel always touches the ground. One degree of its turn moves the belt
    // by its rolling radius x pi / 180 metres, that is that many links of texture.
    const BeltWheel& ref = *roadWheels[roadWheels.size() / 2];
    Track_Scroll_CS* scroll = go.GetComponent<Track_Scroll_CS>();
    if (!scroll) scroll = go.AddComponent<Track_Scroll_CS>();
    scroll->isLeft = t.isLeft;
    scroll->referenceName = ref.name;
    scroll->referenceParentName = ref.parentName;
    // For a radius of 0.5 m and 100 links on 10.04 m, one degree moves the belt about 0.0087 m, or
    // 0.087 links. Using links / length instead of 1 / link keeps the rate right for links
    // stretched to fit.
    scroll->scrollRate = ref.rollingRadius * kDegToRad * links / length;
    scroll->scrollYAxis = true;
    scroll->textureName = std::string(Material::kMainTex);
  }

  if (!roadWheels.empty()) {
    Track_Deform_CS* deform = go.GetComponent<Track_Deform_CS>();
    if (!deform) deform = go.AddComponent<Track_Deform_CS>();
    const std::vector<Vector3>& vertices = mesh->vertices();
    deform->anchorNum = int(roadWheels.size());
    deform->anchorArray.assign(roadWheels.size(), Ref<Transform>());
    deform->anchorNames.clear();
    deform->anchorParentNames.clear();
    deform->widthArray.clear();
    deform->heightArray.clear();
    deform->offsetArray.clear();
    deform->initialPosArray.clear();
    // The anchor arrays and these vertex lists share one index, that of the road wheel. They are
    // emptied or refilled here, so values from an earlier build do not remain.
    deform->movableVerticesList.assign(roadWheels.size(), IntArray{});
    deform->initialVertices = vertices;
    // Gives each vertex to at most one wheel. One that lies exactly between two neighbours goes to
    // the wheel that comes first in the list.
    std::vector<bool> taken(vertices.size(), false);
    for (size_t i = 0; i < roadWheels.size(); ++i) {
      const BeltWheel& w = *roadWheels[i];
      // The wheel's area: half the way to each neighbour along the belt, from the wheel's centre
      // down through the belt's lower run.
      const float width = w.spacing > 0 ? w.spacing : 2 * w.circle.radius;
      // With a radius of 0.5 m and a belt of 0.08 m the area is 0.68 m high and its middle lies
      // 0.34 m below the wheel's centre. It ends at the centre's height, so vertices above that
      // are not picked; the extra 0.1 m is a margin below the belt.
      const float height = w.circle.radius + t.height + 0.1f;
      const float offset = -height * 0.5f;
      deform->anchorNames.push_back(w.name);
      deform->anchorParentNames.push_back(w.parentName);
      deform->widthArray.push_back(width);
      deform->heightArray.push_back(height);
      deform->offsetArray.push_back(offset);
      deform->initialPosArray.push_back(w.restX);
      const float cy = w.circle.center.y + offset;
      for (size_t k = 0; k < vertices.size(); ++k) {
        if (taken[k]) continue;
        const Vector3& v = vertices[k];
        // The circle's x is compared with the vertex's z because the circles are stored as (z, y).
        // With a spacing of 1.05 m the area reaches 0.525 m to either side, where it meets the
        // neighbour's. Across the belt's width there is no test, so vertices at the same z and y
        // are taken together.
        if (std::fabs(v.z - w.circle.center.x) <= width * 0.5f && std::fabs(v.y - cy) <= height * 0.5f) {
          deform->movableVerticesList[i].intArray.push_back(int(k));
          taken[k] = true;
        }
      }
    }
  }
}

}  // namespace tb
