// The floating durability text and the hit warning flash.
#include <cmath>

#include "DamageFixture.h"
#include "damage/Warning_Image_CS.h"
#include "platform/ui/Image.h"

namespace tb::test {
namespace {

// The current value is rounded up, so 212.4 gives 213 and 0.2 gives 1 and not 0. The start value
// is written as it is, which keeps the fraction in 150.5.
TEST(DamageText, WholeNumbersRoundedUpOverTheStartValue) {
  struct Case {
    float durability, initial;
    const char* text;
  } cases[] = {{212.4f, 300, "213/300"}, {0.2f, 300, "1/300"}, {300, 300, "300/300"}, {99, 150.5f, "99/150.5"}};
  for (const Case& c : cases) EXPECT_EQ(Damage_Display_CS::Format(c.durability, c.initial), c.text);
}

class FeedbackTest : public DamageFixture {
 protected:
  void SetUp() override {
    // The canvas must exist and the text prefab must be set before the step, because the tank
    // looks for the canvas and creates its text as it starts.
    canvas = MakeTextCanvas();
    tank = MakeTank("Tank", {0, 0, 10});
    tank.damage->textPrefab = Template("Damage_Text");
    Step();
    tank.damage->isInvincible = false;
    display = tank.damage->displayScript.get();
    ASSERT_NE(display, nullptr);
    text = display->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
  }
  // This reads whether the text component is enabled, not its alpha, so a text that is nearly
  // faded out still counts as shown.
  bool Shown() const { return text->enabled(); }

