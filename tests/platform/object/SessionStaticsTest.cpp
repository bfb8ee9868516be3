// Between two game sessions of one process: every registered reset runs, and the objects of the
// next session take their handle slots in the order the first session of a process would, while
// references kept from an earlier session stay absent.
#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/object/SessionStatics.h"
#include "platform/object/World.h"

namespace tb::test {
namespace {

int gShotsFired = 0;
const bool kShotsReset = AddSessionStaticReset([] { gShotsFired = 0; });

// A session that makes count objects, removes every third one at once (so the free slots come
// back out of order) and keeps references to all of them.
std::vector<uint32_t> Session(int count, std::vector<Ref<GameObject>>& kept) {
  World world;
  std::vector<uint32_t> slots;
  std::vector<GameObject*> made;
  for (int i = 0; i < count; ++i) {
    made.push_back(world.CreateObject("Object"));
    slots.push_back(made.back()->handle().index);
    kept.emplace_back(made.back());
  }
  for (int i = 0; i < count; i += 3) world.Destroy(made[size_t(i)]);
  world.Frame(0.025f);
  return slots;
}

TEST(SessionStatics, TheNextSessionStartsAsTheFirstOfAProcessDoes) {
  std::vector<Ref<GameObject>> kept;
  ResetSessionStatics();
  const std::vector<uint32_t> first = Session(7, kept);
  gShotsFired = 3;
  Session(12, kept);
  ResetSessionStatics();
  EXPECT_EQ(gShotsFired, 0);
  World world;
  std::vector<uint32_t> slots;
  for (int i = 0; i < 7; ++i) slots.push_back(world.CreateObject("Object")->handle().index);
  EXPECT_EQ(slots, first);
  for (const Ref<GameObject>& ref : kept) EXPECT_FALSE(ref) << "a reference kept from an earlier session";
}

}  // namespace
}  // namespace tb::test
