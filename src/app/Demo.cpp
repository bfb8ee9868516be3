/*
 * Watches a running battle from outside: after each frame it reads the score and the tanks' hubs
 * and prints, changing nothing in the World. Two members gate AfterFrame, nextReport_ for the pace
 * and explained_ for the one-time introduction, so the same Demo object has to serve the whole
 * session. Its return value ends the caller's frame loop.
 */
#include "app/Demo.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/object/World.h"
#include "platform/scenes/SceneManager.h"
#include "platform/time/Time.h"

namespace tb {

Demo::DataFolder::DataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tank-battle-demo-XXXXXX").string();
  // mkdtemp writes the final name over the X's in pattern. If it fails, path_ stays empty, which
  // the caller and the destructor both take as no folder.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

Demo::DataFolder::~DataFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string Demo::SceneFor(const SceneManager& scenes) {
  for (const char* name : {"Battle_Plains", "Battle_Town", "Battle_Training"})
    if (scenes.BuildIndexOf(name) >= 0) return name;
  return scenes.NameAt(0);
}

bool Demo::AfterFrame() {
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  // A scene without a score never counts as finished; only the caller's own limits end such a run.
  const bool finished = score && score->isFinished;
  // A finished battle does not wait for the report time: its result prints in the same call that
  // sees it.
  if (Time::timeAsDouble() < nextReport_ && !finished) return false;
  int alive[2] = {0, 0};
  for (ID_Control_CS* hub : World::Current().FindObjectsOfType<ID_Control_CS>()) {
    if (hub->gameObject().CompareTag(tags::Finish)) continue;
    if (hub->relationship == 0 || hub->relationship == 1) ++alive[hub->relationship];
  }
  // The first line waits until the spawn points have put their tanks out (a few frames).
  if (!explained_ && !finished && (alive[0] == 0 || alive[1] == 0) && Time::timeAsDouble() < 10) return false;
  // Counted from this report, not from the planned time: a first line at 0.3 s puts the next at
  // 10.3 s.
  nextReport_ = Time::timeAsDouble() + 10;
  if (!explained_) {
    explained_ = true;
    const SceneManager* scenes = SceneManager::Instance();
    std::printf("demo: %s; the computer drives every tank but the player's own, which waits at its start.\n"
                "demo: \"friends\" are the player's side, \"enemies\" the other side; \"losses A : B\" counts the\n"
                "demo: tanks each side has lost (friends : enemies); the side that first loses %d loses the battle.\n",
                scenes ? scenes->activeScene().name.c_str() : "the battle",
                score ? score->requiredKillCount : 0);
  }
  // Fractions are cut off: 125.7 s prints as 2:05.
  const int minutes = int(Time::timeAsDouble()) / 60, seconds = int(Time::timeAsDouble()) % 60;
  if (score) {
    std::printf("demo %2d:%02d  friends in action %d, enemies in action %d, losses %d : %d (of %d)\n", minutes, seconds,
                alive[0], alive[1], score->friendTotalKilled, score->enemyTotalKilled, score->requiredKillCount);
  } else {
    std::printf("demo %2d:%02d  tanks in action: %d friendly, %d hostile\n", minutes, seconds, alive[0], alive[1]);
  }
  if (finished) {
    // finished implies a score, so the pointer is not null here.
    const bool won = score->enemyTotalKilled >= score->requiredKillCount;
    std::printf("demo result: %s after %d:%02d\n",
                won ? "Mission Clear (the player's side won)" : "Mission Failed (the enemies won)", minutes, seconds);
  }
  // When stdout is a pipe or a file it is buffered in blocks, and without the flush the progress
  // lines would show up late.
  std::fflush(stdout);
  return finished;
}

void Demo::PrintHowToPlay() {
  std::printf("demo: to play yourself, run `make run` (or build/src/app/tank-battle) where there is a display:\n"
              "demo: a window opens on the menu; drive with W/A/S/D, fire with F, lock a target with Tab.\n");
  std::fflush(stdout);
}

}  // namespace tb
