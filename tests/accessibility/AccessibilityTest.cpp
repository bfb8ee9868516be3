// The accessibility options: stored in the key-value store, applied to the menu and battle
// scenes as the program loads them (also after a restart) and at once when changed; palettes
// that keep friend and enemy apart for the vision they are made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "accessibility/AccessibilitySystem.h"
#include "accessibility/Accessibility_Options_CS.h"
#include "battle/Score_Manager_CS.h"
#include "content/ContentFixture.h"
#include "platform/scenes/ObjectWriter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "weapons/Armor_Preview_CS.h"

namespace tb::test {
namespace {

// Drives the real menu and battle scenes, changes the options by taps or direct calls, and
// compares fonts, colours and outlines with worked values. The scene tests share Find and Options,
// whose pointers belong to the scene that is loaded, so the tests look objects up again after each
// Start. What carries over from one Start to the next is the key-value store, and the restart
// checks rest on that. The last test needs no scene: it passes the palettes through See and
// measures how far apart the two sides remain.
class Accessibility : public ContentFixture {
 protected:
  // An object by path; "Options_Panel/..." paths reach into the (closed, inactive) options window.
  template <class T> T* Find(const std::string& path) {
    GameObject* object = world().FindObject(path);
    const std::string panel = "Options_Panel/";
    // The fallback starts from the options component, inactive ones included, and climbs to the
    // root of its tree. Find there is relative to that root, so the prefix is cut off:
    // "Options_Panel/Window/Title" is looked up as "Window/Title".
    if (!object && path.starts_with(panel))
      if (auto* options = world().FindObjectOfType<Accessibility_Options_CS>(true))
        if (Transform* t = options->transform().root().Find(path.substr(panel.size()))) object = &t->gameObject();
    // These are non-fatal checks: a missing object or component marks the test as failed but lets
    // it run on with null, so a caller that must stop needs its own ASSERT.
    EXPECT_NE(object, nullptr) << path;
    T* c = object ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  // The options window, opened at its accessibility page.
  Accessibility_Options_CS* Options() {
    auto* options = world().FindObjectOfType<Accessibility_Options_CS>(true);
    EXPECT_NE(options, nullptr) << "the options window holds the accessibility section";
    if (!options) return nullptr;
    // The section sits inside the closed window, so the root is activated and one frame run before
    // the tab is tapped; the tab then brings up the page whose buttons the tests press.
    options->transform().root().gameObject().SetActive(true);
    Step();
    Tap("Options_Panel/Window/Tabs/Tab_Vision");
    return options;
  }
  std::string Label(const Ref<Text>& t) { return t ? t->text() : "(none)"; }
};

// Alpha is left out of the comparison, so a bar or text may have a transparency other than the
// palette's.
bool SameRgb(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

TEST_F(Accessibility, OptionsAreStoredAndAppliedAtEverySceneStartAndAtOnce) {
  Start("Menu");
  ASSERT_NE(AccessibilitySystem::Current(), nullptr) << "the program installs the options";
  Accessibility_Options_CS* options = Options();
  ASSERT_NE(options, nullptr);
  // This pointer is kept across the taps below, so the later checks on it show that the same text
  // object changed without a scene reload.
  Text* title = Find<Text>("Options_Panel/Window/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->fontSize, 40);
  EXPECT_EQ(Label(options->paletteValueText), "Off");

  // Through the section's buttons, as a finger presses them.
  Tap("Options_Panel/Window/Options_Accessibility/Palette/Button");
  Tap("Options_Panel/Window/Options_Accessibility/Text_Size/Button");
  Tap("Options_Panel/Window/Options_Accessibility/High_Contrast/Button");
  EXPECT_EQ(Label(options->paletteValueText), "Deuteranopia");
  EXPECT_EQ(Label(options->textSizeValueText), "125 %");
  EXPECT_EQ(Label(options->contrastValueText), "On");
  EXPECT_EQ(title->fontSize, 50) << "applied at once";
  EXPECT_EQ(title->color(), Color(1, 1, 1, 1));
  ASSERT_NE(title->GetComponent<Outline>(), nullptr);
  EXPECT_EQ(title->GetComponent<Outline>()->effectColor, AccessibilitySystem::kOutlineColor);
  EXPECT_EQ(Find<Image>("Options_Panel/Window")->color(), AccessibilitySystem::kBackingColor);

  // A restart on a battle: the stored options reach the HUD as the scene starts.
  Start("Battle_Plains");
  EXPECT_EQ(KeyValueStore::Instance().GetInt(AccessibilitySettings::kTextSizeKey), 125);
  const AccessibilitySystem::SideColors palette = AccessibilitySystem::Palette(ColorVision::Deuteranopia);
  const std::string counter = "Battle_Flow/Score_Canvas/Kill_Counter";
  Text* friends = Find<Text>(counter + "/Friend_Count");
  Text* enemies = Find<Text>(counter + "/Enemy_Count");
  Text* goal = Find<Text>(counter + "/Goal");
  ASSERT_TRUE(friends && enemies && goal);
  EXPECT_EQ(friends->fontSize, 33);  // 26 x 1.25, rounded
  EXPECT_TRUE(SameRgb(friends->color(), palette.friendColor));
  EXPECT_TRUE(SameRgb(enemies->color(), palette.enemyColor));
  EXPECT_TRUE(SameRgb(Find<Image>(counter + "/Friend_Bar")->color(), palette.friendColor));
  EXPECT_TRUE(SameRgb(Find<Image>(counter + "/Enemy_Bar")->color(), palette.enemyColor));
  EXPECT_EQ(goal->color(), Color(1, 1, 1, 1)) << "high contrast: a text of no side turns white";
  EXPECT_NE(goal->GetComponent<Outline>(), nullptr);
  EXPECT_EQ(Find<Image>(counter)->color(), AccessibilitySystem::kBackingColor);
  EXPECT_EQ(Find<Image>("Touch_Controls/Drive_Pad")->color(), Color(0.05f, 0.06f, 0.07f, 0.22f))
      << "a pad behind buttons, not a panel behind texts, stays see-through";
  const Score_Manager_CS* score = Find<Score_Manager_CS>("Battle_Flow");
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(SameRgb(score->friendColor, palette.friendColor)) << "messages";
  EXPECT_TRUE(SameRgb(score->enemyColor, palette.enemyColor));
  const Armor_Preview_CS* preview = world().FindObjectOfType<Armor_Preview_CS>(true);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(SameRgb(preview->goodColor, palette.friendColor)) << "green and yellow hits become blue and orange";
  EXPECT_TRUE(SameRgb(preview->poorColor, palette.enemyColor));
  // The tank list's rows are copies of its template texts made at start: scaled once, not twice.
  int rows = 0;
  // Passing true includes inactive texts, so a hidden template is checked too. A second scaling
  // would show clearly: 18 x 1.25 gives 22.5 instead of 18.
  for (Text* t : Find<Transform>("Battle_Flow/Score_Canvas/Tank_List")->gameObject().GetComponentsInChildren<Text>(true))
    if (t->gameObject().name() == "friendNameText") {
      EXPECT_EQ(t->fontSize, 18) << "14 x 1.25, rounded (template and rows alike)";
      ++rows;
    }
  // Without this count the loop would also pass if no text had the expected name.
  EXPECT_GT(rows, 0);

  // Back to the authored look, again after a restart.
  Start("Menu");
  options = Options();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Label(options->paletteValueText), "Deuteranopia");
  title = Find<Text>("Options_Panel/Window/Title");
  EXPECT_EQ(title->fontSize, 50);
  options->Next_Palette();     // protanopia
  options->Next_Palette();     // off
  options->Next_Text_Size();   // 150
  // The size is worked out from the authored 40, 40 x 1.5 = 60; scaling the current 50 again would
  // give 75.
  EXPECT_EQ(title->fontSize, 60);
  options->Next_Text_Size();   // 100
  options->Toggle_High_Contrast();
  Step();
  EXPECT_EQ(title->fontSize, 40);
  EXPECT_EQ(title->color(), Color(1, 0.86f, 0.45f, 1));
  EXPECT_EQ(title->GetComponent<Outline>(), nullptr) << "the added outline is removed";
  EXPECT_EQ(Find<Image>("Options_Panel/Window")->color(), Color(0.07f, 0.09f, 0.11f, 0.95f));
  // The steps back were stored as well as shown: reading the store again gives a
  // default-constructed settings object.
  EXPECT_EQ(AccessibilitySettings::Load(), AccessibilitySettings{});
}

// Texts made during a battle (popups, copies of treated rows) take the options the next frame,
// once each; one removed before that frame is passed over.
TEST_F(Accessibility, TextsAddedInBattleAreTreatedTheNextFrameOnce) {
  Start("Battle_Plains");
  Step(10);
  AccessibilitySystem::Current()->Set({ColorVision::Off, 150, true});
  Transform* canvas = Find<Transform>("Battle_Flow/Score_Canvas");
  ASSERT_NE(canvas, nullptr);
  const auto makeText = [&](const char* name) {
    Text* t = world().CreateObject(name, canvas)->AddComponent<Text>();
    t->fontSize = 20;
    t->SetColor(Color(1, 0.8f, 0.2f, 1));
    return t;
  };
  Text* popup = makeText("Popup");
  Text* gone = makeText("Gone");
  // Nothing is expected of this object afterwards; the point is that the next Step gets past a
  // text that was destroyed while waiting for its treatment.
  Destroy(&gone->gameObject());
  EXPECT_EQ(popup->fontSize, 20) << "fields are set after the text is added";
  Step();
  EXPECT_EQ(popup->fontSize, 30);
  EXPECT_EQ(popup->color(), Color(1, 1, 1, 1));
  ASSERT_NE(popup->GetComponent<Outline>(), nullptr);

  // The copy starts out with the enlarged size 30 and an Outline of its own. Treated as a new text
  // it would grow to 45 and get a second outline.
  GameObject* copy = Instantiate(popup->gameObject(), canvas);
  ASSERT_NE(copy, nullptr);
  Step();
  EXPECT_EQ(copy->GetComponent<Text>()->fontSize, 30) << "a copy of a treated text is not scaled again";
  EXPECT_EQ(copy->GetComponents<Outline>().size(), 1u);
  // The copy itself never had size 20, so returning to it needs the authored size handed on from
  // the original.
  AccessibilitySystem::Current()->Set({});
  EXPECT_EQ(copy->GetComponent<Text>()->fontSize, 20) << "the copy keeps the authored size";
}

TEST_F(Accessibility, StoredValuesOutOfRangeReadAsTheDefaults) {
  Start("Menu");
  // The first row holds valid values and must be read as they are. In the second, 3 lies past the
  // last palette and 120 between the sizes 100 and 125; the third goes below the ranges.
  struct Case {
    int palette, size, contrast;
    AccessibilitySettings expected;
  } cases[] = {
      {2, 150, 1, {ColorVision::Protanopia, 150, true}},
      {3, 120, 2, {}},
      {-1, 0, -5, {}},
  };
  KeyValueStore& store = KeyValueStore::Instance();
  for (const Case& c : cases) {
    // The raw keys are written directly, so the range check under test is the one made in Load.
    store.SetInt(AccessibilitySettings::kPaletteKey, c.palette);
    store.SetInt(AccessibilitySettings::kTextSizeKey, c.size);
    store.SetInt(AccessibilitySettings::kHighContrastKey, c.contrast);
    EXPECT_EQ(AccessibilitySettings::Load(), c.expected) << c.palette << " " << c.size << " " << c.contrast;
  }
}

// Colours as seen with full deuteranopia and protanopia (Machado, Oliveira and Fernandes 2009,
// severity 1, on linear RGB), compared in CIELAB and by contrast with the dark HUD panels.
struct Seen {
  float L, a, b, luminance;
};
Seen See(const Color& c, const float (&m)[3][3]) {
  // Undoes the sRGB encoding, because the vision matrix works on linear light: an encoded 0.5
  // becomes about 0.214.
  const auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  const float in[3] = {lin(c.r), lin(c.g), lin(c.b)};
  float rgb[3];
  // The matrices have negative entries, so results can leave the displayable range. Pure blue
  // under deuteranopia gives red -0.228, which is clamped to 0.
  for (int i = 0; i < 3; ++i)
    rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0f, 1.0f);
  const float X = 0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2];
  const float Y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
  const float Z = 0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2];
  // Near black a straight line replaces the cube root, whose slope would grow without limit; both
  // branches give about 0.207 at the threshold.
  const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
  // Dividing by the white point makes all three values 1 for white, which gives L = 100 and a = b
  // = 0.
  const float fx = f(X / 0.95047f), fy = f(Y), fz = f(Z / 1.08883f);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz), Y};
}

