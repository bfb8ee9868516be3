/*
 * Follows a skin from the press of a buy button to the material painted on the model. A typical
 * test builds models and a master over them, adds a wallet, items and a shop, then runs a frame so
 * that they start. A press on an affordable or owned item changes the catalogue, and the result is
 * read back from the balance, the labels, the skin file and the renderers. Models are tied to the
 * catalogue by container name, so copies sharing a name change together. The remaining tests cover
 * missing masters and wallets, unknown skins, bad material slots and destroyed listeners.
 */
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "skins/SkinItem.h"
#include "skins/SkinShop.h"

namespace tb {
namespace {

class SkinShopTest : public test::SkinsFixture {
 protected:
  // Uses at(), so an index past the material list throws and fails the test instead of reading
  // beyond the end. The model needs a MeshRenderer, which MakeModel adds.
  MaterialPtr Slot(PrefabSkins* model, size_t i) {
    return model->GetComponent<MeshRenderer>()->sharedMaterials().at(i);
  }

  MoneySystem* MakeWallet(int coins) {
    auto* wallet = MakeWith<MoneySystem>("Wallet");
    wallet->currentMoney = coins;
    return wallet;
  }

  // An item with its own button and labels; the shop lists the items in order.
  SkinItem* MakeItem(PrefabSkins* model, const std::string& skin, int cost) {
    // The item gets its model, price, button and texts inside the batch, so it is fully wired when
    // the batch ends.
    world().BeginBatch();
    GameObject* go = Make("Item_" + skin);
    auto* button = Make("Buy", go)->AddComponent<Button>();
    auto* label = Make("Label", go)->AddComponent<Text>();
    // The authored caption ("Buy" in Russian). It stays for as long as the skin is not owned;
    // owned skins read "Use" or "Worn".
    label->SetText("Купить");
    auto* price = Make("Price", go)->AddComponent<Text>();
    auto* item = go->AddComponent<SkinItem>();
    item->prefab = model;
    item->skinName = skin;
    item->skinCost = cost;
    item->buyButton = button;
    item->buttonText = label;
    item->priceText = price;
    world().EndBatch();
    return item;
  }
  SkinShop* MakeShop(std::vector<SkinItem*> items) {
    world().BeginBatch();
    auto* shop = MakeWith<SkinShop>("Shop");
    for (SkinItem* i : items) shop->itemsInShop.emplace_back(i);
    world().EndBatch();
    return shop;
  }
  static std::string Label(SkinItem* item) { return item->buttonText->text(); }
  static bool Pressable(SkinItem* item) { return item->buyButton->interactable(); }
};

TEST_F(SkinShopTest, ModelsPaintTheWornSkinBeforeAndAfterTheCatalogueLoads) {
  MarkNotFirstRun();
  // Only Light is in the file, with Desert worn. Heavy has no entry and so must keep its authored
  // Green, which is checked below.
  WriteSkinFile(R"({"containers":[{"skins":[{"skinName":"Desert","isOpened":true}],"containerName":"Light","currentSkin":"Desert"}]})");
  // A model made before any master exists keeps retrying until one appears.
  PrefabSkins* early = MakeModel("Early", "Light", {{"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"}});
  Step(5);
  // Green is authored as worn, yet nothing is painted while there is no catalogue to confirm it.
  EXPECT_EQ(Slot(early, 1), Mat("Default"));
  // The retry is a single running routine, and it must be gone once the container is adopted.
  EXPECT_EQ(early->activeRoutineCount(), 1);

  MakeCatalogueModels();
  MakeMaster({light_, heavy_});
  Step(2);
  EXPECT_EQ(early->activeRoutineCount(), 0);
  EXPECT_EQ(Slot(early, 1), Mat("Skin_Desert"));
  EXPECT_EQ(Slot(early, 0), Mat("Default"));  // other slots keep their materials
  EXPECT_EQ(early->Skins(), light_->Skins());  // adopted the catalogue's container
  EXPECT_EQ(Slot(light_, 1), Mat("Skin_Desert"));
  EXPECT_EQ(Slot(heavy_, 1), Mat("Skin_FactoryGreen"));

  // Created after the load (a battle tank from its template): paints at once.
  PrefabSkins* late = MakeModel("Late", "Light", {{"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"}});
  // No frame runs between making the model and this check, which is what proves that it paints at
  // once.
  EXPECT_EQ(Slot(late, 1), Mat("Skin_Desert"));
  // A container the catalogue lacks keeps the authored container and materials.
  PrefabSkins* stranger = MakeModel("Stranger", "Medium", {{"Green", true, "Skin_Urban"}});
  Step();
  // Green is owned and worn in the authored container, but its Skin_Urban material is not applied
  // because the catalogue has no container named Medium.
  EXPECT_EQ(Slot(stranger, 1), Mat("Default"));
  EXPECT_EQ(stranger->Skins()->containerName, "Medium");
}

TEST_F(SkinShopTest, BuyingRepaintsEveryCopyOfThatContainerOnly) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  PrefabSkins* copyA = MakeModel("CopyA", "Light", {{"Green", true}, {"Desert", false, "Skin_Desert"}});
  // This copy authors no Desert at all. It can still be painted with it because the skin comes
  // from the catalogue's container, not from its own list.
  PrefabSkins* copyB = MakeModel("CopyB", "Light", {{"Green", true}});
  PrefabSkins* heavyCopy = MakeModel("HeavyCopy", "Heavy", {{"Green", true}, {"Desert", false, "Skin_Desert"}});
  MakeWallet(500);
  SkinItem* desert = MakeItem(light_, "Desert", 300);
  MakeShop({desert});
  Step();
  // Cleared again, so a repaint of the heavy copy would show.
  heavyCopy->GetComponent<MeshRenderer>()->SetMaterialNames({"Default", "Default"});

