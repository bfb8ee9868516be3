// Shell flight and hit: the look-ahead ray, the damage by angle and armour, kill credit, the
// life time and hits on scenery.
#include <cmath>

#include "WeaponsFixture.h"
#include "damage/Armor_Collider_CS.h"
#include "weapons/Bullet_Nav_CS.h"

namespace tb::test {
namespace {

TEST(ShellDamage, AngleFactorAndArmourMultiplier) {
  struct Case {
    float angle, multiplier, expected;
  } cases[] = {
      {180, 1, 100}, {135, 1, 70.7107f}, {90, 1, 0}, {180, 0.5f, 50}, {180, 2, 200}, {0, 1, 100},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Bullet_Nav_CS::Damage(100, c.angle, c.multiplier), c.expected, 1e-3f)
        << c.angle << " degrees, x" << c.multiplier;
}

class ShellTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    PublishScore();
    spawnerObject = Make("Spawner_Player");
  }
  // A shell from the game's template at position flying along +z at speed (set after its start,
  // as the spawner does one physics step after creating it).
  Bullet_Nav_CS* Shoot(const Vector3& position, float speed = 250, const Vector3& euler = Vector3(0.0f)) {
    auto shell = Prefabs::Get("Shell");
    EXPECT_TRUE(shell.ok()) << shell.error();
    GameObject* object = Instantiate(*shell, position, QuatFromEuler(euler));
    object->SetTag("Finish");
    object->SetLayer(Layer_Settings_CS::Bullet_Layer);
    auto* nav = object->GetComponent<Bullet_Nav_CS>();
    nav->attackForce = 100;
    nav->spawnerScript = Ref<Spawner_CS>::FromHandle(spawnerObject->handle());
    object->GetComponent<Rigidbody>()->SetVelocity(object->transform().forward() * speed);
    return nav;
  }
  // A stationary target tank with its invincibility over and armour plates on the hull.
  TankParts Target(const Vector3& position, float durability = 300) {
    TankParts t = MakeTank("Target", {.position = position, .weapons = false});
    t.damage->durability = durability;
    t.damage->spawnerScript = Ref<Spawner_CS>::FromHandle(Make("Spawner_Target")->handle());
    Step();
    EndInvincibility(t);
    return t;
  }
  GameObject* Plate(const TankParts& t, const Vector3& local, const Vector3& size, float multiplier) {
    GameObject* plate = Make("Plate", t.hull);
    plate->transform().SetLocalPosition(local);
    plate->AddComponent<BoxCollider>()->SetSize(size);
    plate->AddComponent<Armor_Collider_CS>()->damageMultiplier = multiplier;
    return plate;
  }
  float Durability(const TankParts& t) const { return t.damage->currentDurability; }

  GameObject* spawnerObject = nullptr;
  EventLog events;
};

TEST_F(ShellTest, TheLookAheadReachesSpeedTimesTheStepAndAThinPlateIsHitAtTheRayPoint) {
  for (float gap : {6.2f, 6.3f}) {
    // On the wheel layer: rays see it, shells pass it bodily, so only the ray can find it.
    GameObject* plate = MakeBlock("Plate", {0, 1, gap + 0.05f}, {2, 2, 0.1f});
    plate->SetLayer(Layer_Settings_CS::Wheels_Layer);
    Bullet_Nav_CS* shell = Shoot({0, 1, 0});
    const Ref<Bullet_Nav_CS> live = shell;
    Step();
    ASSERT_TRUE(live);
    EXPECT_EQ(shell->hasDetected, gap < 6.25f) << gap << " m ahead";
    EXPECT_NEAR(glm::length(shell->rayDirection - Vector3(0, 0, 1)), 0, 1e-3f);
    Destroy(plate);
    Destroy(&shell->gameObject());
    Step();
  }

  // A 0.1 m plate that the shell would cross inside one step: struck at the ray point, not
  // the hull behind it that the shell has reached by the end of that step.
  const int before = events.Count("hit");
  TankParts t = Target({0, 0, 40});
  Plate(t, {0, 0, -3.2f}, {3, 1.5f, 0.1f}, 0.5f);  // 3.2 m in front of the hull's centre
  Bullet_Nav_CS* shell = Shoot({0, 0, 30});
  const Ref<GameObject> shot = &shell->gameObject();
  Step(3);
  ASSERT_EQ(events.Count("hit"), before + 1);
  EXPECT_NEAR(events.Last<Vector3>("hit", "point").z, 40 - 3.25f, 1e-3f) << "the plate's front face";
  EXPECT_NEAR(Durability(t), 250, 0.5f) << "the plate's multiplier applies";
  EXPECT_EQ(events.Last<std::string>("hit", "object"), "Plate");
  EXPECT_FALSE(shot) << "removed at the impact";
}

