// The controls page of the options, used as a player does: taps on its cells, then the key or pad
// button to bind. The new binding drives the battle at once and after a restart, the old one no
// longer does; Escape cancels; a key another action holds is refused with its name; reset brings
// the defaults back; the page fits in every language at desktop and phone sizes; and the pause
// panel is hidden while the options are open over it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ContentFixture.h"
#include "GameRun.h"
#include "core/ID_Control_CS.h"
#include "platform/input/InputBindings.h"
#include "platform/ui/Button.h"
#include "weapons/Fire_Control_CS.h"

namespace tb::test {
namespace {

constexpr const char* kPage = "Pause_Screen/Options_Panel/Window/Options_Controls";

class ControlsOptions : public ContentFixture {
 protected:
  // The battle paused, its options open on the controls page.
  void OpenFromPause() {
    StepSeconds(1);
    Tap("Button_Pause", 2);
    Tap("Pause_Screen/Panel/Button_Options", 3);
    Tap("Pause_Screen/Options_Panel/Window/Tabs/Tab_Controls", 3);
    ASSERT_NE(world().FindObject(kPage), nullptr);
  }
  // Back to the battle: the options closed, the pause screen's Resume pressed.
  void CloseAndResume() {
    Tap("Pause_Screen/Options_Panel/Window/Button_Close", 3);
    Tap("Pause_Screen/Panel/Button_Resume", 3);
    StepSeconds(0.2f);
  }
  std::string Cell(const std::string& action, const char* column) {
    return std::string(kPage) + "/List/Row_" + action + "/" + column;
  }
  std::string CellText(const std::string& action, const char* column) {
    GameObject* go = world().FindObject(Cell(action, column) + "/Text");
    return go ? go->GetComponent<Text>()->text() : "<no cell>";
  }
  std::string Message() { return world().FindObject(std::string(kPage) + "/Message")->GetComponent<Text>()->text(); }
  void PressKey(const char* name) {
    input->QueueKey(name, true);
    Step();
    input->QueueKey(name, false);
    Step();
  }
  // Holds the key and reports whether the fire control is pressed meanwhile.
  bool KeyFires(const char* name) {
    input->QueueKey(name, true);
    Step(2);
    const bool pressed = Key_Bindings_CS::IsFireButtonPressing;
    input->QueueKey(name, false);
    Step(2);
    return pressed;
  }
  // The pause screen's own panel, shown or not.
  GameObject& PausePanel() { return world().FindObject("Pause_Screen")->transform().Find("Panel")->gameObject(); }
  Fire_Control_CS* PlayerGun() {
    for (ID_Control_CS* hub : world().FindObjectsOfType<ID_Control_CS>())
      if (hub->isPlayer) return hub->gameObject().GetComponentInChildren<Fire_Control_CS>(true);
    return nullptr;
  }
};

TEST_F(ControlsOptions, AKeyBoundToFireFiresInTheBattleAndAfterARestartAndTheOldOneNoLonger) {
  Start("Bonus_Range");
  OpenFromPause();
  EXPECT_FALSE(PausePanel().activeInHierarchy()) << "the pause panel shows through";
  EXPECT_EQ(CellText("Button_Fire", "Key"), "F");
  EXPECT_EQ(CellText("Button_Aim", "Key"), "RMB");
  EXPECT_EQ(CellText("Button_Zoom", "Key"), "\u2014") << "Zoom has no key";
  EXPECT_EQ(CellText("press_tab", "Key"), "Tab") << "the key the game reads";
  EXPECT_EQ(CellText("press_tab", "Pad"), "RB");
  Tap(Cell("Button_Fire", "Key"), 3);
  EXPECT_EQ(CellText("Button_Fire", "Key"), "...");
  EXPECT_EQ(Message(), "Press a key for Fire (Escape cancels)");
  PressKey("g");
  EXPECT_EQ(CellText("Button_Fire", "Key"), "G");
  EXPECT_EQ(Message(), "Fire: G");
  EXPECT_EQ(KeyValueStore::Instance().GetString("binding.key.Button_Fire"), "g");
  CloseAndResume();
  EXPECT_TRUE(PausePanel().activeSelf()) << "closing the options brings the panel back";

  EXPECT_FALSE(KeyFires("f"));
  EXPECT_TRUE(KeyFires("left ctrl")) << "the second key of Fire stays";
  Fire_Control_CS* gun = PlayerGun();
  ASSERT_NE(gun, nullptr);
  StepSeconds(5);  // loaded
  ASSERT_TRUE(gun->isLoaded);
  EXPECT_TRUE(KeyFires("g"));
  EXPECT_FALSE(gun->isLoaded) << "the shot went off";

  Start("Bonus_Range");  // a restart on the same data folder
  StepSeconds(1);
  EXPECT_TRUE(KeyFires("g"));
  EXPECT_FALSE(KeyFires("f"));
  OpenFromPause();
  EXPECT_EQ(CellText("Button_Fire", "Key"), "G");
}

TEST_F(ControlsOptions, ResetRestoresTheDefaultsNowAndAfterARestart) {
  Start("Bonus_Range");
  OpenFromPause();
  Tap(Cell("Button_Fire", "Key"), 3);
  PressKey("g");
  InputBinding y, x;
  ASSERT_TRUE(ParseGamepadSource("y", y));
  ASSERT_TRUE(ParseGamepadSource("x", x));
  Tap(Cell("Button_Stop", "Pad"), 3);
  input->QueueGamepadButton(y.code, true);
  Step();
  input->QueueGamepadButton(y.code, false);
  Step();
  EXPECT_EQ(Message(), "Y is already used by Zoom");
  Tap(Cell("Button_Stop", "Pad"), 3);
  input->QueueGamepadButton(x.code, true);
  Step();
  input->QueueGamepadButton(x.code, false);
  Step();
  EXPECT_EQ(CellText("Button_Stop", "Pad"), "X");
  Tap(std::string(kPage) + "/Button_Reset", 3);
  EXPECT_EQ(CellText("Button_Fire", "Key"), "F");
  EXPECT_EQ(CellText("Button_Stop", "Pad"), "B");
  EXPECT_EQ(Message(), "Default controls restored");
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("binding.key.Button_Fire"));
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("binding.pad.Button_Stop"));
  CloseAndResume();
  EXPECT_TRUE(KeyFires("f"));
  EXPECT_FALSE(KeyFires("g"));

