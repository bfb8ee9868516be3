/*
 * Checks the transform hierarchy: axis conventions, conversion between local and world space,
 * reparenting, sibling order and change stamps. The tests build small trees with Make, and vectors
 * are compared through ExpectNear, whose tolerance absorbs float rounding.
 */
#include <gtest/gtest.h>

#include "platform/math/Euler.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

using Transforms = WorldFixture;

TEST_F(Transforms, LeftHandedConventions) {
  Transform& t = Make("A")->transform();
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0});  // +y turns +z towards +x
  t.SetEulerAngles({90, 0, 0});
  ExpectNear(t.forward(), {0, -1, 0});  // +x tilts +z downwards
  t.SetLocalEulerAngles({-30, -45, 370});
  // Angles read back within one turn: -30 becomes 330, -45 becomes 315 and 370 becomes 10.
  ExpectNear(t.localEulerAngles(), {330, 315, 10}, 1e-3f);
}

TEST_F(Transforms, WorldAndLocalConversionsThroughAParent) {
  Transform& parent = Make("P")->transform();
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& child = Make("C", &parent.gameObject())->transform();
  child.SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then offset: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0,
  // 0).
  ExpectNear(child.position(), {12, 0, 0});
  ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
  child.SetPosition({10, 4, 0});
  // The point is 4 above the parent, divided by its scale of 2; the turn about y leaves that axis
  // alone.
  ExpectNear(child.localPosition(), {0, 2, 0});
  ExpectNear(child.lossyScale(), {2, 2, 2});
}

TEST_F(Transforms, SetParentKeepsOrResetsWorldPlacement) {
  Transform& a = Make("A")->transform();
  a.SetPosition({5, 0, 0});
  Transform& b = Make("B")->transform();
  b.SetPosition({1, 2, 3});
  b.SetParent(&a, true);
  ExpectNear(b.position(), {1, 2, 3});
  ExpectNear(b.localPosition(), {-4, 2, 3});
  Transform& c = Make("C")->transform();
  c.SetLocalPosition({1, 0, 0});
  c.SetParent(&a, false);
  ExpectNear(c.position(), {6, 0, 0});
  EXPECT_EQ(&c.root(), &a);
  // The flag is left out here, and the world position is still kept.
  b.SetParent(nullptr);
  ExpectNear(b.position(), {1, 2, 3});
  EXPECT_EQ(world().rootObjects().size(), 2u);
}

TEST_F(Transforms, SiblingOrderAndCycleRefused) {
  GameObject* p = Make("P");
  Transform& x = Make("X", p)->transform();
  Transform& y = Make("Y", p)->transform();
  Transform& z = Make("Z", p)->transform();
  z.SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &z);
  EXPECT_EQ(y.GetSiblingIndex(), 2);
  // The order is now Z, X, Y; moving X to index 2 gives Z, Y, X.
  x.SetSiblingIndex(2);
  EXPECT_EQ(p->transform().GetChild(2), &x);
  log::SetEchoToStderr(false);
  log::Capture capture;
  // x is a child of p, so this would close a loop; it is refused with one error and p stays a
  // root.
  p->transform().SetParent(&x);
  log::SetEchoToStderr(true);
  EXPECT_EQ(p->transform().parent(), nullptr);
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
}

TEST_F(Transforms, ChangeStampMovesWithAncestors) {
  Transform& p = Make("P")->transform();
  Transform& c = Make("C", &p.gameObject())->transform();
  const unsigned before = c.changeStamp();
  p.SetPosition({1, 0, 0});
  EXPECT_NE(c.changeStamp(), before);
}

}  // namespace
}  // namespace tb::test
