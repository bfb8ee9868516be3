/*
 * Turns what happens to the player's tank into gamepad rumble. LateUpdate looks for a player's
 * tank at intervals and hands it to Follow, which records its state; later frames compare the
 * present state with that record and ask Request for a rumble on a hit, a shot or destruction. A
 * dead or withdrawn tank is let go, which starts the search again.
 */
#include "replay/GamepadRumble.h"

#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "damage/Damage_Control_CS.h"
#include "platform/input/InputSystem.h"
#include "platform/object/World.h"
#include "platform/storage/KeyValueStore.h"
#include "weapons/Fire_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(GamepadRumble)

namespace {
// Without a player's tank the scene is searched again after this many frames.
constexpr int kSearchInterval = 20;
}  // namespace

// A missing setting reads as 1, so rumble is on until it is turned off.
bool GamepadRumble::enabled() { return KeyValueStore::Instance().GetInt(kOptionKey, 1) != 0; }
void GamepadRumble::SetEnabled(bool on) { KeyValueStore::Instance().SetInt(kOptionKey, on ? 1 : 0); }

void GamepadRumble::Follow(ID_Control_CS* hub) {
  player_ = hub;
  GameObject& root = hub->gameObject();
  fire_ = root.GetComponentInChildren<Fire_Control_CS>(true);
  damage_ = root.GetComponent<Damage_Control_CS>();
  // The present state becomes the baseline, so starting to follow causes no rumble by itself.
  wasLoaded_ = fire_ && fire_->isLoaded;
  lastDurability_ = damage_ ? damage_->currentDurability : 0;
  wasDead_ = damage_ && damage_->isDead;
}

void GamepadRumble::LateUpdate() {
  ID_Control_CS* hub = player_.get();
  if (!hub || !hub->isPlayer || (!damage_ && !fire_)) {
    player_.Reset();
    // From 20, this skips 20 frames and searches on the 21st.
    if (searchWait_-- > 0) return;
    searchWait_ = kSearchInterval;
    for (ID_Control_CS* candidate : World::Current().FindObjectsOfType<ID_Control_CS>()) {
      if (!candidate->isPlayer || candidate->gameObject().CompareTag(tags::Finish)) continue;
      const Damage_Control_CS* damage = candidate->gameObject().GetComponent<Damage_Control_CS>();
      // With a damage component the tank must be alive; without one it must at least have a gun to
      // follow.
      if (damage ? damage->isDead : !candidate->gameObject().GetComponentInChildren<Fire_Control_CS>(true)) continue;
      Follow(candidate);
      break;
    }
    return;
  }
  if (Damage_Control_CS* damage = damage_.get()) {
    // Falling durability is a hit: 100 to 80 rumbles, while a rise only moves the baseline.
    if (damage->isDead) Request(kDestroyed);
    else if (damage->currentDurability < lastDurability_) Request(kHit);
    wasDead_ = damage->isDead;
    lastDurability_ = damage->currentDurability;
  }
  if (Fire_Control_CS* fire = fire_.get()) {
    // Going from loaded to unloaded is taken as a shot. wasDead_ already holds this frame's value,
    // so a dying tank rumbles only for its destruction.
    if (wasLoaded_ && !fire->isLoaded && !wasDead_) Request(kFire);
    wasLoaded_ = fire->isLoaded;
  }
  // A destroyed tank, or one taken off the field, is let go: a respawn is another tank.
  if (wasDead_ || hub->gameObject().CompareTag(tags::Finish)) player_.Reset();
}

void GamepadRumble::Request(const RumbleStrength& s) {
  if (!enabled()) return;
  if (InputSystem* input = World::Current().GetSystem<InputSystem>()) input->Rumble(s.low, s.high, s.milliseconds);
}

}  // namespace tb
