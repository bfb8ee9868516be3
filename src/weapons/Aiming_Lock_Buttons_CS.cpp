/*
 * Passes the lock buttons and the Tab key on to the player's aiming control and shows the controls
 * that apply at the moment. Update works in a fixed order: it renews its cached control, handles
 * the key, lets go of a lost target, and only then derives visibility from the state that results.
 * The button handlers skip the cache and look the control up on each press, so a press with no
 * player tank does nothing.
 */
#include "weapons/Aiming_Lock_Buttons_CS.h"

#include "core/Tags.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCodes.h"
#include "platform/object/World.h"
#include "platform/ui/CanvasGroup.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/TankListLink.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Lock_Buttons_CS,
                    .messages = {TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Left),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Right),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Centre),
                                 TB_MESSAGE(Aiming_Lock_Buttons_CS, Lock_Off)})

namespace {
constexpr int kLeft = 0, kRight = 1, kCentre = 2;

// Alpha alone would leave an invisible group still taking touches, so the three settings change
// together. The group's object stays active.
void Show(CanvasGroup* group, bool shown) {
  if (!group) return;
  group->alpha = shown ? 1.0f : 0.0f;
  group->interactable = shown;
  group->blocksRaycasts = shown;
}
}  // namespace

void Aiming_Lock_Buttons_CS::VisitFields(FieldVisitor& v) {
  v.Field("cycleControls", cycleControls);
  v.Field("releaseControl", releaseControl);
  v.Field("lockHint", lockHint);
}

Aiming_Control_CS* Aiming_Lock_Buttons_CS::PlayerAiming() {
  World* world = World::CurrentOrNull();
  if (!world) return nullptr;
  Aiming_Control_CS* found = nullptr;
  // The loop runs on after a match, so when several controls qualify the later one in the list
  // wins.
  for (Aiming_Control_CS* aim : world->FindObjectsOfType<Aiming_Control_CS>())
    if (aim->isPlayer && !aim->isAI && aim->enabled() && !aim->isDestroyed()) found = aim;
  return found;
}

bool Aiming_Lock_Buttons_CS::AnyTarget(const Aiming_Control_CS& aiming) {
  const TankListLink* headquarters = TankListLink::Headquarters();
  if (!headquarters) return false;
  // Side 0 looks for enemies in list 1; any other side, such as 1 or 2, looks in list 0.
  const int side = aiming.thisRelationship == 0 ? 1 : 0;
  for (int i = 0, n = headquarters->Tank_Count(side); i < n; ++i)
    if (Transform* hull = headquarters->Tank_Body(side, i); hull && !hull->root().gameObject().CompareTag(tags::Finish))
      return true;
  return false;
}

void Aiming_Lock_Buttons_CS::Update() {
  // The scan over all objects runs only when the cached control is gone, disabled or destroyed,
  // but then every frame until one is found.
  if (Aiming_Control_CS* cached = player_.get(); !cached || !cached->enabled() || cached->isDestroyed()) player_ = PlayerAiming();
  Aiming_Control_CS* aim = player_.get();
  if (aim && Input::GetKeyDown(KeyCode::Tab)) {
    const bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
    aim->Auto_Lock(shift ? kLeft : kRight);
  }
  // The aiming control drops a destroyed target at its physics step and keeps aiming at the
  // point where it was; the player's lock lets go of it instead.
  if (aim && aim->mode == 2 && !aim->targetTransform) aim->Lock_Off();
  // Read after the key and the release above, so a lock dropped in this frame hides its button in
  // the same frame.
  const bool locked = aim && aim->mode == 2 && aim->targetTransform;
  const bool lockable = aim && AnyTarget(*aim);
  Show(cycleControls.get(), lockable);
  Show(releaseControl.get(), locked);
  // With no enemy left the hint is hidden too, although nothing is locked. SetActive is called
  // only on a change.
  if (GameObject* hint = lockHint.get(); hint && hint->activeSelf() != (lockable && !locked)) hint->SetActive(lockable && !locked);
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
