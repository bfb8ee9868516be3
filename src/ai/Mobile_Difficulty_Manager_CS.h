#pragma once
// Weakens the hostile side once per scene load: when it is created (before any spawn point
// starts) it scales the durability, top speed and attack force of every hostile spawn point
// (Spawner_CS with relationship 1) of the scene, so every tank those spawners create has the
// scaled values; then it removes itself.
//
// The spawn points belong to the battle flow, which builds on the AI: they are found by class
// name and their values reached through their field declarations ("relationship",
// "durability", "maxSpeed", "attackForce").
#include "platform/object/Component.h"

namespace tb {

class Mobile_Difficulty_Manager_CS : public Component {
  TB_COMPONENT(Mobile_Difficulty_Manager_CS, Component)
 public:
  // Per-scene values.
  float durabilityMultiplier = 0.75f;
  float speedMultiplier = 1.0f;
  float attackMultiplier = 0.75f;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;

  // Scales the hostile spawners of the scene; returns how many were scaled.
  int Adjust_Difficulty();
};

}  // namespace tb
