#pragma once
// Gamepad rumble for the player's tank: a short, light buzz when it fires, a medium one when a
// shell strikes it and a long, strong one when it is destroyed. It watches the player's tank (the
// live tank whose hub has isPlayer) after every frame's updates: a gun that was loaded and is now
// reloading has fired; a durability that fell has been hit; a damage control that turned dead
// has been destroyed (which takes the place of the hit that did it). The requests go to the
// input system's Rumble, which is a no-op without a gamepad; nothing is asked while the option
// "rumble" of the key-value store (1 on, the default; 0 off) is off.
//
// The program keeps one on a persistent object; it holds no per-scene values.
#include "platform/object/Component.h"

namespace tb {

class Damage_Control_CS;
class Fire_Control_CS;
class ID_Control_CS;

struct RumbleStrength {
  float low;         // heavy motor, 0..1
  float high;        // light motor, 0..1
  int milliseconds;
};

class GamepadRumble : public Component {
  TB_COMPONENT(GamepadRumble, Component)
 public:
  static constexpr RumbleStrength kFire{0.15f, 0.4f, 120};
  static constexpr RumbleStrength kHit{0.55f, 0.5f, 280};
  static constexpr RumbleStrength kDestroyed{1.0f, 0.9f, 900};
  // Persistent key of the option.
  static constexpr const char* kOptionKey = "rumble";

  static bool enabled();
  static void SetEnabled(bool on);

  void LateUpdate() override;

 private:
  void Follow(ID_Control_CS* hub);
  void Request(const RumbleStrength& s);

  Ref<ID_Control_CS> player_;
  Ref<Fire_Control_CS> fire_;
  Ref<Damage_Control_CS> damage_;
  bool wasLoaded_ = false;
  float lastDurability_ = 0;
  bool wasDead_ = false;
  int searchWait_ = 0;  // frames until the next search for the player's tank
};

}  // namespace tb