  Start("Bonus_Range");
  StepSeconds(1);
  EXPECT_TRUE(KeyFires("f"));
  EXPECT_FALSE(KeyFires("g"));
}

TEST_F(ControlsOptions, EscapeCancelsAndKeysInUseAreRefusedWithTheirUser) {
  struct Case {
    const char* key;
    const char* message;
  };
  const Case cases[] = {
      {"escape", "Nothing changed"},
      {"w", "W is already used by Forward"},
      {"up", "Up is already used by Forward"},
      {"space", "Space is already used by Stop"},
      {"o", "O is kept for the game itself"},
      {"tab", "Tab is kept for the game itself"},
  };
  Start("Bonus_Range");
  OpenFromPause();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Tap(Cell("Button_Fire", "Key"), 3);
    PressKey(c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(CellText("Button_Fire", "Key"), "F");
    EXPECT_FALSE(world().quitRequested()) << "Escape while waiting only cancels";
    EXPECT_FALSE(KeyValueStore::Instance().HasKey("binding.key.Button_Fire"));
  }
  // A second tap on the waiting cell cancels too, and the key then reaches the game again.
  Tap(Cell("Button_Fire", "Key"), 3);
  Tap(Cell("Button_Fire", "Key"), 3);
  EXPECT_EQ(Message(), "Nothing changed");
  CloseAndResume();
  EXPECT_TRUE(KeyFires("f"));
}

TEST_F(ControlsOptions, AGamepadButtonBoundToFireFiresAndKeysDoNotTakeItsPlace) {
  InputBinding a, x;
  ASSERT_TRUE(ParseGamepadSource("a", a));
  ASSERT_TRUE(ParseGamepadSource("x", x));
  auto padFires = [&](int button) {
    input->QueueGamepadButton(button, true);
    Step(2);
    const bool pressed = Key_Bindings_CS::IsFireButtonPressing;
    input->QueueGamepadButton(button, false);
    Step(2);
    return pressed;
  };
  Start("Bonus_Range");
  OpenFromPause();
  EXPECT_EQ(CellText("Button_Fire", "Pad"), "A");
  Tap(Cell("Button_Fire", "Pad"), 3);
  EXPECT_EQ(Message(), "Press a gamepad button for Fire (Escape cancels)");
  PressKey("k");  // not a pad button: still waiting
  EXPECT_EQ(CellText("Button_Fire", "Pad"), "...");
  input->QueueGamepadButton(x.code, true);
  Step();
  input->QueueGamepadButton(x.code, false);
  Step();
  EXPECT_EQ(CellText("Button_Fire", "Pad"), "X");
  EXPECT_EQ(KeyValueStore::Instance().GetString("binding.pad.Button_Fire"), "x");
  CloseAndResume();
  EXPECT_TRUE(padFires(x.code));
  EXPECT_FALSE(padFires(a.code));
  EXPECT_FALSE(KeyFires("k"));

  Start("Bonus_Range");
  StepSeconds(1);
  EXPECT_TRUE(padFires(x.code));
  EXPECT_FALSE(padFires(a.code));
}

TEST_F(ControlsOptions, HostileStoredBindingsWarnNameTheirKeyAndKeepTheDefault) {
  Paths::SetDataDir(data.path());
  KeyValueStore::Instance().SetInt("binding.key.Button_Fire", 7);
  KeyValueStore::Instance().SetString("binding.pad.Button_Fire", "rocket");
  KeyValueStore::Instance().SetString("binding.key.Button_Stop", "g");  // a sound one
  KeyValueStore::CloseInstance();
  log::Capture log;
  Start("Bonus_Range");
  EXPECT_TRUE(log.Contains("\"binding.key.Button_Fire\"")) << "the warning names the store key";
  EXPECT_TRUE(log.Contains("\"binding.pad.Button_Fire\": \"rocket\""));
  StepSeconds(1);
  EXPECT_TRUE(KeyFires("f"));
  input->QueueKey("g", true);
  Step(2);
  EXPECT_TRUE(Key_Bindings_CS::IsStopButtonPressing) << "the sound choice beside the hostile ones holds";
  input->QueueKey("g", false);
  Step(2);
}

