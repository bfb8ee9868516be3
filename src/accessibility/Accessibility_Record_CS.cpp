/*
 * Declares the record as a component and names its fields for the visitor.
 */
#include "accessibility/Accessibility_Record_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Accessibility_Record_CS)

void Accessibility_Record_CS::VisitFields(FieldVisitor& v) {
  v.Field("baseFontSize", baseFontSize);
  v.Field("baseColor", baseColor);
  v.Field("side", side);
  v.Field("backing", backing);
  // This flag and addedOutline must travel with a clone made while an option is on; without them,
  // switching the option off would leave the clone's changed colour and added outline in place.
  v.Field("colorTouched", colorTouched);
  v.Field("hadOutline", hadOutline);
  v.Field("addedOutline", addedOutline);
  v.Field("baseOutlineColor", baseOutlineColor);
  v.Field("baseOutlineDistance", baseOutlineDistance);
  v.Field("hasSideColors", hasSideColors);
  v.Field("baseFriendColor", baseFriendColor);
  v.Field("baseEnemyColor", baseEnemyColor);
  v.Field("hasHitColors", hasHitColors);
  v.Field("baseGoodColor", baseGoodColor);
  v.Field("basePoorColor", basePoorColor);
}

}  // namespace tb
