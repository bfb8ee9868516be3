// The result screen of a mission: a few seconds after the end it comes up over the battle, its
// headline says victory or defeat in the player's language, the panel shows the battle's figures
// with every button inside it, and its labels fit.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixture.h"
#include "battle/Score_Manager_CS.h"
#include "localization/Language.h"
#include "platform/ui/Canvas.h"

namespace tb::test {
namespace {

struct Outcome {
  const char* language;
  int losingSide;  // the relationship whose losses end the mission
  const char* key;
};
const Outcome kOutcomes[] = {{"English", 1, "result.victory"}, {"English", 0, "result.defeat"},
                             {"Russian", 1, "result.victory"}, {"German", 0, "result.defeat"}};

class ResultScreen : public ContentFixture {};

TEST_F(ResultScreen, ComesUpAfterTheEndAndNamesTheOutcome) {
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(testing::Message() << o.language << ", side " << o.losingSide << " loses");
    FreshInstall(o.language);
    Start("Battle_Plains");
    StepSeconds(2.5f);  // two seconds of battle after the opening message
    Score_Manager_CS* score = Score_Manager_CS::instance.get();
    ASSERT_NE(score, nullptr);
    GameObject* screen = world().FindObject("Battle_Flow/Result_Canvas");
    GameObject* headline = world().FindObject("Battle_Flow/Result_Canvas/Title");
    ASSERT_TRUE(screen && headline);
    auto* canvas = screen->GetComponent<Canvas>();
    Text* title = headline->GetComponent<Text>();
    ASSERT_TRUE(canvas && title);
    EXPECT_FALSE(canvas->enabled());
    score->Update_Total_Killed(o.losingSide, score->requiredKillCount);
    StepSeconds(2);
    EXPECT_TRUE(score->isFinished);
    EXPECT_FALSE(canvas->enabled()) << "the result message slides past first";
    StepSeconds(1.5f);
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(title->text(), Language::LoadJson(o.key).value_or("?"));
    EXPECT_NE(title->text(), o.losingSide == 1 ? Language::LoadJson("result.defeat") : Language::LoadJson("result.victory"));
    // The battle's figures, and every button inside the panel.
    auto line = [](const char* key, const std::string& figure) {
      std::string s = Language::LoadJson(key).value_or("?");
      return s.replace(s.find("{0}"), 3, figure);
    };
    const int seconds = int(score->battleSeconds);
    EXPECT_EQ(seconds, 2);
    const std::string figures = world().FindObject("Battle_Flow/Result_Canvas/Panel/Figures")->GetComponent<Text>()->text();
    EXPECT_EQ(figures, line("result.kills", "0") + "\n" + line("result.losses", std::to_string(score->friendTotalKilled)) +
                           "\n" + line("result.accuracy", "0") + "\n" +
                           line("result.time", std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                                                   std::to_string(seconds % 60)));
    EXPECT_EQ(world().FindObject("Battle_Flow/Result_Canvas/Panel/Coins")->GetComponent<Text>()->text(), line("result.coins", "0"));
    const Rect panel = ScreenRect(*world().FindObject("Battle_Flow/Result_Canvas/Panel"));
    for (const char* button : {"Button_Retry", "Button_Menu", "Button_Replay"}) {
      const Rect r = ScreenRect(*world().FindObject(std::string("Battle_Flow/Result_Canvas/Panel/") + button));
      EXPECT_TRUE(r.x >= panel.x && r.xMax() <= panel.xMax() && r.y >= panel.y && r.yMax() <= panel.yMax()) << button;
    }
    ExpectLabelsFit(*screen, 14);
  }
}

}  // namespace
}  // namespace tb::test
