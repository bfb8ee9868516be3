/*
 * Keeps the wish to show the card in wanted_ and derives the card's active state from it. Start
 * loads the wish from the store, Open and Close change it, and Apply, also run each frame, weighs
 * it against the windows in hideWhileOpen.
 */
#include "battle/HintScreen.h"

#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"

namespace tb {

TB_DEFINE_COMPONENT(HintScreen, .messages = {TB_MESSAGE(HintScreen, Open), TB_MESSAGE(HintScreen, Close)})

void HintScreen::VisitFields(FieldVisitor& v) {
  v.Field("card", card);
  v.Field("storeKey", storeKey);
  v.Field("helpButton", helpButton);
  v.Field("hideWhileOpen", hideWhileOpen);
}

GameObject& HintScreen::CardObject() const { return card ? *card : gameObject(); }

void HintScreen::Start() {
  wanted_ = KeyValueStore::Instance().GetInt(storeKey, 0) == 0;
  if (!helpButton.empty()) {
    GameObject* object = World::Current().FindObject(helpButton);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button) {
      log::Warning("{}: HintScreen finds no Button '{}' to open it from", gameObject().path(), helpButton);
    } else {
      helpButton_ = button;
      helpListener_ = button->onClick.AddListener([this] { Open(); });
    }
  }
  Apply();
}

void HintScreen::OnDestroy() {
  // The listener captures this, so it must not outlive the component. The Ref is null when no
  // button was found.
  if (Button* button = helpButton_.get()) button->onClick.RemoveListener(helpListener_);
}

void HintScreen::Update() { Apply(); }

void HintScreen::Apply() {
  bool show = wanted_;
  // An unwanted card skips the lookups, and the first window found ends them.
  for (size_t i = 0; show && i < hideWhileOpen.size(); ++i)
    if (World::Current().FindObject(hideWhileOpen[i])) show = false;
  GameObject& target = CardObject();
  // Apply runs each frame, so SetActive is called only on a change.
  if (target.activeSelf() != show) target.SetActive(show);
}

void HintScreen::Open() {
  wanted_ = true;
  Apply();
}

void HintScreen::Close() {
  wanted_ = false;
  KeyValueStore::Instance().SetInt(storeKey, 1);
  Apply();
}

}  // namespace tb
