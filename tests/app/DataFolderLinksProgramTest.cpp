// A data folder whose entries are symbolic links to places elsewhere: the program follows none
// of them. It says so once per entry, plays on with defaults as for a damaged file, and leaves
// what the links name exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

namespace fs = std::filesystem;

// Every entry below folder with its content ("<folder>" for folders).
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    Result<std::string> bytes = ReadTextFile(e.path());
    out[fs::relative(e.path(), folder).string()] = e.is_directory() ? "<folder>" : bytes ? *bytes : bytes.error();
  }
  return out;
}

size_t Occurrences(const std::string& text, const std::string& fragment) {
  size_t n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

void StoreMoney(const fs::path& file, int money) {
  auto store = KeyValueStore::Open(file);
  ASSERT_TRUE(store) << store.error();
  ASSERT_TRUE((*store)->SetInt("playerMoney", money));
  // The skin save of an earlier session is read, not written anew.
  ASSERT_TRUE((*store)->SetInt("firstSave", 1));
}

TEST(DataFolderLinksProgram, NoLinkIsFollowedAndTheGamePlaysOnWithDefaults) {
  TempDir dir;
  const fs::path outside = dir / "outside";
  for (const char* folder : {"replays", "navmesh", "shots"}) fs::create_directories(outside / folder);
  StoreMoney(outside / "other.sqlite", 5);
  std::ofstream(outside / "skins.txt") << "not the game's";
  std::ofstream(dir / "script.json") << R"({"actions": [{"at": 0.5, "screenshot": "shots/battle.png"}]})";
  struct Case {
    std::string name;
    std::vector<std::string> linkedFolders;  // each refused once, by name
    bool linkedStore;
    bool linkedSkins;
  } cases[] = {
      {"the store and the folders", {"replays", "navmesh", "shots"}, true, false},
      {"the skin save beside a store of its own", {}, false, true},
  };
  for (const Case& c : cases) {
    const fs::path data = dir / ("data " + c.name);
    fs::create_directory(data);
    for (const std::string& folder : c.linkedFolders) fs::create_directory_symlink(outside / folder, data / folder);
    if (c.linkedStore) fs::create_symlink(outside / "other.sqlite", data / "prefs.sqlite");
    else StoreMoney(data / "prefs.sqlite", 300);
    if (c.linkedSkins) fs::create_symlink(outside / "skins.txt", data / "skinData.txt");
    const std::map<std::string, std::string> before = Tree(outside);

    const ProgramRun r = RunProgram("--headless --scene Battle_Plains --frames 80 --seed 2 --data-dir '" + data.string() +
                                    "' --script " + (dir / "script.json").string());
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
    EXPECT_EQ(Tree(outside), before) << c.name << "\n" << r.output;
    std::vector<std::string> linked = c.linkedFolders;
    if (c.linkedSkins) linked.push_back("skinData.txt");
    for (const std::string& entry : linked) {
      EXPECT_EQ(Occurrences(r.output, (data / entry).string() + " is a symbolic link"), 1u)
          << c.name << ": " << entry << "\n" << r.output;
    }
    EXPECT_EQ(r.output.find("moved prefs.sqlite to prefs.sqlite.corrupt-1") != std::string::npos, c.linkedStore)
        << c.name << "\n" << r.output;
    // The store is the game's own file: a fresh one in place of a link, else the one it had.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "prefs.sqlite"))) << c.name;
    auto store = KeyValueStore::Open(data / "prefs.sqlite");
    ASSERT_TRUE(store) << store.error();
    EXPECT_NE((*store)->GetInt("playerMoney", -1), 5) << c.name;
    if (!c.linkedStore) {
      EXPECT_EQ((*store)->GetInt("playerMoney", -1), 300) << c.name;
    }
  }
}

}  // namespace
}  // namespace tb::test
