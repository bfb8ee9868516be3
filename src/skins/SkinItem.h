#pragma once
// One entry of the skin shop: a skin of a model's container with its price, a price label and one
// button that buys the skin for coins or, once it is owned, wears it. The label of an owned skin
// says "Use" (shop.use), or "Worn" (shop.worn) while it is the skin the model wears; one the wallet
// cannot pay for says how many coins are missing (shop.need_coins). The item
// binds its button's click to OnBuyItem itself. While it lives it listens to the wallet's
// MoneyChanged and the catalogue's UpdateSkin (once each, however often it is initialised) and
// keeps the button pressable exactly while the skin is owned or affordable.
#include <memory>
#include <string>
#include <string_view>

#include "platform/object/Component.h"
#include "skins/SkinsContainer.h"

namespace tb {

class Button;
class PrefabSkins;
class Text;

class SkinItem : public Component {
  TB_COMPONENT(SkinItem, Component)
 public:
  static constexpr std::string_view kUseKey = "shop.use";
  static constexpr std::string_view kWornKey = "shop.worn";
  static constexpr std::string_view kNeedKey = "shop.need_coins";  // "{0}": the coins missing

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  // Initialises again when the catalogue is loaded: items start after the other components of
  // their start pass (execution order kExecutionOrder), so a label translated in the same pass
  // does not cover the owned skin's label.
  void Start() override;
  void OnDestroy() override;

  static constexpr int kExecutionOrder = 100;

  // Per-scene values.
  Ref<PrefabSkins> prefab;  // the model whose container holds the skin
  std::string skinName;
  int skinCost = 0;  // coins
  Ref<Button> buyButton;
  Ref<Text> buttonText;
  Ref<Text> priceText;  // optional

  // Shows the price, finds the skin in the model's container, reads its ownership from the
  // catalogue, and starts listening to the wallet. The model's container is the catalogue's
  // container of the same name when the catalogue has one (the one the model adopts), so an
  // item initialised before its model has adopted it still finds the catalogue's skins.
  void Init();
  void InitItem() { Init(); }
  void OnUpdateSkinData() { Init(); }
  // Listener of the wallet: the button is pressable while the skin is owned or money covers it.
  void OnMoneyChanged(int money);
  // The button: wears an owned skin; otherwise buys it through the catalogue, then charges the
  // wallet when it covers the price. An item whose skin was not found does nothing.
  void OnBuyItem();

  // Run-time state.
  const std::shared_ptr<SkinsContainer>& skinsContainer() const { return skinsContainer_; }
  bool isOpened() const { return isOpened_; }
  // The model wears this item's skin.
  bool isWorn() const;
  int itemID() const { return itemID_; }

 private:
  // The owned skin's label ("Worn" or "Use") and the button's state.
  void ShowOwnership();

  std::shared_ptr<SkinsContainer> skinsContainer_;
  std::string buyLabel_;  // the label as the scene (and its translation) wrote it
  bool isOpened_ = false;
  int itemID_ = -1;
  Ref<Button> boundButton_;
  int clickListener_ = 0;
};

}  // namespace tb
