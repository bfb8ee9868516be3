#pragma once
// What the accessibility options changed on one object, added by AccessibilitySystem the first
// time it treats the object: the authored values it restores and scales from. Its fields are
// declared so that a copy of the object (a template row cloned at run time) keeps the authored
// values rather than taking the changed ones as its own.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Accessibility_Record_CS : public Component {
  TB_COMPONENT(Accessibility_Record_CS, Component)
 public:
  // The graphic on the object (Text or Image).
  int baseFontSize = 0;              // 0: no text
  Color baseColor{1, 1, 1, 1};
  int side = -1;                     // -1 none, 0 friend colour, 1 enemy colour
  bool backing = false;              // a dark panel behind texts
  bool colorTouched = false;         // the colour was changed from the authored one
  // Its Outline, as authored, or one the options added.
  bool hadOutline = false;
  bool addedOutline = false;
  Color baseOutlineColor{0, 0, 0, 0.5f};
  Vector2 baseOutlineDistance{1, -1};
  // Side colours held by a component of the object (markers, score messages).
  bool hasSideColors = false;
  Color baseFriendColor{0, 0, 1, 1};
  Color baseEnemyColor{1, 0, 0, 1};
  // Good and poor hit colours of the armour preview.
  bool hasHitColors = false;
  Color baseGoodColor{0, 1, 0, 1};
  Color basePoorColor{1, 1, 0, 1};

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
