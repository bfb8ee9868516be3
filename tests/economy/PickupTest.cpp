/*
 * Checks money zones, the numbers that fly up from them, their spinning coin and a zone that loads
 * a scene. The pickup tests move a tagged player in and out of trigger boxes and let physics
 * frames report the overlap, then read the wallet, the effect colour and the objects spawned.
 * Timings rest on a frame of 0.025 s. Objects that remove themselves are watched through Ref,
 * which turns false when they go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EconomyFixture.h"
#include "economy/FlyingText.h"
#include "economy/MoneyTrigger.h"
#include "economy/MoneyZoneMarker.h"
#include "economy/OnTriggerSceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb::test {
namespace {

class FlyingTexts : public EconomyFixture {
 protected:
  // SetText comes after the batch has ended, once the component is awake with its fade time set.
  FlyingText* MakeText(float fadeTime) {
    world().BeginBatch();
    GameObject* go = Make("Number");
    go->AddComponent<TextMesh>();
    auto* f = go->AddComponent<FlyingText>();
    f->fadeTime = fadeTime;
    world().EndBatch();
    f->SetText("100");
    return f;
  }
};

TEST_F(FlyingTexts, WithTheDefaultFadeTimeItIsClearJustAsItIsRemoved) {
  FlyingText* f = MakeText(1);
  Ref<FlyingText> ref = f;
  TextMesh* mesh = f->GetComponent<TextMesh>();
  EXPECT_EQ(mesh->text(), "100");
  float lastAlpha = 1, lastY = 0;
  int frames = 0;
  // Alpha and height are read before each Step because the object may be gone after it, so they
  // end up holding the values of its last frame alive. The limit of 100 frames stops the loop if
  // it never goes.
  while (ref && frames < 100) {
    lastAlpha = mesh->color.a;
    lastY = f->transform().position().y;
    Step();
    ++frames;
  }
  EXPECT_FALSE(ref);
  // About 40 frames make one second; the tolerance allows two frames either way.
  EXPECT_NEAR(frames * 0.025f, 1.0f, 0.051f);
  EXPECT_LT(lastAlpha, 0.03f);
  EXPECT_NEAR(lastY, 1.0f, 0.05f);  // rose at one metre per second
}

// Alpha falls by 1 per second even with a fade time of 2: 0.5 at 0.5 s and 0 at 1.05 s. The object
// is still there at 1.9 s and gone by 2.05 s.
TEST_F(FlyingTexts, WithFadeTimeTwoItIsClearAfterOneSecondAndGoneAfterTwo) {
  FlyingText* f = MakeText(2);
  Ref<FlyingText> ref = f;
  TextMesh* mesh = f->GetComponent<TextMesh>();
  StepSeconds(0.5f);
  EXPECT_NEAR(mesh->color.a, 0.5f, 0.03f);
  StepSeconds(0.55f);
  EXPECT_EQ(mesh->color.a, 0);
  StepSeconds(0.85f);
  EXPECT_TRUE(ref);
  StepSeconds(0.15f);
  EXPECT_FALSE(ref);
}

// The object has no TextMesh, so SetText must cope with that and the object must be gone within
// one frame.
TEST_F(FlyingTexts, WithoutATextItGoesAtOnce) {
  auto* f = MakeWith<FlyingText>("Bare");
  Ref<FlyingText> ref = f;
  f->SetText("ignored");
  Step();
  EXPECT_FALSE(ref);
}

class Pickups : public EconomyFixture {
 protected:
  MoneySystem* wallet = nullptr;
  GameObject* player = nullptr;
  Pickups() {
    PhysicsSystem::Install(world());
    wallet = MakeWallet();
    // The player: a body without gravity whose node the test moves; two colliders on the hull.
    player = Make("Hull");
    player->SetTag("Player");
    player->transform().SetPosition(Vector3(0, 0, -10));
    // Without gravity the body stays at the height where the test puts it.
    player->AddComponent<Rigidbody>()->SetUseGravity(false);
    player->AddComponent<BoxCollider>();
    // A second collider under the same body overlaps the zone too, so a zone must count both as
    // one entry.
    Make("Armour", player)->AddComponent<BoxCollider>()->SetCenter(Vector3(0, 0, 0.4f));
  }
  // Writes the number template to the assets folder, then clears the prefab cache so that Get
  // reads this file. The zone sits at the origin, ten metres from the player's starting place.
  MoneyTrigger* MakeZone(bool once) {
    WriteAsset("templates/Number.json",
               R"({"name": "Number", "components": [{"type": "TextMesh"}, {"type": "FlyingText", "fadeTime": 1}]})");
    Paths::SetAssetsDir(assets.path());
    Prefabs::ClearCache();
    world().BeginBatch();
    GameObject* zone = Make("Zone");
    zone->transform().SetPosition(Vector3(0, 0, 0));
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* fx = zone->AddComponent<ParticleEffect>();
    auto* t = zone->AddComponent<MoneyTrigger>();
    t->moneyAward = 100;
    t->onceActivation = once;
    t->effect = fx;
    t->normalColor = Color(1, 1, 0, 1);
    t->activatedColor = Color(0, 1, 0, 1);
    t->TextEffect = *Prefabs::Get("Number");
    fx->startColor = t->normalColor;
    world().EndBatch();
    Step();
    return t;
  }
  // Places the player straight on the zone; the three frames give physics time to report the
  // overlap.
  void DriveIn() {
    player->transform().SetPosition(Vector3(0, 0, 0));
    Step(3);
  }
  void DriveOut() {
    player->transform().SetPosition(Vector3(0, 0, -10));
    Step(3);
  }
};

// The number starts at the zone and rises one metre per second, so its height above the zone
// equals its spendedTime. Leaving and entering again adds nothing to the 100.
TEST_F(Pickups, AOnceOnlyZonePaysOnceAndKeepsItsActivatedColour) {
  MoneyTrigger* zone = MakeZone(true);
  DriveIn();
  EXPECT_EQ(wallet->CurrentMoney(), 100);
  EXPECT_EQ(zone->effect->startColor, Color(0, 1, 0, 1));
  auto numbers = world().FindObjectsOfType<FlyingText>();
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->textMesh->text(), "100");
  EXPECT_EQ(numbers[0]->transform().position(), zone->transform().position() + Vector3(0, numbers[0]->spendedTime, 0));
  DriveOut();
  EXPECT_EQ(zone->effect->startColor, Color(0, 1, 0, 1));
  DriveIn();
  DriveOut();
  EXPECT_EQ(wallet->CurrentMoney(), 100);
}

TEST_F(Pickups, ARepeatableZonePaysOnEveryEntryAndTurnsBackOnExit) {
  MoneyTrigger* zone = MakeZone(false);
  DriveIn();
  DriveOut();
  EXPECT_EQ(zone->effect->startColor, Color(1, 1, 0, 1));
  DriveIn();
  EXPECT_EQ(zone->effect->startColor, Color(0, 1, 0, 1));
  EXPECT_EQ(wallet->CurrentMoney(), 200);  // once per entry, though two colliders entered
}

// The zone's coin spins about the vertical and bobs, its sign shows the award, and it goes once a
// once-only zone has paid (a repeatable zone keeps it).
TEST_F(Pickups, TheCoinSpinsBobsShowsTheAwardAndGoesWhenAOnceOnlyZoneHasPaid) {
  for (const bool once : {true, false}) {
    SCOPED_TRACE(once ? "once only" : "repeatable");
    MoneyTrigger* zone = MakeZone(once);
    world().BeginBatch();
    // Coin and sign are children of the zone, so destroying the zone at the end of the pass
    // removes them too.
    GameObject* coin = Make("Coin", &zone->gameObject());
    coin->transform().SetLocalPosition(Vector3(0, 2, 0));
    auto* marker = coin->AddComponent<MoneyZoneMarker>();
    marker->spinSpeed = 90;
    marker->bobHeight = 0.25f;
    marker->bobPeriod = 2;
    marker->sign = Make("Sign", &zone->gameObject())->AddComponent<TextMesh>();
    world().EndBatch();
    Step();
    EXPECT_EQ(marker->sign->text(), "+100");
    float low = 10, high = -10;
    const Vector3 facing = coin->transform().forward();
    // 40 frames of 0.025 s make 1 s: half of the 2 s period, and 90 degrees at 90 degrees per
    // second.
    for (int i = 0; i < 40; ++i) {  // half a bob period, a quarter turn
      Step();
      low = std::min(low, coin->transform().localPosition().y);
      high = std::max(high, coin->transform().localPosition().y);
    }
    // The dot product of two unit vectors is the cosine of the angle. The clamp keeps rounding
    // from taking it past 1, where acos gives NaN.
    EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(facing, coin->transform().forward()), -1.0f, 1.0f))), 90, 3);
    EXPECT_NEAR(coin->transform().up().y, 1, 1e-4f) << "about the vertical only";
    // Around a base height of 2 the coin may move between 1.75 and 2.25. Half a period must come
    // near the top but need not reach the bottom, so the low side is only bounded.
    EXPECT_GT(high, 2.2f);
    EXPECT_LE(high, 2.25f + 1e-4f);
    EXPECT_GE(low, 2 - 0.25f - 1e-4f);
    DriveIn();
    EXPECT_EQ(coin->activeSelf(), !once);
    // Moves the player away before the zone is destroyed, so the next pass begins with a fresh
    // entry.
    DriveOut();
    world().Destroy(&zone->gameObject());
    Step();
    // Both passes share one wallet, so it is emptied between them.
    wallet->SpendMoney(wallet->CurrentMoney());
  }
}

TEST_F(Pickups, OtherObjectsCollectNothing) {
  MakeZone(false);
  // The zone and the movement are the same as in a paying entry, so the tag alone decides the
  // result.
  player->SetTag("Untagged");
  DriveIn();
  EXPECT_EQ(wallet->CurrentMoney(), 0);
  EXPECT_TRUE(world().FindObjectsOfType<FlyingText>().empty());
}

TEST_F(Pickups, AZoneLoadsItsSceneWhenThePlayerEnters) {
  UseScenes({{"Range", R"({"objects": [{"name": "Start"}]})"}, {"Bonus_Range", R"({"objects": [{"name": "Course"}]})"}});
  ASSERT_TRUE(scenes->LoadSceneNow("Range"));
  world().BeginBatch();
  GameObject* exit = Make("Exit");
  exit->AddComponent<BoxCollider>()->SetIsTrigger(true);
  exit->AddComponent<OnTriggerSceneLoader>()->SceneName = "Bonus_Range";
  world().EndBatch();
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Range");
  DriveIn();
  // Leaves one more frame for the scene load requested by the trigger to take effect.
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Bonus_Range");
}

}  // namespace
}  // namespace tb::test
