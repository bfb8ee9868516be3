#pragma once
// The mission's score: per-spawn-point tallies and the losses of each side. The friendly side
// (relationship 0) wins as soon as the hostile side's losses reach requiredKillCount and loses
// as soon as its own do. The score manager runs the opening sequence ("Mission Start", music,
// start canvases; pause not allowed for its 4 s) and the ending sequence (spawners stopped,
// cease fire, "Mission Clear" or "Mission Failed", victory or defeat music, result canvases).
// The result pays nothing and changes no scene; a new mission is a new scene load.
// Scene singleton: the last one created is `instance`; it also publishes itself as the scene's
// ScoreLink, through which the damage component and the shells report.
#include <string>
#include <vector>

#include "battle/ScoreProp.h"
#include "damage/ScoreLink.h"
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Canvas;
class Message_Motion_CS;
class Spawner_CS;

class Score_Manager_CS : public Component, public ScoreLink {
  TB_COMPONENT(Score_Manager_CS, Component)
 public:
  // Per-scene values.
  int requiredKillCount = 10;  // losses that end the mission
  float killHight = -10;       // fall-out height; each tank's damage component takes it at its start
  Ref<Message_Motion_CS> messageScript;  // the message display (optional)
  std::string clearString = "Mission Clear";
  std::string failedString = "Mission Failed";
  std::string startString = "Mission Start";
  std::string gotFormat = "Got {0} pts";    // "{0}" is the cost of the enemy tank destroyed
  std::string lostFormat = "Lost {0} pts";  // ... of the friendly tank lost
  Color friendColor{0, 0, 1, 1};  // colour of friendly-side messages
  Color enemyColor{1, 0, 0, 1};   // colour of hostile-side messages
  bool ceaseFire = true;          // at the end, order every AI tank to cease fire
  std::vector<Ref<Canvas>> startCanvases;   // shown during the opening
  std::vector<Ref<Canvas>> resultCanvases;  // shown after the end

  // Run-time state.
  int friendTotalKilled = 0;  // losses of the friendly side
  int enemyTotalKilled = 0;   // losses of the hostile side
  bool isFinished = false;    // the mission has ended
  float startTime = 0;        // game time of the "Mission Start" message
  float battleSeconds = 0;    // game time from the start to the end of the mission
  struct Entry {
    Ref<Spawner_CS> spawner;
    ScoreProp score;
  };
  // Per-spawn-point tallies, in registration order.
  std::vector<Entry> tanksDictionary;

  static inline Ref<Score_Manager_CS> instance;

  void Awake() override;
  // Resets both kill counter bars to the goal and starts Opening_Effects.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // A spawner's tally (null when it never registered).
  ScoreProp* Find(const Spawner_CS* spawnerScript);

  // Registers a spawn point (Spawner_CS at its start) and adds it to the tank list.
  void Get_Spawner(Spawner_CS* spawnerScript);
  // The scene's fall-out height (killHight).
  float Get_Kill_Hight() const override { return killHight; }
  // Stores and shows a tank's durability (damage component at start, on damage and repair).
  void Update_Current_Durability(const Ref<Spawner_CS>& spwanerScript, float currentDurability,
                                 float initialDurability) override;
  // One more kill for the spawn point whose tank fired the destroying shell.
  void Update_Kills_Count(const Ref<Spawner_CS>& spwanerScript) override;
  // One more death of the spawn point's tank, and its cost to its side's losses.
  void Update_Killed_Count(const Ref<Spawner_CS>& spwanerScript) override;
  // One more shell fired, or struck home, by the spawn point's tanks (not after the end).
  void Update_Shots_Count(const Ref<Spawner_CS>& spwanerScript) override;
  void Update_Hits_Count(const Ref<Spawner_CS>& spwanerScript) override;
  // The player's spawn point's tally (null without one).
  const ScoreProp* PlayerScore() const;
  // The three above do nothing once isFinished is set, nor for a spawner that never registered.
  // Update_Total_Killed does not look at isFinished: it adds count to the losses of side
  // relationship (0 or 1; others add nothing), updates the kill counter and ends the mission
  // when a side's losses reach the required count (both at once is a victory), else shows
  // "Got N pts" or "Lost N pts". A mission ends once: a later decision changes no result.
  void Update_Total_Killed(int relationship, int count);

  // Timed routines (also started by name "Opening_Effects" and "Ending_Effects").
  Routine Opening_Effects();
  Routine Ending_Effects(bool hasWon);

 private:
  void ShowMessage(const std::string& text, float seconds, const Color& color);
  void ShowCanvases(const std::vector<Ref<Canvas>>& canvases, const char* field, bool show);
  void OrderCeaseFire();
};

}  // namespace tb
