/*
 * Keeps one list of helpers per side and periodically matches each side's AI tanks against the
 * other list. Helpers enter and leave through Receive_Helpers and Remove_From_List; Update paces
 * Give_Order, which runs Assign_Target once in each direction. Distance and the tank's own sight
 * check choose the target, and Set_Target hands it over. The same lists answer the TankListLink
 * queries.
 */
#include "ai/AI_Headquaters_CS.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "ai/AI_Control_CS.h"
#include "ai/AI_Helper_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(AI_Headquaters_CS,
                    .messages = {TB_MESSAGE(AI_Headquaters_CS, Receive_Helpers),
                                 TB_MESSAGE(AI_Headquaters_CS, Remove_From_List),
                                 TB_MESSAGE(AI_Headquaters_CS, Give_Order), TB_MESSAGE(AI_Headquaters_CS, Cease_Fire)})

void AI_Headquaters_CS::VisitFields(FieldVisitor& v) { v.Field("orderInterval", orderInterval); }

void AI_Headquaters_CS::Awake() {
  instance = this;
  TankListLink::Publish(*this, *this);
}

int AI_Headquaters_CS::Tank_Count(int side) const {
  if (side == 0) return int(friendlyTanksList.size());
  if (side == 1) return int(hostileTanksList.size());
  return 0;
}

// May return null for an index below Tank_Count, because the count includes entries whose helper
// or hull is gone. Removing a helper shifts later indices, so an index should not be kept.
Transform* AI_Headquaters_CS::Tank_Body(int side, int index) const {
  const std::vector<Ref<AI_Helper_CS>>* list = side == 0 ? &friendlyTanksList : side == 1 ? &hostileTanksList : nullptr;
  if (!list || index < 0 || index >= int(list->size())) return nullptr;
  const AI_Helper_CS* helper = (*list)[size_t(index)].get();
  return helper ? helper->bodyTransform.get() : nullptr;
}

void AI_Headquaters_CS::Update() { Count_Order_Interval(); }

void AI_Headquaters_CS::Receive_Helpers(AI_Helper_CS* helper) {
  if (!helper) return;
  const ID_Control_CS* hub = helper->idScript.get();
  if (!hub) {
    log::Warning("{}: AI_Helper_CS is not linked to a tank hub; it is not registered", helper->gameObject().path());
    return;
  }
  if (hub->relationship == 0) friendlyTanksList.emplace_back(helper);
  else if (hub->relationship == 1) hostileTanksList.emplace_back(helper);
}

void AI_Headquaters_CS::Remove_From_List(AI_Helper_CS* helper) {
  if (!helper) return;
  // Searches both lists instead of asking the hub for the side, so removal does not depend on the
  // hub still being there.
  for (auto* list : {&friendlyTanksList, &hostileTanksList}) {
    auto it = std::find_if(list->begin(), list->end(), [&](const Ref<AI_Helper_CS>& r) { return r.get() == helper; });
    if (it != list->end()) {
      list->erase(it);
      return;
    }
  }
}

void AI_Headquaters_CS::Count_Order_Interval() {
  orderCount += Time::deltaTime();
  if (orderCount > orderInterval) {
    orderCount = 0;
    Give_Order();
  }
}

void AI_Headquaters_CS::Give_Order() {
  Assign_Target(friendlyTanksList, hostileTanksList);
  Assign_Target(hostileTanksList, friendlyTanksList);
}

void AI_Headquaters_CS::Assign_Target(const std::vector<Ref<AI_Helper_CS>>& teamA,
                                      const std::vector<Ref<AI_Helper_CS>>& teamB) {
  // Index loops: a round never changes the lists, but a Set_Target may reach code that could.
  for (size_t i = 0; i < teamA.size(); ++i) {
    AI_Helper_CS* a = teamA[i].get();
    AI_Control_CS* ai = a ? a->aiScript.get() : nullptr;
    // A tank that sees its target keeps it; one whose target is out of sight can be given another
    // before its patience runs out.
    if (!ai || ai->noAttack || ai->detectFlag) continue;
    const Transform* ownHull = a->bodyTransform.get();
    if (!ownHull) continue;
    AI_Helper_CS* best = nullptr;
    float nearest = kInfinity;
    for (size_t j = 0; j < teamB.size(); ++j) {
      AI_Helper_CS* b = teamB[j].get();
      Transform* hull = b ? b->bodyTransform.get() : nullptr;
      if (!hull || hull->root().gameObject().CompareTag(tags::Finish)) continue;
      const float d = glm::length(hull->position() - ownHull->position());
      // The cheap distance tests come before the sight check. With visible enemies at 80, 120 and
      // 60 m and a radius of 512, only those at 80 and 60 are checked, and 60 wins. Since nearest
      // changes only after a successful check, a hidden tank at 80 would not rule out the one at
      // 120.
      if (d > nearest || d > ai->visibilityRadius) continue;
      if (ai->Check_for_Assigning(b)) {
        best = b;
        nearest = d;
      }
    }
    // Finding nobody leaves the current target alone; giving it up is the AI's own decision.
    if (best) ai->Set_Target(best);
  }
}

void AI_Headquaters_CS::Cease_Fire() {
  for (auto* list : {&friendlyTanksList, &hostileTanksList})
    for (size_t i = 0; i < list->size(); ++i)
      if (AI_Helper_CS* helper = (*list)[i].get())
        if (AI_Control_CS* ai = helper->aiScript.get()) ai->Cease_Fire();
}

}  // namespace tb
