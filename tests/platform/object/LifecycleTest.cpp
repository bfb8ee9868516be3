/*
 * Pins down when the engine calls a component's hooks and which objects its lookups return. Probes
 * write most hooks to the shared Journal and count Update calls instead, so the ordering tests
 * drive the world by Step, activation or batching and compare what was recorded. The fixture
 * empties the Journal first because it is one static list that outlives a test.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

class Lifecycle : public WorldFixture {
 protected:
  Lifecycle() { Journal().clear(); }
  // On an active object outside a batch, Awake and OnEnable run inside AddComponent, before the
  // label is set, so they are recorded under the default "p".
  Probe* AddProbe(GameObject* go, std::string label) {
    auto* p = go->AddComponent<Probe>();
    p->label = std::move(label);
    return p;
  }
};

TEST_F(Lifecycle, AwakeAndOnEnableAtOnceStartDeferredToTheNextPass) {
  GameObject* go = Make("A");
  Probe* p = go->AddComponent<Probe>();
  // The label was still the default when Awake ran.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  p->label = "a";
  p->value = 7;  // overwritten before Start, as a spawner does
  Step();
  EXPECT_EQ(Journal().back(), "a.LateUpdate");
  // Entries 0 and 1 are the Awake and OnEnable from above, so 2 is the first thing the Step
  // recorded.
  EXPECT_EQ(Journal()[2], "a.Start(7)");
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, BatchDefersAwakeUntilTheTreeIsComplete) {
  world().BeginBatch();
  GameObject* root = Make("Root");
  Probe* a = AddProbe(root, "a");
  Probe* b = AddProbe(Make("Child", root), "b");
  EXPECT_TRUE(Journal().empty());
  a->label = "A";
  b->label = "B";
  world().EndBatch();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
}

TEST_F(Lifecycle, StartOrderFollowsExecutionOrderThenCreation) {
  AddProbe(Make("1"), "first");
  auto* early = Make("2")->AddComponent<EarlyProbe>();
  early->label = "early";
  AddProbe(Make("3"), "third");
  Journal().clear();
  // The start pass is run alone, so no LateUpdate entries mix in. Order -100 puts the second
  // object first; the other two tie at 0 and keep creation order.
  world().RunStartPass();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"early.Start(0)", "first.Start(0)", "third.Start(0)"}));
}

TEST_F(Lifecycle, DisabledComponentIsNotTickedButKeepsMessagesAndStartsWhenEnabled) {
  GameObject* go = Make("A");
  Probe* p = AddProbe(go, "a");
  p->SetEnabled(false);
  Step(3);
  EXPECT_EQ(p->updates, 0);
  go->SendMessage("Ping");
  EXPECT_EQ(Journal().back(), "a.Ping");
  Journal().clear();
  p->SetEnabled(true);
  Step();
  EXPECT_EQ(Journal()[0], "a.OnEnable");
  // Start waited through the three disabled frames and ran in the first enabled one, which is also
  // the first to count an update.
  EXPECT_EQ(Journal()[1], "a.Start(0)");
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
  GameObject* parent = Make("P");
  parent->SetActive(false);
  GameObject* child = Make("C", parent);
  AddProbe(child, "c");
  EXPECT_TRUE(Journal().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(Journal().back(), "c.OnDisable");
}

TEST_F(Lifecycle, OnlyClassesWithHooksAreTicked) {
  Make("A")->AddComponent<Quiet>();
  Make("B")->AddComponent<Probe>();
  Step();
  EXPECT_EQ(world().updateListSize(), 1u);
}

TEST_F(Lifecycle, QueriesFindComponentsAndObjects) {
  GameObject* root = Make("Tank");
  GameObject* hull = Make("Hull", root);
  GameObject* turret = Make("Turret", hull);
  Probe* deep = AddProbe(turret, "deep");
  Probe* mid = AddProbe(hull, "mid");
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), mid);  // depth-first: Hull before Turret
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
  // The search begins at the object itself, so deep is found before mid on the parent.
  EXPECT_EQ(turret->GetComponentInParent<Probe>(), deep);
  EXPECT_EQ(GameObject::Find("Tank/Hull/Turret"), turret);
  EXPECT_EQ(GameObject::Find("Turret"), turret);
  EXPECT_EQ(root->transform().Find("Hull/Turret"), &turret->transform());
  EXPECT_EQ(world().FindObjectsOfType<Probe>().size(), 2u);
  turret->SetActive(false);
  EXPECT_EQ(GameObject::Find("Turret"), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  // Passing true includes inactive objects, which brings back the probe on the Turret.
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(ClassInfo::Find("Probe"), &Probe::StaticClass());
}

}  // namespace
}  // namespace tb::test
