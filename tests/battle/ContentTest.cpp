/*
 * Plays the game's own battle templates through a whole mission and a trip to the menu, checking
 * canvases, texts, buttons and mixer levels. The fixture copies the assets into a temporary
 * folder, adds a shell and a tank of its own and writes two scenes around them; each test then
 * loads Mission, steps time and presses buttons by path. Clock, key-value store and mixer are
 * global, so they are put back when a test ends. Pointers taken from a scene hold only until the
 * next scene replaces it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BattleFlowFixture.h"
#include "TankTemplates.h"
#include "battle/Fade_Control_CS.h"
#include "battle/Message_Motion_CS.h"
#include "battle/Option_Manager_CS.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "battle/Tank_List_CS.h"
#include "damage/Damage_Control_CS.h"
#include "economy/DayliReward_Panel.h"
#include "localization/Language.h"
#include "platform/audio/AudioSystem.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace tb::test {
namespace {

// The battle-flow templates of the game's assets, in a mission scene and a menu scene built here.
class BattleContent : public BattleFlowFixture {
 protected:
  // The base constructor has already pointed Paths at the temporary assets folder, so the loaders
  // read what is copied and written here. The copy comes before WriteTemplate so that the test's
  // Shell and Test_Tank win over copied files of the same name.
  BattleContent() {
    // The game's templates, language table and data assets; the test's own scenes.
    for (const char* folder : {"templates", "streaming", "resources"})
      std::filesystem::copy(std::filesystem::path(TB_SOURCE_DIR) / "assets" / folder, assets / folder,
                            std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    // Closed before the data folder changes, so that the next use opens the store in this test's
    // empty folder and no setting from another test shows through.
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data.path());
    Language::SetLanguage("English");
    WriteTemplate("Shell", kShellTemplate);
    WriteTemplate("Test_Tank", TankTemplate("Test_Tank", false));
    UseScenes({{"Menu", R"({"objects": [{"template": "Options_Panel"}, {"template": "Fade_Canvas"}]})"},
               {"Mission", R"({"objects": [
                   {"name": "Controller", "components": [{"type": "Game_Controller_CS"}]},
                   {"template": "Battle_Flow", "fields": {"Score_Manager_CS": {"requiredKillCount": 2}}},
                   {"template": "Fade_Canvas"},
                   {"template": "FPS_Counter"},
                   {"name": "Spawners", "children": [
                     {"name": "Player", "position": [0, 0, 0], "components": [{"type": "Spawner_CS",
                        "tankPrefab": "Test_Tank", "durability": 250}]},
                     {"name": "Enemy", "position": [0, 0, 40], "components": [{"type": "Spawner_CS",
                        "tankPrefab": "Test_Tank", "isPlayer": false, "relationship": 1, "interval": 1}]}]}]})"}});
    InstallPhysics();
    AudioSystem::Install(world());
  }
  // The world goes first, while the store and the data folder still exist; the store then closes
  // before the member data is destroyed. The base destructor's own reset of the world finds
  // nothing left to do.
  ~BattleContent() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    Time::SetTimeScale(1);
  }

  TempDir data;

  static Canvas* CanvasOf(const char* path) { return GameObject::Find(path)->GetComponent<Canvas>(); }
  static void Press(const char* path) { GameObject::Find(path)->GetComponent<Button>()->Press(); }
};

TEST_F(BattleContent, AMissionRunsFromTheOpeningToTheResultAndItsRetryButtonReloadsIt) {
  auto loaded = scenes->LoadSceneNow("Mission");
  ASSERT_TRUE(loaded) << loaded.error();
  Score_Manager_CS* score = Score_Manager_CS::instance.get();
  ASSERT_NE(score, nullptr);
  // The 2 comes from the scene's "fields" block, which overrides the template's value for this
  // instance.
  EXPECT_EQ(score->requiredKillCount, 2);
  EXPECT_EQ(score->messageScript.get(), GameObject::Find("Battle_Flow/Score_Canvas/Message")->GetComponent<Message_Motion_CS>());
  StepSeconds(2.5f);
  EXPECT_TRUE(CanvasOf("Battle_Flow/Start_Canvas")->enabled());
  EXPECT_FLOAT_EQ(GameObject::Find("Fade_Canvas")->GetComponent<Image>()->color().a, 0) << "faded in";
  EXPECT_EQ(GameObject::Find("Battle_Flow/Score_Canvas/Kill_Counter/Goal")->GetComponent<Text>()->text(), "2");
  const std::string fps = GameObject::Find("FPS_Counter/FPS")->GetComponent<Text>()->text();
  EXPECT_TRUE(fps.ends_with(" FPS")) << fps;

  Tank_List_CS* list = Tank_List_CS::instance.get();
  ASSERT_EQ(list->friendTextList.size(), 1u);
  ASSERT_EQ(list->enemyTextList.size(), 1u);
  EXPECT_EQ(list->friendTextList[0].hpText->text(), "250 / 250");
  EXPECT_EQ(list->enemyTextList[0].hpText->text(), "100 / 100");

  Spawner_CS* enemy = GameObject::Find("Spawners/Enemy")->GetComponent<Spawner_CS>();
  // currentTank is read anew in each round because the spawner replaces the destroyed tank. Its
  // interval is 1 second, so 1.2 seconds are enough for the second round to find a fresh one.
  for (int kill = 0; kill < 2; ++kill) {
    enemy->currentTank->GetComponent<Damage_Control_CS>()->Start_Destroying();
    StepSeconds(1.2f);
  }
  EXPECT_TRUE(score->isFinished);
  EXPECT_EQ(list->enemyTextList[0].killedText->text(), "2");
  StepSeconds(2.5f);
  EXPECT_TRUE(CanvasOf("Battle_Flow/Result_Canvas")->enabled());

  // The reload destroys the score manager, after which the raw pointer must not be used; a Ref
  // turns false instead and so proves that the old scene is gone.
  Ref<Score_Manager_CS> old = score;
  Press("Battle_Flow/Result_Canvas/Panel/Button_Retry");
  // Pressing one button disables the other at once, so a second scene cannot be chosen during the
  // fade.
  EXPECT_FALSE(GameObject::Find("Battle_Flow/Result_Canvas/Panel/Button_Menu")->GetComponent<Button>()->enabled());
  StepSeconds(1.2f);
  EXPECT_FALSE(old);
  EXPECT_EQ(scenes->activeScene().name, "Mission");
  EXPECT_FALSE(Score_Manager_CS::instance->isFinished);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(BattleContent, TheMenuButtonLeadsToTheMenuWhoseOptionsSetTheMixer) {
  auto loaded = scenes->LoadSceneNow("Mission");
  ASSERT_TRUE(loaded) << loaded.error();
  Step();
  // The button is pressed from code, so the mission need not be finished first.
  Press("Battle_Flow/Result_Canvas/Panel/Button_Menu");
  StepSeconds(1.2f);
  ASSERT_EQ(scenes->activeScene().name, "Menu");
  // Set while the panel is still closed, so the slider has to pick the level up from the mixer
  // when it opens.
  AudioMixer::Main().SetFloat("BGM_Volume", -10);
  GameObject* panel = nullptr;  // inactive until opened
  for (GameObject* root : world().rootObjects())
    if (root->name() == "Options_Panel") panel = root;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  panel->GetComponent<DayliReward_Panel>()->Open();
  Step();
  auto* bgm = GameObject::Find("Options_Panel/Window/Sound/BGM/Slider")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(bgm->value(), -10) << "the slider shows the mixer";
  // The slider's minimum means silence and is stored as -80, whatever the minimum is; values above
  // it, such as the -6 below, pass unchanged.
  bgm->SetValue(bgm->minValue());
  float level = 0;
  AudioMixer::Main().GetFloat("BGM_Volume", level);
  EXPECT_FLOAT_EQ(level, -80);
  auto* master = GameObject::Find("Options_Panel/Window/Sound/Master/Slider")->GetComponent<Slider>();
  master->SetValue(-6);
  AudioMixer::Main().GetFloat("Master_Volume", level);
  EXPECT_FLOAT_EQ(level, -6);
  Press("Options_Panel/Window/Button_Close");
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace tb::test
