/*
 * Passes lock commands from the four handlers and the Tab key to the player's aiming control. That
 * control is looked up afresh for every command and never stored, so a change of player tank needs
 * no update here. When the lookup finds nothing, the command is dropped silently.
 */
#include "weapons/Aiming_Lock_Buttons_CS.h"

#include "platform/input/Input.h"
#include "platform/input/KeyCodes.h"
#include "platform/object/World.h"
#include "weapons/Aiming_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Lock_Buttons_CS,
                    .messages = {TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Left),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Right),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Centre),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Off)})

namespace {
// Direction codes passed to Auto_Lock as plain integers, so they have to agree with the values it
// expects.
constexpr int kLeft = 0, kRight = 1, kCentre = 2;
}  // namespace

Aiming_Control_CS* Aiming_Lock_Buttons_CS::PlayerAiming() {
  World* world = World::CurrentOrNull();
  if (!world) return nullptr;
  Aiming_Control_CS* found = nullptr;
  // The loop does not stop at a match: with two matching controls in the list, the second is
  // returned.
  for (Aiming_Control_CS* aim : world->FindObjectsOfType<Aiming_Control_CS>())
    if (aim->isPlayer && !aim->isAI && aim->enabled() && !aim->isDestroyed()) found = aim;
  return found;
}

void Aiming_Lock_Buttons_CS::Update() {
  // GetKeyDown reports only the frame of the press, so holding Tab moves the lock once.
  if (!Input::GetKeyDown(KeyCode::Tab)) return;
  const bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
  if (Aiming_Control_CS* aim = PlayerAiming()) aim->Auto_Lock(shift ? kLeft : kRight);
}

void Aiming_Lock_Buttons_CS::Lock_Left() {
  if (Aiming_Control_CS* aim = PlayerAiming()) aim->Auto_Lock(kLeft);
}
void Aiming_Lock_Buttons_CS::Lock_Right() {
  if (Aiming_Control_CS* aim = PlayerAiming()) aim->Auto_Lock(kRight);
}
void Aiming_Lock_Buttons_CS::Lock_Centre() {
  if (Aiming_Control_CS* aim = PlayerAiming()) aim->Auto_Lock(kCentre);
}
void Aiming_Lock_Buttons_CS::Lock_Off() {
  if (Aiming_Control_CS* aim = PlayerAiming()) aim->Lock_Off();
}

}  // namespace tb
