#include "skins/SkinShopTabs.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(SkinShopTabs, .messages = {TB_MESSAGE(SkinShopTabs, Select), TB_MESSAGE(SkinShopTabs, Next),
                                               TB_MESSAGE(SkinShopTabs, Previous)})

void SkinShopTabs::VisitFields(FieldVisitor& v) {
  v.Field("pages", pages);
  v.Field("previews", previews);
  v.Field("tabImages", tabImages);
  v.Field("normalColor", normalColor);
  v.Field("selectedColor", selectedColor);
  v.Field("selected", selected);
  v.Field("turnSpeed", turnSpeed);
  v.Field("hideWhileOpen", hideWhileOpen);
}

void SkinShopTabs::OnEnable() {
  if (selected < 0 || selected >= Count()) selected = 0;
  Show();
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
  if (selected < 0 || size_t(selected) >= previews.size()) return;
  if (GameObject* preview = previews[size_t(selected)].get())
    preview->transform().Rotate(Vector3(0, turnSpeed * Time::unscaledDeltaTime(), 0), Space::World);
}

void SkinShopTabs::Select(int index) {
  if (index < 0 || index >= Count()) return;
  selected = index;
  Show();
}

void SkinShopTabs::Next() {
  if (Count() > 0) Select(selected + 1 >= Count() ? 0 : selected + 1);
}

void SkinShopTabs::Previous() {
  if (Count() > 0) Select(selected <= 0 ? Count() - 1 : selected - 1);
}

void SkinShopTabs::Show() {
  auto showOnly = [this](const std::vector<Ref<GameObject>>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (GameObject* go = list[i].get()) go->SetActive(int(i) == selected);
  };
  showOnly(pages);
  showOnly(previews);
  for (size_t i = 0; i < tabImages.size(); ++i)
    if (Image* image = tabImages[i].get()) image->SetColor(int(i) == selected ? selectedColor : normalColor);
}

}  // namespace tb
