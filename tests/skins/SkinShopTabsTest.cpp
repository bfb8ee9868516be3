// The shop's model tabs: one page and one turning preview per model, the menu's panels moved
// aside while the shop is open; and items that find their skins in the catalogue before their
// model has adopted its container.
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "economy/MoneySystem.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skins/SkinItem.h"
#include "skins/SkinShopTabs.h"

namespace tb {
namespace {

// Three tabs, pages and previews wired to one tabs component, with the shop left inactive so that
// each test opens it through SetActive(true). The pages and tabs are children of the shop; the
// previews and the panels to hide stand outside it.
class SkinShopTabsTest : public test::SkinsFixture {
 protected:
  void SetUp() override {
    world().BeginBatch();
    shop = Make("Shop");
    shop->SetActive(false);
    for (int i = 0; i < 3; ++i) {
      pages.push_back(Make("Page_" + std::to_string(i), shop));
      previews.push_back(Make("Preview_" + std::to_string(i)));
      tabs.push_back(Make("Tab_" + std::to_string(i), shop)->AddComponent<Image>());
    }
    menuPanel = Make("Missions_Panel");
    hiddenAlready = Make("Help_Window");
    // Hidden before the shop ever opens, so restoring each panel's former state can be told apart
    // from simply showing every listed panel on close.
    hiddenAlready->SetActive(false);
    tabsComponent = shop->AddComponent<SkinShopTabs>();
    for (int i = 0; i < 3; ++i) {
      tabsComponent->pages.emplace_back(pages[size_t(i)]);
      tabsComponent->previews.emplace_back(previews[size_t(i)]);
      tabsComponent->tabImages.emplace_back(tabs[size_t(i)]);
    }
    tabsComponent->hideWhileOpen = {Ref<GameObject>(menuPanel), Ref<GameObject>(hiddenAlready)};
    // The middle tab rather than the first, so opening on the selected model differs from falling
    // back to index 0.
    tabsComponent->selected = 1;
    world().EndBatch();
  }
  // Which of the pages and previews are shown, as a string of 0 and 1 ("010": the second).
  std::string ShownPages() const {
    // Reads the state through the hierarchy: a closed shop gives "000" whichever page is selected.
    std::string s;
    for (GameObject* p : pages) s += p->activeInHierarchy() ? '1' : '0';
    return s;
  }
  // Previews are not children of the shop, so closing it does not hide them by itself. Their own
  // flag is read to prove that each one was switched off.
  std::string ShownPreviews() const {
    std::string s;
    for (GameObject* p : previews) s += p->activeSelf() ? '1' : '0';
    return s;
  }

  GameObject* shop = nullptr;
  GameObject* menuPanel = nullptr;
  GameObject* hiddenAlready = nullptr;
  std::vector<GameObject*> pages, previews;
  std::vector<Image*> tabs;
  SkinShopTabs* tabsComponent = nullptr;
};

TEST_F(SkinShopTabsTest, OpeningShowsTheSelectedModelAndTabsStepAndWrap) {
  shop->SetActive(true);
  EXPECT_EQ(ShownPages(), "010");
  EXPECT_EQ(ShownPreviews(), "010");
  EXPECT_EQ(tabs[1]->color(), tabsComponent->selectedColor);
  EXPECT_EQ(tabs[0]->color(), tabsComponent->normalColor);
  struct Case {
    const char* operation;
    int argument;
    const char* shown;
  };
  // Starting from index 1, Next gives 2, the second Next wraps to 0 and Previous wraps back to 2.
  // Select 0 takes effect, while 7 and -1 are out of range and leave 0 shown. The final Previous
  // lands on 2, which shows that the rejected values did not disturb the stored index either.
  for (const Case& c : {Case{"Next", 0, "001"}, Case{"Next", 0, "100"}, Case{"Previous", 0, "001"},
                        Case{"Select", 0, "100"}, Case{"Select", 7, "100"}, Case{"Select", -1, "100"},
                        Case{"Previous", 0, "001"}}) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.argument));
    // Only Select carries its argument; the 0 in the Next and Previous rows is never sent.
    if (std::string(c.operation) == "Select") shop->SendMessage("Select", c.argument);
    else shop->SendMessage(c.operation);
    EXPECT_EQ(ShownPages(), c.shown);
    EXPECT_EQ(ShownPreviews(), c.shown);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(tabs[size_t(i)]->color(), c.shown[i] == '1' ? tabsComponent->selectedColor : tabsComponent->normalColor);
  }
}

