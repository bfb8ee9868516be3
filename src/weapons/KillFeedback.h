#pragma once
// Tells the player that a shell of theirs destroyed a tank: each kill by the player's gun
// (Bullet_Nav_CS::playerKills) plays this object's sound (a clip of its own, louder than a shot)
// and shows the "destroyed" message for showSeconds, fading out over its last third. The trace
// records each as a "player_kill" event.
#include "platform/object/Component.h"

namespace tb {

class AudioSource;
class Text;

class KillFeedback : public Component {
  TB_COMPONENT(KillFeedback, Component)
 public:
  // Per-scene values, each may be absent.
  Ref<Text> message;
  Ref<AudioSource> sound;  // the AudioSource on this object when left empty
  float showSeconds = 1.8f;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

 private:
  int kills_ = 0;  // the player's kills already told
  float shownFor_ = -1;  // seconds the message has shown; below 0 while hidden
};

}  // namespace tb
