// The sphere-on-height-field algorithm against Bullet's generic path (a sphere-triangle algorithm
// per triangle): the same contacts wherever the sphere's centre is above the ground, and contacts
// pushing out upwards where it has sunk under it. The height field's own walk over the triangles
// in a box against Bullet's.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/SphereHeightFieldAlgorithm.h"
#include "platform/physics/TerrainShape.h"

namespace tb::physics_detail {
namespace {

constexpr int kSamples = 9;
constexpr float kCell = 2.0f;

float Ground(int x, int z) { return 0.8f * std::sin(0.9f * x) * std::cos(0.7f * z) + 0.15f * (x % 3) - 0.1f * z; }

struct Contact {
  btVector3 normal;  // on the ground, towards the sphere
  btVector3 onGround;
  btScalar depth;
};

// One sphere over one height field in a collision world of its own.
class Scene {
 public:
  explicit Scene(bool ours) : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {
    if (ours) {
      swapped_.m_swapped = true;
      dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &straight_);
      dispatcher_.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &swapped_);
    }
    for (int z = 0; z < kSamples; ++z)
      for (int x = 0; x < kSamples; ++x) heights_.push_back(Ground(x, z));
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    field_ = std::make_unique<TerrainShape>(kSamples, kSamples, heights_.data(), *lo, *hi);
    field_->setLocalScaling(btVector3(kCell, 1, kCell));
    ground_.setCollisionShape(field_.get());
    ground_.getWorldTransform().setOrigin(btVector3(0, 0.5f * (*lo + *hi), 0));
    ball_.setCollisionShape(&sphere_);
  }
  ~Scene() {
    world_.removeCollisionObject(&ball_);
    world_.removeCollisionObject(&ground_);
  }

  // Contacts of the sphere at `centre` (in the field's frame, corner at -8, -8), sorted by depth;
  // the ground is added first or second.
  std::vector<Contact> ContactsAt(const btVector3& centre, bool groundFirst) {
    ball_.getWorldTransform().setOrigin(centre + ground_.getWorldTransform().getOrigin());
    if (groundFirst) {
      world_.addCollisionObject(&ground_);
      world_.addCollisionObject(&ball_);
    } else {
      world_.addCollisionObject(&ball_);
      world_.addCollisionObject(&ground_);
    }
    world_.performDiscreteCollisionDetection();
    std::vector<Contact> out;
    for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
      const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
      const bool ballIsA = manifold->getBody0() == &ball_;
      for (int i = 0; i < manifold->getNumContacts(); ++i) {
        const btManifoldPoint& p = manifold->getContactPoint(i);
        const btVector3 n = ballIsA ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
        out.push_back({n, ballIsA ? p.m_positionWorldOnB : p.m_positionWorldOnA, p.getDistance()});
      }
    }
    world_.removeCollisionObject(&ball_);
    world_.removeCollisionObject(&ground_);
    std::sort(out.begin(), out.end(), [](const Contact& a, const Contact& b) { return a.depth < b.depth; });
    return out;
  }

  // Surface height at (x, z) of the field's frame, on the triangles Bullet makes.
  float SurfaceAt(float x, float z) const {
    const float gx = x / kCell + 0.5f * (kSamples - 1), gz = z / kCell + 0.5f * (kSamples - 1);
    const int cx = std::clamp(int(std::floor(gx)), 0, kSamples - 2), cz = std::clamp(int(std::floor(gz)), 0, kSamples - 2);
    const float fx = gx - cx, fz = gz - cz;
    auto h = [&](int dx, int dz) { return heights_[(cz + dz) * kSamples + cx + dx]; };
    // Cells split from (x + 1, z) to (x, z + 1).
    if (fx + fz <= 1) return h(0, 0) + fx * (h(1, 0) - h(0, 0)) + fz * (h(0, 1) - h(0, 0));
    return h(1, 1) + (1 - fx) * (h(0, 1) - h(1, 1)) + (1 - fz) * (h(1, 0) - h(1, 1));
  }

  static constexpr float kRadius = 0.45f;

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  SphereHeightFieldAlgorithm::CreateFunc straight_, swapped_;
  std::vector<float> heights_;
  std::unique_ptr<TerrainShape> field_;
  btCollisionObject ground_, ball_;
  btSphereShape sphere_{kRadius};
};