TEST_F(SkinShopTabsTest, ThePreviewTurnsInRealTimeAlsoWhilePaused) {
  shop->SetActive(true);
  tabsComponent->turnSpeed = 40;
  Time::SetTimeScale(0);
  StepSeconds(1.5f);
  // The scale is set through a static call, so it is put back here instead of being left at 0 for
  // whatever runs next.
  Time::SetTimeScale(1);
  // 40 degrees a second for 1.5 s makes 60 degrees; the tolerance of one degree leaves room for
  // whole frames.
  EXPECT_NEAR(previews[1]->transform().localEulerAngles().y, 60.0f, 1.0f);
  EXPECT_NEAR(previews[0]->transform().localEulerAngles().y, 0.0f, 1e-4f) << "hidden previews stand still";
}

TEST_F(SkinShopTabsTest, WhileOpenTheListedPanelsStepAsideAndComeBackOnClose) {
  shop->SetActive(true);
  EXPECT_FALSE(menuPanel->activeSelf());
  shop->SetActive(false);
  EXPECT_TRUE(menuPanel->activeSelf());
  EXPECT_FALSE(hiddenAlready->activeSelf()) << "a panel that was hidden before stays hidden";
  EXPECT_EQ(ShownPreviews(), "000") << "no preview stands in the scene while the shop is closed";
  // No tab was pressed in between, so the selection is still index 1.
  shop->SetActive(true);
  EXPECT_EQ(ShownPreviews(), "010") << "the shop reopens on the model shown last";
}

class CatalogueItem : public test::SkinsFixture {};

TEST_F(CatalogueItem, AnItemWhoseModelHasNotAdoptedItsContainerYetFindsTheCatalogueSkin) {
  MakeCatalogueModels();
  // A second copy of the light model that names its container only and has never started.
  world().BeginBatch();
  GameObject* copy = Make("LightCopy");
  copy->SetActive(false);
  auto* copyModel = copy->AddComponent<PrefabSkins>();
  // The copy's own container holds no skins, so Winter can only be found by looking up the name
  // "Light" in the catalogue.
  copyModel->Skins()->containerName = "Light";
  GameObject* itemObject = Make("Item");
  auto* button = Make("Buy", itemObject)->AddComponent<Button>();
  auto* label = Make("Label", itemObject)->AddComponent<Text>();
  label->SetText("Buy");
  auto* item = itemObject->AddComponent<SkinItem>();
  item->prefab = copyModel;
  item->skinName = "Winter";
  item->skinCost = 40;
  item->buyButton = button;
  item->buttonText = label;
  world().EndBatch();
  auto* wallet = MakeWith<MoneySystem>("Wallet");
  wallet->currentMoney = 100;
  MakeMaster({light_, heavy_});
  // Called by hand once MakeMaster has run a frame, so the catalogue is there to be searched.
  item->Init();
  // Light lists Green, Desert, Winter, Urban, which puts Winter at index 2.
  EXPECT_EQ(item->itemID(), 2);
  // Compares pointers: the item must work on the shared container itself, or the purchase below
  // would not show on light_.
  EXPECT_EQ(item->skinsContainer(), light_->Skins()) << "the catalogue's container";
  item->OnBuyItem();
  EXPECT_TRUE(item->isOpened());
  EXPECT_EQ(wallet->CurrentMoney(), 60);
  EXPECT_EQ(light_->Skins()->CurrentSkin()->skinName, "Winter");
  EXPECT_EQ(label->text(), "Worn");
}

}  // namespace
}  // namespace tb
