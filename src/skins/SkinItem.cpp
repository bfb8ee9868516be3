/*
 * Runs one shop entry: it links a skin of a model's container to a price, a label and a button.
 * Init resolves the container and the skin's position, reads ownership from SkinMaster and
 * subscribes to the wallet and the catalogue. Those events lead to ShowOwnership or
 * OnMoneyChanged, which redraw from isOpened_, itemID_ and the container's worn index. A click
 * goes to OnBuyItem, which does nothing until Init has found the skin.
 */
#include "skins/SkinItem.h"

#include "economy/EconomyText.h"
#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "skins/PrefabSkins.h"
#include "skins/SkinMaster.h"

namespace tb {

TB_DEFINE_COMPONENT(SkinItem, .executionOrder = SkinItem::kExecutionOrder, .messages = {TB_MESSAGE(SkinItem, Init)})

void SkinItem::VisitFields(FieldVisitor& v) {
  v.Field("prefab", prefab);
  v.Field("skinName", skinName);
  v.Field("skinCost", skinCost);
  v.Field("buyButton", buyButton);
  v.Field("buttonText", buttonText);
  v.Field("priceText", priceText);
}

void SkinItem::Awake() {
  if (Button* button = buyButton.get()) {
    // Remembered separately so that OnDestroy takes the listener off this same button even if
    // buyButton is reassigned.
    boundButton_ = button;
    clickListener_ = button->onClick.AddListener([this] { OnBuyItem(); });
  }
}

void SkinItem::Start() {
  // Before the catalogue is loaded nothing happens here, and the item depends on a later call to
  // Init.
  if (SkinMaster* master = SkinMaster::Instance(); master && master->isLoaded()) Init();
}

void SkinItem::OnDestroy() {
  // The click listener captures this, so it must not outlive the item.
  if (Button* button = boundButton_.get()) button->onClick.RemoveListener(clickListener_);
  if (MoneySystem* wallet = MoneySystem::Instance()) wallet->MoneyChanged.Unsubscribe(*this);
  if (SkinMaster* master = SkinMaster::Instance()) master->UpdateSkin.Unsubscribe(*this);
}

void SkinItem::Init() {
  if (Text* price = priceText.get()) price->SetText(std::to_string(skinCost));
  PrefabSkins* model = prefab.get();
  SkinMaster* master = SkinMaster::Instance();
  skinsContainer_ = model ? model->Skins() : nullptr;
  if (skinsContainer_ && master) {
    const int catalogued = master->FindContainer(skinsContainer_->containerName);
    // Shares the catalogue's object, so changes SkinMaster makes to the worn index show up in
    // isWorn without copying.
    if (catalogued >= 0) skinsContainer_ = master->skins().containers[size_t(catalogued)];
  }
  if (skinsContainer_) {
    const int index = SkinMaster::FindSkin(skinName, *skinsContainer_);
    if (index >= 0) {
      itemID_ = index;
      // Ownership is asked of the catalogue, not read from the container, so without a master the
      // skin counts as not owned.
      isOpened_ = master && master->SkinIsOpened(skinsContainer_->containerName, skinName);
    }
  }
  if (master)
    master->UpdateSkin.Subscribe(*this, [this](const std::string& container) {
      // Also redraws when a sibling skin is put on, which turns this item's "Worn" back into
      // "Use".
      if (skinsContainer_ && container == skinsContainer_->containerName) ShowOwnership();
    });
  if (MoneySystem* wallet = MoneySystem::Instance())
    wallet->MoneyChanged.Subscribe(*this, [this](int money) { OnMoneyChanged(money); });
  ShowOwnership();
}

bool SkinItem::isWorn() const {
  return isOpened_ && skinsContainer_ && itemID_ >= 0 && skinsContainer_->currentSkinIndex == itemID_;
}

void SkinItem::ShowOwnership() {
  if (isOpened_)
    if (Text* label = buttonText.get())
      label->SetText(isWorn() ? EconomyText(kWornKey, "Worn") : EconomyText(kUseKey, "Use"));
  if (MoneySystem* wallet = MoneySystem::Instance()) OnMoneyChanged(wallet->CurrentMoney());
}

void SkinItem::OnMoneyChanged(int money) {
  if (Button* button = buyButton.get()) button->SetInteractable(isOpened_ || money >= skinCost);
  // A skin the wallet cannot pay for says how many coins are missing instead of "Buy".
  if (isOpened_ || itemID_ < 0) return;
  if (Text* label = buttonText.get()) {
    // The original label is captured before its first overwrite, so it can return once the money
    // suffices. With a cost of 500, a balance of 320 shows 180 missing coins, and a balance of 500
    // shows the captured label.
    if (buyLabel_.empty()) buyLabel_ = label->text();
    label->SetText(money >= skinCost ? buyLabel_ : EconomyText(kNeedKey, "Need {0} coins", skinCost - money));
  }
}

void SkinItem::OnBuyItem() {
  if (itemID_ < 0 || !skinsContainer_) return;
  SkinMaster* master = SkinMaster::Instance();
  if (!master) return;
  const std::string containerName = skinsContainer_->containerName;
  if (isOpened_) {
    // No redraw is needed here: SetCurrentSkin raises UpdateSkin, whose listener calls
    // ShowOwnership.
    master->SetCurrentSkin(containerName, skinName);
    return;
  }
  // The skin and its price are one step of the store (the catalogue's record and the balance):
  // a crash keeps both or neither. The skin file follows the commit.
  KeyValueStore::Transaction purchase(KeyValueStore::Instance());
  // BuySkin returns false before it saves anything, so leaving here has no purchase to commit. On
  // success it raises UpdateSkin while isOpened_ is still false, which is why ShowOwnership is
  // called again below.
  if (!master->BuySkin(containerName, skinName)) return;
  // Set before the payment, so a balance change announced by it finds the skin owned and keeps the
  // button pressable.
  isOpened_ = true;
  if (MoneySystem* wallet = MoneySystem::Instance(); wallet && wallet->CurrentMoney() >= skinCost)
    wallet->SpendMoney(skinCost);
  purchase.Commit();
  // Repeats BuySkin's change when the container is the catalogue's own. It matters for an item
  // that still holds the model's separate container because Init ran before the catalogue had one
  // of that name.
  if (size_t(itemID_) < skinsContainer_->skins.size()) {
    skinsContainer_->skins[size_t(itemID_)].isOpened = true;
    skinsContainer_->SetCurrentSkin(itemID_);
  }
  ShowOwnership();
  trace::Emit("purchase", {{"item", std::string("skin")},
                           {"container", containerName},
                           {"skin", skinName},
                           {"cost", skinCost}});
}

}  // namespace tb
