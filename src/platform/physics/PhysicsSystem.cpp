/*
 * Keeps a physics world in step with the node tree. Enabled components register here and get a
 * body, shape or hinge; each physics step then copies moved nodes into the world, steps it, writes
 * body poses back to the nodes and finally calls the contact hooks. Change stamps saved on the
 * components tell which nodes moved since the last sync, and handles packed into user data lead
 * from world events back to live components. bodies_ is ordered by node depth, because writing a
 * parent's node moves its children.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsHandles.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {

// Counts the nodes above t, 0 for a root. The result is the sort key of bodies_.
int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Pose of `node` in the unscaled frame of `top` (top's world position and rotation) and the
// scale in between, composed from local values only, so it does not change when top moves.
// False when top is neither node nor above it.
bool RelativePose(const Transform& node, const Transform& top, Vector3& outPosition, Quaternion& outRotation,
                  Vector3& outScale) {
  Vector3 p(0.0f), s(1.0f);
  Quaternion r = kIdentity;
  const Transform* t = &node;
  for (; t && t != &top; t = t->parent()) {
    // Each pass carries the point one level up: scale, then rotation, then offset. Without
    // rotation, a node at local x = 1 under a parent at x = 2 with scale 3 goes from 1 to 2 + 3 *
    // 1 = 5 in the grandparent's frame.
    p = t->localPosition() + t->localRotation() * (t->localScale() * p);
    r = t->localRotation() * r;
    s = t->localScale() * s;
  }
  // Null means the walk passed the root without meeting top; the outputs are then left unset.
  if (!t) return false;
  // A body's pose carries no scale, so top's own scale has to be folded into the offset and the
  // shape scale here.
  const Vector3 topScale = top.lossyScale();
  outPosition = topScale * p;
  outRotation = r;
  outScale = topScale * s;
  return true;
}

// Calls a contact hook and keeps an exception from leaving the physics step.
template <class F> void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Error("{} on {}: {} failed: {}", c.GetClass().name(), c.gameObject().path(), hook, e.what());
  } catch (...) {
    log::Error("{} on {}: {} failed", c.GetClass().name(), c.gameObject().path(), hook);
  }
}

// The objects a collider's contacts are told to: its own, and its rigid body's when different.
template <class F> void ForEachReceiver(Collider& self, F&& call) {
  GameObject* targets[2] = {&self.gameObject(), nullptr};
  // The second slot is filled only when the rigid body sits on another object; otherwise its
  // components would be called twice.
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
  for (GameObject* go : targets) {
    // Tested when the object's turn comes, so a hook on the first object that removes or
    // deactivates the second one is respected.
    if (!go || go->isDestroyed() || !go->activeInHierarchy()) continue;
    // By index: a hook may add components to its object.
    for (size_t i = 0; i < go->components().size(); ++i) {
      Component* c = go->components()[i].get();
      if (!c->isDestroyed()) call(*c);
    }
  }
}

PhysicsSystem* gInstalled = nullptr;

}  // namespace

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : world_(settings) {}

PhysicsSystem::~PhysicsSystem() {
  // Components still listed (the World removes objects before systems; this is for a system
  // dropped on its own) forget this system.
  for (Ref<Rigidbody>& r : bodies_)
    if (Rigidbody* rb = r.get()) {
      rb->system_ = nullptr;
      rb->id_ = {};
    }
  for (Ref<Collider>& r : colliders_)
    if (Collider* c = r.get()) {
      // The collider's destructor unregisters through system_, so a pointer left behind would be
      // used after this system is gone.
      c->system_ = nullptr;
      c->id_ = {};
      c->staticBody_ = {};
    }
  for (Ref<HingeJoint>& r : joints_)
    if (HingeJoint* j = r.get()) {
      j->system_ = nullptr;
      j->id_ = {};
    }
  if (gInstalled == this) gInstalled = nullptr;
}

PhysicsSystem& PhysicsSystem::Install(World& world, const PhysicsSettings& settings) {
  // A world holds one system: a second Install returns the first, and its settings are not
  // applied.
  if (PhysicsSystem* existing = world.GetSystem<PhysicsSystem>()) return *existing;
  PhysicsSystem* system = world.AddSystem(std::make_unique<PhysicsSystem>(settings));
  gInstalled = system;
  return *system;
}

PhysicsSystem* PhysicsSystem::Find() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<PhysicsSystem>() : nullptr;
}

std::shared_ptr<const TriangleMeshData> PhysicsSystem::FindMesh(std::string_view name) const {
  return meshProvider_ ? meshProvider_(name) : nullptr;
}
std::shared_ptr<const HeightFieldData> PhysicsSystem::FindHeightField(std::string_view name) const {
  return heightFieldProvider_ ? heightFieldProvider_(name) : nullptr;
}

// --- registration -------------------------------------------------------------------------------

void PhysicsSystem::Register(Rigidbody& rb) {
  Transform& node = rb.transform();
  const std::string path = rb.gameObject().path();
  BodySettings s;
  s.type = rb.isKinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
  s.position = node.position();
  s.rotation = node.rotation();
  s.mass = rb.mass_;
  s.drag = rb.drag_;
  s.angularDrag = rb.angularDrag_;
  s.useGravity = rb.useGravity_;
  s.constraints = rb.constraints_;
  s.maxAngularVelocity = rb.maxAngularVelocity_;
  s.solverIterations = rb.solverIterations_;
  s.velocity = rb.pendingVelocity_;
  s.angularVelocity = rb.pendingAngularVelocity_;
  s.userData = physics_detail::PackHandle(rb.handle());
  s.name = path;
  rb.id_ = world_.CreateBody(s);
  // A body that could not be made is listed all the same; OwnerOf, SyncFromNodes and WriteBack
  // pass over it by its null id_.
  if (!rb.id_) log::Error("Rigidbody on {}: the body was not made; the object does not simulate", path);
  rb.system_ = this;
  // Records that this pose has been taken, so the next sync does not place the body again.
  rb.nodeStamp_ = node.changeStamp();
  rb.depth_ = DepthOf(node);
  rb.movePending_ = false;
  // Finds the place behind all bodies of the same depth: with depths 0, 1, 1, 2 a new body of
  // depth 1 goes in just before the 2.
  auto at = std::upper_bound(bodies_.begin(), bodies_.end(), rb.depth_,
                             [](int depth, const Ref<Rigidbody>& r) { return r && depth < r->depth_; });
  bodies_.insert(at, Ref<Rigidbody>(rb));
  jointsDirty_ = true;  // a joint may have waited for this body
  // Colliders on this object and below it now belong to this body.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
    // A collider that is not registered yet looks for its body itself when it attaches.
    if (c->system_ != this) continue;
    // One with a nearer rigid body of its own keeps it, since OwnerOf still gives the same answer.
    if (OwnerOf(*c, nullptr) == c->owner_.get() && c->id_) continue;
    Detach(*c);
    Attach(*c);
  }
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  const BodyId id = rb.id_;
  // Cleared before the colliders are handed on, so that OwnerOf passes over this body and Attach
  // finds the next one up.
  rb.id_ = {};
  rb.system_ = nullptr;
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [&](const Ref<Rigidbody>& r) { return r.get() == &rb; }),
                bodies_.end());
  jointsDirty_ = true;  // its joints go with the body and are made again without it
  // Its colliders go to the next rigid body up, or become static, unless they are leaving too.
  for (Ref<Collider>& r : colliders_) {
    Collider* c = r.get();
    // Static colliders have a null ownerBody_, so without the !id test a body that was never made
    // would match all of them.
    if (!c || !id || c->ownerBody_ != id) continue;
    Detach(*c);
    if (!c->isDestroyed() && c->enabled() && c->gameObject().activeInHierarchy()) Attach(*c);
  }
  // The body goes last, once its colliders have been detached from it.
  if (world_.IsValid(id)) world_.DestroyBody(id);
}

void PhysicsSystem::Register(Collider& c) {
  c.system_ = this;
  colliders_.push_back(Ref<Collider>(c));
  Attach(c);
}

void PhysicsSystem::Unregister(Collider& c) {
  Detach(c);
  c.system_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](const Ref<Collider>& r) { return r.get() == &c; });
  // The last entry fills the gap, which is fine because the order of colliders_ carries no
  // meaning.
  if (it != colliders_.end()) {
    *it = colliders_.back();
    colliders_.pop_back();
  }
}

void PhysicsSystem::Rebuild(Collider& c) {
  c.failed_ = false;
  Detach(c);
  Attach(c);
}

void PhysicsSystem::Register(HingeJoint& j) {
  j.system_ = this;
  j.failed_ = false;
  joints_.push_back(Ref<HingeJoint>(j));
  // While the world steps or poses are written back, no joint is made; the flag leaves it to the
  // next sync. Outside that span the joint exists on return if its bodies do.
  if (stepping_) jointsDirty_ = true;
  else MakeJoint(j);
}

void PhysicsSystem::Unregister(HingeJoint& j) {
  // The joint may already have gone with one of its bodies, hence the check.
  if (world_.IsValid(j.id_)) world_.DestroyJoint(j.id_);
  j.id_ = {};
  j.system_ = nullptr;
  joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [&](const Ref<HingeJoint>& r) { return r.get() == &j; }),
                joints_.end());
}

// --- colliders ------------------------------------------------------------------------------------

Rigidbody* PhysicsSystem::OwnerOf(const Collider& c, const Rigidbody* skip) const {
  // Starts at the collider's own object, so the nearest body wins. Bodies that are unregistered,
  // belong to another system or have no id_ do not count, and the search goes on above them.
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (const auto& component : t->gameObject().components()) {
      auto* rb = dynamic_cast<Rigidbody*>(component.get());
      if (rb && rb != skip && rb->system_ == this && rb->id_) return rb;
    }
  }
  return nullptr;
}

void PhysicsSystem::Attach(Collider& c) {
  // Stays set until a rebuild clears it, so fields that make no shape are logged once and not at
  // each sync.
  if (c.failed_) return;
  const std::string path = c.gameObject().path();
  ColliderSettings s;
  std::string err;
  if (!c.Describe(s.shape, err)) {
    log::Error("{} on {}: {}; the collider is left out", c.GetClass().name(), path, err);
    c.failed_ = true;
    return;
  }
  Rigidbody* owner = OwnerOf(c, nullptr);
  Vector3 position(0.0f), scale(1.0f);
  Quaternion rotation = kIdentity;
  BodyId body;
  if (owner) {
    // The result needs no check: OwnerOf reached this body by walking up from the same node, so
    // RelativePose meets it too.
    RelativePose(c.transform(), owner->transform(), position, rotation, scale);
    body = owner->id_;
  } else {
    // A static collider gets a body of its own standing at the node, so position and rotation keep
    // their zero and identity values and only the scale is taken over.
    scale = c.transform().lossyScale();
    BodySettings bs;
    bs.type = BodyType::Static;
    bs.position = c.transform().position();
    bs.rotation = c.transform().rotation();
    bs.name = path;
    c.staticBody_ = world_.CreateBody(bs);
    c.nodeStamp_ = c.transform().changeStamp();
    body = c.staticBody_;
  }
  // The center is scaled and turned along with the node. At position (1, 0, 0) with scale 2, no
  // rotation and center (0, 1, 0), the shape sits at (1, 2, 0) in the body's frame.
  s.localPosition = position + rotation * (scale * c.center());
  s.localRotation = rotation;
  s.scale = scale;
  s.layer = c.gameObject().layer();
  s.isTrigger = c.isTrigger_;
  s.friction = c.friction_;
  s.restitution = c.bounciness_;
  s.userData = physics_detail::PackHandle(c.handle());
  s.name = path;
  c.id_ = body ? world_.CreateCollider(body, s) : ColliderId{};
  if (!c.id_) {
    log::Error("{} on {}: the collider was not made (see above); it is left out", c.GetClass().name(), path);
    c.failed_ = true;
    // Removes the static body made above, which would otherwise stay in the world without a shape.
    if (world_.IsValid(c.staticBody_)) world_.DestroyBody(c.staticBody_);
    c.staticBody_ = {};
    return;
  }
  c.owner_ = owner;
  // The handle is kept beside the Ref because a Rigidbody can be given a new body while the
  // component stays the same; Follow compares the two.
  c.ownerBody_ = owner ? owner->id_ : BodyId{};
  c.appliedLayer_ = s.layer;
  c.appliedPosition_ = position;
  c.appliedRotation_ = rotation;
  c.appliedScale_ = scale;
}

void PhysicsSystem::Detach(Collider& c) {
  // The shape goes before the static body that carries it. Handles that have already ended with
  // their body are skipped, and all are reset, so a second call does nothing.
  if (world_.IsValid(c.id_)) world_.DestroyCollider(c.id_);
  if (world_.IsValid(c.staticBody_)) world_.DestroyBody(c.staticBody_);
  c.id_ = {};
  c.staticBody_ = {};
  c.owner_.Reset();
  c.ownerBody_ = {};
}

void PhysicsSystem::Follow(Collider& c) {
  if (c.failed_) return;
  if (!world_.IsValid(c.id_)) {  // its body went away
    Detach(c);
    Attach(c);
    return;
  }
  if (c.ownerBody_) {
    Rigidbody* owner = c.owner_.get();
    // The pose relative to the body changes only with a local change between the collider's node
    // and the body's, or a scale change above: stamps that only grow, so their sum tells.
    if (owner && owner->id_ == c.ownerBody_) {
      unsigned stamps = 0;
      const Transform* t = &c.transform();
      // Stops at the body's node without adding its local stamp: a body that merely moves leaves
      // its colliders' relative poses as they are.
      for (; t && t != &owner->transform(); t = t->parent()) stamps += t->localStamp();
      // The body's own node is included here, because RelativePose multiplies in its full world
      // scale.
      for (const Transform* up = &owner->transform(); t && up; up = up->parent()) stamps += up->scaleStamp();
      // A null t means the collider's node is no longer below the body. It falls through to
      // RelativePose, which then returns false and has the collider attached anew.
      if (t && stamps == c.nodeStamp_) {
        FollowLayer(c);
        return;
      }
      // Attach does not set this sum for a collider on a body, so the sync after an attach may
      // compare the pose once more before the shortcut above applies.
      c.nodeStamp_ = stamps;
    }
    Vector3 position, scale;
    Quaternion rotation;
    // A new scale needs a new shape, since SetLocalPose passes on only position and rotation.
    if (!owner || owner->id_ != c.ownerBody_ ||
        !RelativePose(c.transform(), owner->transform(), position, rotation, scale) || scale != c.appliedScale_) {
      Detach(c);
      Attach(c);
      return;
    }
    if (position != c.appliedPosition_ || rotation != c.appliedRotation_) {
      world_.SetLocalPose(c.id_, position + rotation * (scale * c.center()), rotation);
      c.appliedPosition_ = position;
      c.appliedRotation_ = rotation;
    }
  } else {
    const unsigned stamp = c.transform().changeStamp();
    if (stamp != c.nodeStamp_) {
      c.nodeStamp_ = stamp;
      // A node that changed may now stand below a rigid body, which the collider then joins. A
      // plain move only shifts the static body.
      if (OwnerOf(c, nullptr) || c.transform().lossyScale() != c.appliedScale_) {
        Detach(c);
        Attach(c);
        return;
      }
      world_.SetPose(c.staticBody_, c.transform().position(), c.transform().rotation());
    }
  }
  FollowLayer(c);
}

void PhysicsSystem::FollowLayer(Collider& c) {
  // Compared even when the stamps are unchanged, as Follow calls this on its early way out too.
  const int layer = c.gameObject().layer();
  if (layer != c.appliedLayer_) {
    world_.SetLayer(c.id_, layer);
    c.appliedLayer_ = layer;
  }
}

// --- joints --------------------------------------------------------------------------------------

void PhysicsSystem::MakeJoint(HingeJoint& j) {
  Rigidbody* own = j.GetComponent<Rigidbody>();
  // A body that is disabled or belongs to another system counts as not there, which leaves the
  // joint waiting.
  const BodyId ownId = own && own->system_ == this ? own->id_ : BodyId{};
  Rigidbody* other = j.connectedBody_.get();
  const BodyId otherId = other && other->system_ == this ? other->id_ : BodyId{};
  const bool made = world_.IsValid(j.id_);
  // Nothing to do while both bodies are the ones the joint was made with. This lets SyncFromNodes
  // call MakeJoint for all joints after any body comes or goes.
  if (made && j.madeWith_ == ownId && j.madeWithConnected_ == otherId) return;
  if (made) world_.DestroyJoint(j.id_);
  j.id_ = {};
  // Wait until both bodies exist (or the connected one is gone for good: hinged to the world).
  if (!world_.IsValid(ownId) || (other && !world_.IsValid(otherId)) || j.failed_) return;
  HingeSettings h;
  // With a connected body, that one is a and this one b. Hinged to the world, this body takes a
  // and b keeps its default.
  if (other) {
    h.a = otherId;
    h.b = ownId;
  } else {
    h.a = ownId;
  }
  // The anchor and axes go to the world in world space, as the node stands at this moment; moving
  // the node later does not change them.
  h.anchor = j.transform().TransformPoint(j.anchor_);
  h.axis = j.transform().TransformDirection(j.axis_);
  h.useSpring = j.useSpring_;
  h.spring = j.spring_;
  h.damper = j.damper_;
  h.targetAngle = j.targetPosition_;
  h.useLimits = j.useLimits_;
  h.minAngle = j.minLimit_;
  h.maxAngle = j.maxLimit_;
  h.enableCollision = j.enableCollision_;
  h.suspension = j.useSuspension_;
  h.travelAxis = j.transform().TransformDirection(j.travelAxis_);
  h.travelSpring = j.travelSpring_;
  h.travelDamper = j.travelDamper_;
  h.targetTravel = j.targetTravel_;
  h.minTravel = j.minTravel_;
  h.maxTravel = j.maxTravel_;
  j.id_ = world_.CreateHinge(h);
  if (!j.id_) {
    log::Error("HingeJoint on {}: the hinge was not made (see above)", j.gameObject().path());
    // Stops the attempt from being repeated, and logged, each time a body changes; registering
    // again clears it.
    j.failed_ = true;
    return;
  }
  j.madeWith_ = ownId;
  j.madeWithConnected_ = otherId;
}

// --- the step ------------------------------------------------------------------------------------

void PhysicsSystem::SyncFromNodes() {
  for (Ref<Rigidbody>& r : bodies_) {
    Rigidbody* rb = r.get();
    if (!rb || !rb->id_) continue;
    Transform& node = rb->transform();
    // WriteBack refreshes the stamps after its own writes, so a difference here means something
    // else moved the node, and the body is placed there.
    if (node.changeStamp() != rb->nodeStamp_) {
      world_.SetPose(rb->id_, node.position(), node.rotation());
      rb->nodeStamp_ = node.changeStamp();
    }
  }
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (Collider* c = colliders_[i].get()) Follow(*c);
  // Joints change only with their bodies (a joint's own changes remake it at once).
  if (!jointsDirty_) return;
  // Joints come last: the bodies now stand at their nodes, from which MakeJoint takes the anchor
  // and axes.
  jointsDirty_ = false;
  for (size_t i = 0; i < joints_.size(); ++i)
    if (HingeJoint* j = joints_[i].get()) MakeJoint(*j);
}

void PhysicsSystem::OnPhysicsStep(float stepSeconds) {
  // A step of zero or less, or NaN, leaves the world's fixed step as it was.
  if (stepSeconds > 0 && stepSeconds != world_.fixedStep()) world_.SetFixedStep(stepSeconds);
  SyncFromNodes();
  stepping_ = true;
  world_.Step();
  WriteBack();
  // Cleared before the hooks run, so a joint enabled inside a hook is made at once. The hooks also
  // find the nodes already at their new poses.
  stepping_ = false;
  DeliverContacts();
}

void PhysicsSystem::WriteBack() {
  // Parents first: writing a parent's node moves its children's nodes with it.
  bool ordered = true;
  // Below any real depth, so the first body cannot count as out of order.
  int previous = -1;
  for (Ref<Rigidbody>& r : bodies_) {
    if (Rigidbody* rb = r.get()) {
      // Worked out afresh because nodes may have been given new parents since the last step.
      rb->depth_ = DepthOf(rb->transform());
      if (rb->depth_ < previous) ordered = false;
      previous = rb->depth_;
    }
  }
  // Sorts only when some depth is smaller than the one before it; bodies of equal depth keep their
  // order.
  if (!ordered)
    std::stable_sort(bodies_.begin(), bodies_.end(), [](const Ref<Rigidbody>& a, const Ref<Rigidbody>& b) {
      return (a ? a->depth_ : 0) < (b ? b->depth_ : 0);
    });
  for (Ref<Rigidbody>& r : bodies_) {
    Rigidbody* rb = r.get();
    if (!rb || !rb->id_) continue;
    // A kinematic body is led by its node, so its pose is written back only while movePending_ is
    // set.
    if (!rb->isKinematic_ || rb->movePending_) {
      Vector3 position;
      Quaternion rotation;
      world_.GetPose(rb->id_, position, rotation);
      rb->transform().SetPositionAndRotation(position, rotation);
    }
    rb->movePending_ = false;
  }
  // A second pass, since writing one body's node can also move another's. Reading the stamps
  // afterwards keeps SyncFromNodes from taking these writes for moves by code.
  for (Ref<Rigidbody>& r : bodies_)
    if (Rigidbody* rb = r.get()) rb->nodeStamp_ = rb->transform().changeStamp();
}

void PhysicsSystem::DeliverContacts() {
  const ContactEvents& events = world_.contactEvents();
  // The world names shapes, and a rebuilt collider has a new one: its pairs are matched by
  // collider component here, and the world's own exits are not used.
  std::vector<TriggerPair>& now = triggerNow_;
  now.clear();
  for (const TriggerEvent& e : events.triggers) {
    if (e.phase == TriggerPhase::Exit) continue;
    const auto a = reinterpret_cast<uintptr_t>(e.userDataA), b = reinterpret_cast<uintptr_t>(e.userDataB);
    // The smaller key goes first, so a pair is the same whichever way round it is reported: (7, 3)
    // and (3, 7) both become (3, 7).
    now.push_back(a < b ? TriggerPair{a, b} : TriggerPair{b, a});
  }
  // Sorting serves both unique, which drops only neighbouring repeats, and the binary searches
  // below.
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());
  // The hooks below may remove colliders, which takes their pairs out of triggerPairs_; the
  // walk is over copies.
  std::swap(triggerPairs_, triggerBefore_);
  // Set before any hook runs, so a collider leaving from inside a hook finds this step's pairs in
  // Leave.
  triggerPairs_ = now;
  const std::vector<TriggerPair>& before = triggerBefore_;
  auto tell = [](TriggerPhase phase, const TriggerPair& pair) {
    Collider* a = physics_detail::UnpackHandle<Collider>(reinterpret_cast<void*>(pair.a));
    Collider* b = physics_detail::UnpackHandle<Collider>(reinterpret_cast<void*>(pair.b));
    // A hook earlier in the walk may have removed either collider; its handle then leads to null.
    if (!a || !b) return;
    auto one = [phase](Collider& self, Collider& other) {
      ForEachReceiver(self, [&](Component& c) {
        switch (phase) {
          case TriggerPhase::Enter: Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); }); break;
          case TriggerPhase::Stay: Guarded(c, "OnTriggerStay", [&] { c.OnTriggerStay(other); }); break;
          case TriggerPhase::Exit: Guarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); }); break;
        }
      });
    };
    one(*a, *b);
    one(*b, *a);
  };
  // Enters, then stays, then exits; each in handle order.
  for (const TriggerPair& p : now)
    if (!std::binary_search(before.begin(), before.end(), p)) tell(TriggerPhase::Enter, p);
  for (const TriggerPair& p : now)
    if (std::binary_search(before.begin(), before.end(), p)) tell(TriggerPhase::Stay, p);
  for (const TriggerPair& p : before)
    if (!std::binary_search(now.begin(), now.end(), p)) tell(TriggerPhase::Exit, p);
  for (const CollisionEvent& e : events.collisionEnters) {
    Collider* a = physics_detail::UnpackHandle<Collider>(e.userDataA);
    Collider* b = physics_detail::UnpackHandle<Collider>(e.userDataB);
    if (!a || !b) continue;
    // Each side sees the other collider, normals pointing towards itself.
    auto tell = [&](Collider& self, Collider& other, float sign) {
      contactScratch_.clear();
      for (uint32_t i = 0; i < e.pointCount; ++i) {
        // Contact points of all events share one array, and each event owns the run of pointCount
        // entries from firstPoint.
        const ContactPointData& p = events.points[e.firstPoint + i];
        contactScratch_.push_back({p.point, p.normal * sign, p.separation, &self, &other});
      }
      Collision collision;
      collision.collider = &other;
      collision.rigidbody = other.attachedRigidbody();
      collision.gameObject = &other.gameObject();
      collision.transform = &other.transform();
      // Turned opposite to the normals: for an event velocity of (3, 0, 0), a is given (-3, 0, 0)
      // and b (3, 0, 0).
      collision.relativeVelocity = e.relativeVelocity * -sign;
      // A view of the scratch buffer, which the next call of tell refills; this is why the
      // contacts hold only during the hook.
      collision.contacts = contactScratch_;
      ForEachReceiver(self, [&](Component& c) {
        Guarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); });
      });
    };
    tell(*a, *b, 1.0f);
    tell(*b, *a, -1.0f);
  }
}

void PhysicsSystem::Leave(Collider& collider) {
  if (triggerPairs_.empty()) return;
  const auto self = reinterpret_cast<uintptr_t>(physics_detail::PackHandle(collider.handle()));
  std::vector<uintptr_t> others;
  // The pairs are taken out before any hook is called, as a hook may itself change triggerPairs_.
  // It also means a second Leave for the same collider finds nothing, so each exit is told once.
  std::erase_if(triggerPairs_, [&](const TriggerPair& p) {
    if (p.a != self && p.b != self) return false;
    others.push_back(p.a == self ? p.b : p.a);
    return true;
  });
  for (uintptr_t key : others) {
    Collider* other = physics_detail::UnpackHandle<Collider>(reinterpret_cast<void*>(key));
    if (!other) continue;
    // Only the other side is told; the leaving collider's own objects get no call for it from
    // here.
    ForEachReceiver(*other, [&](Component& c) { Guarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(collider); }); });
  }
}

// --- ground for the navigation mesh -----------------------------------------------------------------

void PhysicsSystem::CollectStaticTriangles(int sceneId, LayerMask layers, std::vector<Vector3>& outVertices,
                                           std::vector<int>& outIndices) const {
  for (const Ref<Collider>& r : colliders_) {
    const Collider* c = r.get();
    // A null ownerBody_ marks a static collider. Those without a shape in the world and triggers
    // are passed over as well.
    if (!c || !c->id_ || c->ownerBody_ || c->isTrigger_ || c->gameObject().sceneId() != sceneId) continue;
    if (!(layers & LayerBit(c->gameObject().layer()))) continue;
    ShapeDesc shape;
    std::string err;
    if (!c->Describe(shape, err)) continue;
    const Transform& node = c->transform();
    // The scale is the one the shape was last made with, while position and rotation are read from
    // the node now.
    const Vector3 scale = c->appliedScale_;
    const Vector3 nodePosition = node.position();
    const Quaternion nodeRotation = node.rotation();
    auto toWorld = [&](const Vector3& local) { return nodePosition + nodeRotation * (scale * (local + c->center())); };
    // The outputs are appended to, so indices start after the vertices already there.
    const int base = static_cast<int>(outVertices.size());
    // Shapes that match none of the branches add nothing.
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
      const Vector3 h = box->halfExtents;
      // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (+x,
      // -y, +z).
      for (int i = 0; i < 8; ++i)
        outVertices.push_back(toWorld(Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
      // Two triangles per face, each cross(b - a, c - a) pointing out of the box.
      static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
      for (const auto& f : kFaces) {
        // Splits the quad along its first diagonal: {0, 2, 3, 1} gives the triangles 0, 2, 3 and
        // 0, 3, 1.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) outIndices.push_back(base + k);
      }
    } else if (const auto* mesh = std::get_if<TriangleMeshShape>(&shape)) {
      for (const Vector3& v : mesh->mesh->vertices) outVertices.push_back(toWorld(v));
      for (uint32_t i : mesh->mesh->indices) outIndices.push_back(base + static_cast<int>(i));
    } else if (const auto* hull = std::get_if<ConvexHullShape>(&shape)) {
      (void)hull;  // a convex mesh collider keeps its mesh: use its triangles
      const auto* mc = dynamic_cast<const MeshCollider*>(c);
      if (!mc || !mc->mesh()) continue;
      for (const Vector3& v : mc->mesh()->vertices) outVertices.push_back(toWorld(v));
      for (uint32_t i : mc->mesh()->indices) outIndices.push_back(base + static_cast<int>(i));
    } else if (const auto* field = std::get_if<HeightFieldShape>(&shape)) {
      const HeightFieldData& f = *field->field;
      for (int z = 0; z < f.rows; ++z)
        for (int x = 0; x < f.columns; ++x)
          outVertices.push_back(toWorld(Vector3(static_cast<float>(x) * f.cellSize.x, f.heights[static_cast<size_t>(z * f.columns + x)],
                                                static_cast<float>(z) * f.cellSize.y)));
      // A cell needs a neighbour on both axes, so the last row and column start none: 3 by 3
      // heights give 4 cells and 8 triangles.
      for (int z = 0; z + 1 < f.rows; ++z)
        for (int x = 0; x + 1 < f.columns; ++x) {
          const int a = base + z * f.columns + x, b = a + 1, d = a + f.columns, e = d + 1;
          // Both triangles face up the node's y axis. With base 0 and 4 columns, the cell at x =
          // 1, z = 1 has a = 5, b = 6, d = 9, e = 10 and gives 5, 9, 10 and 5, 10, 6.
          for (int k : {a, d, e, a, e, b}) outIndices.push_back(k);
        }
    }
  }
}

}  // namespace tb
