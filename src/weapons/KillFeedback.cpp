/*
 * Polls the static kill counter each frame and turns a rise into sound, a trace event and a fading
 * message.
 */
#include "weapons/KillFeedback.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/log/Trace.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "weapons/Bullet_Nav_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(KillFeedback)

void KillFeedback::VisitFields(FieldVisitor& v) {
  v.Field("message", message);
  v.Field("sound", sound);
  v.Field("showSeconds", showSeconds);
}

void KillFeedback::Awake() {
  // The counter is static and outlives this object, so counting starts from its present value;
  // otherwise earlier kills would be announced again.
  kills_ = Bullet_Nav_CS::playerKills;
  if (!sound) sound = GetComponent<AudioSource>();
  if (Text* text = message.get()) text->gameObject().SetActive(false);
}

void KillFeedback::Update() {
  if (Bullet_Nav_CS::playerKills > kills_) {
    kills_ = Bullet_Nav_CS::playerKills;
    if (trace::Listening()) trace::Emit("player_kill", {{"kills", kills_}});
    if (AudioSource* source = sound.get()) source->Play();
    if (Text* text = message.get()) {
      text->gameObject().SetActive(true);
      // Restarting at 0 gives a kill during a showing message the full display time.
      shownFor_ = 0;
    }
  }
  Text* text = message.get();
  if (!text || shownFor_ < 0) return;
  shownFor_ += Time::unscaledDeltaTime();
  if (shownFor_ >= showSeconds) {
    text->gameObject().SetActive(false);
    shownFor_ = -1;
    return;
  }
  Color c = text->color();
  // With showSeconds 1.8, alpha stays clamped at 1 until 1.2 s and is 0.5 at 1.5 s.
  c.a = std::clamp(3 * (1 - shownFor_ / showSeconds), 0.0f, 1.0f);
  text->SetColor(c);
}

}  // namespace tb
