/*
 * Tests scene buttons, the exit button and the fading curtains. The scene tests load a menu from
 * JSON and press its buttons by object name, so the bindings are resolved as they are for a real
 * scene. The fader tests set a state before Awake, advance frames of 0.025 s and compare the fade
 * balance, colour or draw command with worked values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EconomyFixture.h"
#include "economy/ButtonNextLevel.h"
#include "economy/ExitScript.h"
#include "economy/ScreenFader.h"
#include "platform/input/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Overlay.h"

namespace tb::test {
namespace {

class SceneSwitches : public EconomyFixture {
 protected:
  // The order of the list sets the scene indices: Menu 0, Second 1, Third 2. The button bound to
  // the integer 2 must therefore open Third.
  SceneSwitches() {
    // The buttons call NextLevelButton as a scene binds it: by index and by name.
    UseScenes({{"Menu", R"({"objects": [
        {"name": "Switch", "components": [{"type": "ButtonNextLevel"}]},
        {"name": "ByIndex", "components": [{"type": "Button", "onClick": [
            {"target": "Switch", "operation": "NextLevelButton", "argument": "int", "intValue": 2}]}]},
        {"name": "ByName", "components": [{"type": "Button", "onClick": [
            {"target": "Switch", "operation": "NextLevelButton", "argument": "string", "stringValue": "Second"}]}]},
        {"name": "Quit", "components": [{"type": "Button"}, {"type": "ExitScript"}]},
        {"name": "Wallet", "components": [{"type": "MoneySystem", "useSave": true}]}]})"},
               {"Second", R"({"objects": [{"name": "S"}]})"},
               {"Third", R"({"objects": [{"name": "T"}]})"}});
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(scenes->LoadSceneNow("Menu"));
    Step();
  }
  // The result of Find is used unchecked, so the named object must exist in the loaded scene.
  void Press(const char* name) { GameObject::Find(name)->GetComponent<Button>()->Press(); }
};

TEST_F(SceneSwitches, ButtonsLoadBySceneIndexOrByName) {
  Press("ByIndex");
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Third");
  // The buttons belong to Menu, so it has to be loaded again before the next press.
  scenes->LoadScene("Menu");
  Step();
  Press("ByName");
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Second");
}

TEST_F(SceneSwitches, TheExitButtonQuitsAndTheWalletSaves) {
  // Written straight to the field, past AddMoney, so the 42 in the store can only come from the
  // save at quit.
  MoneySystem::Instance()->currentMoney = 42;
  log::Capture log;
  Press("Quit");
  EXPECT_TRUE(world().quitRequested());
  EXPECT_TRUE(log.Contains("Saved"));
  EXPECT_EQ(store().GetInt("playerMoney"), 42);
}

class Faders : public EconomyFixture {};

TEST_F(Faders, ScreenFader1HoldsBlackThenClearsOverOneSecond) {
  auto* f = Spawn<ScreenFader1>("Curtain", [](ScreenFader1& c) {
    c.fromInDelay = 0.5f;
    c.fadeSpeed = 1;
    c.fadeState = FadeState::Out;
  });
  // One second of fading plus the 0.5 s hold, at speed 1. The balance then falls by 1 per second
  // and the part above 1 is the time spent fully black.
  EXPECT_FLOAT_EQ(f->fadeBalance, 1.5f);
  std::vector<float> alphas;  // per frame, as drawn
  // 80 frames are 2 s, which runs past the end at 1.5 s and shows that the curtain stays clear.
  for (int i = 0; i < 80; ++i) {
    Step();
    alphas.push_back(f->fadeColor.a);
  }
  // Black (alpha >= 1) for about half a second, then falling to clear over one second.
  for (int i = 0; i < 19; ++i) EXPECT_GE(alphas[size_t(i)], 1.0f) << i;
  // Index 39 is the 40th frame: 1.5 - 1.0 = 0.5.
  EXPECT_NEAR(alphas[39], 0.5f, 0.03f);  // 1.0 s
  EXPECT_NEAR(alphas[59], 0.0f, 0.03f);  // 1.5 s
  EXPECT_EQ(f->fadeState, FadeState::OutEnd);
  EXPECT_FLOAT_EQ(f->fadeBalance, 0);
  // As drawn (clamped to 0..1) the curtain never darkens again.
  for (size_t i = 1; i < alphas.size(); ++i)
    EXPECT_LE(std::clamp(alphas[i], 0.0f, 1.0f), std::clamp(alphas[i - 1], 0.0f, 1.0f) + 1e-6f) << i;
}

TEST_F(Faders, AScreenFaderFadingInHoldsBlackAtTheTopAndReachesInEnd) {
  auto* f = Spawn<ScreenFader>("Curtain", [](ScreenFader& c) {
    c.fromInDelay = 0.25f;
    c.fadeSpeed = 2;
    c.fadeState = FadeState::In;
  });
  EXPECT_FLOAT_EQ(f->fadeBalance, 0.25f);
  StepSeconds(0.5f);  // 0.25 + 2 x 0.5 = 1.25: the top
  // At speed 2 this would add another 0.2, so a balance still at 1.25 shows that it stops at the
  // top.
  StepSeconds(0.1f);
  EXPECT_EQ(f->fadeState, FadeState::InEnd);
  EXPECT_FLOAT_EQ(f->fadeBalance, 1.25f);
}

TEST_F(Faders, TheCurtainIsDrawnOverTheWholeScreenInFrontOfTheOverlay) {
  auto* f = Spawn<ScreenFader>("Curtain", [](ScreenFader& c) { c.fadeState = FadeState::Stop; });
  Step();
  // The command list is shared, so it is emptied first to count only what this OnGUI pass draws.
  detail::OverlayCommands().clear();
  world().CallOnGUI();
  ASSERT_EQ(Overlay::commandCount(), 1u);
  const detail::OverlayCommand& c = detail::OverlayCommands()[0];
  EXPECT_EQ(c.depth, -2);
  EXPECT_EQ(c.texture, f->colorTexture());
  EXPECT_EQ(c.texture->GetPixel(0, 0), Color::Black());
  EXPECT_EQ(c.rect, Rect(0, 0, float(Screen::width()), float(Screen::height())));
  // Emptied again so that no command with this curtain's texture is left for a later test.
  detail::OverlayCommands().clear();
}

}  // namespace
}  // namespace tb::test
