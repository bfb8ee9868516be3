#pragma once
// The score display: two progress bars (the friendly side's score, which is the hostile side's
// losses, and the hostile side's score) with the numbers and the mission's required count. A
// bar that changes flashes full and opaque and settles at its new fill and rest opacity within
// `duration` seconds of game time. Scene singleton: the last one created is `instance`.
#include "platform/object/Component.h"

namespace tb {

class Image;
class Text;

class KillCounter_CS : public Component {
  TB_COMPONENT(KillCounter_CS, Component)
 public:
  // Per-scene values.
  Ref<Image> friendBarImage;  // filled images
  Ref<Image> enemyBarImage;
  Ref<Text> goalText;
  Ref<Text> friendText;
  Ref<Text> enemyText;
  float duration = 0.5f;  // seconds of the bar effect
  float alpha = 0.5f;     // bar opacity at rest

  // Run-time state: generation of each bar's running effect, 0 when none runs.
  int friendEffectID = 0;
  int enemyEffectID = 0;

  static inline Ref<KillCounter_CS> instance;

  void Awake() override;
  // Both bars empty.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Shows goal, countFriend and countEnemy; then runs the bar effect on the hostile bar towards
  // countEnemy / goal when isFriend, else on the friendly bar towards countFriend / goal.
  void Update_KillCounter(bool isFriend, int goal, int countFriend, int countEnemy);
  // Timed routine: one bar's effect (see the class comment).
  Routine Bar_Effect(bool friendBar, float target);
};

}  // namespace tb