TEST_F(ShellTest, DamageFollowsTheImpactAngleAndThePlatesMultiplier) {
  struct Case {
    const char* what;
    float plateYaw, multiplier, expected;
  } cases[] = {
      {"square on plain plating", 0, 1, 100},
      {"45 degrees", 45, 1, 70.71f},
      {"thick front plate", 0, 0.5f, 50},
      {"weak rear plate", 0, 2, 200},
  };
  for (const Case& c : cases) {
    TankParts t = Target({0, 0, 40}, 1000);
    GameObject* plate = Plate(t, {0, 0, -3.2f}, {3, 1.5f, 0.1f}, c.multiplier);
    plate->transform().SetLocalEulerAngles({0, c.plateYaw, 0});
    Shoot({0, 0, 25});
    Step(4);
    EXPECT_NEAR(1000 - Durability(t), c.expected, 0.3f) << c.what;
    Destroy(t.root);
    Step();
  }
}

TEST_F(ShellTest, AKillIsCreditedOnlyForTheHitThatDestroysTheTank) {
  TankParts t = Target({0, 0, 40}, 150);
  Shoot({0, 0, 30});
  Step(3);
  EXPECT_TRUE(score.killCredits.empty());
  Shoot({0, 0, 30});
  Step(3);
  ASSERT_EQ(score.killCredits.size(), 1u);
  EXPECT_EQ(score.killCredits[0], spawnerObject->handle());
  EXPECT_EQ(score.killedReports, 1);
  EXPECT_EQ(score.hitReports, 2) << "each shell that struck the tank counts for the accuracy";
  EXPECT_TRUE(t.root->CompareTag("Finish"));
  Shoot({0, 0, 30});  // the wreck
  Step(3);
  EXPECT_EQ(score.killCredits.size(), 1u);
}

TEST_F(ShellTest, AShellThatHitsNothingIsRemovedAfterItsLifeTime) {
  Bullet_Nav_CS* shell = Shoot({0, 50, 0}, 250, {-30, 0, 0});
  const Ref<GameObject> shot = &shell->gameObject();
  StepSeconds(4.9f);
  EXPECT_TRUE(shot);
  StepSeconds(0.2f);
  EXPECT_FALSE(shot);
}

TEST_F(ShellTest, AGroundHitMakesTheImpactEffectAndNoDamage) {
  MakeBlock("Ground", {0, -0.5f, 0}, {200, 1, 200});
  TankParts t = Target({30, 0.76f, 0});
  Bullet_Nav_CS* shell = Shoot({0, 5, 0}, 250, {30, 0, 0});  // 30 degrees down
  const Ref<GameObject> shot = &shell->gameObject();
  Step(4);
  EXPECT_FALSE(shot);
  EXPECT_NE(GameObject::Find("Shell_Impact"), nullptr);
  EXPECT_EQ(Durability(t), 300);
  ASSERT_EQ(events.Count("hit"), 1);
}

}  // namespace
}  // namespace tb::test