TEST(SphereHeightField, GivesBulletsContactsWhereTheCentreIsAboveTheGround) {
  Scene ours(true), generic(false);
  // Inside cells, on a diagonal, on cell edges and corners, at the field's border; touching,
  // pressed in, within the breaking threshold, and clear of the ground.
  const float spots[][2] = {{0.3f, 0.7f}, {-3.1f, 2.2f}, {1.0f, 1.0f}, {2.0f, -0.6f}, {4.0f, 4.0f},
                            {-7.8f, 5.1f}, {7.9f, -7.9f}, {-5.5f, -2.0f}};
  const float lifts[] = {0.44f, 0.3f, 0.2f, 0.46f, 1.5f};
  int touching = 0;
  for (const auto& spot : spots)
    for (float lift : lifts)
      for (bool groundFirst : {false, true}) {
        SCOPED_TRACE(testing::Message() << "at " << spot[0] << ", " << spot[1] << " lifted " << lift
                                        << (groundFirst ? ", ground first" : ""));
        const btVector3 centre(spot[0], ours.SurfaceAt(spot[0], spot[1]) + lift, spot[1]);
        const std::vector<Contact> a = ours.ContactsAt(centre, groundFirst);
        const std::vector<Contact> b = generic.ContactsAt(centre, groundFirst);
        ASSERT_EQ(a.size(), b.size());
        touching += !a.empty();
        for (size_t i = 0; i < a.size(); ++i) {
          EXPECT_NEAR(a[i].depth, b[i].depth, 1e-5f);
          EXPECT_LT((a[i].normal - b[i].normal).length(), 1e-4f);
          EXPECT_LT((a[i].onGround - b[i].onGround).length(), 1e-4f);
        }
      }
  EXPECT_GT(touching, 40) << "most cases touch the ground";
}

// Every triangle with its bounds in the box, as Bullet's own walk and its callbacks' bounds test
// find them, in the same order.
TEST(SphereHeightField, TerrainWalkGivesBulletsTrianglesInABox) {
  std::vector<float> heights;
  for (int z = 0; z < kSamples; ++z)
    for (int x = 0; x < kSamples; ++x) heights.push_back(Ground(x, z));
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  TerrainShape field(kSamples, kSamples, heights.data(), *lo, *hi);
  field.setLocalScaling(btVector3(kCell, 1, kCell));
  struct Collect : btTriangleCallback {
    btVector3 boxLo, boxHi;
    std::vector<std::array<btScalar, 11>> found;
    void processTriangle(btVector3* v, int part, int index) override {
      btVector3 tlo = v[0], thi = v[0];
      for (int i = 1; i < 3; ++i) {
        tlo.setMin(v[i]);
        thi.setMax(v[i]);
      }
      if (!TestAabbAgainstAabb2(tlo, thi, boxLo, boxHi)) return;
      found.push_back({btScalar(part), btScalar(index), v[0].x(), v[0].y(), v[0].z(), v[1].x(), v[1].y(), v[1].z(),
                       v[2].x(), v[2].y(), v[2].z()});
    }
  };
  // Boxes inside, on cell lines, across the border, above and below the ground, and outside.
  const float boxes[][6] = {{-1, -1, -1, 1, 1, 1},       {0.3f, -0.2f, 0.7f, 3.9f, 0.4f, 2.1f},
                            {-9, -3, -9, -6, 3, 9},      {6.5f, -0.05f, -8.5f, 9.5f, 0.05f, -6.5f},
                            {-4, 2.5f, -4, 4, 3.5f, 4},  {-4, -3.5f, -4, 4, -2.5f, 4},
                            {2, -1, 2, 2, 1, 2},         {12, -1, 12, 14, 1, 14}};
  int triangles = 0;
  for (const auto& b : boxes) {
    SCOPED_TRACE(testing::Message() << "box " << b[0] << ", " << b[1] << ", " << b[2] << " .. " << b[3] << ", "
                                    << b[4] << ", " << b[5]);
    Collect ours, bullets;
    ours.boxLo = bullets.boxLo = btVector3(b[0], b[1], b[2]);
    ours.boxHi = bullets.boxHi = btVector3(b[3], b[4], b[5]);
    field.processAllTriangles(&ours, ours.boxLo, ours.boxHi);
    field.btHeightfieldTerrainShape::processAllTriangles(&bullets, bullets.boxLo, bullets.boxHi);
    EXPECT_EQ(ours.found, bullets.found);
    triangles += int(ours.found.size());
  }
  EXPECT_GT(triangles, 20) << "the boxes meet the ground";
}

TEST(SphereHeightField, SunkCentreIsPushedOutUpwards) {
  Scene ours(true);
  const float spots[][2] = {{0.3f, 0.7f}, {-3.1f, 2.2f}, {2.0f, -0.6f}, {4.0f, 4.0f}};
  for (const auto& spot : spots)
    for (float sink : {0.05f, 0.3f}) {
      SCOPED_TRACE(testing::Message() << "at " << spot[0] << ", " << spot[1] << " sunk " << sink);
      const btVector3 centre(spot[0], ours.SurfaceAt(spot[0], spot[1]) - sink, spot[1]);
      const std::vector<Contact> contacts = ours.ContactsAt(centre, false);
      ASSERT_FALSE(contacts.empty());
      for (const Contact& c : contacts) {
        EXPECT_GT(c.normal.y(), 0.5f) << "the ground pushes up";
        EXPECT_LT(c.depth, -Scene::kRadius) << "as deep as the sphere's lowest point";
      }
    }
}

}  // namespace
}  // namespace tb::physics_detail
