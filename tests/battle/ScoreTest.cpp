/*
 * Plays small battles and checks how losses become points, messages, list rows, counter bars and
 * the end of the mission. A spawner creates a tank, the test wrecks it, and its cost is added to
 * the total of the side that lost it; the score manager compares that total with the required
 * count in a later frame. Totals can therefore be read at once, but isFinished needs a step first.
 * The fixture also listens for mission_end events, so a test can tell that the end was announced
 * once and with the right result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFlowFixture.h"
#include "TankTemplates.h"
#include "ai/AI_Control_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "battle/Event_Collider_CS.h"
#include "battle/KillCounter_CS.h"
#include "battle/Message_Motion_CS.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "battle/Tank_List_CS.h"
#include "core/Game_Controller_CS.h"
#include "core/ID_Control_CS.h"
#include "damage/Damage_Control_CS.h"
#include "platform/input/Cursor.h"
#include "platform/log/Trace.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Shadow.h"

namespace tb::test {
namespace {

class Scoring : public BattleFlowFixture {
 protected:
  Scoring() {
    InstallPhysics();
    WriteTemplate("Shell", kShellTemplate);
    WriteTemplate("Tank", TankTemplate("Tank", false));
    WriteTemplate("Agent", kAgentTemplate);
    WriteTemplate("AITank", TankTemplate("AITank", true));
    // The listener is global and holds this fixture's address, so the destructor has to remove it
    // before the fixture goes away. Events other than mission_end are dropped; the value of "won"
    // must be a bool, since std::get throws on another type.
    trace::SetListener([this](std::string_view event, const std::vector<trace::Field>& fields) {
      if (event != "mission_end") return;
      for (const auto& [name, value] : fields)
        if (name == "won") ends.push_back(std::get<bool>(value));
    });
  }
  ~Scoring() override { trace::SetListener({}); }

  // The score manager with a message display, a result canvas and (optionally) the counter.
  Score_Manager_CS* MakeScore(int required, bool withCounter = false) {
    // The message and the result canvas are made first, because the score manager receives their
    // pointers in its callback. The members set here belong to the current world and are replaced
    // by the next call.
    hud = MakeCanvas("HUD");
    message = SpawnWidget<Message_Motion_CS>("Message", [](Message_Motion_CS& m) {
      m.gameObject().AddComponent<Text>();
      m.gameObject().AddComponent<Outline>();
      static_cast<RectTransform&>(m.transform()).SetSizeDelta({400, 60});
    }, hud);
    result = MakeCanvas("Result")->GetComponent<Canvas>();
    // Starts hidden, so that finding it enabled later shows that the end of the mission did it.
    result->SetEnabled(false);
    // The counter is not handed to the score manager, yet totals reported there reach its bars and
    // texts.
    if (withCounter) {
      counter = Spawn<KillCounter_CS>("Counter", [&](KillCounter_CS& k) {
        k.friendBarImage = MakeWidgetWith<Image>("FriendBar", hud);
        k.enemyBarImage = MakeWidgetWith<Image>("EnemyBar", hud);
        k.goalText = MakeWidgetWith<Text>("Goal", hud);
        k.friendText = MakeWidgetWith<Text>("FriendCount", hud);
        k.enemyText = MakeWidgetWith<Text>("EnemyCount", hud);
      }, hud);
    }
    return Spawn<Score_Manager_CS>("Score", [&](Score_Manager_CS& s) {
      s.requiredKillCount = required;
      s.messageScript = message;
      s.resultCanvases = {result};
    });
  }
  Spawner_CS* MakeSpawner(const std::string& name, int relationship, int cost, const Vector3& at,
                          GameObject* parent = nullptr, float interval = 1, const std::string& tank = "Tank") {
    Prefab prefab = Template(tank);
    auto* s = Spawn<Spawner_CS>(name, [&](Spawner_CS& sp) {
      sp.tankPrefab = prefab;
      // Relationship 0 also makes the tank the player's. A test that wants a friendly computer
      // tank must clear isPlayer before the first step, since the tank takes over the spawner's
      // settings when it is created.
      sp.isPlayer = relationship == 0;
      sp.relationship = relationship;
      sp.cost = cost;
      sp.interval = interval;
    }, parent);
    // Early enough, although Spawn has already returned: the tank is created during a later step
    // and appears at the position the spawner has then.
    s->transform().SetPosition(at);
    return s;
  }
  static void Wreck(Spawner_CS* spawner) {
    // A failed ASSERT returns from this helper alone, and the calling test goes on. That is also
    // why the helper returns void, as gtest's fatal assertions require.
    ASSERT_TRUE(spawner->currentTank);
    spawner->currentTank->GetComponent<Damage_Control_CS>()->Start_Destroying();
  }
  // Needs MakeScore to have run, because the message pointer is null until then.
  std::string MessageText() const { return message->thisText->text(); }

  GameObject* hud = nullptr;
  Message_Motion_CS* message = nullptr;
  KillCounter_CS* counter = nullptr;
  Canvas* result = nullptr;
  std::vector<bool> ends;  // "won" of each mission_end event
};

TEST_F(Scoring, WithCostThreeTheFourthEnemyDestructionWins) {
  Game_Controller_CS* controller = MakeWith<Game_Controller_CS>("Controller");
  Score_Manager_CS* score = MakeScore(10);
  Spawner_CS* enemy = MakeSpawner("Enemy", 1, 3, {0, 0, 0});
  Spawner_CS* player = MakeSpawner("Player", 0, 1, {50, 0, 0});
  // The opening holds back pausing for four seconds. Waiting it out means that a false allowPause
  // further down comes from the end of the mission.
  StepSeconds(4.5f);  // past the opening
  // Put in the state of play, so that the end has something to undo when it frees the cursor.
  Cursor::SetVisible(false);
  Cursor::SetLockState(CursorLockMode::Locked);
  // The totals run 3, 6, 9 and stay below the required 10; the fourth wreck makes 12, which need
  // not match the goal exactly.
  for (int kill = 1; kill <= 3; ++kill) {
    Wreck(enemy);
    // Crediting the killer is a separate call from counting the loss. It is made for three of the
    // four wrecks, hence killsCount 3 and killedCount 4 at the end.
    score->Update_Kills_Count(player);
    EXPECT_EQ(score->enemyTotalKilled, 3 * kill);
    EXPECT_EQ(MessageText(), "Got 3 pts") << kill;
    EXPECT_FALSE(score->isFinished);
    // The spawner's interval is 1 s, so 1.2 s leave a fresh tank for the next Wreck.
    StepSeconds(1.2f);  // respawned
  }
  Wreck(enemy);
  EXPECT_EQ(score->enemyTotalKilled, 12);
  // The total is already 12, but the end is noticed when a frame runs.
  Step();
  EXPECT_TRUE(score->isFinished);
  EXPECT_EQ(ends, std::vector<bool>{true});
  EXPECT_EQ(MessageText(), "Mission Clear");
  EXPECT_EQ(message->outlineScript->effectColor, score->friendColor);
  EXPECT_FALSE(controller->allowPause);
  EXPECT_TRUE(Cursor::visible());
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
  EXPECT_FALSE(enemy->enabled());
  EXPECT_FALSE(player->enabled());
  EXPECT_EQ(score->Find(player)->killsCount, 3);
  EXPECT_EQ(score->Find(enemy)->killedCount, 4);
  // With the single frame above this makes 2.925 s since the end; the next 0.2 s bring it to 3.125
  // s.
  StepSeconds(2.9f);
  EXPECT_FALSE(result->enabled());
  StepSeconds(0.2f);
  EXPECT_TRUE(result->enabled()) << "the result shows 3 s after the end";
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(Scoring, APenaltyZoneChargesTheFriendlySideForEachEnemyThatEntersIt) {
  struct Case { int required; bool finished; const char* message; };
  // The zone costs 10 points in both cases. That meets a goal of 10 and fails the mission, while a
  // goal of 30 leaves it running with a plain loss message.
  for (const Case c : {Case{10, true, "Mission Failed"}, Case{30, false, "Lost 10 pts"}}) {
    SCOPED_TRACE(c.required);
    // The old world is destroyed before the new one is built; assigning directly would have both
    // alive for a moment. Physics belongs to the world and is installed again, and the collected
    // events live in the fixture, so they are cleared by hand.
    world_.reset();
    world_ = std::make_unique<World>();
    InstallPhysics();
    ends.clear();
    Score_Manager_CS* score = MakeScore(c.required);
    GameObject* zone = Make("Zone");
    zone->transform().SetPosition({0, 1, 0});
    zone->AddComponent<BoxCollider>()->SetSize({20, 4, 20});
    auto* renderer = zone->AddComponent<MeshRenderer>();
    zone->AddComponent<Event_Collider_CS>();
    StepSeconds(1);  // past "Mission Start"
    // An interval of 100 s keeps a replacement tank from appearing in the zone and being charged a
    // second time.
    Spawner_CS* enemy = MakeSpawner("Enemy", 1, 1, {0, 0, 0}, nullptr, 100);
    Spawner_CS* friendly = MakeSpawner("Friend", 0, 1, {8, 0, 0}, nullptr, 100);  // inside the zone too
    StepSeconds(0.5f);
    EXPECT_EQ(zone->layer(), 2);
    EXPECT_TRUE(zone->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_FALSE(renderer->enabled());
    // The charge is 10 although the enemy's cost is 1, so it comes from the zone and not from the
    // spawner.
    EXPECT_EQ(score->friendTotalKilled, 10) << "one entry of the enemy tank; the friendly one is ignored";
    EXPECT_EQ(score->enemyTotalKilled, 0);
    // Tagged like a wreck but with isDead still false: the tank leaves the battle without passing
    // through its destruction, so no enemy loss is counted either.
    EXPECT_TRUE(enemy->currentTank->CompareTag("Finish")) << "taken out";
    EXPECT_FALSE(enemy->currentTank->GetComponent<Damage_Control_CS>()->isDead) << "but not destroyed";
    ASSERT_TRUE(friendly->currentTank);
    EXPECT_FALSE(friendly->currentTank->CompareTag("Finish"));
    Step();
    EXPECT_EQ(score->isFinished, c.finished);
    EXPECT_EQ(MessageText(), c.message);
    EXPECT_EQ(ends, c.finished ? std::vector<bool>{false} : std::vector<bool>{});
  }
}

TEST_F(Scoring, AFinishedMissionFreezesTheTalliesTheTankListAndTheSpawners) {
  Score_Manager_CS* score = MakeScore(1);
  GameObject* list = MakeWidget("List", hud);
  auto* tankList = Spawn<Tank_List_CS>("TankList", [&](Tank_List_CS& t) {
    t.friendNameText = MakeWidgetWith<Text>("FName", list);
    t.friendHPText = MakeWidgetWith<Text>("FHP", list);
    t.friendKilledText = MakeWidgetWith<Text>("FKilled", list);
  }, hud);
  Spawner_CS* player = MakeSpawner("Player", 0, 1, {0, 0, 0});
  Spawner_CS* enemy = MakeSpawner("Enemy", 1, 1, {50, 0, 0});
  Spawner_CS* late = MakeSpawner("Late", 1, 1, {90, 0, 0});
  StepSeconds(1);
  // One row for the one friendly spawner; the two hostile ones add nothing to this list.
  ASSERT_EQ(tankList->friendTextList.size(), 1u);
  Text* hp = tankList->friendTextList[0].hpText.get();
  Text* killed = tankList->friendTextList[0].killedText.get();
  EXPECT_EQ(hp->text(), "100 / 100");
  // This loss is worth 1 and so is the goal, so it already ends the mission when frames run. The
  // wreck of Enemy comes too late to count, which is why the total checked below is 1 and not 2.
  Wreck(late);
  StepSeconds(0.5f);  // the late spawner is in its wait when the mission ends
  Wreck(enemy);
  Step();
  ASSERT_TRUE(score->isFinished);

  // Kept for comparison after the wait. Finding the same pointer then means that no new tank took
  // its place.
  GameObject* playerTank = player->currentTank.get();
  // From here the test sends in turn a recovery, a durability report, a loss and a kill, each of
  // which would change a number or a text in a running mission.
  playerTank->GetComponent<Damage_Control_CS>()->Get_Recovery(0);
  score->Update_Current_Durability(player, 10, 300);
  Wreck(player);
  score->Update_Kills_Count(enemy);
  EXPECT_EQ(score->friendTotalKilled, 0);
  EXPECT_EQ(score->enemyTotalKilled, 1);
  EXPECT_EQ(score->Find(player)->killedCount, 0);
  EXPECT_EQ(score->Find(enemy)->killsCount, 0);
  EXPECT_EQ(score->Find(player)->currentDurability, 100);
  EXPECT_EQ(hp->text(), "100 / 100");
  EXPECT_EQ(killed->text(), "0");
  // Three times the spawners' interval, long enough for a respawn if one were still pending.
  StepSeconds(3);
  EXPECT_EQ(player->currentTank.get(), playerTank) << "no spawner creates tanks any more";
  EXPECT_TRUE(late->currentTank->CompareTag("Finish"));
  EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(Scoring, TheEndOrdersEveryAITankToCeaseFireUnlessTheSceneSaysOtherwise) {
  for (const bool ceaseFire : {true, false}) {
    SCOPED_TRACE(ceaseFire);
    world_.reset();
    world_ = std::make_unique<World>();
    InstallPhysics();
    MakeWith<AI_Headquaters_CS>("Headquarters");
    Score_Manager_CS* score = MakeScore(1);
    score->ceaseFire = ceaseFire;
    Spawner_CS* friendly = MakeSpawner("Friend", 0, 1, {0, 0, 0}, nullptr, 1, "AITank");
    // The AI template is needed for the control script that receives the order, and isPlayer is
    // cleared so that the computer drives this friendly tank.
    friendly->isPlayer = false;
    Spawner_CS* enemy = MakeSpawner("Enemy", 1, 1, {40, 0, 0});
    // The spawner starts in the first frame, creates its tank in the second, and the tank's own
    // scripts start in the third. By then the tank is on the headquarters' list, through which the
    // order can reach it.
    Step(3);
    auto* ai = friendly->currentTank->GetComponentInChildren<AI_Control_CS>();
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(AI_Headquaters_CS::instance->friendlyTanksList.size(), 1u);
    Wreck(enemy);
    Step();
    ASSERT_TRUE(score->isFinished);
    EXPECT_EQ(ai->ceaseFire, ceaseFire);
    // Follows the scene's setting in both directions: without a cease-fire the tank remains free
    // to attack.
    EXPECT_EQ(ai->noAttack, ceaseFire);
  }
}

TEST_F(Scoring, TankListRowsFollowTheSpawnersSiblingOrder) {
  MakeScore(10);
  GameObject* list = MakeWidget("List", hud);
  auto* listRect = static_cast<RectTransform*>(&list->transform());
  // With the pivot on the top edge, a growing height extends the list downwards and the first row
  // stays in place.
  listRect->SetPivot({0.5f, 1});
  GameObject* enemyList = MakeWidget("EnemyList", hud);
  // Template texts along the top of their list, 20 units high.
  auto make = [&](const char* name, float x, GameObject* parent) {
    auto* text = MakeWidgetWith<Text>(name, parent);
    auto* rect = static_cast<RectTransform*>(&text->transform());
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetSizeDelta({60, 20});
    rect->SetAnchoredPosition({x, -10});
    return text;
  };
  Tank_List_CS* tankList = Spawn<Tank_List_CS>("TankList", [&](Tank_List_CS& t) {
    t.friendNameText = make("FName", 30, list);
    t.friendCostText = make("FCost", 90, list);
    t.friendAPText = make("FAP", 150, list);
    t.friendHPText = make("FHP", 210, list);
    t.friendKillsText = make("FKills", 270, list);
    t.friendKilledText = make("FKilled", 330, list);
    // The enemy side gets a name template and no others, so its row has to do without the
    // remaining columns.
    t.enemyNameText = make("EName", 30, enemyList);
  }, hud);
  EXPECT_FALSE(tankList->friendNameText->enabled()) << "templates are hidden";
  GameObject* spawners = Make("Spawners");
  Spawner_CS* alpha = MakeSpawner("Alpha", 0, 2, {0, 0, 0}, spawners);
  Spawner_CS* bravo = MakeSpawner("Bravo", 0, 1, {30, 0, 0}, spawners);
  Spawner_CS* charlie = MakeSpawner("Charlie", 0, 1, {60, 0, 0}, spawners);
  MakeSpawner("Hostile", 1, 1, {90, 0, 0}, spawners);
  charlie->attackForce = 87.5f;
  bravo->isPlayer = charlie->isPlayer = false;
  // The spawners stand as Alpha, Bravo, Charlie, Hostile. Moving Charlie to 0 and then Bravo to 3
  // gives Charlie, Alpha, Hostile, Bravo, so the friendly rows read Charlie, Alpha, Bravo with the
  // hostile one skipped.
  charlie->transform().SetSiblingIndex(0);  // registers last, sits first
  bravo->transform().SetSiblingIndex(3);
  Step(3);
  ASSERT_EQ(tankList->friendSpawnerList.size(), 3u);
  EXPECT_EQ(tankList->friendSpawnerList[0], charlie);
  EXPECT_EQ(tankList->friendSpawnerList[1], alpha);
  EXPECT_EQ(tankList->friendSpawnerList[2], bravo);
  EXPECT_EQ(tankList->enemySpawnerList.size(), 1u);

  // The copies of each template, in row order, below the list.
  auto column = [&](const std::string& name) {
    std::vector<Text*> cells;
    for (Transform* child : list->transform().children())
      if (child->gameObject().name() == name + "(Clone)")
        if (auto* t = child->gameObject().GetComponent<Text>(); t && t->enabled()) cells.push_back(t);
    return cells;
  };
  std::vector<Text*> names = column("FName"), aps = column("FAP"), hps = column("FHP");
  ASSERT_EQ(names.size(), 3u);
  // Rows name the tanks as the player knows them: the player's own, then the allies by number.
  const char* expected[] = {"Ally 1", "You", "Ally 2"};
  // Allies are numbered by row, not by registration: Charlie is "Ally 1" although it was created
  // last. Rows lie 20 units apart, at -10, -30 and -50.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names[size_t(i)]->text(), expected[i]);
    auto* rect = static_cast<RectTransform*>(&names[size_t(i)]->transform());
    EXPECT_EQ(rect->anchoredPosition(), Vector2(30, -10 - 20.0f * float(i))) << i;
  }
  EXPECT_EQ(aps[0]->text(), "87.5");
  EXPECT_EQ(aps[1]->text(), "100");
  EXPECT_EQ(column("FCost")[1]->text(), "2");
  EXPECT_EQ(column("FKills")[2]->text(), "0");
  // Three rows of 20 units each.
  EXPECT_FLOAT_EQ(listRect->rect().height, 60) << "the list grew with its rows";
  // Durability reports reach the row of their spawner.
  EXPECT_EQ(hps[1]->text(), "100 / 100");
  Score_Manager_CS::instance->Update_Current_Durability(alpha, 74.2f, 87.5f);
  EXPECT_EQ(hps[1]->text(), "75 / 87.5") << "rounded up, no fixed decimals";
  EXPECT_EQ(hps[0]->text(), "100 / 100");
}

TEST_F(Scoring, TheOpeningShowsTheStartAndForbidsPauseForFourSeconds) {
  Game_Controller_CS* controller = MakeWith<Game_Controller_CS>("Controller");
  GameObject* startObject = MakeCanvas("Start");
  Canvas* start = startObject->GetComponent<Canvas>();
  start->SetEnabled(false);
  Score_Manager_CS* score = MakeScore(10);
  // Assigned after Spawn but before the first step, which is when the opening begins to run.
  score->startCanvases = {start};
  Step();
  EXPECT_FALSE(controller->allowPause);
  // Each pair of waits straddles a deadline. Counted from the start, the checks fall at 0.475 and
  // 0.575 s for the message, 1.975 and 2.075 s for the canvas to appear, and 3.975 and 4.075 s for
  // it to go and for pausing to be allowed.
  StepSeconds(0.45f);
  EXPECT_FALSE(message->thisText->enabled());
  StepSeconds(0.1f);
  EXPECT_TRUE(message->thisText->enabled());
  EXPECT_EQ(MessageText(), "Mission Start");
  StepSeconds(1.4f);
  EXPECT_FALSE(start->enabled());
  StepSeconds(0.1f);
  EXPECT_TRUE(start->enabled());
  StepSeconds(1.9f);
  EXPECT_TRUE(start->enabled());
  EXPECT_FALSE(controller->allowPause);
  StepSeconds(0.1f);
  EXPECT_FALSE(start->enabled());
  EXPECT_TRUE(controller->allowPause);
}

TEST_F(Scoring, KillCounterBarsFlashFullAndSettleWithinHalfASecond) {
  Score_Manager_CS* score = MakeScore(10, true);
  Image* friendBar = counter->friendBarImage.get();
  Image* enemyBar = counter->enemyBarImage.get();
  StepSeconds(1);
  EXPECT_EQ(counter->goalText->text(), "10");
  EXPECT_FLOAT_EQ(friendBar->fillAmount(), 0);
  EXPECT_FLOAT_EQ(enemyBar->fillAmount(), 0);
  EXPECT_FLOAT_EQ(friendBar->color().a, 0.5f);

  score->Update_Total_Killed(1, 4);  // hostile losses: the friendly side's score
  EXPECT_EQ(counter->friendText->text(), "4");
  EXPECT_EQ(counter->enemyText->text(), "0");
  EXPECT_FLOAT_EQ(friendBar->fillAmount(), 1) << "flashes full";
  EXPECT_FLOAT_EQ(friendBar->color().a, 1);
  // Half of the effect: the fill is midway between 1 and its target 4 / 10, which is 0.7, and the
  // opacity midway between 1 and 0.5, which is 0.75.
  StepSeconds(0.25f);
  EXPECT_NEAR(friendBar->fillAmount(), 0.7f, 0.03f);
  EXPECT_NEAR(friendBar->color().a, 0.75f, 0.03f);
  // A newer effect on the same bar takes over; the other bar is untouched.
  score->Update_Total_Killed(1, 2);
  // The counts add up, so 4 + 2 of 10 settle at 0.6. The wait outlasts the half second, after
  // which the effect ID is back at 0.
  StepSeconds(0.55f);
  EXPECT_FLOAT_EQ(friendBar->fillAmount(), 0.6f);
  EXPECT_FLOAT_EQ(friendBar->color().a, 0.5f);
  EXPECT_EQ(counter->friendEffectID, 0);
  EXPECT_FLOAT_EQ(enemyBar->fillAmount(), 0);
  score->Update_Total_Killed(0, 5);
  StepSeconds(0.55f);
  EXPECT_FLOAT_EQ(enemyBar->fillAmount(), 0.5f);
  EXPECT_EQ(counter->enemyText->text(), "5");
}

TEST_F(Scoring, ASecondMessageReplacesTheFirstWithinOneFrame) {
  MakeScore(10);
  StepSeconds(2);  // past "Mission Start"
  Text* text = message->thisText.get();
  // Half the text's own width to the left of x = 0, where the text lies just outside the edge.
  const float left = -text->rectTransform()->rect().width * 0.5f;
  message->Show_Message("First", 1, {1, 0, 0, 1});
  StepSeconds(0.5f);
  EXPECT_GT(text->transform().position().x, 300);
  message->Show_Message("Second", 1, {0, 1, 0, 1});
  EXPECT_EQ(text->text(), "Second");
  EXPECT_EQ(message->outlineScript->effectColor, Color(0, 1, 0, 1));
  Step();
  EXPECT_NEAR(text->transform().position().x, left, 0.01f) << "the second slide starts at the left edge";
  // The first message would have ended 1 s after its start, which is now past. If its routine were
  // still running it would hide the second message here; the next wait passes the second one's own
  // end.
  StepSeconds(0.6f);  // past the end of the first one
  EXPECT_TRUE(text->enabled());
  StepSeconds(0.5f);
  EXPECT_FALSE(text->enabled());
  // +infinity keeps a message still at its place.
  message->Show_Message("Stay", std::numeric_limits<float>::infinity(), {1, 1, 1, 1});
  StepSeconds(2);
  EXPECT_TRUE(text->enabled());
  // Two seconds of waiting change nothing, so the text neither slides nor expires.
  EXPECT_EQ(text->transform().position(), message->initialPos);
}

}  // namespace
}  // namespace tb::test
