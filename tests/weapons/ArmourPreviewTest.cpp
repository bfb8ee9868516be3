// The armour preview beside the lead marker: before a shot at a locked target it shows the
// damage the shell then deals, read from the plate the shell strikes and its impact angle.
#include <fmt/format.h>

#include "WeaponsFixture.h"
#include "damage/Armor_Collider_CS.h"
#include "platform/ui/Text.h"
#include "weapons/Armor_Preview_CS.h"
#include "weapons/LeadMarker_Control_CS.h"

namespace tb::test {
namespace {

class ArmourPreviewTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    MakeCamera({0, 4, -14}, {8, 0, 0});
    for (const char* name : {"Battle_HUD", "Reticle_Canvas"}) {
      auto hud = Prefabs::Get(name);
      ASSERT_TRUE(hud.ok()) << hud.error();
      ASSERT_NE(Instantiate(*hud), nullptr);
    }
    player = MakeTank("Player", {.relationship = 0, .isPlayer = true, .position = {0, 0.76f, 0}});
    Step();
    preview = Armor_Preview_CS::instance.get();
    ASSERT_NE(preview, nullptr);
    player.aim->useAutoTurn = false;
  }
  // A stationary enemy with one armour plate on its hull (local position, size), out of its
  // start invincibility.
  TankParts Enemy(float yaw, const Vector3& plateAt, const Vector3& plateSize, float multiplier) {
    TankParts t = MakeTank("Enemy", {.position = {0, 0.76f, 60}, .yaw = yaw, .weapons = false});
    t.damage->durability = 10000;
    GameObject* plate = Make("Plate", t.hull);
    plate->transform().SetLocalPosition(plateAt);
    plate->AddComponent<BoxCollider>()->SetSize(plateSize);
    plate->AddComponent<Armor_Collider_CS>()->damageMultiplier = multiplier;
    Step();
    EndInvincibility(t);
    return t;
  }
  // Lays the gun on a world point, lifted by the shell's drop over the distance.
  void LayGunOn(const Vector3& point) {
    Transform& muzzle = player.spawn->transform();
    const float t = glm::length(point - muzzle.position()) / 250.0f;
    const Vector3 d = glm::normalize(point + Vector3(0, 0.5f * 9.81f * t * t, 0) - muzzle.position());
    player.cannon->transform().SetRotation(LookRotation(d));
  }

  TankParts player;
  Armor_Preview_CS* preview = nullptr;
  EventLog events;
};

TEST_F(ArmourPreviewTest, TheShownDamageIsWhatTheShellDeals) {
  struct Case {
    const char* name;
    float yaw;
    Vector3 plateAt, plateSize;
    float multiplier;
    Armor_Preview_CS::Quality quality;
    bool square;  // struck square on (angle factor near 1)
  } cases[] = {
      {"front plate", 180, {0, 0.35f, 3.16f}, {3.2f, 1.3f, 0.1f}, 0.5f, Armor_Preview_CS::Quality::Poor, true},
      {"angled side plate", 60, {1.66f, 0.35f, 0.075f}, {0.1f, 1.3f, 6.1f}, 1.2f, Armor_Preview_CS::Quality::Good,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankParts enemy = Enemy(c.yaw, c.plateAt, c.plateSize, c.multiplier);
    player.aim->AI_Lock_On(&enemy.hull->transform());
    Step();
    LayGunOn(enemy.hull->transform().TransformPoint(c.plateAt));
    Step();
    ASSERT_TRUE(preview->showing);
    const ShellImpact shown = preview->impact;
    EXPECT_EQ(shown.target, enemy.damage);
    EXPECT_FLOAT_EQ(shown.multiplier, c.multiplier) << "the plate, not the hull behind it";
    if (c.square)
      EXPECT_GT(shown.angleFactor, 0.99f);
    else
      EXPECT_NEAR(shown.angleFactor, std::sqrt(60.0f / 90.0f), 0.02f) << "30 degrees off square";
    EXPECT_EQ(preview->quality, c.quality);
    Text* text = preview->GetComponent<Text>();
    EXPECT_TRUE(text->enabled());
    // The number says what it is: the language table's "{0} damage".
    EXPECT_EQ(text->text(), fmt::format("{:.0f} damage", shown.damage));
    EXPECT_EQ(text->color(), preview->ColorOf(c.quality));

    const float before = enemy.damage->currentDurability;
    Key_Bindings_CS::IsFireButtonPressing = true;
    Step();
    Key_Bindings_CS::IsFireButtonPressing = false;
    for (int i = 0; i < 40 && events.Count("hit") == 0; ++i) Step();
    ASSERT_EQ(events.Count("hit"), 1);
    EXPECT_EQ(events.Last<std::string>("hit", "object"), "Plate");
    const float dealt = before - enemy.damage->currentDurability;
    // The shell measures its angle a physics step before the predicted point: gravity turns its
    // nose by hundredths of a degree in between.
    EXPECT_NEAR(dealt, shown.damage, 0.02f) << "shown " << shown.damage;
    EXPECT_NEAR(events.Last<float>("hit", "damage"), dealt, 1e-3f);

    player.aim->Lock_Off();
    Destroy(enemy.root);
    events.names.clear();
    events.fields.clear();
    StepSeconds(4.5f);  // the enemy gone and the gun reloaded
    ASSERT_TRUE(player.fire->isLoaded);
  }
}

TEST_F(ArmourPreviewTest, AnInvincibleTankOrSceneryShowsNoEffectAndNoLockHidesThePreview) {
  TankParts enemy = Enemy(180, {0, 0.35f, 3.16f}, {3.2f, 1.3f, 0.1f}, 1);
  Text* text = preview->GetComponent<Text>();
  LayGunOn(enemy.hull->transform().position());
  Step();
  EXPECT_FALSE(preview->showing) << "no target locked";
  EXPECT_FALSE(text->enabled());

  player.aim->AI_Lock_On(&enemy.hull->transform());
  Step();
  LayGunOn(enemy.hull->transform().position());
  enemy.damage->isInvincible = true;
  Step();
  ASSERT_TRUE(preview->showing);
  EXPECT_EQ(preview->impact.target, nullptr) << "a hit now would do nothing";
  EXPECT_EQ(preview->quality, Armor_Preview_CS::Quality::None);
  enemy.damage->isInvincible = false;
  Step();
  EXPECT_EQ(preview->impact.target, enemy.damage);
  EXPECT_EQ(preview->quality, Armor_Preview_CS::Quality::Good);

  MakeBlock("Wall", {0, 1, 30}, {10, 10, 1});
  Step();
  LayGunOn(enemy.hull->transform().position());
  Step();
  ASSERT_TRUE(preview->showing);
  EXPECT_EQ(preview->impact.target, nullptr);
  EXPECT_EQ(preview->quality, Armor_Preview_CS::Quality::None);
  EXPECT_EQ(text->text(), "0 damage");
  EXPECT_EQ(text->color(), preview->noneColor);
}

}  // namespace
}  // namespace tb::test
