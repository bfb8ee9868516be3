/*
 * Writes the score numbers and starts one bar animation per update. The two bars have separate
 * generation counters, so their effects can overlap, while a newer effect on the same bar makes
 * the older one end after its next frame wait.
 */
#include "battle/KillCounter_CS.h"

#include <string>

#include "platform/math/MathUtil.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(KillCounter_CS)

void KillCounter_CS::VisitFields(FieldVisitor& v) {
  v.Field("friendBarImage", friendBarImage);
  v.Field("enemyBarImage", enemyBarImage);
  v.Field("goalText", goalText);
  v.Field("friendText", friendText);
  v.Field("enemyText", enemyText);
  v.Field("duration", duration);
  v.Field("alpha", alpha);
}

void KillCounter_CS::Awake() { instance = this; }

void KillCounter_CS::Start() {
  if (Image* bar = friendBarImage.get()) bar->SetFillAmount(0);
  if (Image* bar = enemyBarImage.get()) bar->SetFillAmount(0);
}

void KillCounter_CS::Update_KillCounter(bool isFriend, int goal, int countFriend, int countEnemy) {
  if (Text* t = goalText.get()) t->SetText(std::to_string(goal));
  if (Text* t = friendText.get()) t->SetText(std::to_string(countFriend));
  if (Text* t = enemyText.get()) t->SetText(std::to_string(countEnemy));
  // The casts keep the fraction: 3 of 10 gives 0.3, where integer division would give 0.
  if (isFriend)
    StartRoutine(Bar_Effect(false, float(countEnemy) / float(goal)));
  else
    StartRoutine(Bar_Effect(true, float(countFriend) / float(goal)));
}

Routine KillCounter_CS::Bar_Effect(bool friendBar, float target) {
  // A reference to the member, not a copy, so that the test after the wait sees a number taken by
  // a newer effect.
  int& counter = friendBar ? friendEffectID : enemyEffectID;
  const int generation = ++counter;
  Ref<Image>& barRef = friendBar ? friendBarImage : enemyBarImage;
  if (!barRef) co_return;
  Color color = barRef->color();
  float t = 0;
  while (t < duration) {
    Image* bar = barRef.get();
    if (!bar) co_return;
    const float share = Clamp01(t / duration);
    // Falls from full to target: with target 0.3, half the duration gives 1 + 0.5 * (0.3 - 1) =
    // 0.65.
    bar->SetFillAmount(1 + share * (target - 1));
    color.a = 1 + share * (alpha - 1);
    bar->SetColor(color);
    t += Time::deltaTime();
    co_await NextFrame();
    if (counter != generation) {
      // A newer effect took over this bar: leave it at this effect's target and end.
      if (Image* b = barRef.get()) b->SetFillAmount(target);
      co_return;
    }
  }
  if (Image* bar = barRef.get()) {
    bar->SetFillAmount(target);
    color.a = alpha;
    bar->SetColor(color);
  }
  // Reached only while this effect is still the bar's latest, so the reset cannot wipe out a newer
  // effect's number.
  counter = 0;
}

}  // namespace tb
