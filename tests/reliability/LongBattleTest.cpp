// Five simulated minutes of Battle_Town with the AI on both sides and tanks destroyed and
// respawned all along: nothing is logged as an error, no body falls through the terrain, and
// what respawns create they also remove, so the object count at minute 5 is back at its level
// of minute 1 (a leak of one object per respawn would not be), and the physics and navigation
// worlds hold no more than the tanks on the field need. And the battle scenes' spawn points
// stand just above their terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/Spawner_CS.h"
#include "support/LongBattle.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Mean object and component counts over the samples of one window.
struct Level {
  double objects = 0;
  double components = 0;
};

Level MeanOf(const std::vector<LongBattleSample>& window) {
  Level level;
  for (const LongBattleSample& s : window) {
    level.objects += double(s.objects) / double(window.size());
    level.components += double(s.components) / double(window.size());
  }
  return level;
}

// From the sample `first` on: one tank per spawn point, static bodies as loaded, moving bodies
// and Bullet's objects within a few shells of `first`, no more constraints than the tanks' hinges,
// at most one navigation agent per tank and each in Detour's crowd, escape obstacles coming and
// going (each lasts while its tank escapes).
void CheckBounds(const std::vector<LongBattleSample>& all, const LongBattleSample& first) {
  for (const LongBattleSample& s : all) {
    if (s.simulatedSeconds < first.simulatedSeconds) continue;
    SCOPED_TRACE(testing::Message() << "at " << s.simulatedSeconds << " s");
    EXPECT_EQ(s.tanks, first.tanks);
    EXPECT_EQ(s.bodies - s.rigidbodies, first.bodies - first.rigidbodies);
    EXPECT_LE(s.bodies, first.bodies + 10);
    EXPECT_LE(s.bulletObjects, first.bulletObjects + 10);
    EXPECT_LE(s.constraints, first.constraints);
    EXPECT_LE(s.agents, s.tanks);
    EXPECT_EQ(s.agentSlots, s.agents);
    EXPECT_EQ(s.crowdAgents, s.agentSlots);
    EXPECT_LE(s.obstacleSlots, s.tanks);
    EXPECT_LE(s.tileCacheObstacles, s.tanks);
  }
}

TEST(LongBattleTest, FiveMinutesOfRespawnsLeaveTheWorldAtItsSteadyLevel) {
  // The sanitizers slow the battle down about fourfold: there it runs two minutes and checks the
  // errors, falls and bounds (TB_LONG_BATTLE=1 runs all five); the levels need five.
  const bool full = !kSanitized || std::getenv("TB_LONG_BATTLE");
  const int seconds = full ? 300 : 120;
  TempDir data;
  Result<std::unique_ptr<LongBattle>> started = LongBattle::Start({}, data.path());
  ASSERT_TRUE(started) << started.error();
  LongBattle& battle = **started;

  // The counts move with shells in flight, effects and wrecks waiting for their respawn, so each
  // level is the mean of the samples every 5 s over the last half of its minute.
  std::vector<LongBattleSample> all, minute1, lastMinute;
  for (int t = 5; t <= seconds; t += 5) {
    battle.RunUntil(t);
    all.push_back(battle.Sample());
    if (t >= 30 && t <= 60) minute1.push_back(all.back());
    if (t >= seconds - 30) lastMinute.push_back(all.back());
  }
  for (const std::string& line : battle.errorLines()) ADD_FAILURE() << "error line: " << line;
  for (const std::string& line : battle.fallenReports()) ADD_FAILURE() << "fell through the terrain: " << line;

  const LongBattleSample& first = minute1.back();
  const LongBattleSample& last = lastMinute.back();
  EXPECT_GT(last.friendLosses, 0);
  EXPECT_GT(last.enemyLosses, 0);
  CheckBounds(all, first);
  if (!full) return;

  // Enough respawns between the two levels for a per-respawn leak to show.
  const int respawns = last.spawns - first.spawns;
  ASSERT_GE(respawns, 20) << "too few tanks were destroyed and respawned for the comparison to mean anything";
  // A leak of one object per respawn would raise the level by `respawns`. The level may fall: in
  // the first minute every tank stands, later some are wrecks waiting for their respawn.
  const Level before = MeanOf(minute1), after = MeanOf(lastMinute);
  EXPECT_LT(after.objects - before.objects, respawns / 2.0)
      << before.objects << " objects at minute 1, " << after.objects << " at minute 5, " << respawns
      << " respawns between";
  // Components swing more than objects (an effect or a wreck carries several): this catches a
  // leak of two components or more per respawn; a leaked object is caught above.
  EXPECT_LT(after.components - before.components, 2.0 * respawns)
      << before.components << " components at minute 1, " << after.components << " at minute 5";

  // Resident memory stays flat once the battle is under way (an hour grows it by well under 1 %);
  // the address sanitizer's quarantine of freed blocks grows it on purpose.
  if (!kSanitized) {
    EXPECT_LE(double(last.residentBytes), 1.05 * double(first.residentBytes))
        << first.residentBytes << " bytes resident at minute 1, " << last.residentBytes << " at minute 5";
  }
}

// A tank drops from its spawn point onto the terrain: a spawn point under the terrain's surface
// (or inside it) lets tanks fall through the ground, out of the battle.
TEST(LongBattleTest, EverySpawnPointStandsJustAboveTheTerrain) {
  for (const char* scene : {"Battle_Plains", "Battle_Town"}) {
    SCOPED_TRACE(scene);
    TempDir data;
    Result<std::unique_ptr<LongBattle>> started = LongBattle::Start({.scene = scene}, data.path());
    ASSERT_TRUE(started) << started.error();
    LongBattle& battle = **started;
    const std::vector<Spawner_CS*> spawners = battle.world().FindObjectsOfType<Spawner_CS>();
    EXPECT_GE(spawners.size(), 10u);
    for (const Spawner_CS* spawner : spawners) {
      const Vector3 p = spawner->transform().position();
      const std::optional<float> ground = battle.TerrainHeight(p.x, p.z);
      ASSERT_TRUE(ground.has_value()) << spawner->gameObject().path() << " stands beyond the terrain";
      EXPECT_GE(p.y - *ground, 0.5f) << spawner->gameObject().path() << " at height " << p.y << ", ground " << *ground;
      EXPECT_LE(p.y - *ground, 3.0f) << spawner->gameObject().path() << " at height " << p.y << ", ground " << *ground;
    }
  }
}

}  // namespace
}  // namespace tb::test
