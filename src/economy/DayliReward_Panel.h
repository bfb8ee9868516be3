#pragma once
// The daily reward window: its object is shown and hidden; Content receives the day tiles.
#include "platform/object/Component.h"

namespace tb {

class DayliReward_Panel : public Component {
  TB_COMPONENT(DayliReward_Panel, Component)
 public:
  // Per-scene value: the container of the tiles (this object when empty).
  Ref<Transform> Content;

  bool IsOpen() const;
  void Open();
  void Close();

  Transform& content() const;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
