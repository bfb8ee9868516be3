// What the battle HUD tells the player, on the shipped plains and training ground: the own
// durability in its bar, the seconds to the respawn, the score tables folded until asked for and
// naming the tanks as the player knows them, damage texts kept off the tables, a hit flashed at
// the screen's edges, a kill of the player's heard and announced, and the frame-rate counter
// switched on in the options reached from the pause screen.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "battle/Spawner_CS.h"
#include "damage/Damage_Control_CS.h"
#include "damage/Damage_Display_CS.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprites.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Aiming_Lock_Buttons_CS.h"

namespace tb::test {
namespace {

// Takes the first damage component flagged as the player's that is not dead. The result is null
// between the tank's destruction and its respawn, so the tests assert on it before use.
Damage_Control_CS* PlayerDamage(World& world) {
  for (Damage_Control_CS* d : world.FindObjectsOfType<Damage_Control_CS>())
    if (d->isPlayer && !d->isDead) return d;
  return nullptr;
}

// The object at a path from a top-level object, shown or not.
GameObject* Node(World& world, std::string_view path) {
  // For a path without a slash the position is npos, and substr(0, npos) then compares the whole
  // path with the root's name.
  const size_t slash = path.find('/');
  for (GameObject* root : world.AllObjects()) {
    // AllObjects also yields children, so anything with a parent is skipped.
    // "Battle_HUD/Kill_Feedback/Message" starts at the root "Battle_HUD" and looks below it for
    // "Kill_Feedback/Message".
    if (root->transform().parent() || root->name() != path.substr(0, slash)) continue;
    if (slash == std::string_view::npos) return root;
    // A root of the right name that lacks the rest of the path does not end the search; a later
    // root of the same name may still have it.
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// A missing object yields a marker text with its path, so a failed comparison names what was not
// found. An object that exists must carry a Text.
std::string TextOf(World& world, const char* path) {
  const GameObject* go = Node(world, path);
  return go ? go->GetComponent<Text>()->text() : "<no " + std::string(path) + ">";
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: with a
// ending at x = 10 and b starting there, 10 < 10 is false.
bool Overlap(const Rect& a, const Rect& b) { return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax(); }

// A score table with whatever of it is shown.
Rect TableRect(const GameObject& table) {
  // Starts from the table's own rectangle and grows it by each part that is active; folded parts
  // add nothing.
  Rect r = ScreenRect(table);
  for (const char* part : {"Headers", "Rows"}) {
    const Transform* t = table.transform().Find(part);
    if (!t || !t->gameObject().activeInHierarchy()) continue;
    const Rect p = ScreenRect(t->gameObject());
    const float x = std::min(r.x, p.x), y = std::min(r.y, p.y);
    // The size is the farther edge minus the new origin: spans 10 to 110 and 0 to 100 join to x =
    // 0 and width 110.
    r = Rect{x, y, std::max(r.xMax(), p.xMax()) - x, std::max(r.yMax(), p.yMax()) - y};
  }
  return r;
}

class BattleHud : public ContentFixture {};

TEST_F(BattleHud, TheOwnDurabilityHasItsBarAndTheRespawnRingCountsTheSecondsDown) {
  Start("Battle_Plains");
  StepSeconds(2);
  Damage_Control_CS* player = PlayerDamage(world());
  ASSERT_NE(player, nullptr);
  Image* fill = Node(world(), "Battle_HUD/Durability_Bar/Content/Back/Fill")->GetComponent<Image>();
  const float full = player->initialDurability;  // the mission's value for the player's tank
  // Guarantees that the hit of 120.4 below leaves the tank alive.
  ASSERT_GT(full, 200);
  const std::string whole = std::to_string(int(full)) + " / " + std::to_string(int(full));
  EXPECT_TRUE(Node(world(), "Battle_HUD/Durability_Bar/Content")->activeInHierarchy());
  EXPECT_EQ(TextOf(world(), "Battle_HUD/Durability_Bar/Content/Value"), whole);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
  player->isInvincible = false;
  player->Get_Damage(120.4f);
  Step();
  // With a full value of 300, the hit leaves 179.6, shown as 180, which is 300 - 120; cutting off
  // the fraction would show 179.
  EXPECT_EQ(TextOf(world(), "Battle_HUD/Durability_Bar/Content/Value"),
            std::to_string(int(full) - 120) + " / " + std::to_string(int(full)))
      << "rounded up";
  EXPECT_NEAR(fill->fillAmount(), (full - 120.4f) / full, 1e-4f);

  // Read before the destruction, because the damage component goes with the tank and the pointer
  // must not be used afterwards.
  const float interval = player->spawnerScript->interval;
  player->Start_Destroying();
  StepSeconds(0.5f);
  EXPECT_FALSE(Node(world(), "Battle_HUD/Durability_Bar/Content")->activeInHierarchy()) << "no tank, no bar";
  GameObject* seconds = Node(world(), "Battle_Flow/Score_Canvas/Respawn_Circle/Seconds");
  ASSERT_NE(seconds, nullptr);
  EXPECT_TRUE(seconds->activeInHierarchy());
  const int shown = std::stoi(TextOf(world(), "Battle_Flow/Score_Canvas/Respawn_Circle/Seconds"));
  // About half a second has passed; 0.6 leaves a little slack for frame lengths. For an interval
  // of 10 both bounds are 10, since 9.4 rounds up to 10.
  EXPECT_GE(shown, int(std::ceil(interval - 0.6f)));
  EXPECT_LE(shown, int(std::ceil(interval)));
  StepSeconds(2);
  EXPECT_EQ(std::stoi(TextOf(world(), "Battle_Flow/Score_Canvas/Respawn_Circle/Seconds")), shown - 2);
  // Together with the 2.5 s already stepped, this ends well after the respawn is due, so the new
  // tank is in place with full durability.
  StepSeconds(interval);
  EXPECT_FALSE(seconds->activeInHierarchy()) << "the ring and its count go with the respawn";
  EXPECT_TRUE(Node(world(), "Battle_HUD/Durability_Bar/Content")->activeInHierarchy());
  EXPECT_EQ(TextOf(world(), "Battle_HUD/Durability_Bar/Content/Value"), whole);
}

TEST_F(BattleHud, TheScoreTablesAreFoldedUntilATapOrTheirKeyAndNameTheTanksAsThePlayerKnowsThem) {
  Start("Battle_Plains");
  StepSeconds(1);
  const char* const parts[] = {"Battle_Flow/Score_Canvas/Tank_List/Allies_List/Rows",
                               "Battle_Flow/Score_Canvas/Tank_List/Enemies_List/Rows",
                               "Battle_Flow/Score_Canvas/Tank_List/Allies_List/Headers"};
  // Counts the parts on show. It relies on GameObject::Find giving null for a folded part, whereas
  // Node would find hidden objects too.
  auto shown = [&] {
    int n = 0;
    for (const char* p : parts) n += GameObject::Find(p) != nullptr;
    return n;
  };
  EXPECT_EQ(shown(), 0) << "folded at the start";
  Tap("Allies_List", 2);
  EXPECT_EQ(shown(), 3);
  std::vector<std::string> names;
  // Rows holds the cells of other columns as well, so the names are picked by the cell's object
  // name; their order is the order of the children.
  for (const Transform* cell : GameObject::Find(parts[0])->transform().children())
    if (cell->gameObject().name() == "friendNameText(Clone)") names.push_back(cell->gameObject().GetComponent<Text>()->text());
  EXPECT_EQ(names, (std::vector<std::string>{"You", "Ally 1", "Ally 2", "Ally 3"}));
  bool enemyOne = false;
  // Looks through every cell whatever its column, so the enemy's place in the table does not
  // matter.
  for (const Transform* cell : GameObject::Find(parts[1])->transform().children())
    enemyOne |= cell->gameObject().GetComponent<Text>()->text() == "Enemy 1";
  EXPECT_TRUE(enemyOne);
  // Press and release each get a frame of their own, so that the next press counts as a new one.
  input->QueueKey("t", true);
  Step();
  input->QueueKey("t", false);
  Step();
  EXPECT_EQ(shown(), 0) << "the key folds them again";
  input->QueueKey("t", true);
  Step();
  input->QueueKey("t", false);
  Step();
  EXPECT_EQ(shown(), 3) << "and unfolds them";
  // 5.5 s stays inside the 6 s limit, and the further second passes it.
  StepSeconds(5.5f);
  EXPECT_EQ(shown(), 3);
  StepSeconds(1);
  EXPECT_EQ(shown(), 0) << "unfolded tables fold again by themselves after 6 s";
}

TEST_F(BattleHud, DamageTextsStayOffTheScoreTables) {
  Start("Battle_Plains");
  StepSeconds(1);
  Tap("Allies_List", 2);
  const GameObject* table = world().FindObject("Allies_List");
  // Measured while unfolded, so it includes the headers and rows that the text must avoid.
  const Rect rect = TableRect(*table);
  // A tank seen where the table is drawn, 60 m away.
  Damage_Control_CS* enemy = nullptr;
  // Any enemy with a display will do; the loop keeps the last one found.
  for (Damage_Control_CS* d : world().FindObjectsOfType<Damage_Control_CS>())
    if (!d->isPlayer && d->displayScript) enemy = d;
  ASSERT_NE(enemy, nullptr);
  Damage_Display_CS* display = enemy->displayScript.get();
  GameObject* spot = world().CreateObject("Spot");
  // Screen y grows upwards and rect.y is the table's lower edge, so this ray passes through a
  // point 4 pixels inside the table, at the middle of its width.
  const Ray ray = Camera::main()->ScreenPointToRay(Vector2(rect.center().x, rect.y + 4));
  spot->transform().SetPosition(ray.origin + ray.direction * 60.0f);
  // The display now follows the spot instead of the tank, which would put its text over the table.
  display->targetTransform = &spot->transform();
  display->Get_Damage(120, 300);
  Step(2);
  const Rect text = ScreenRect(display->gameObject());
  // The text must still be drawn; hiding it would also avoid an overlap.
  EXPECT_TRUE(display->GetComponent<Text>()->enabled());
  EXPECT_FALSE(Overlap(text, rect)) << "text at " << text.x << ", " << text.y << "; table down to " << rect.y;
  EXPECT_LT(text.yMax(), rect.y + 0.5f) << "moved down below the table";
}

TEST_F(BattleHud, AHitFlashesTheScreenEdgesAndLeavesTheMiddleClear) {
  Start("Battle_Plains");
  StepSeconds(1);
  Damage_Control_CS* player = PlayerDamage(world());
  ASSERT_NE(player, nullptr);
  player->isInvincible = false;
  player->Get_Damage(10);
  Step();
  const Image* warning = Node(world(), "Battle_HUD/Warning_Image")->GetComponent<Image>();
  EXPECT_TRUE(warning->enabled());
  EXPECT_GT(warning->color().a, 0.5f);
  const Sprite* sprite = warning->resolvedSprite();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->texture, nullptr);
  const Texture& glow = *sprite->texture;
  // The width serves for both axes below, so the samples are the middle of the left edge and the
  // centre of a square texture.
  const int n = glow.width();
  EXPECT_GT(sprite->borders.left, 0) << "sliced: the glow keeps to the edges at any screen size";
  EXPECT_GT(glow.GetPixel(0, n / 2).a, 0.9f) << "opaque at the edge";
  EXPECT_EQ(glow.GetPixel(n / 2, n / 2).a, 0) << "clear in the middle";
  StepSeconds(1.1f);
  EXPECT_FALSE(warning->enabled()) << "faded out";
}

TEST_F(BattleHud, APlayersKillIsHeardAndAnnouncedAndTheLockLetsGoOfTheWreck) {
  Start("Battle_Training");
  StepSeconds(2);
  Aiming_Control_CS* aim = Aiming_Lock_Buttons_CS::PlayerAiming();
  ASSERT_NE(aim, nullptr);
  GameObject* message = Node(world(), "Battle_HUD/Kill_Feedback/Message");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->activeInHierarchy());
  Tap("Button_Lock_Right", 2);
  ASSERT_EQ(aim->mode, 2);
  // Held as references that can be tested after the destruction, and taken now because the lock
  // lets go of its target later.
  Ref<Transform> wreck = &aim->targetTransform->root();
  // The damage component goes with the tank's destruction.
  Ref<Damage_Control_CS> target = wreck->gameObject().GetComponent<Damage_Control_CS>();
  // Finger 1 keeps the button down until the Lift at the end of the test.
  Press("Button_Fire", 1);
  // Gives up after 2400 frames. A vanished damage component counts as destroyed, just like one
  // marked dead.
  for (int i = 0; i < 60 * 40 && target && !target->isDead; ++i) Step();
  ASSERT_TRUE(!target || target->isDead) << "the held fire button destroys the locked target";
  Step(2);
  EXPECT_TRUE(message->activeInHierarchy());
  EXPECT_EQ(message->GetComponent<Text>()->text(), "Enemy destroyed");
  const AudioSource* sound = Node(world(), "Battle_HUD/Kill_Feedback")->GetComponent<AudioSource>();
  EXPECT_EQ(sound->clipName(), "kill_confirm");
  EXPECT_EQ(sound->spatialBlend(), 0) << "heard at full strength wherever the wreck is";
  ASSERT_TRUE(wreck);
  // The lock may be empty or already on another tank; roots are compared because the target can be
  // any part of a tank.
  EXPECT_TRUE(!aim->targetTransform || &aim->targetTransform->root() != wreck.get()) << "not on the wreck";
  EXPECT_EQ(aim->mode, 0);
  StepSeconds(2);
  EXPECT_FALSE(message->activeInHierarchy());
  Lift(1);
}

TEST_F(BattleHud, TheFrameRateCounterIsAnOptionReachedFromThePauseScreen) {
  Start("Battle_Plains");
  StepSeconds(4.5f);
  // This pointer serves only while the scene stays loaded; after each later Start the counter is
  // looked up again.
  Text* fps = Node(world(), "Battle_HUD/FPS_Counter/FPS")->GetComponent<Text>();
  EXPECT_FALSE(fps->enabled()) << "off until asked for";
  Tap("Button_Pause", 2);
  Tap("Pause_Screen/Panel/Button_Options", 2);
  ASSERT_NE(GameObject::Find("Pause_Screen/Options_Panel/Window"), nullptr);
  for (const char* slider : {"Master", "SE", "BGM"})
    EXPECT_NE(GameObject::Find(std::string("Pause_Screen/Options_Panel/Window/Sound/") + slider + "/Slider"), nullptr)
        << "the volume sliders from the pause screen";
  Tap("Pause_Screen/Options_Panel/Window/Tabs/Tab_Display", 2);
  Tap("FPS_On", 2);
  // The options window was opened from the pause screen, so it is closed first and the battle
  // resumed after it.
  Tap("Pause_Screen/Options_Panel/Window/Button_Close", 2);
  Tap("Pause_Screen/Panel/Button_Resume", 2);
  StepSeconds(1);
  EXPECT_TRUE(fps->enabled());
  EXPECT_TRUE(fps->text().ends_with(" FPS")) << fps->text();
  // Kept for the next battles, every one of them.
  for (const char* scene : {"Battle_Town", "Battle_Training", "Bonus_Range"}) {
    SCOPED_TRACE(scene);
    // No fresh install comes between these starts, so the choice made in the first battle has to
    // carry over.
    Start(scene);
    StepSeconds(1);
    EXPECT_TRUE(Node(world(), "Battle_HUD/FPS_Counter/FPS")->GetComponent<Text>()->enabled());
  }
}

}  // namespace
}  // namespace tb::test
