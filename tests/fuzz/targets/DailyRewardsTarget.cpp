#include <memory>

#include "FuzzFolders.h"
#include "Targets.h"
#include "economy/ItemDeyliReward.h"
#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"

namespace tb::fuzz {

int DailyRewards(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  // Days that open a scene name it through the game's own scene index.
  static const std::unique_ptr<SceneManager> scenes = [] {
    Paths::SetAssetsDir(std::filesystem::path(TB_SOURCE_DIR) / "assets");
    Result<std::unique_ptr<SceneManager>> created = SceneManager::Create();
    return created ? std::move(*created) : nullptr;
  }();
  WriteFuzzResource("DailyRewards", data, size);
  Result<std::vector<ItemDeyliReward>> days = LoadDayliRewards("DailyRewards");
  if (days && days->empty()) __builtin_trap();  // an accepted calendar has at least one day
  return 0;
}

}  // namespace tb::fuzz
