/*
 * Adds to the tab group a preview model that follows the selection and a set of objects kept
 * hidden while the shop is open. OnEnable notes in hidden_ only what it switched off itself, and
 * OnDisable switches exactly those back on, so objects that were already off stay off.
 */
#include "skins/SkinShopTabs.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(SkinShopTabs)

void SkinShopTabs::VisitFields(FieldVisitor& v) {
  TabGroup::VisitFields(v);
  v.Field("previews", previews);
  v.Field("turnSpeed", turnSpeed);
  v.Field("hideWhileOpen", hideWhileOpen);
}

void SkinShopTabs::OnEnable() {
  TabGroup::OnEnable();
  for (const Ref<GameObject>& ref : hideWhileOpen) {
    GameObject* go = ref.get();
    if (!go || !go->activeSelf()) continue;
    go->SetActive(false);
    hidden_.emplace_back(go);
  }
}

void SkinShopTabs::OnDisable() {
  for (const Ref<GameObject>& ref : previews)
    if (GameObject* go = ref.get()) go->SetActive(false);
  for (const Ref<GameObject>& ref : hidden_)
    if (GameObject* go = ref.get()) go->SetActive(true);
  hidden_.clear();
}

void SkinShopTabs::Update() {
  // There may be fewer previews than pages; a selection without one turns nothing.
  if (selected < 0 || size_t(selected) >= previews.size()) return;
  // At 30 degrees per second a full turn takes 12 seconds.
  if (GameObject* preview = previews[size_t(selected)].get())
    preview->transform().Rotate(Vector3(0, turnSpeed * Time::unscaledDeltaTime(), 0), Space::World);
}

void SkinShopTabs::Show() {
  TabGroup::Show();
  for (size_t i = 0; i < previews.size(); ++i)
    if (GameObject* go = previews[i].get()) go->SetActive(int(i) == selected);
}

}  // namespace tb
