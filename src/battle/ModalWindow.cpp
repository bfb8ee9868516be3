/*
 * Two lists shared by all windows drive the blocking: the windows now shown and the overlays
 * blocked at some time. Enabling, disabling or destroying a window updates its shown_ flag and
 * ends in Apply, which works out each overlay's state afresh from the lists, so no block counts
 * have to be kept in balance.
 */
#include "battle/ModalWindow.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace tb {

TB_DEFINE_COMPONENT(ModalWindow)

namespace {
// Every window of the scene that has been shown, and the overlays any of them has ever blocked
// (to let them go again once no shown window lists them).
std::vector<Ref<ModalWindow>>& Shown() {
  static std::vector<Ref<ModalWindow>> shown;
  return shown;
}
std::vector<Ref<GameObject>>& Touched() {
  static std::vector<Ref<GameObject>> touched;
  return touched;
}
}  // namespace

void ModalWindow::VisitFields(FieldVisitor& v) {
  v.Field("blockWhileShown", blockWhileShown);
  v.Field("hideWhileShown", hideWhileShown);
}

void ModalWindow::ShowHidden(bool show) {
  // A window that lists its own object is skipped, as it would otherwise switch itself off while
  // being enabled.
  for (const Ref<GameObject>& ref : hideWhileShown)
    if (GameObject* go = ref.get(); go && go != &gameObject()) go->SetActive(show);
}

void ModalWindow::OnEnable() {
  shown_ = true;
  Shown().emplace_back(this);
  // Each overlay is remembered once, however many windows list it or however often they open.
  for (const Ref<GameObject>& ref : blockWhileShown)
    if (GameObject* go = ref.get(); go && std::none_of(Touched().begin(), Touched().end(),
                                                        [go](const Ref<GameObject>& t) { return t.get() == go; }))
      Touched().emplace_back(go);
  ShowHidden(false);
  Apply();
}

void ModalWindow::OnDisable() {
  // The flag must be cleared before Apply, which drops windows from the list by it.
  shown_ = false;
  ShowHidden(true);
  Apply();
}

void ModalWindow::OnDestroy() {
  shown_ = false;
  Apply();
}

bool ModalWindow::IsBlocked(const GameObject& go) {
  for (const Ref<ModalWindow>& ref : Shown()) {
    const ModalWindow* w = ref.get();
    if (!w || !w->shown_) continue;
    for (const Ref<GameObject>& b : w->blockWhileShown)
      if (b.get() == &go) return true;
  }
  return false;
}

void ModalWindow::Apply() {
  // The lists are static and outlive a scene, so entries whose object is gone are purged here
  // along with hidden windows.
  std::erase_if(Shown(), [](const Ref<ModalWindow>& w) { return !w || !w->shown_; });
  // After this purge the loop can use each overlay without a null check.
  std::erase_if(Touched(), [](const Ref<GameObject>& g) { return !g; });
  for (const Ref<GameObject>& ref : Touched()) {
    GameObject* go = ref.get();
    CanvasGroup* group = go->GetComponent<CanvasGroup>();
    if (!group) group = go->AddComponent<CanvasGroup>();
    // An overlay listed by two shown windows stays dimmed when one closes and is released when the
    // second does.
    const bool blocked = IsBlocked(*go);
    group->alpha = blocked ? kDimmedAlpha : 1;
    group->interactable = !blocked;
    group->blocksRaycasts = !blocked;
  }
}

}  // namespace tb
