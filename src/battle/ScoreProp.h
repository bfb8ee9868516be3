#pragma once
// The score of one spawn point (run-time state, created when the spawner registers).

namespace tb {

struct ScoreProp {
  float currentDurability = 0;  // last reported durability of its tank
  int killsCount = 0;           // tanks destroyed by its tanks
  int killedCount = 0;          // times its tank was destroyed
  int shotsCount = 0;           // shells its tanks fired
  int hitsCount = 0;            // of those, shells that struck a tank
};

}  // namespace tb
