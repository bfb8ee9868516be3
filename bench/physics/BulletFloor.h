#pragma once
// The floor the battle's frame is read against: stock Bullet stepping tanks of the battle's
// weight with none of our own code. A tank is a 2,000 kg box hull on 14 road wheels of 100 kg,
// each wheel held by a btGeneric6DofSpring2Constraint (vertical spring travel, free spin about
// the axle), over a 512 m height field; one internal step of 0.025 s, 7 solver iterations, and
// each step every wheel gets its drive torque and its angular speed clamped.
#include <memory>

namespace tb::bench {

class BulletFloor {
 public:
  explicit BulletFloor(int tankCount);
  ~BulletFloor();
  BulletFloor(const BulletFloor&) = delete;
  BulletFloor& operator=(const BulletFloor&) = delete;

  void Step();  // one 0.025 s step of every tank
  int bodyCount() const;
  float meanHullSpeed() const;  // m/s: shows the tanks roll rather than jitter or fly

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb::bench
