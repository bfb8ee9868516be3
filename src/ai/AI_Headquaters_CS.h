#pragma once
// The scene's headquarters of the computer players. Every tank that takes part in targeting
// carries an AI_Helper_CS, which registers here by side; every orderInterval seconds the
// headquarters gives each idle AI tank of either side the nearest enemy tank its eye can see
// within its visibility radius, and the AI's own perception takes over from there. At the end of
// a mission it orders every AI tank to cease fire.
//
// The two lists are also the candidates of the player's target locking, which reaches them
// through TankListLink (the headquarters publishes itself there when it is created).
//
// Lifetime: one per scene; `instance` names the last one created and reads as absent once it is
// removed. The lists hold weak references; a removed helper takes itself out.
#include <vector>

#include "platform/object/Component.h"
#include "weapons/TankListLink.h"

namespace tb {

class AI_Helper_CS;

class AI_Headquaters_CS : public Component, public TankListLink {
  TB_COMPONENT(AI_Headquaters_CS, Component)
 public:
  // The headquarters of the running scene (the last one created).
  static inline Ref<AI_Headquaters_CS> instance;

  // Per-scene value.
  float orderInterval = 2.0f;  // seconds between assignment rounds

  // Run-time state.
  float orderCount = 0;                           // seconds since the last round
  std::vector<Ref<AI_Helper_CS>> friendlyTanksList;  // relationship 0, in registration order
  std::vector<Ref<AI_Helper_CS>> hostileTanksList;   // relationship 1, in registration order

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  // Registers a tank by its hub's relationship (0 friendly, 1 hostile, others ignored; no
  // duplicate check).
  void Receive_Helpers(AI_Helper_CS* helperScript);
  // Removes the first occurrence from its side's list.
  void Remove_From_List(AI_Helper_CS* helperScript);
  // Each frame: paces the rounds.
  void Count_Order_Interval();
  // One assignment round: friendly AI tanks get hostile targets, then the other way round.
  void Give_Order();
  // Gives each idle AI tank of teamA (no noAttack, its target not seen now) the nearest visible
  // tank of teamB within its visibility radius; at equal distance the later one in the list.
  void Assign_Target(const std::vector<Ref<AI_Helper_CS>>& teamA, const std::vector<Ref<AI_Helper_CS>>& teamB);
  // Every AI tank stops attacking for good and gets no target again.
  void Cease_Fire();

  // TankListLink: side 0 friendlyTanksList, side 1 hostileTanksList.
  int Tank_Count(int side) const override;
  Transform* Tank_Body(int side, int index) const override;
};

}  // namespace tb
