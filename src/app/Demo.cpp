/*
 * Chooses the demo's scene and, after each frame, decides whether a progress line is due. Tanks
 * are counted afresh for each line, while the losses and the result come from the score manager. A
 * scene without one still gets lines but no result, so the caller needs a limit of its own to
 * stop.
 */
#include "app/Demo.h"

#include <cstdio>

#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/object/World.h"
#include "platform/scenes/SceneManager.h"
#include "platform/time/Time.h"

namespace tb {

std::string Demo::SceneFor(const SceneManager& scenes) {
  for (const char* name : {"Battle_Plains", "Battle_Town", "Battle_Training"})
    if (scenes.BuildIndexOf(name) >= 0) return name;
  return scenes.NameAt(0);
}

bool Demo::AfterFrame() {
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  const bool finished = score && score->isFinished;
  // A finished battle is reported at once instead of at the next ten-second mark.
  if (Time::timeAsDouble() < nextReport_ && !finished) return false;
  nextReport_ += 10;
  int alive[2] = {0, 0};
  for (ID_Control_CS* hub : World::Current().FindObjectsOfType<ID_Control_CS>()) {
    if (hub->gameObject().CompareTag(tags::Finish)) continue;
    // The side doubles as the array index, so other values must be kept out.
    if (hub->relationship == 0 || hub->relationship == 1) ++alive[hub->relationship];
  }
  const int minutes = int(Time::timeAsDouble()) / 60, seconds = int(Time::timeAsDouble()) % 60;
  if (score) {
    std::printf("demo %2d:%02d  friends alive %d, enemies alive %d, losses %d : %d (of %d)\n", minutes, seconds,
                alive[0], alive[1], score->friendTotalKilled, score->enemyTotalKilled, score->requiredKillCount);
  } else {
    std::printf("demo %2d:%02d  tanks alive: %d friendly, %d hostile\n", minutes, seconds, alive[0], alive[1]);
  }
  if (finished) {
    const bool won = score->enemyTotalKilled >= score->requiredKillCount;
    std::printf("demo result: %s after %d:%02d\n", won ? "Mission Clear (the player's side won)" : "Mission Failed", minutes,
                seconds);
  }
  std::fflush(stdout);
  return finished;
}

}  // namespace tb
