/*
 * Builds a rolling field and a grid of wheeled tanks in a Bullet world, then advances them one
 * fixed step per call. The constructor samples the height function into a grid, adds the terrain,
 * then the tanks, and runs 80 steps so that callers start with tanks already moving. Each step
 * sets wheel torques before the solver runs. Bodies, motion states and constraints are heap
 * objects reached through the world and freed in the destructor, while the shapes are members
 * shared by the bodies.
 */
#include "BulletFloor.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tb::bench {
namespace {

constexpr int kSamples = 257;  // 512 m at 2 m
constexpr float kCell = 2.0f;
constexpr float kStep = 0.025f;
constexpr int kWheelsPerSide = 7;
constexpr float kHullMass = 2000, kWheelMass = 100, kWheelRadius = 0.4f;
constexpr float kMaxWheelSpeed = 20;  // rad/s
constexpr float kWheelTorque = 4000;  // N·m

// Takes field coordinates from 0 to 512 m; the terrain body is centred on the origin, so world x
// and z need 256 added first.
float Height(float x, float z) {
  return 3.0f * std::sin(x * 0.02f) * std::cos(z * 0.017f) + 0.35f * std::sin(x * 0.9f + 1.3f) +
         0.25f * std::cos(z * 1.1f) * std::sin(x * 0.37f);
}

struct FloorTank {
  btRigidBody* hull = nullptr;
  std::vector<btRigidBody*> wheels;
};

}  // namespace

class BulletFloor::Impl {
 public:
  explicit Impl(int tankCount)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.getSolverInfo().m_numIterations = 7;
    heights_.resize(static_cast<size_t>(kSamples) * kSamples);
    float lo = 1e9f, hi = -1e9f;
    for (int z = 0; z < kSamples; ++z)
      for (int x = 0; x < kSamples; ++x) {
        const float h = Height(static_cast<float>(x) * kCell, static_cast<float>(z) * kCell);
        heights_[static_cast<size_t>(z * kSamples + x)] = h;
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
    // Bullet keeps the pointer to the samples and does not copy them, so heights_ must not be
    // resized after this.
    terrain_ = std::make_unique<btHeightfieldTerrainShape>(kSamples, kSamples, heights_.data(), 1.0f, lo, hi, 1,
                                                           PHY_FLOAT, false);
    terrain_->setLocalScaling(btVector3(kCell, 1, kCell));
    // Bullet centres a height field on the middle of its height range.
    AddBody(0, terrain_.get(), btVector3(0, 0.5f * (lo + hi), 0));
    for (int i = 0; i < tankCount; ++i) {
      // Eight tanks a row, 14 m apart: tank 9 has column 1 and row 1, so x = z = -35.
      const float x = (static_cast<float>(i % 8) - 3.5f) * 14.0f;
      const float z = (static_cast<float>(i / 8) - 3.5f) * 14.0f;
      tanks_.push_back(AddTank(x, z));
    }
    for (int i = 0; i < 80; ++i) Step();  // settle and get rolling
  }

