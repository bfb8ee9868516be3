// Replays: a scripted session (menu, advert, a battle with touches, keys and a drag) recorded by
// the program and played back by it gives the same trace; replays of another build and damaged
// files are refused with exit code 2; the file format keeps every frame time and input exactly.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/ReplayFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TempDir.h"
#include "support/ProgramRun.h"

namespace tb::test {
namespace {


// Gives the matching trace lines as raw text, so comparing two results is an exact text comparison
// of the records. A trace that cannot be opened gives an empty list rather than an error, which is
// why callers check the size before comparing two traces.
std::vector<std::string> Records(const std::filesystem::path& trace, const std::string& type) {
  std::vector<std::string> out;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (nlohmann::json::parse(line).at("type") == type) out.push_back(line);
  return out;
}

// Two different fallbacks keep failures apart in a test message: -1 is passed for a store without
// the key, -2 means the store did not open.
int StoredMoney(const std::filesystem::path& dataDir) {
  auto store = KeyValueStore::Open(dataDir / "prefs.sqlite");
  return store ? (*store)->GetInt("playerMoney", -1) : -2;
}

// The return type must stay void, because ASSERT_TRUE returns from the function it stands in. A
// failure here ends only this helper, and the caller runs on.
void SetStoredMoney(const std::filesystem::path& dataDir, int money) {
  auto store = KeyValueStore::Open(dataDir / "prefs.sqlite");
  ASSERT_TRUE(store) << store.error();
  (*store)->SetInt("playerMoney", money);
}

// From the menu into Battle_Plains: the advert and the calendar closed, the battle button tapped,
// then forward held by touch, the gun fired by key, targets locked, the camera dragged.
constexpr const char* kScript = R"({"actions": [
  {"at": 2.0, "tap": "Advert_Close"},
  {"at": 2.3, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 2.6, "tap": "Button_Battle_Plains"},
  {"at": 6.0, "down": "Button_Forward", "finger": 1},
  {"at": 6.5, "key_down": "f"},
  {"at": 7.0, "key_down": "tab"}, {"at": 7.1, "key_up": "tab"},
  {"at": 9.0, "down": [900, 300], "finger": 2},
  {"at": 9.1, "move": [120, 10], "finger": 2, "over": 0.8},
  {"at": 10.2, "up": 2},
  {"at": 12.0, "up": 1},
  {"at": 14.0, "key_down": "tab"}, {"at": 14.1, "key_up": "tab"},
  {"at": 20.0, "key_up": "f"}]})";

// The program is run once for the whole suite and its files are shared by the tests, so a test may
// add files or change the wallet but must leave the recorded replay and the original trace as they
// are.
class RecordedBattle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::filesystem::path data = dir_->path();
    // The wallet is set before the run, so the recording starts from a known 777 that differs from
    // the 5 stored later.
    SetStoredMoney(data, 777);
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the program starts.
    std::ofstream(data / "script.json") << kScript;
    // The 1000 frames traced every 20 give the 50 frame records that the playback test counts.
    original_ = new ProgramRun(RunProgram("--headless --frames 1000 --seed 5 --date 2026-03-01 --trace-every 20 --data-dir " +
                                   data.string() + " --script " + (data / "script.json").string() + " --trace " +
                                   (data / "original.jsonl").string()));
    // The number of files is not checked here; each test asserts that there is exactly one before
    // it uses replays_[0].
    for (const auto& e : std::filesystem::directory_iterator(data / "replays")) replays_.push_back(e.path());
  }
  static void TearDownTestSuite() {
    delete original_;
    delete dir_;
    // SetUpTestSuite appends to this list, so without clearing it a repeated run of the suite in
    // one process would count the earlier paths too.
    replays_.clear();
  }
  static std::filesystem::path data() { return dir_->path(); }

  static TempDir* dir_;
  static ProgramRun* original_;
  static std::vector<std::filesystem::path> replays_;
};
TempDir* RecordedBattle::dir_ = nullptr;
ProgramRun* RecordedBattle::original_ = nullptr;
std::vector<std::filesystem::path> RecordedBattle::replays_;