TEST(AccessibilityPalette, FriendAndEnemyStayApartAndReadableForTheVisionTheyAreMadeFor) {
  // Each row sums to about 1, in the protanopia matrix too, so greys pass through unchanged.
  constexpr float kDeuteranopia[3][3] = {
      {0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};
  constexpr float kProtanopia[3][3] = {
      {0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};
  struct Case {
    ColorVision vision;
    // A pointer to the whole 3x3 array keeps its dimensions in the type, so it can be passed to
    // See by reference after dereferencing.
    const float (*matrix)[3][3];
  } cases[] = {{ColorVision::Deuteranopia, &kDeuteranopia}, {ColorVision::Protanopia, &kProtanopia}};
  // The encoded green value stands in for luminance. Between 0 and 1 it is never below the linear
  // value, so the ratio comes out lower and the check stricter.
  const float backing = AccessibilitySystem::kBackingColor.g;  // the darkest panel, about black
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.vision));
    const AccessibilitySystem::SideColors p = AccessibilitySystem::Palette(c.vision);
    const Seen f = See(p.friendColor, *c.matrix), e = See(p.enemyColor, *c.matrix);
    // Plain Euclidean distance in Lab, so a difference in lightness counts as well as one in hue.
    const float deltaE = std::sqrt((f.L - e.L) * (f.L - e.L) + (f.a - e.a) * (f.a - e.a) + (f.b - e.b) * (f.b - e.b));
    EXPECT_GT(deltaE, 60) << "friend and enemy look clearly different";
    // Both sides must pass. Against pure black a ratio of 4.5 needs a luminance above 4.5 x 0.05 -
    // 0.05 = 0.175, and a lighter panel needs more.
    for (const Seen& s : {f, e}) EXPECT_GT((s.luminance + 0.05f) / (backing + 0.05f), 4.5f) << "readable on a dark panel";
  }
}

}  // namespace
}  // namespace tb::test
