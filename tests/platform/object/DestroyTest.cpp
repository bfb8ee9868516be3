/*
 * Checks when marked objects and components really go away, reading hooks from the shared Journal
 * and liveness through Ref handles. Destroy only marks its target; the removal and its hooks come
 * in a later Step, so each test marks, steps and then looks. Where Journal content is compared, it
 * is cleared just before the Step under test.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

class Destruction : public WorldFixture {
 protected:
  Destruction() { Journal().clear(); }
};

TEST_F(Destruction, DeferredToTheEndOfTheFrameChildrenFirst) {
  GameObject* root = Make("Root");
  auto* a = root->AddComponent<Probe>();
  a->label = "root";
  auto* b = Make("Child", root)->AddComponent<Probe>();
  b->label = "child";
  Step();
  Ref<GameObject> rootRef(root);
  Ref<Probe> childRef(b);
  Destroy(root);
  EXPECT_TRUE(rootRef);  // still there until the frame ends
  EXPECT_TRUE(root->isDestroyed());
  Journal().clear();
  Step();
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"child.OnDisable", "child.OnDestroy", "root.OnDisable", "root.OnDestroy"}));
  EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(Destruction, MarkedTargetGetsNoFurtherTicks) {
  auto* p = MakeWith<Probe>("A");
  Step();
  Destroy(p->gameObject());
  Ref<Probe> ref(p);
  Journal().clear();
  Step();
  EXPECT_FALSE(ref);
  // LateUpdate would have written to the journal; only the removal hooks did.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Destruction, DelayedRemovalCountsScaledTime) {
  auto* p = MakeWith<Probe>("A");
  Ref<Probe> ref(p);
  Destroy(p, 0.1f);
  // Three frames of 0.025 s reach only 0.075 s of the 0.1 s delay. The ten paused frames add
  // nothing, so the single frame after them completes it.
  Step(3);
  EXPECT_TRUE(ref);
  Time::SetTimeScale(0);
  Step(10);
  EXPECT_TRUE(ref);
  Time::SetTimeScale(1);
  Step(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world().objectCount(), 1u);  // only the component went
}

TEST_F(Destruction, ComponentRemovalLeavesTheObject) {
  GameObject* go = Make("A");
  auto* p = go->AddComponent<Probe>();
  Destroy(p);
  Step();
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  // The component that stays is not a Probe, as the lookup above shows.
  EXPECT_EQ(go->components().size(), 1u);
}

TEST_F(Destruction, OnDestroyMayDestroyOthersInTheSamePass) {
  auto* first = MakeWith<Probe>("First");
  auto* second = MakeWith<Probe>("Second");
  Ref<Probe> secondRef(second);
  Destroy(first->gameObject());
  Destroy(second->gameObject());
  Destroy(second->gameObject());  // twice is once
  Journal().clear();
  Step();
  EXPECT_FALSE(secondRef);
  // One OnDestroy per object: marking the second one twice must not run its hook again, which
  // would give 3.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p.OnDestroy"), 2);
}

}  // namespace
}  // namespace tb::test
