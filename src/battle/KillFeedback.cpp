/*
 * Polls the player's score record every frame and, when its kill count has risen above the last
 * count seen, plays a sound and shows a message. The same Update then ages that message, fades it
 * and hides it, with shownFor_ as both clock and on/off mark.
 */
#include "battle/KillFeedback.h"

#include <algorithm>

#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Trace.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(KillFeedback)

void KillFeedback::VisitFields(FieldVisitor& v) {
  v.Field("message", message);
  v.Field("sound", sound);
  v.Field("showSeconds", showSeconds);
}

void KillFeedback::Awake() {
  if (!sound) sound = GetComponent<AudioSource>();
  if (Text* text = message.get()) text->gameObject().SetActive(false);
}

Spawner_CS* KillFeedback::PlayerSpawner() {
  // The search runs only while the cached reference is empty, so a player spawner that appears
  // later is still picked up.
  if (!player_)
    if (World* world = World::CurrentOrNull())
      for (Spawner_CS* spawner : world->FindObjectsOfType<Spawner_CS>())
        if (spawner->isPlayer) player_ = spawner;
  return player_.get();
}

void KillFeedback::Update() {
  Score_Manager_CS* score = Score_Manager_CS::instance.get();
  Spawner_CS* spawner = PlayerSpawner();
  const ScoreProp* prop = score && spawner ? score->Find(spawner) : nullptr;
  // Comparing with the last count seen gives one feedback per rise: going from 2 to 4 within a
  // frame plays the sound once.
  if (prop && prop->killsCount > kills_) {
    kills_ = prop->killsCount;
    if (trace::Listening()) trace::Emit("player_kill", {{"kills", kills_}});
    if (AudioSource* source = sound.get()) source->Play();
    if (Text* text = message.get()) {
      text->gameObject().SetActive(true);
      shownFor_ = 0;
    }
  }
  Text* text = message.get();
  // A negative shownFor_ means that no message is running.
  if (!text || shownFor_ < 0) return;
  // Real time, so the message also fades while the time scale is 0.
  shownFor_ += Time::unscaledDeltaTime();
  // Leaving here when showSeconds is zero or less also keeps the division below on a positive
  // number.
  if (shownFor_ >= showSeconds) {
    text->gameObject().SetActive(false);
    shownFor_ = -1;
    return;
  }
  Color c = text->color();
  // Opaque for the first two thirds, then a linear fade: with showSeconds 3, opacity is 1 until 2
  // s and 0.5 at 2.5 s.
  c.a = std::clamp(3 * (1 - shownFor_ / showSeconds), 0.0f, 1.0f);
  text->SetColor(c);
}

}  // namespace tb
