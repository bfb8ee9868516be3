// The recorder in a running game: a battle scene gets its replay file, rewritten as frames come
// and complete after every save, the newest ten replay files stay, leaving the battle closes its
// file and a menu gets none; the result screen's button asks for the last battle, except while a
// replay plays.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ReplayRecorder.h"
#include "app/Systems.h"
#include "platform/input/InputSystem.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "replay/ReplayButton.h"
#include "replay/ReplayRequests.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

std::vector<std::filesystem::path> ReplayFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReplayRecorder, EachBattleKeepsACompleteFileAndOnlyTheNewestTenStay) {
  TempDir data;
  Paths::SetDataDir(data.path());
  const std::filesystem::path folder = data / "replays";
  std::filesystem::create_directories(folder);
  // Twelve replays of earlier days; the three oldest go when the new one is written.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  for (int i = 0; i < 12; ++i) {
    const std::filesystem::path old = folder / fmt::format("battle-2026010{}-old-{:02}.replay", i % 10, i);
    ASSERT_TRUE(WriteFileAtomic(old, "old"));
    std::filesystem::last_write_time(old, past + std::chrono::minutes(i));
  }
  {
    World world;
    Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
    ASSERT_TRUE(manager) << manager.error();
    SceneManager* scenes = world.AddSystem(std::move(*manager));
    Options options;
    options.headless = true;
    Result<std::unique_ptr<Platform>> platform = InstallSystems(world, options);
    ASSERT_TRUE(platform) << platform.error();
    ReplayHeader start;
    start.build = "tb1-test";
    start.scene = "Battle_Plains";
    start.date = "2026-03-01";
    start.language = "English";
    ReplayRequests::SetRecording(true);
    ReplayRecorder recorder(start, {.folder = folder, .saveEverySeconds = 0});
    ASSERT_TRUE(scenes->LoadSceneNow("Battle_Plains"));
    InputSystem* input = world.GetSystem<InputSystem>();
    auto frame = [&] {
      world.Frame(0.025f);
      recorder.AfterFrame(0.025f, input->frameInput());
    };
    frame();
    for (int n = 2; n <= 3; ++n) {
      if (n == 3) input->QueueKey("f", true);
      frame();
      // Every save is a whole file of the frames so far.
      Result<Replay> written = LoadReplay(recorder.lastFile(), "tb1-test");
      ASSERT_TRUE(written) << n << ": " << written.error();
      EXPECT_EQ(written->frames.size(), size_t(n));
      EXPECT_EQ(written->header.battle, "Battle_Plains");
      EXPECT_EQ(written->header.battleStartFrame, 1);
    }
    const std::filesystem::path battle = recorder.lastFile();
    // Leaving the battle closes its file with the frame that loaded the menu.
    scenes->LoadScene("Menu");
    for (int n = 4; n <= 6; ++n) frame();
    recorder.Finish();
    EXPECT_EQ(recorder.lastFile(), battle) << "the menu is no battle";
    Result<Replay> closed = LoadReplay(battle, "tb1-test");
    ASSERT_TRUE(closed) << closed.error();
    ASSERT_EQ(closed->frames.size(), 4u);
    ASSERT_EQ(closed->InputOf(2).size(), 1u);
    EXPECT_EQ(closed->InputOf(2)[0], (InputEvent{InputEventKind::Key, int('f'), true}));
    const std::vector<std::filesystem::path> kept = ReplayFiles(folder);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), battle), kept.end());
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const auto& p) { return p.filename().string().find("-old-0") != std::string::npos; }), 7);

    // The result screen's button asks for that battle; a playing replay asks for none.
    ReplayButton* button = world.CreateObject("Button_Replay")->AddComponent<ReplayButton>();
    EXPECT_EQ(ReplayRequests::lastBattle(), battle.string());
    button->Replay_Last_Battle();
    EXPECT_EQ(ReplayRequests::TakeRequest(), battle.string());
    EXPECT_EQ(ReplayRequests::TakeRequest(), "");
    ReplayRequests::SetRecording(false);
    button->Replay_Last_Battle();
    EXPECT_EQ(ReplayRequests::TakeRequest(), "");
    world.Quit();
  }
  KeyValueStore::CloseInstance();
  Paths::SetDataDir({});
}

}  // namespace
}  // namespace tb::test