TEST_F(RecordedBattle, PlaysBackToTheSameFramesAndEventsAndLeavesTheSavesAlone) {
  ASSERT_EQ(original_->exitCode, 0) << original_->output;
  ASSERT_EQ(replays_.size(), 1u) << "one battle, one replay file";
  Result<std::string> bytes = ReadTextFile(replays_[0]);
  ASSERT_TRUE(bytes) << bytes.error();
  // The first line of a replay file is its header as one JSON object, so it can be read without
  // parsing the frames after it.
  const nlohmann::json header = nlohmann::json::parse(bytes->substr(0, bytes->find('\n')));
  EXPECT_EQ(header.at("scene"), "Menu");
  EXPECT_EQ(header.at("battle"), "Battle_Plains");
  // The session starts in the menu, so frames are recorded before the battle begins and its start
  // frame lies after 1.
  EXPECT_GT(header.at("battleStartFrame").get<int>(), 1);
  EXPECT_TRUE(header.at("files").contains("prefs.sqlite"));

  // The player's saves change after the battle; the replay starts from the recorded ones and
  // does not touch the real ones.
  SetStoredMoney(data(), 5);
  // No seed, date or script is passed, so they have to come from the replay. The trace interval
  // must equal the recording's 20, or the two traces would sample different frames.
  const ProgramRun replay = RunProgram("--headless --replay " + replays_[0].string() + " --data-dir " + data().string() +
                                " --trace-every 20 --trace " + (data() / "replay.jsonl").string());
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  const std::vector<std::string> frames = Records(data() / "original.jsonl", "frame");
  // Rules out a pass by comparing two empty lists.
  ASSERT_EQ(frames.size(), 50u);
  EXPECT_EQ(Records(data() / "replay.jsonl", "frame"), frames);
  EXPECT_EQ(Records(data() / "replay.jsonl", "event"), Records(data() / "original.jsonl", "event"));
  // The wallet began at 777; money zones on the way may have paid since.
  const int money = nlohmann::json::parse(frames.back()).at("money").get<int>();
  EXPECT_GE(money, 777);
  EXPECT_EQ(nlohmann::json::parse(frames.back()).at("scene"), "Battle_Plains");
  EXPECT_NE(replay.output.find("replay: the battle ended as recorded (losses "), std::string::npos) << replay.output;
  // The recording stops at its frame limit in mid-battle, so the outcome is reported as running,
  // with the coins of the last traced frame.
  EXPECT_NE(replay.output.find(fmt::format(", running, {} coins)", money)), std::string::npos) << replay.output;
  // Still the 5 stored just before playback: neither the recorded 777 nor the replay's own
  // earnings were written to the real saves.
  EXPECT_EQ(StoredMoney(data()), 5);
  // A replay records no replay of itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data() / "replays"), {}), 1);
}

TEST_F(RecordedBattle, AReplayOfAnotherBuildOrADamagedOneIsRefusedWithExitCodeTwo) {
  ASSERT_EQ(replays_.size(), 1u);
  Result<std::string> bytes = ReadTextFile(replays_[0]);
  ASSERT_TRUE(bytes) << bytes.error();
  // The build is taken from the file itself, so that parsing succeeds here and the cases below
  // each start from a good replay.
  const std::string build = nlohmann::json::parse(bytes->substr(0, bytes->find('\n'))).at("build");
  Result<Replay> replay = ParseReplay(*bytes, "replay", build);
  ASSERT_TRUE(replay) << replay.error();
  Replay other = *replay;
  // Serialising the changed copy again gives it a matching check, so the build is the only reason
  // left to refuse it.
  other.header.build = "tb1-0000000000000000";
  std::string damaged = *bytes;
  // The searched text is five characters long, so +6 is the second character after the colon. XOR
  // with 1 always changes the byte and keeps the file's length.
  damaged[damaged.find("\"dt\":") + 6] ^= 1;  // one frame time changed
  struct Case {
    std::string name, bytes, message;
  } cases[] = {
      {"other_build.replay", SerializeReplay(other), "recorded by another build of the game"},
      {"damaged.replay", damaged, "the file is damaged"},
      {"cut.replay", bytes->substr(0, bytes->size() / 2), "the file is damaged"},
      {"empty.replay", "", "the file is damaged"},
  };
  for (const Case& c : cases) {
    std::ofstream(data() / c.name, std::ios::binary) << c.bytes;
    const ProgramRun r = RunProgram("--headless --replay " + (data() / c.name).string() + " --data-dir " + data().string());
    EXPECT_EQ(r.exitCode, 2) << c.name << "\n" << r.output;
    // The exit code alone would not tell the reasons apart, since a foreign build, damage and a
    // bad option all end with 2.
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << "\n" << r.output;
  }
  const ProgramRun missing = RunProgram("--headless --replay " + (data() / "none.replay").string());
  EXPECT_EQ(missing.exitCode, 2) << missing.output;
  // The replay itself is good, so the refusal can come only from the pair of options; a replay
  // already carries its seed in the header.
  const ProgramRun combined = RunProgram("--headless --seed 3 --replay " + replays_[0].string());
  EXPECT_EQ(combined.exitCode, 2) << combined.output;
  EXPECT_NE(combined.output.find("--replay cannot be combined with --seed"), std::string::npos) << combined.output;
}

