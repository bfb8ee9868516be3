#pragma once
// An assets folder that is the game's own (linked) except for one tank template, whose road-wheel
// group is built with the wanted armBodies; the game's folder comes back afterwards. The template
// is the one that declares the road wheels: the chassis a variant (PlayerTank) is built on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/scenes/Prefabs.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

namespace tb::test {

class TankAssetsWith {
 public:
  TankAssetsWith(const std::string& prefab, bool armBodies) {
    namespace fs = std::filesystem;
    const fs::path real = Paths::AssetsDir();
    for (const fs::directory_entry& e : fs::directory_iterator(real))
      if (e.path().filename() != "templates")
        fs::create_directory_symlink(fs::absolute(e.path()), dir_ / e.path().filename().string());
    fs::create_directories(dir_ / "templates");
    for (const fs::directory_entry& e : fs::directory_iterator(real / "templates")) {
      const fs::path to = dir_ / "templates" / e.path().filename().string();
      if (e.path().filename() != prefab + ".json") {
        fs::create_symlink(fs::absolute(e.path()), to);
        continue;
      }
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string json = text.str();
      const std::string key = "\"type\": \"Create_RoadWheels_CS\",";
      const size_t at = json.find(key);
      EXPECT_NE(at, std::string::npos) << prefab << " has no road-wheel group";
      if (at != std::string::npos)
        json.insert(at + key.size(), armBodies ? " \"armBodies\": true," : " \"armBodies\": false,");
      std::ofstream(to) << json;
    }
    Paths::SetAssetsDir(dir_.path());
    Prefabs::ClearCache();
  }
  ~TankAssetsWith() {
    Paths::SetAssetsDir({});
    Prefabs::ClearCache();
  }

 private:
  test::TempDir dir_;
};

}  // namespace tb::test
