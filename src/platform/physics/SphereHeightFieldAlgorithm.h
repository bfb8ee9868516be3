#pragma once
// Sphere against height field for Bullet's dispatcher (wheels on the ground). Bullet's generic
// path makes a triangle shape and a sphere-triangle algorithm for every triangle under the sphere
// on every internal step; this one tests the triangles in place with the same closest-point rule.
// The ground is solid below its surface: a contact whose sphere centre has sunk under a triangle
// is turned to that triangle's upward normal, so the ground always pushes out upwards.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace tb::physics_detail {

class SphereHeightFieldAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  SphereHeightFieldAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                             const btCollisionObjectWrapper* body1, bool swapped);
  ~SphereHeightFieldAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // Registered for (sphere, height field); with m_swapped set for (height field, sphere).
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_ = false;
};

}  // namespace tb::physics_detail