TEST(WindowedReplay, AHeadlessRecordingPlaysToTheSameFramesInAWindow) {
  if (!std::getenv("TB_WINDOWED_TESTS")) GTEST_SKIP() << "needs the display of the windowed test entry";
  TempDir data;
  const std::string dir = data.path().string();
  const ProgramRun original = RunProgram("--headless --scene Battle_Plains --frames 120 --seed 9 --trace-every 10 --data-dir " +
                                         dir + " --trace " + (data / "original.jsonl").string());
  ASSERT_EQ(original.exitCode, 0) << original.output;
  const auto replays = std::filesystem::directory_iterator(data / "replays");
  // An iterator over an empty folder equals the end iterator and must not be dereferenced below.
  ASSERT_NE(replays, std::filesystem::directory_iterator());
  const ProgramRun windowed = RunProgram("--replay " + replays->path().string() + " --data-dir " + dir +
                                         " --trace-every 10 --trace " + (data / "windowed.jsonl").string());
  ASSERT_EQ(windowed.exitCode, 0) << windowed.output;
  // A run that reported being headless could match the frames too and would prove nothing about
  // the window.
  EXPECT_EQ(windowed.output.find("running headless"), std::string::npos) << "no window: " << windowed.output;
  const std::vector<std::string> frames = Records(data / "original.jsonl", "frame");
  // 120 frames traced every 10 give 12 records.
  ASSERT_EQ(frames.size(), 12u);
  EXPECT_EQ(Records(data / "windowed.jsonl", "frame"), frames);
}

// Builds four frames with values that are easily lost in text: the largest 64-bit seed, file bytes
// that are not text, and fractions without an exact binary form.
Replay SmallReplay() {
  Replay r;
  r.header.build = "tb1-test";
  r.header.scene = "Menu";
  r.header.battle = "Battle_Plains";
  r.header.battleStartFrame = 3;
  r.header.seed = 18446744073709551615ull;
  r.header.date = "2026-12-31";
  r.header.language = "Russian";
  // The explicit length 9 (six letters and three bytes) keeps the zero byte and what follows;
  // without it the string would end after six characters.
  r.header.files = {{"prefs.sqlite", std::string("SQLite\0\x01\xff", 9)}, {"skinData.txt", "{\"a\":1}\n"}};
  // Two equal frames without input share one line with "n":2 in the file, which the damage test
  // below relies on.
  r.AddFrame(0.025f, {});
  r.AddFrame(0.025f, {});
  // One event of each of twelve kinds, with a fraction, a negative value and a large key code
  // among them.
  const std::vector<InputEvent> input = {
      {InputEventKind::PointerDown, 2, true, 0, {100.25f, 333.125f}}, {InputEventKind::PointerMove, 2, false, 0, {1.0f / 3, 2}},
      {InputEventKind::PointerUp, 2}, {InputEventKind::Key, 0x4000003A, true}, {InputEventKind::MouseButton, 1, true, 0, {5, 6}},
      {InputEventKind::MouseMove, 0, false, 0, {7, 8}}, {InputEventKind::GamepadButton, 10, false},
      {InputEventKind::GamepadAxis, 1, false, -0.7071068f}, {InputEventKind::ReleaseAll},
      {InputEventKind::ScreenSize, 1920, false, 1080}, {InputEventKind::MousePresence, 0, true}, {InputEventKind::Quit}};
  r.AddFrame(0.0166667f, input);
  r.AddFrame(1.0f / 7, {});
  r.outcome = ReplayOutcome{2, 10, true, true, 1234};
  return r;
}