  ~Impl() {
    // Constraints go before bodies because removing one touches both bodies it joins. Walking
    // backwards keeps the remaining indices valid.
    for (int i = world_.getNumConstraints() - 1; i >= 0; --i) {
      btTypedConstraint* c = world_.getConstraint(i);
      world_.removeConstraint(c);
      delete c;
    }
    for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) {
      btCollisionObject* o = world_.getCollisionObjectArray()[i];
      btRigidBody* body = btRigidBody::upcast(o);
      if (body) delete body->getMotionState();
      world_.removeCollisionObject(o);
      delete o;
    }
  }

  void Step() {
    for (const FloorTank& t : tanks_) {
      const btVector3 axle = t.hull->getWorldTransform().getBasis().getColumn(0);
      for (btRigidBody* w : t.wheels) {
        // Bullet clears torques after stepping, so they are applied anew each time. Positive
        // torque about the hull's x axis rolls the tank towards its +z.
        w->applyTorque(axle * kWheelTorque);
        const btVector3 spin = w->getAngularVelocity();
        const btScalar speed = spin.length();
        // Scales the whole spin vector, keeping its direction: 25 rad/s is multiplied by 0.8.
        if (speed > kMaxWheelSpeed) w->setAngularVelocity(spin * (kMaxWheelSpeed / speed));
      }
    }
    world_.stepSimulation(kStep, 1, kStep);
  }

  // Counts the terrain too: 10 tanks give 1 + 10 * 15 = 151.
  int bodyCount() const { return world_.getNumCollisionObjects(); }

  float meanHullSpeed() const {
    float sum = 0;
    for (const FloorTank& t : tanks_) sum += t.hull->getLinearVelocity().length();
    return tanks_.empty() ? 0 : sum / static_cast<float>(tanks_.size());
  }

 private:
  // Zero mass makes a static body. Moving bodies never sleep, so the load stays steady.
  btRigidBody* AddBody(float mass, btCollisionShape* shape, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    auto* motion = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at));
    auto* body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motion, shape, inertia));
    body->setFriction(1);
    if (mass > 0) body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(body);
    return body;
  }

  FloorTank AddTank(float x, float z) {
    float ground = -1e9f;
    for (float dx = -3; dx <= 3; dx += 0.5f)
      for (float dz = -4; dz <= 4; dz += 0.5f) ground = std::max(ground, Height(x + dx + 256, z + dz + 256));
    FloorTank t;
    // Wheel centres start 0.5 m above the highest sampled ground, leaving 0.1 m below their 0.4 m
    // radius.
    const btVector3 centre(x, ground + 1.2f, z);
    t.hull = AddBody(kHullMass, &hullShape_, centre);
    const float spacing = 2 * 2.8f / (kWheelsPerSide - 1);
    for (int side = -1; side <= 1; side += 2)
      for (int i = 0; i < kWheelsPerSide; ++i) {
        const btVector3 offset(static_cast<float>(side) * 1.1f, -0.7f, 2.8f - spacing * static_cast<float>(i));
        btRigidBody* wheel = AddBody(kWheelMass, &wheelShape_, centre + offset);
        auto* spring = new btGeneric6DofSpring2Constraint(*t.hull, *wheel, btTransform(btQuaternion::getIdentity(), offset),
                                                          btTransform::getIdentity());
        spring->setLinearLowerLimit(btVector3(0, -0.25f, 0));
        spring->setLinearUpperLimit(btVector3(0, 0.25f, 0));
        spring->setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free spin about x
        spring->setAngularUpperLimit(btVector3(0, 0, 0));
        spring->enableSpring(1, true);
        // At rest each spring carries about 1,400 N of hull weight and sags roughly 2.3 cm.
        spring->setStiffness(1, 60000);
        spring->setDamping(1, 3000);
        spring->setEquilibriumPoint();
        // True turns off collision between hull and wheel, whose shapes overlap.
        world_.addConstraint(spring, true);
        t.wheels.push_back(wheel);
      }
    return t;
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Declared after the four objects it points to, so it is built last and destroyed first.
  btDiscreteDynamicsWorld world_;
  std::vector<float> heights_;
  std::unique_ptr<btHeightfieldTerrainShape> terrain_;
  btBoxShape hullShape_{btVector3(1.4f, 0.5f, 3.0f)};
  btSphereShape wheelShape_{kWheelRadius};
  std::vector<FloorTank> tanks_;
};

BulletFloor::BulletFloor(int tankCount) : impl_(std::make_unique<Impl>(tankCount)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
BulletFloor::~BulletFloor() = default;
void BulletFloor::Step() { impl_->Step(); }
int BulletFloor::bodyCount() const { return impl_->bodyCount(); }
float BulletFloor::meanHullSpeed() const { return impl_->meanHullSpeed(); }

}  // namespace tb::bench
