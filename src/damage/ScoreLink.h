#pragma once
// What the damage and the shells report to the scene's score manager (Score_Manager_CS, battle
// flow). The score manager derives from this next to Component and publishes itself when it is
// created (the last one created is the scene's); damage and weapons, which the battle flow builds
// on, never link against it. Every report names the tank by its spawn point (Spawner_CS), the
// tank's identity for scoring; a tank without a spawner reports nothing.
#include "platform/object/Component.h"

namespace tb {

class Spawner_CS;

class ScoreLink {
 public:
  // World height in metres below which a hull counts as lost (the damage control takes it at start).
  virtual float Get_Kill_Hight() const = 0;
  // The tank's durability changed: current (rounded up to a whole number) of initial hit points.
  virtual void Update_Current_Durability(const Ref<Spawner_CS>& spawner, float current, float initial) = 0;
  // The tank was destroyed (its side's losses grow).
  virtual void Update_Killed_Count(const Ref<Spawner_CS>& spawner) = 0;
  // A shell fired by this spawner's tank destroyed a tank.
  virtual void Update_Kills_Count(const Ref<Spawner_CS>& spawner) = 0;
  // This spawner's tank fired a shell; one of its shells struck a tank (the result's accuracy).
  // Optional for a listener: the default hears nothing.
  virtual void Update_Shots_Count(const Ref<Spawner_CS>& spawner) {}
  virtual void Update_Hits_Count(const Ref<Spawner_CS>& spawner) {}

  // The published score manager, or null when the scene has none (or it was removed).
  static ScoreLink* Manager();
  // Called by the score manager when it is created: owner is the component that implements link.
  static void Publish(Component& owner, ScoreLink& link);

 protected:
  ~ScoreLink() = default;

 private:
  static inline Ref<Component> owner_;
  static inline ScoreLink* link_ = nullptr;
};

}  // namespace tb
