#pragma once
// Sits on a button that ends a stretch of play (the battle result's way back to the menu): its
// operation "Mark_Break" tells the advert pacing that the player has reached a natural break, so
// the next scene's interstitial may show (AdPacing decides).
#include "platform/object/Component.h"

namespace tb {

class AdvertBreak : public Component {
  TB_COMPONENT(AdvertBreak, Component)
 public:
  void Mark_Break();
};

}  // namespace tb
