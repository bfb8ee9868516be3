// Menu buttons that cannot do what they are pressed for say why: the bonus range without a ticket
// looks faded and its note tells how a ticket is won, in each language, fitting its box.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "localization/Language.h"
#include "platform/ui/CanvasGroup.h"

namespace tb::test {
namespace {

constexpr const char* kBonus = "Menu_Canvas/Missions_Panel/Button_Bonus_Range";

class MenuAnswers : public ContentFixture {};

TEST_F(MenuAnswers, TheBonusRangeWithoutATicketSaysHowToWinOne) {
  for (const std::string language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start();
    StepSeconds(1);
    if (world().FindObject("Menu_Canvas/Daily_Window"))
      Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
    GameObject* bonus = world().FindObject(kBonus);
    ASSERT_NE(bonus, nullptr);
    const CanvasGroup* look = bonus->GetComponent<CanvasGroup>();
    ASSERT_NE(look, nullptr);
    EXPECT_LT(look->alpha, 1) << "faded without a ticket";
    Tap(kBonus);
    StepSeconds(1.5f);
    EXPECT_EQ(scenes->activeScene().name, "Menu");
    const Text* note = world().FindObject(std::string(kBonus) + "/Note")->GetComponent<Text>();
    EXPECT_EQ(note->text(), Language::GetKeyValue(language, "menu.bonus_no_ticket").value_or("?"));
    ExpectLabelsFit(*bonus, 14);
  }
}

}  // namespace
}  // namespace tb::test
