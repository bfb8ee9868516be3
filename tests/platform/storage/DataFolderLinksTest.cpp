// Inside the data folder no symbolic link is followed: reads through one fail naming it, writes
// never land where one points (a link in the file's own place is replaced, a linked folder is
// refused), and the key-value store moves its links aside and leaves what they name alone.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& file) {
  Result<std::string> text = ReadTextFile(file);
  return text ? *text : "<" + text.error() + ">";
}

// A data folder of its own with a folder outside it that links may name.
class DataFolderLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    Paths::SetDataDir(dir_ / "data");
    data_ = Paths::DataDir();
    fs::create_directory(outside());
    std::ofstream(outside() / "secret.txt") << "secret";
    log::SetEchoToStderr(false);
  }
  void TearDown() override {
    log::SetEchoToStderr(true);
    Paths::SetDataDir({});
  }
  fs::path outside() const { return dir_ / "outside"; }
  // What the outside folder holds: a write through a link would show here.
  std::vector<std::string> OutsideFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(outside())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir_;
  fs::path data_;
};

TEST_F(DataFolderLinks, AReadThroughALinkFailsNamingIt) {
  fs::create_symlink(outside() / "secret.txt", data_ / "skinData.txt");
  fs::create_directory_symlink(outside(), data_ / "navmesh");
  struct Case {
    fs::path file;
    std::string link;
  } cases[] = {
      {data_ / "skinData.txt", (data_ / "skinData.txt").string()},
      {data_ / "navmesh" / "secret.txt", (data_ / "navmesh").string()},
  };
  for (const Case& c : cases) {
    Result<std::string> read = ReadTextFile(c.file);
    ASSERT_FALSE(read) << c.file << " was read: " << *read;
    EXPECT_NE(read.error().find(c.link + " is a symbolic link: the game follows no links inside its data folder"),
              std::string::npos)
        << read.error();
  }
  EXPECT_FALSE(ReadDataFile("skinData.txt"));
  // Outside the data folder a link is the user's own business.
  fs::create_symlink(outside() / "secret.txt", dir_ / "elsewhere.txt");
  EXPECT_EQ(Content(dir_ / "elsewhere.txt"), "secret");
}

TEST_F(DataFolderLinks, AWriteNeverLandsWhereALinkPoints) {
  fs::create_directory_symlink(outside(), data_ / "replays");
  fs::create_directory_symlink(dir_ / "nowhere", data_ / "navmesh");
  fs::create_symlink(outside() / "secret.txt", data_ / "skinData.txt");
  fs::create_symlink(outside() / "ghost.json", data_ / "language_data.json");

  // Through a linked folder: refused, naming the folder.
  Result<void> replay = WriteFileAtomic(data_ / "replays" / "battle.replay", "frames");
  ASSERT_FALSE(replay);
  EXPECT_NE(replay.error().find((data_ / "replays").string() + " is a symbolic link"), std::string::npos) << replay.error();
  EXPECT_FALSE(WriteFileAtomic(data_ / "navmesh" / "Battle_Plains.navmesh", "mesh"));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

  // In a link's own place: the link gives way to the file; what it named stays as it was.
  ASSERT_TRUE(WriteFileAtomic(data_ / "skinData.txt", "skins"));
  ASSERT_TRUE(WriteDataFile("language_data.json", "{}"));
  for (const char* name : {"skinData.txt", "language_data.json"}) {
    EXPECT_FALSE(fs::is_symlink(data_ / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(data_ / name)) << name;
  }
  EXPECT_EQ(Content(data_ / "skinData.txt"), "skins");
  EXPECT_EQ(Content(outside() / "secret.txt"), "secret");
  EXPECT_EQ(OutsideFiles(), std::vector<std::string>{"secret.txt"});
}

TEST_F(DataFolderLinks, ADataFilePathThroughALinkIsRefused) {
  fs::create_directory_symlink(outside(), data_ / "shots");
  fs::create_symlink(outside() / "secret.txt", data_ / "shot.png");
  EXPECT_FALSE(DataFilePath("shots/menu.png", Subfolders::Allow));
  EXPECT_FALSE(DataFilePath("shot.png"));
  fs::create_directory(data_ / "pictures");
  Result<fs::path> plain = DataFilePath("pictures/menu.png", Subfolders::Allow);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(*plain, data_ / "pictures" / "menu.png");
}

TEST_F(DataFolderLinks, TheStoreMovesItsLinksAsideAndLeavesWhatTheyNameAlone) {
  const fs::path file = data_ / "prefs.sqlite";
  {
    auto other = KeyValueStore::Open(outside() / "other.sqlite");
    ASSERT_TRUE(other) << other.error();
    ASSERT_TRUE((*other)->SetInt("playerMoney", 5));
  }
  const std::string otherBytes = Content(outside() / "other.sqlite");
  struct Case {
    std::string name;
    fs::path target;
  } cases[] = {{"a link to another store", outside() / "other.sqlite"}, {"a dangling link", outside() / "ghost.sqlite"}};
  for (const Case& c : cases) {
    fs::remove_all(data_);
    fs::create_directory(data_);
    fs::create_symlink(c.target, file);
    log::Capture log;
    {
      auto store = KeyValueStore::Open(file);
      ASSERT_TRUE(store) << c.name << ": " << store.error();
      EXPECT_FALSE((*store)->HasKey("playerMoney")) << c.name << ": the store is a fresh one";
      EXPECT_TRUE((*store)->SetInt("playerMoney", 9)) << c.name;
    }
    EXPECT_EQ(log.Count(log::Level::Error), 1) << c.name;
    EXPECT_TRUE(log.Contains("prefs.sqlite to prefs.sqlite.corrupt-1")) << c.name;
    EXPECT_TRUE(fs::is_symlink(data_ / "prefs.sqlite.corrupt-1")) << c.name;
    EXPECT_FALSE(fs::is_symlink(file)) << c.name;
    EXPECT_EQ(Content(outside() / "other.sqlite"), otherBytes) << c.name;
    EXPECT_FALSE(fs::exists(outside() / "ghost.sqlite")) << c.name;
    EXPECT_FALSE(fs::exists(outside() / "ghost.sqlite-wal")) << c.name;
  }

  // A linked journal beside a store of its own: the store keeps what it holds.
  fs::remove_all(data_);
  fs::create_directory(data_);
  {
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store) << store.error();
    ASSERT_TRUE((*store)->SetInt("playerMoney", 7));
  }
  fs::remove(data_ / "prefs.sqlite-wal");
  fs::create_symlink(outside() / "ghost-wal", data_ / "prefs.sqlite-wal");
  log::Capture log;
  auto store = KeyValueStore::Open(file);
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ((*store)->GetInt("playerMoney", -1), 7);
  EXPECT_TRUE((*store)->SetInt("playerMoney", 8));
  EXPECT_TRUE(log.Contains("prefs.sqlite-wal to prefs.sqlite.corrupt-1-wal"));
  EXPECT_FALSE(fs::exists(outside() / "ghost-wal"));
}

}  // namespace
}  // namespace tb