  desert->buyButton->Press();
  EXPECT_TRUE(master->SkinIsOpened("Light", "Desert"));
  for (PrefabSkins* m : {light_, copyA, copyB}) EXPECT_EQ(Slot(m, 1), Mat("Skin_Desert")) << m->gameObject().name();
  EXPECT_EQ(Slot(heavy_, 1), Mat("Skin_FactoryGreen"));
  EXPECT_EQ(Slot(heavyCopy, 1), Mat("Default"));  // not repainted: the heavy container did not change
  // 500 coins less the price of 300.
  EXPECT_EQ(MoneySystem::Instance()->CurrentMoney(), 200);
}

TEST_F(SkinShopTest, ExactBalanceLeavesZeroAndTheItemStaysPressableAsOwned) {
  MakeCatalogueModels();
  MakeMaster({light_, heavy_});
  MoneySystem* wallet = MakeWallet(250);
  // Price equals balance, the boundary case: 250 of 250 must be affordable, while Urban at 400 is
  // not.
  SkinItem* winter = MakeItem(light_, "Winter", 250);
  SkinItem* urban = MakeItem(light_, "Urban", 400);
  SkinItem* green = MakeItem(light_, "Green", 0);
  MakeShop({winter, urban, green});
  Step();
  EXPECT_EQ(winter->priceText->text(), "250");
  EXPECT_EQ(Label(winter), "Купить");
  EXPECT_EQ(Label(green), "Worn");  // owned and worn from the start
  EXPECT_TRUE(Pressable(winter));
  EXPECT_FALSE(Pressable(urban));

  std::vector<std::string> purchases;
  // The listener holds a reference to the local vector, so it is removed right after the press,
  // before the vector goes out of scope.
  trace::SetListener([&](std::string_view event, const std::vector<trace::Field>&) { purchases.emplace_back(event); });
  winter->buyButton->Press();
  trace::SetListener(nullptr);
  EXPECT_EQ(wallet->CurrentMoney(), 0);
  EXPECT_EQ(Label(winter), "Worn");
  EXPECT_EQ(Label(green), "Use");
  // With 0 coins left the price of 250 is out of reach, but an owned skin is not measured against
  // the balance.
  EXPECT_TRUE(Pressable(winter));
  EXPECT_FALSE(Pressable(urban));
  EXPECT_NE(std::find(purchases.begin(), purchases.end(), "purchase"), purchases.end());
  EXPECT_EQ(Slot(light_, 1), Mat("Skin_Winter"));

  // Wearing another owned skin costs nothing.
  green->buyButton->Press();
  EXPECT_EQ(Slot(light_, 1), Mat("Skin_FactoryGreen"));
  EXPECT_EQ(wallet->CurrentMoney(), 0);
  EXPECT_EQ(Label(green), "Worn");
  EXPECT_EQ(Label(winter), "Use");
}

TEST_F(SkinShopTest, PressingTheWornSkinAgainRewritesAndRepaintsWithoutCharging) {
  MakeCatalogueModels();
  MakeMaster({light_, heavy_});
  MoneySystem* wallet = MakeWallet(1000);
  SkinItem* desert = MakeItem(light_, "Desert", 300);
  MakeShop({desert});
  Step();
  desert->buyButton->Press();
  ASSERT_EQ(wallet->CurrentMoney(), 700);
  // Taken after the first purchase, so the one extra event expected below belongs to the second
  // press alone.
  const size_t changes = probe_->changed.size();
  // The file is deleted and the materials are reset, so nothing left over from the first press can
  // satisfy the checks below.
  std::filesystem::remove(SkinFile());
  light_->GetComponent<MeshRenderer>()->SetMaterialNames({"Default", "Default"});

  desert->buyButton->Press();
  EXPECT_EQ(wallet->CurrentMoney(), 700);
  EXPECT_EQ(probe_->changed.size(), changes + 1);
  EXPECT_NE(ReadSkinFile().find(R"("currentSkin":"Desert")"), std::string::npos);  // written again
  EXPECT_EQ(Slot(light_, 1), Mat("Skin_Desert"));
}

TEST_F(SkinShopTest, SlotOutsideTheMaterialListPaintsNothing) {
  // The renderer has slots 0 and 1, so slot 2 is just past the end and -1 just before the start.
  // Both skins are already owned, so Desert can be worn without a purchase.
  PrefabSkins* model = MakeModel("Model", "Odd", {{"Green", true, "Skin_FactoryGreen", 2}, {"Desert", true, "Skin_Desert", -1}});
  SkinMaster* master = MakeMaster({model});
  EXPECT_EQ(Slot(model, 0), Mat("Default"));
  EXPECT_EQ(Slot(model, 1), Mat("Default"));
  // Loading tried slot 2 through Green; this switch tries slot -1.
  master->SetCurrentSkin("Odd", "Desert");
  EXPECT_EQ(Slot(model, 0), Mat("Default"));
  EXPECT_EQ(Slot(model, 1), Mat("Default"));
  // The list must not have grown to make room for slot 2.
  EXPECT_EQ(model->GetComponent<MeshRenderer>()->sharedMaterials().size(), 2u);
}

TEST_F(SkinShopTest, ListenersEndWithTheirOwnersAndRepeatedInitAddsNone) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  MoneySystem* wallet = MakeWallet(100);
  SkinItem* desert = MakeItem(light_, "Desert", 300);
  SkinShop* shop = MakeShop({desert});
  Step();
  // Counted after the first frame, so the subscriptions made at start-up are already included.
  const size_t walletListeners = wallet->MoneyChanged.size();
  const size_t catalogueListeners = master->UpdateSkin.size();
  // These three calls repeat set-up that has already run; a second subscription from any of them
  // would raise the counts.
  shop->InitItems();
  desert->Init();
  desert->OnUpdateSkinData();
  EXPECT_EQ(wallet->MoneyChanged.size(), walletListeners);
  EXPECT_EQ(master->UpdateSkin.size(), catalogueListeners);

