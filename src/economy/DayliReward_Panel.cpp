/*
 * Opens and closes the reward window by switching its own object's active flag, which is also the
 * only record of whether it is open.
 */
#include "economy/DayliReward_Panel.h"

namespace tb {

TB_DEFINE_COMPONENT(DayliReward_Panel, .messages = {TB_MESSAGE(DayliReward_Panel, Open), TB_MESSAGE(DayliReward_Panel, Close)})

void DayliReward_Panel::VisitFields(FieldVisitor& v) { v.Field("Content", Content); }

bool DayliReward_Panel::IsOpen() const { return gameObject().activeSelf(); }
void DayliReward_Panel::Open() { gameObject().SetActive(true); }
void DayliReward_Panel::Close() { gameObject().SetActive(false); }

// Falls back to the panel's own transform, so callers get a valid container even when Content is
// empty.
Transform& DayliReward_Panel::content() const { return Content ? *Content : transform(); }

}  // namespace tb
