#pragma once
// A road wheel on its hull: the wheel turns freely about the axle (x of the frames) and slides
// along the travel axis (y of a's frame) between two limits, pushed by a spring towards its rest
// travel; everything else is locked. It makes the same solver rows as Bullet's generic six-axis
// spring constraint set up that way (angular y and z locked, linear x and z locked, linear y
// limited with a spring, rotation order XYZ), from the same formulas, without the generic
// constraint's per-axis bookkeeping: with ten wheels a tank, joint set-up was a fifth of the step.
// One difference: a travel limit's row is left out while the wheel is farther from that limit
// than it can come within kLimitLookahead at its present travel speed (plus kLimitReach); such a
// row pushes only once the wheel closes on the limit faster than the error correction allows,
// so it would not act, and most of the time both rows are out (five rows instead of seven).
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace tb::physics_detail {

ATTRIBUTE_ALIGNED16(class) WheelConstraint : public btTypedConstraint {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  static constexpr btScalar kLimitReach = 0.02f;     // metres
  static constexpr btScalar kLimitLookahead = 0.05f;  // seconds (several internal steps)

  // Frames relative to the bodies' centres of mass, as for Bullet's constraints.
  WheelConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

  void setFrames(const btTransform& frameA, const btTransform& frameB);
  // Travel limits along a's y axis, metres (lower above upper: free).
  void setTravelLimits(btScalar lower, btScalar upper);
  // Spring along the travel axis: N/m, N·s/m, rest travel in metres.
  void setSpring(btScalar stiffness, btScalar damping, btScalar rest);

  void buildJacobian() override {}
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  // Where the frames are and how far they are apart (computed by getInfo1 for getInfo2).
  void Measure();
  // Which travel limit rows go in this step (set by Measure).
  bool lowerRow_ = true, upperRow_ = true;
  int TravelLimitRows() const;

  btTransform frameA_, frameB_;
  btScalar lower_ = 0, upper_ = 0;
  btScalar stiffness_ = 0, damping_ = 0, rest_ = 0;

  btTransform worldA_, worldB_;   // the frames in the world
  btVector3 diff_;                // b's frame origin from a's, along a's axes
  btVector3 angleAxis_[3];        // rotation order XYZ: the axes the angles turn about
  btScalar angleY_ = 0, angleZ_ = 0;
  btVector3 relA_, relB_;        // the frames' origins from the bodies' centres of mass
  btScalar closingSpeed_ = 0;    // of the hull's point on the wheel's, along the travel axis
  bool hasStaticBody_ = false;
  btScalar factA_ = 0.5f, factB_ = 0.5f;
};

}  // namespace tb::physics_detail