  Destroy(desert->gameObject());
  Destroy(light_->gameObject());
  // The counts are read after a frame, so that the destruction has taken effect.
  Step();
  EXPECT_EQ(wallet->MoneyChanged.size(), walletListeners - 1);
  EXPECT_EQ(master->UpdateSkin.size(), catalogueListeners - 2) << "the model's and the item's";
  // Raising both after the removal reaches nobody removed.
  wallet->AddMoney(500);
  // The purchase still succeeds with the Light model destroyed, so the catalogue does not need the
  // model alive to find its container.
  EXPECT_TRUE(master->BuySkin("Light", "Urban"));
}

TEST_F(SkinShopTest, UnknownSkinIsInertAndNoWalletChargesNothing) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  // Light has no skin named Gold, so the item keeps the index -1 and its press must not reach the
  // catalogue.
  SkinItem* gold = MakeItem(light_, "Gold", 10);
  SkinItem* urban = MakeItem(light_, "Urban", 999);
  MakeShop({gold, urban});
  Step();
  EXPECT_EQ(gold->itemID(), -1);
  gold->buyButton->Press();
  EXPECT_EQ(Label(gold), "Купить");
  EXPECT_EQ(probe_->changed.size(), 0u);

  // Without a wallet the button is never greyed and the purchase is granted for nothing.
  EXPECT_TRUE(Pressable(urban));
  urban->buyButton->Press();
  EXPECT_TRUE(master->SkinIsOpened("Light", "Urban"));
  EXPECT_EQ(Label(urban), "Worn");
}

TEST_F(SkinShopTest, TheMasterFillsInItsShopOnceLoaded) {
  MakeCatalogueModels();
  SkinItem* green = MakeItem(light_, "Green", 0);
  SkinShop* shop = MakeShop({green});
  EXPECT_EQ(green->itemID(), -1);  // no catalogue yet
  world().BeginBatch();
  // Built by hand instead of through MakeMaster, which runs a frame before returning; the shop has
  // to be assigned before the master starts.
  auto* master = MakeWith<SkinMaster>("SkinMaster");
  master->prefabsWithSkin = {light_, heavy_};
  master->shop = shop;
  world().EndBatch();
  Step();
  // The index moves from -1 to 0, Green's place in Light, without the test calling the shop
  // itself.
  EXPECT_EQ(green->itemID(), 0);
  EXPECT_EQ(Label(green), "Worn");
}

}  // namespace
}  // namespace tb