TEST_F(ControlsOptions, ThePageFitsInEveryLanguageOnDesktopAndPhoneScreens) {
  struct Size {
    int width, height;
    float minPixels;
  };
  // A desktop window, and a phone held sideways (844 x 390 points at three pixels a point).
  const Size sizes[] = {{1280, 720, 13}, {2532, 1170, 22}};
  for (const std::string language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    for (const Size& s : sizes) {
      SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
      Start("Bonus_Range", "2026-03-01", s.width, s.height);
      OpenFromPause();
      GameObject* page = world().FindObject(kPage);
      Step();
      ExpectLabelsFit(*page, s.minPixels);
      ExpectLabelsFit(*world().FindObject("Pause_Screen/Options_Panel/Window/Tabs"), s.minPixels);
      // Every cell and button lies inside the page and apart from the others.
      const Rect area = ScreenRect(*page);
      std::vector<Button*> buttons = page->GetComponentsInChildren<Button>();
      EXPECT_EQ(buttons.size(), 2u * 11 + 2);  // a key and a pad cell per action, rumble, reset
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect r = ScreenRect(buttons[i]->gameObject());
        EXPECT_TRUE(r.x >= area.x - 0.5f && r.xMax() <= area.xMax() + 0.5f && r.y >= area.y - 0.5f &&
                    r.yMax() <= area.yMax() + 0.5f)
            << buttons[i]->gameObject().path();
        for (size_t j = i + 1; j < buttons.size(); ++j) {
          const Rect o = ScreenRect(buttons[j]->gameObject());
          EXPECT_FALSE(r.x < o.xMax() && o.x < r.xMax() && r.y < o.yMax() && o.y < r.yMax())
              << buttons[i]->gameObject().path() << " / " << buttons[j]->gameObject().path();
        }
      }
      // The longest prompt fits the message line.
      Tap(Cell("Allies_List", "Pad"), 3);
      Step();
      ExpectLabelsFit(*world().FindObject(std::string(kPage) + "/Message"), s.minPixels);
      PressKey("escape");
    }
  }
}

// The real program, started three times on one data folder: the menu's options bind Fire to G;
// the next start fires the player's gun with G and not with F.
TEST(ControlsOptionsProgram, ABindingMadeInTheMenuFiresAfterTheProgramStartsAgain) {
  TempDir data;
  auto run = [&](const std::string& name, const std::string& scene, const std::string& actions) {
    const std::string script = (data / (name + ".json")).string();
    std::ofstream(script) << "{\"actions\": [" << actions << "]}";
    return RunGame("--headless --scene " + scene + " --date 2026-03-01 --data-dir " + data.path().string() +
                       " --script " + script,
                   (data / (name + ".jsonl")).string());
  };
  auto playerShots = [](const GameRun& r) {
    std::string player;
    for (const auto& f : r.Frames())
      for (const auto& t : f.at("tanks"))
        if (t.value("isPlayer", false)) player = t.value("name", "");
    int shots = 0;
    for (const auto& fire : r.Events("fire")) shots += !player.empty() && fire.at("tank") == player;
    return shots;
  };
  const GameRun bind = run("bind", "Menu",
                           R"({"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
                              {"at": 2.8, "tap": "Button_Hint_Close"}, {"at": 3.2, "tap": "Button_Options"},
                              {"at": 3.6, "tap": "Tab_Controls"},
                              {"at": 4.0, "tap": "Options_Panel/Window/Options_Controls/List/Row_Button_Fire/Key"},
                              {"at": 4.4, "key_down": "g"}, {"at": 4.5, "key_up": "g"}, {"at": 5.0, "quit": true})");
  ASSERT_EQ(bind.exitCode, 0) << bind.output;
  EXPECT_EQ(bind.ErrorLines(), 0) << bind.output;
  const GameRun withG = run("g", "Bonus_Range", R"({"at": 3.0, "key_down": "g"}, {"at": 3.3, "key_up": "g"}, {"at": 4.0, "quit": true})");
  ASSERT_EQ(withG.exitCode, 0) << withG.output;
  EXPECT_GE(playerShots(withG), 1) << withG.output;
  const GameRun withF = run("f", "Bonus_Range", R"({"at": 3.0, "key_down": "f"}, {"at": 3.3, "key_up": "f"}, {"at": 4.0, "quit": true})");
  ASSERT_EQ(withF.exitCode, 0) << withF.output;
  EXPECT_EQ(playerShots(withF), 0);
}

}  // namespace
}  // namespace tb::test
