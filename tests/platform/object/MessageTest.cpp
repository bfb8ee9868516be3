/*
 * Checks delivery of operations called by name: which components a message reaches, in what order,
 * and which arguments it accepts. Delivery is immediate, so results are read straight after the
 * call without a Step. Probe answers through the Journal or its value, Quiet through a counter.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

class Messages : public WorldFixture {
 protected:
  Messages() { Journal().clear(); }
};

TEST_F(Messages, BroadcastReachesActiveTreeInOrderAndSkipsComponentsWithoutTheOperation) {
  GameObject* root = Make("Root");
  auto* a = root->AddComponent<Probe>();
  a->label = "a";
  auto* q = root->AddComponent<Quiet>();
  GameObject* child = Make("Child", root);
  auto* b = child->AddComponent<Probe>();
  b->label = "b";
  GameObject* off = Make("Off", root);
  off->AddComponent<Probe>()->label = "off";
  off->SetActive(false);
  Journal().clear();
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Ping", "b.Ping"}));
  // Quiet's Ping writes nothing to the Journal, so its counter is the only sign that it was
  // reached.
  EXPECT_EQ(q->pinged, 1);
  root->BroadcastMessage("NoSuchOperation");  // silently skipped
  child->SendMessage("Ping");                 // one object only
  EXPECT_EQ(Journal().back(), "b.Ping");
  // Two entries from the broadcast plus one here; the unknown name added none.
  EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(Messages, ArgumentsOfEveryKindAndWrongKindsSkippedWithAWarning) {
  GameObject* go = Make("A");
  auto* p = go->AddComponent<Probe>();
  auto* other = Make("B")->AddComponent<Probe>();
  other->label = "other";
  go->SendMessage("SetValue", 42);
  EXPECT_EQ(p->value, 42);
  go->SendMessage("Toggle", true);
  go->SendMessage("Take", other);
  EXPECT_EQ(Journal().back(), "p.Take(other)");
  // The capture starts after the accepted calls, so the count of 2 covers just the two refused
  // ones.
  log::Capture capture;
  log::SetEchoToStderr(false);
  go->SendMessage("SetValue", std::string("nine"));
  go->SendMessage("Take", static_cast<Object*>(go));  // an object that is not a Probe
  log::SetEchoToStderr(true);
  EXPECT_EQ(p->value, 42);
  EXPECT_EQ(capture.Count(log::Level::Warning), 2);
  EXPECT_TRUE(capture.Contains("SetValue"));
}

TEST_F(Messages, InactiveObjectGetsNoMessage) {
  GameObject* go = Make("A");
  go->AddComponent<Probe>();
  go->SetActive(false);
  Journal().clear();
  go->SendMessage("Ping");
  EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace tb::test
