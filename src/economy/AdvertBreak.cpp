/*
 * Forwards a button's click to AdPacing as a natural break, keeping no state.
 */
#include "economy/AdvertBreak.h"

#include "platform/ads/AdPacing.h"

namespace tb {

TB_DEFINE_COMPONENT(AdvertBreak, .messages = {TB_MESSAGE(AdvertBreak, Mark_Break)})

void AdvertBreak::Mark_Break() { AdPacing::MarkNaturalBreak(); }

}  // namespace tb
