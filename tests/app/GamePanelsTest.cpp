// The menu's shop, language picker and control layout editor, and the editor reached from the
// pause screen of a battle, pressed the way a finger does in the game as the program builds it.
#include <gtest/gtest.h>

#include <string>

#include "content/ContentFixture.h"
#include "economy/MoneySystem.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "skins/SkinItem.h"

namespace tb::test {
namespace {

// Plays the menu and the training battle by taps and pointer moves, then reads the result back
// from the object tree: whether a path is shown, what a label says, which material a hull wears.
// The helpers look objects up by path on every call and keep no pointers, so they still work after
// a language change reloads the scene. Menu tests begin with StartMenu, which closes the start
// windows before anything else is tapped. The layout editor is reached both from the menu's
// options and from the pause screen, under a different root object in each.
constexpr const char* kWindow = "Shop_Panel/Shop/Canvas/Window";
// The order matters: the shop test taps the tabs in this order, and the steps after its loop need
// the last one, HeavyTank, to be left selected.
const char* const kModels[] = {"LightTank", "MediumTank", "HeavyTank"};

class GamePanels : public ContentFixture {
 protected:
  // The menu of a first start, with the advert and the calendar closed.
  void StartMenu() {
    Start();
    CloseStartWindows();
  }
  // The menu's start shows an interstitial advert (up within 2.2 s) and the calendar.
  void CloseStartWindows() {
    StepSeconds(2.2f);
    CloseAdvert();
    // A missing or inactive calendar is skipped, so this can run again after a scene reload
    // whether or not the calendar came up.
    if (GameObject* daily = world().FindObject("Menu_Canvas/Daily_Window"); daily && daily->activeSelf())
      Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
  }
  // A missing path records a failure but does not end the test, and the null goes back to the
  // caller. A caller that dereferences the result at once therefore needs the path to exist.
  GameObject* Find(const std::string& path) {
    GameObject* go = world().FindObject(path);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  // Looks the path up without Find, so an absent object counts as not shown and records no
  // failure. A check that something is hidden passes for an object that does not exist, too.
  bool Shown(const std::string& path) {
    GameObject* go = world().FindObject(path);
    return go && go->activeInHierarchy();
  }
  // An empty string can mean no object, no Text on it or an empty label; of these, the missing
  // object alone records a failure.
  std::string TextOf(const std::string& path) {
    GameObject* go = Find(path);
    Text* text = go ? go->GetComponent<Text>() : nullptr;
    return text ? text->text() : "";
  }
  // Reads the name of the first shared material on the model's MainBody, or an empty string when
  // the renderer or the material is missing, which then fails the comparison with a skin's name.
  std::string HullMaterial(const std::string& model) {
    GameObject* hull = Find(std::string("Shop_Panel/Shop/Preview/") + model + "/MainBody");
    MeshRenderer* r = hull ? hull->GetComponent<MeshRenderer>() : nullptr;
    return r && !r->sharedMaterials().empty() && r->sharedMaterials()[0] ? r->sharedMaterials()[0]->name() : "";
  }
};

// One long sequence whose steps build on each other: the final balance of 50 holds only if the
// wallet starts empty and nothing but the Urban skin is paid for.
TEST_F(GamePanels, TheShopShowsOneModelAtATimeTurningAndSellsItsSkinsForCoins) {
  StartMenu();
  EXPECT_FALSE(Shown("Shop_Panel/Shop"));
  Tap("Button_Shop");
  ASSERT_TRUE(Shown(kWindow));
  EXPECT_FALSE(Shown("Menu_Canvas/Missions_Panel")) << "the menu's panels make room for the preview";
  EXPECT_TRUE(Shown("Menu_Canvas/Wallet_Panel")) << "the wallet stays in sight";
  ExpectLabelsFit(*Find(kWindow), 12);
  EXPECT_EQ(TextOf(std::string(kWindow) + "/Page_MediumTank/Item_FactoryGreen/Buy/Label"), "Worn")
      << "the worn skin's label is not covered by the translated \"Buy\"";
  // The amount is written out here, so changing this skin's price in the content changes this
  // expectation; the Urban check below computes its amount from skinCost.
  EXPECT_EQ(TextOf(std::string(kWindow) + "/Page_MediumTank/Item_Desert/Buy/Label"), "Need 200 coins")
      << "with no coins the button says what is missing";
  for (int shown = 0; shown < 3; ++shown) {
    Tap(std::string(kWindow) + "/Tabs/Tab_" + kModels[shown]);
    // Looks at all three models after each tap, so a page or preview that fails to disappear is
    // caught as well. With MediumTank selected, m == shown is true for m = 1 and false for 0 and
    // 2.
    for (int m = 0; m < 3; ++m) {
      SCOPED_TRACE(std::string(kModels[shown]) + " selected, looking at " + kModels[m]);
      EXPECT_EQ(Shown(std::string(kWindow) + "/Page_" + kModels[m]), m == shown);
      EXPECT_EQ(Shown(std::string("Shop_Panel/Shop/Preview/") + kModels[m]), m == shown);
    }
    EXPECT_EQ(HullMaterial(kModels[shown]), "Skin_FactoryGreen") << "the worn factory green";
  }
  // The heavy preview turns about the vertical, in real time.
  GameObject* heavy = Find("Shop_Panel/Shop/Preview/HeavyTank");
  const Vector3 before = heavy->transform().forward();
  StepSeconds(1);
  const Vector3 after = heavy->transform().forward();
  // The angle between two unit vectors is the arc cosine of their dot product. Rounding can push
  // that product slightly past 1, where acos gives NaN, hence the clamp. One second of turning
  // must give 28 to 32 degrees, in either direction.
  EXPECT_NEAR(glm::degrees(std::acos(glm::clamp(glm::dot(before, after), -1.0f, 1.0f))), 30.0f, 2.0f);
  EXPECT_NEAR(after.y, 0.0f, 1e-4f);

  const std::string urban = std::string(kWindow) + "/Page_HeavyTank/Item_Urban";
  SkinItem* item = Find(urban)->GetComponent<SkinItem>();
  ASSERT_NE(item, nullptr);
  MoneySystem* wallet = MoneySystem::Instance();
  ASSERT_NE(wallet, nullptr);
  Tap(urban + "/Buy");
  EXPECT_FALSE(item->isOpened()) << "not affordable with " << wallet->CurrentMoney() << " coins";
  EXPECT_EQ(TextOf(urban + "/Buy/Label"), "Need " + std::to_string(item->skinCost - wallet->CurrentMoney()) + " coins")
      << "the button says what is missing";
  // The extra 50 tells a purchase that subtracts the price from one that empties the wallet: at a
  // price of 300, 0 + 350 - 300 leaves 50.
  wallet->AddMoney(item->skinCost + 50);
  Step();
  EXPECT_EQ(TextOf(urban + "/Buy/Label"), "Buy");
  Tap(urban + "/Buy");
  EXPECT_TRUE(item->isOpened());
  EXPECT_EQ(wallet->CurrentMoney(), 50);
  EXPECT_EQ(TextOf(urban + "/Buy/Label"), "Worn") << "a bought skin is worn at once";
  // Searches for the number inside the text, so wording around it does not matter. It would also
  // match 150, but the exact balance is checked above.
  EXPECT_EQ(TextOf("Menu_Canvas/Wallet_Panel/Money_Text").find("50") != std::string::npos, true)
      << TextOf("Menu_Canvas/Wallet_Panel/Money_Text");
  EXPECT_EQ(HullMaterial("HeavyTank"), "Skin_Urban");
  // Wearing the factory green again costs nothing: it is owned.
  EXPECT_EQ(TextOf(std::string(kWindow) + "/Page_HeavyTank/Item_FactoryGreen/Buy/Label"), "Use");
  Tap(std::string(kWindow) + "/Page_HeavyTank/Item_FactoryGreen/Buy");
  EXPECT_EQ(HullMaterial("HeavyTank"), "Skin_FactoryGreen");
  EXPECT_EQ(wallet->CurrentMoney(), 50);
  EXPECT_EQ(TextOf(std::string(kWindow) + "/Page_HeavyTank/Item_FactoryGreen/Buy/Label"), "Worn");
  EXPECT_EQ(TextOf(urban + "/Buy/Label"), "Use") << "the shop marks the one skin worn";

  Tap(std::string(kWindow) + "/Button_Close");
  EXPECT_FALSE(Shown("Shop_Panel/Shop"));
  EXPECT_TRUE(Shown("Menu_Canvas/Missions_Panel"));
  for (const char* m : kModels) EXPECT_FALSE(Shown(std::string("Shop_Panel/Shop/Preview/") + m));
}

TEST_F(GamePanels, TheLanguagePickerRelabelsTheWholeMenu) {
  StartMenu();
  const std::string shopLabel = "Shop_Panel/Shop_Button/Button_Shop/Label";
  EXPECT_EQ(TextOf("Language_Picker/Picker/Language Text"), "English");
  EXPECT_EQ(TextOf(shopLabel), "Shop");
  // Active languages: English, Russian, German. Right goes to Russian, left from there back and
  // once more wraps to German.
  struct Case {
    const char* button;
    const char* language;
    const char* shop;
    const char* options;
  };
  // Each case starts from the language the one before it selected, so the order cannot change. The
  // shop label reads "Shop" in both English and German; there the options label shows that the
  // translation happened.
  for (const Case& s : {Case{"Button_Right", "Русский", "Магазин", "Настройки"},
                        Case{"Button_Left", "English", "Shop", "Options"},
                        Case{"Button_Left", "Deutsch", "Shop", "Optionen"}}) {
    SCOPED_TRACE(s.language);
    Tap(std::string("Language_Picker/Picker/") + s.button);
    CloseStartWindows();  // the scene reloads
    EXPECT_EQ(TextOf("Language_Picker/Picker/Language Text"), s.language);
    EXPECT_EQ(TextOf(shopLabel), s.shop);
    EXPECT_EQ(TextOf("Menu_Canvas/Button_Options/Label"), s.options);
  }
}

TEST_F(GamePanels, TheNewPanelsLabelsFitInEveryLanguage) {
  StartMenu();
  // The picker shows each language in its own name.
  for (const char* language : {"English", "Русский", "Deutsch"}) {
    SCOPED_TRACE(language);
    // English is already selected on the first pass, so nothing is tapped. Later passes tap right
    // once, which works only while this list follows the picker's own order.
    if (TextOf("Language_Picker/Picker/Language Text") != language) {
      Tap("Language_Picker/Picker/Button_Right");
      CloseStartWindows();
    }
    // Stops the test here, since the fit checks below would otherwise measure the labels of the
    // wrong language.
    ASSERT_EQ(TextOf("Language_Picker/Picker/Language Text"), language);
    ExpectLabelsFit(*Find("Language_Picker"), 12);
    ExpectLabelsFit(*Find("Shop_Panel/Shop_Button"), 12);
    Tap("Button_Shop");
    ExpectLabelsFit(*Find(kWindow), 12);
    Tap(std::string(kWindow) + "/Button_Close");
    Tap("Button_Options");
    ExpectLabelsFit(*Find("Options_Panel/Window"), 12);
    Tap("Options_Panel/Window/Sound/Button_Edit_Controls");
    ExpectLabelsFit(*Find("Layout_Editor_Menu/Content/Toolbar"), 12);
    // Tapping a control's mark opens the properties window, which has to be open for its labels to
    // be checked.
    Tap(std::string("Button_Fire") + bl_ModifiableLayout::kMarkSuffix);
    ExpectLabelsFit(*Find("Layout_Editor_Menu/Content/Window/Panel"), 12);
    Tap("Layout_Editor_Menu/Content/Toolbar/Button_Cancel");
    EXPECT_FALSE(Shown("Layout_Editor_Menu/Content/Window/Panel")) << "closing the editor hides its window";
    Tap("Options_Panel/Window/Button_Close");
  }
}

TEST_F(GamePanels, ControlsMovedFromTheMenusOptionsAreWhereTheyWereLeftInTheNextBattle) {
  StartMenu();
  Tap("Button_Options");
  Tap("Options_Panel/Window/Sound/Button_Edit_Controls");
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(Shown("Options_Panel")) << "the options step aside while editing";
  ASSERT_TRUE(Shown("Layout_Editor_Menu/Content/Touch_Controls/Button_Fire"));
  // The count is fixed, so adding or removing a touch control means changing it here.
  EXPECT_EQ(editor->layoutMarks().size(), 12u) << "every touch control of the battle is editable, the lock controls too";
  for (const auto& control : editor->layoutMarks()) {
    ASSERT_TRUE(control);
    EXPECT_TRUE(Shown(control->gameObject().name() + bl_ModifiableLayout::kMarkSuffix)) << control->gameObject().name();
  }
  const std::string fireMark = std::string("Button_Fire") + bl_ModifiableLayout::kMarkSuffix;
  const Vector2 from = CentreOf("Layout_Editor_Menu/Content/Touch_Controls/Button_Fire");
  PressAt(CentreOf(fireMark));
  // The target is taken from the mark's current centre on each pass, so the moves add up only if
  // the mark follows the finger: four times (-30, 20) makes (-120, 80). A mark that lagged behind
  // would end short of that.
  for (int i = 1; i <= 4; ++i) {
    input->QueuePointerMove(0, CentreOf(fireMark) + Vector2(-30, 20));
    Step();
  }
  Lift();
  const Vector2 moved = CentreOf("Layout_Editor_Menu/Content/Touch_Controls/Button_Fire");
  EXPECT_NEAR(moved.x - from.x, -120, 2);
  EXPECT_NEAR(moved.y - from.y, 80, 2);
  Tap("Layout_Editor_Menu/Content/Toolbar/Button_Apply");
  EXPECT_FALSE(Shown("Layout_Editor_Menu/Content"));
  EXPECT_TRUE(Shown("Options_Panel")) << "closing the editor brings the options back";

  Start("Battle_Training");
  // This is the battle's own button, not the one in the menu's editor, so matching positions show
  // that the applied layout carried over.
  const Vector2 inBattle = CentreOf("Touch_Controls/Button_Fire");
  EXPECT_NEAR(inBattle.x, moved.x, 2);
  EXPECT_NEAR(inBattle.y, moved.y, 2);
}

TEST_F(GamePanels, ThePauseScreenOpensTheEditorAndCancelReturnsToIt) {
  Start("Battle_Training");
  // Taken before the pause, as the reference for both the drag and the return after Cancel.
  const Vector2 fire = CentreOf("Touch_Controls/Button_Fire");
  Tap("Button_Pause");
  ASSERT_TRUE(Shown("Pause_Screen/Panel"));
  Tap("Pause_Screen/Panel/Button_Edit_Controls");
  EXPECT_TRUE(Shown("Layout_Editor/Content"));
  EXPECT_FALSE(Shown("Pause_Screen/Panel")) << "the pause panel does not cover the controls being edited";
  const std::string fireMark = std::string("Button_Fire") + bl_ModifiableLayout::kMarkSuffix;
  PressAt(CentreOf(fireMark));
  input->QueuePointerMove(0, CentreOf(fireMark) + Vector2(0, 60));
  Step();
  Lift();
  EXPECT_NEAR(CentreOf("Touch_Controls/Button_Fire").y, fire.y + 60, 2);
  // The same mark answers to two gestures: a press with a move drags the control, a plain tap
  // opens its properties. The drag has to be lifted first.
  Tap(fireMark);
  EXPECT_TRUE(Shown("Layout_Editor/Content/Window/Panel")) << "a tapped control opens the properties window";
  Tap("Layout_Editor/Content/Toolbar/Button_Cancel");
  EXPECT_FALSE(Shown("Layout_Editor/Content"));
  EXPECT_TRUE(Shown("Pause_Screen/Panel"));
  // The tolerance is tighter than for the drag, because Cancel restores a known position; a
  // control left where it was dragged would be 60 off.
  EXPECT_NEAR(CentreOf("Touch_Controls/Button_Fire").y, fire.y, 0.5f) << "Cancel puts the control back";
}

}  // namespace
}  // namespace tb::test