  GameObject* canvas = nullptr;
  SmallTank tank;
  Damage_Display_CS* display = nullptr;
  Text* text = nullptr;
};

TEST_F(FeedbackTest, ANewerHitTakesOverTheTextAndItsFadeEndsAfterTheNewerOne) {
  EXPECT_FALSE(Shown());
  Step();  // inside frames from here on, as shells hit
  tank.damage->Get_Damage(50);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text->text(), "250/300");
  StepSeconds(0.5f);
  EXPECT_LT(text->color().a, 0.75f);
  tank.damage->Get_Damage(50);
  EXPECT_EQ(text->text(), "200/300");
  EXPECT_EQ(text->color().a, 1) << "full opacity from the second hit on";
  // A fade lasts less than 1.55 s, as the last check shows, so the first one would have ended by
  // now. The text must remain, because the newer hit took it over.
  StepSeconds(1.1f);  // 1.6 s after the first hit
  EXPECT_TRUE(Shown());
  EXPECT_GT(text->color().a, 0);
  StepSeconds(0.45f);  // 1.55 s after the second
  EXPECT_FALSE(Shown());
  // An ID of 0 means that no fade is running, so the next hit begins from a clean state.
  EXPECT_EQ(display->displayingID, 0);
}

TEST_F(FeedbackTest, TheTextStandsAboveTheHullAndTheDestroyingHitShowsNone) {
  // 300 - 299.8 leaves about 0.2, which the text rounds up to 1.
  tank.damage->Get_Damage(299.8f);
  EXPECT_EQ(text->text(), "1/300");
  const Vector3 hull = camera->WorldToScreenPoint(tank.hull->transform().position());
  const Vector3 at = display->transform().position();
  EXPECT_NEAR(at.x, hull.x, 1e-3f);
  EXPECT_GT(at.y, hull.y);
  EXPECT_EQ(at.z, 128);
  // The distance is the root of 2² + 30², about 30.07. The text is raised by 5 units over the
  // height visible at that distance, times 256. With a 60 degree field of view that is about 5 /
  // 34.7 * 256, or 37 pixels, and it shrinks with distance.
  const float d = glm::length(tank.hull->transform().position() - camera->transform().position());
  EXPECT_NEAR(at.y - hull.y, 5 / (2 * d * std::tan(0.5f * camera->fieldOfView() * 0.017453292f)) * 256, 1e-2f);

  // The text object is removed with the destroyed tank, so a Ref is taken while it still exists.
  const Ref<GameObject> textObject = &display->gameObject();
  EXPECT_TRUE(tank.damage->Get_Damage(1));
  EXPECT_EQ(text->text(), "1/300") << "not refreshed by the destroying hit";
  Step();
  EXPECT_FALSE(textObject);
}

TEST_F(FeedbackTest, BehindTheCameraThePlayersTextSitsLowAndLargeAndOthersAreHidden) {
  camera->transform().SetEulerAngles({0, 180, 0});  // the hull is behind it now
  tank.damage->Get_Damage(10);
  EXPECT_FALSE(Shown()) << "another tank's text";
  // The tank was not made as the player's, so the flag is set on the display itself. It takes
  // effect with the next hit.
  display->isPlayer = true;
  tank.damage->Get_Damage(10);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(display->transform().position().y, 100);
  EXPECT_EQ(display->transform().localScale(), Vector3(2, 2, 2));
}

class WarningTest : public DamageFixture {
 protected:
  void SetUp() override {
    GameObject* hud = world().CreateObject("HUD", nullptr, &RectTransform::StaticClass());
    hud->AddComponent<Canvas>();
    GameObject* object = world().CreateObject("Warning", &hud->transform(), &RectTransform::StaticClass());
    image = object->AddComponent<Image>();
    // The alpha set here is the strength a flash starts with, so it has to be in place before the
    // component starts. The image begins disabled, as no hit has happened yet.
    image->SetColor({1, 0, 0, 0.3f});
    image->SetEnabled(false);
    warning = object->AddComponent<Warning_Image_CS>();
    player = MakeTank("Player", {0, 0, 10}, true);
    // Durability far above the damage dealt keeps the player alive through repeated hits.
    player.damage->durability = 1e6f;
    Step();
    player.damage->isInvincible = false;
  }
  Image* image = nullptr;
  Warning_Image_CS* warning = nullptr;
  SmallTank player;
};

TEST_F(WarningTest, AFlashStartsAtItsAlphaFadesOutInItsDurationAndANewHitRestartsIt) {
  EXPECT_EQ(warning->warningImage.get(), image) << "the image on the same object";
  player.damage->Get_Damage(10);
  EXPECT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(image->color().a, 0.3f);
  StepSeconds(0.5f);
  // Half the alpha after half a second fits a straight fade from 0.3 to 0 within one second.
  EXPECT_NEAR(image->color().a, 0.15f, 0.01f);
  StepSeconds(0.3f);
  player.damage->Get_Damage(10);  // 0.8 s into the first flash
  EXPECT_FLOAT_EQ(image->color().a, 0.3f);
  StepSeconds(0.5f);  // the first flash's time is up; the second goes on
  EXPECT_TRUE(image->enabled());
  EXPECT_NEAR(image->color().a, 0.15f, 0.01f);
  StepSeconds(0.55f);
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(warning->warningID, 0);
}

TEST_F(WarningTest, AHitInTheLastFrameOfAFlashIsNotCutShortByItsEnd) {
  // At 0.025 s a frame, a flash of one second takes 40 frames, so these counts place the second
  // hit just before, at and just after its end.
  for (int frames : {38, 39, 40, 41}) {
    player.damage->Get_Damage(1);
    Step(frames);  // the first flash is in or near its last frame
    player.damage->Get_Damage(1);
    Step();
    EXPECT_TRUE(image->enabled()) << "second hit after " << frames << " frames";
    EXPECT_NE(warning->warningID, 0) << frames;
    // The second flash runs out here, so the next count begins with the image off.
    StepSeconds(1.5f);
    ASSERT_FALSE(image->enabled());
  }
}

TEST_F(WarningTest, OnlyThePlayersTankFlashes) {
  SmallTank other = MakeTank("Other", {5, 0, 10});
  Step();
  other.damage->isInvincible = false;
  other.damage->Get_Damage(10);
  EXPECT_FALSE(image->enabled());
}

}  // namespace
}  // namespace tb::test
