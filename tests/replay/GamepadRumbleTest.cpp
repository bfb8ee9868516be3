// The player's tank's fire, hits and destruction ask the input system for their rumble; computer
// tanks ask for none, and neither does anything while the "rumble" option is off.
#include <gtest/gtest.h>

#include "core/ID_Control_CS.h"
#include "damage/Damage_Control_CS.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "replay/GamepadRumble.h"
#include "replay/RumbleToggle.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "weapons/Fire_Control_CS.h"

namespace tb::test {
namespace {

// The parts of one tank that the tests act on. The pointers are borrowed from the world and die
// with it when the fixture resets it.
struct Tank {
  ID_Control_CS* hub;
  Damage_Control_CS* damage;
  Fire_Control_CS* fire;
};

class GamepadRumbleTest : public WorldFixture {
 protected:
  GamepadRumbleTest() {
    Paths::SetDataDir(data_.path());
    KeyValueStore::CloseInstance();
    Time::SetTimeScale(1);
    input_ = world().AddSystem(std::make_unique<InputSystem>(InputSystemSettings{.bindingsAsset = ""}));
    PhysicsSystem::Install(world());
    GameObject* rumble = Make("Gamepad_Rumble");
    rumble->AddComponent<GamepadRumble>();
    world().DontDestroyOnLoad(*rumble);
  }
  // The world goes first, while the store its components use is still open. The temporary folder
  // goes last, since members are destroyed after this body has run.
  ~GamepadRumbleTest() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
  }

  // Builds the smallest tank the tests need: damage and hub on the root, the cannon below the
  // hull. The role is set before the caller's first Step, so the components start with it.
  Tank MakeTank(const std::string& name, bool isPlayer) {
    GameObject* root = Make(name);
    Tank t{nullptr, root->AddComponent<Damage_Control_CS>(), nullptr};
    GameObject* hull = Make("Hull", root);
    // A kinematic body is not moved by gravity or contacts, so the tanks stay put although they
    // are made at the same place.
    hull->AddComponent<Rigidbody>()->SetIsKinematic(true);
    hull->AddComponent<BoxCollider>()->SetSize({3, 1.5f, 6});
    t.fire = Make("Cannon_Base", hull)->AddComponent<Fire_Control_CS>();
    t.hub = root->AddComponent<ID_Control_CS>();
    t.hub->isPlayer = isPlayer;
    return t;
  }

  // The rumble asked for since `before` requests, or nothing.
  std::optional<RumbleStrength> AskedSince(int before) const {
    // Sees the latest request alone; earlier ones since the count was taken would go unnoticed,
    // which is why the tests compare the count as well.
    if (input_->rumbleCount() == before || !input_->lastRumble()) return std::nullopt;
    const InputSystem::RumbleRequest& r = *input_->lastRumble();
    return RumbleStrength{r.low, r.high, r.milliseconds};
  }

  TempDir data_;
  InputSystem* input_;
};

// Compares exactly, without a tolerance, because the request should carry the constants unchanged.
// An empty optional matches nothing.
bool Same(const std::optional<RumbleStrength>& a, const RumbleStrength& b) {
  return a && a->low == b.low && a->high == b.high && a->milliseconds == b.milliseconds;
}

TEST_F(GamepadRumbleTest, ThePlayersShotHitAndDestructionEachAskForTheirRumble) {
  Tank enemy = MakeTank("Enemy", false);
  Tank player = MakeTank("Player", true);
  // Lets the components start, and shows that starting asks for no rumble by itself.
  Step(2);
  ASSERT_EQ(input_->rumbleCount(), 0);
  ASSERT_TRUE(GamepadRumble::enabled()) << "on by default";

  enemy.fire->Fire();
  Step();
  EXPECT_EQ(input_->rumbleCount(), 0) << "a computer tank's shot";

  int before = input_->rumbleCount();
  player.fire->Fire();
  Step();
  EXPECT_TRUE(Same(AskedSince(before), GamepadRumble::kFire));
  EXPECT_EQ(input_->rumbleCount(), before + 1);

  // Waits out the invincibility so that the hits below count; the extra 0.1 s keeps clear of the
  // boundary.
  StepSeconds(Damage_Control_CS::invincibleSeconds + 0.1f);
  before = input_->rumbleCount();
  enemy.damage->Get_Damage(50);
  Step();
  EXPECT_EQ(input_->rumbleCount(), before) << "a hit on a computer tank";
  player.damage->Get_Damage(50);
  Step();
  EXPECT_TRUE(Same(AskedSince(before), GamepadRumble::kHit));

  before = input_->rumbleCount();
  player.damage->Get_Damage(1000);
  Step();
  EXPECT_TRUE(Same(AskedSince(before), GamepadRumble::kDestroyed));
  EXPECT_EQ(input_->rumbleCount(), before + 1) << "the destroying hit is no second rumble";
  // Forty more steps would expose a delayed or repeated request after the destruction.
  Step(40);
  EXPECT_EQ(input_->rumbleCount(), before + 1);
}

// Goes through the same shot, hit and destruction that ask for rumble in the test above, so a
// count of 0 comes from the option and not from missing events.
TEST_F(GamepadRumbleTest, NothingIsAskedWhileTheOptionIsOff) {
  GameObject* options = Make("Options_Controls");
  RumbleToggle* toggle = options->AddComponent<RumbleToggle>();
  Tank player = MakeTank("Player", true);
  Step(2);
  toggle->Toggle_Rumble();
  EXPECT_FALSE(GamepadRumble::enabled());
  // The default of -1 tells a stored 0 from a missing key, so this proves that the choice was
  // saved.
  EXPECT_EQ(KeyValueStore::Instance().GetInt(GamepadRumble::kOptionKey, -1), 0);
  player.fire->Fire();
  Step();
  StepSeconds(Damage_Control_CS::invincibleSeconds + 0.1f);
  player.damage->Get_Damage(50);
  Step();
  player.damage->Get_Damage(1000);
  Step();
  EXPECT_EQ(input_->rumbleCount(), 0);
  toggle->Toggle_Rumble();
  EXPECT_EQ(KeyValueStore::Instance().GetInt(GamepadRumble::kOptionKey, -1), 1);
}

}  // namespace
}  // namespace tb::test
