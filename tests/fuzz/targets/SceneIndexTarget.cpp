#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"

namespace tb::fuzz {

int SceneIndex(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  Paths::SetAssetsDir(FuzzRoot() / "assets");
  WriteFuzzFile(FuzzRoot() / "assets" / "scenes" / "index.json", data, size);
  Result<std::unique_ptr<SceneManager>> scenes = SceneManager::Create();
  if (!scenes) return 0;
  // Every accepted name is a plain file name of the scenes folder and is found by its name.
  for (int i = 0; i < (*scenes)->sceneCount(); ++i) {
    const std::string name = (*scenes)->NameAt(i);
    const std::filesystem::path file = std::filesystem::path(name);
    if (name.empty() || name == "." || name == ".." || file.has_parent_path() || file.is_absolute()) __builtin_trap();
    const int found = (*scenes)->BuildIndexOf(name);
    if (found < 0 || found > i || (*scenes)->NameAt(found) != name) __builtin_trap();
  }
  if (!(*scenes)->NameAt(-1).empty() || !(*scenes)->NameAt((*scenes)->sceneCount()).empty()) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