TEST(ReplayFile, EveryFrameTimeInputEventAndSavedFileComesBackExactly) {
  const Replay r = SmallReplay();
  Result<Replay> back = ParseReplay(SerializeReplay(r), "small", "tb1-test");
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->frames.size(), r.frames.size());
  for (size_t i = 0; i < r.frames.size(); ++i) {
    // Compared for exact equality, not nearness, because playback has to step the game by the very
    // same times.
    EXPECT_EQ(back->frames[i].dt, r.frames[i].dt) << i;
    const auto a = r.InputOf(i), b = back->InputOf(i);
    // The form with both end iterators also fails when the two frames have different numbers of
    // events.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << i;
  }
  EXPECT_EQ(back->header.seed, r.header.seed);
  EXPECT_EQ(back->header.battleStartFrame, 3);
  EXPECT_EQ(back->outcome, r.outcome);
  ASSERT_EQ(back->header.files.size(), 2u);
  EXPECT_EQ(back->header.files[0].bytes, r.header.files[0].bytes);
  EXPECT_EQ(back->header.files[1].bytes, r.header.files[1].bytes);
}

TEST(ReplayFile, DamageAnywhereIsFoundAndNamed) {
  const std::string good = SerializeReplay(SmallReplay());
  // Lines rewritten with a matching check: the check alone does not make a file good.
  auto resealed = [](const std::string& body) {
    // The count of 4 matches SmallReplay, and the check is computed over the altered body, so only
    // the content itself can be at fault.
    return body + fmt::format("{{\"type\":\"end\",\"frames\":4,\"check\":\"{:016x}\"}}\n", ReplayChecksum(body));
  };
  // Cuts off the end record. The search starts before the final newline and finds the one ahead of
  // the last line: for "a\nb\n" it starts at 2, finds 1 and keeps "a\n".
  const std::string body = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
  std::string badKind = body, badFile = body, badCount = body, badValue = body;
  const size_t value = badValue.find("-0.70710");
  // Replaces the whole number up to the next comma, however many digits were written. -1e300 is a
  // valid double but far outside the range of float.
  badValue.replace(value, badValue.find(',', value) - value, "-1e300");
  badKind.replace(badKind.find("pointer_up"), 10, "pointer_no");
  badFile.replace(badFile.find("\"skinData.txt\""), 14, "\"../escape.txt\"");
  badCount.replace(badCount.find("\"n\":2"), 5, "\"n\":9");
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a flipped byte", std::string(good).replace(good.find("Russian"), 1, "r"), "the check does not match"},
      {"no end record", body, "the last line is not the end record"},
      {"an unknown input kind", resealed(badKind), "line 3: unknown input event kind"},
      {"a file name leaving the folder", resealed(badFile), "is not a plain file name"},
      {"more frames than counted", resealed(badCount), "line 2: \"n\" must be a count"},
      {"a value beyond float", resealed(badValue), "line 3: an input event's value and position must be numbers"},
      {"not JSON", resealed("{\"type\":\"replay\"\n"), "line 1"},
      {"a kind that is not text", resealed("{\"type\":1}\n"), "line 1: the first line is not a replay header"},
      {"an end record whose kind is not text", body + "{\"type\":1}\n", "the last line is not the end record"},
      {"an outcome whose kind is not text",
       resealed(std::string(body).insert(body.size(), "{\"type\":[\"outcome\"],\"dt\":0.025}\n")), "line"},
  };
  // Each case must fail for its own reason. The changed letter in "Russian" leaves valid JSON that
  // only the check can catch, while the resealed cases pass the check and must be caught by the
  // parser.
  for (const Case& c : cases) {
    Result<Replay> r = ParseReplay(c.bytes, "f.replay", "tb1-test");
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().find("replay f.replay: the file is damaged"), std::string::npos) << c.name << ": " << r.error();
    EXPECT_NE(r.error().find(c.message), std::string::npos) << c.name << ": " << r.error();
  }
  // The bytes are undamaged here, so the error must speak of the build and name both the recorded
  // one and the running one.
  Result<Replay> other = ParseReplay(good, "f.replay", "tb1-other");
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().find("recorded by another build of the game (tb1-test); this build is tb1-other"), std::string::npos)
      << other.error();
}

}  // namespace
}  // namespace tb::test
