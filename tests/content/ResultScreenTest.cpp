// The result screen of a mission: a few seconds after the end it comes up over the battle, its
// headline says victory or defeat in the player's language, and its labels fit.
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
    StepSeconds(1);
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
    ExpectLabelsFit(*screen, 14);
  }
}

}  // namespace
}  // namespace tb::test
