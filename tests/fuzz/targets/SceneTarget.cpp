/*
 * Parses the bytes as JSON, builds a template or a scene from them in a world that lives for this
 * one input, and runs one frame over the result. Bytes that do not parse end the run early.
 */
#include <nlohmann/json.hpp>
#include <string_view>

#include "Targets.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/storage/Paths.h"

namespace tb::fuzz {

int Scene(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  // Template references resolve against the game's own templates.
  static const bool once = [] {
    Paths::SetAssetsDir(std::filesystem::path(TB_SOURCE_DIR) / "assets");
    return true;
  }();
  (void)once;
  Result<nlohmann::json> parsed = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  World world;
  // Only an object without "objects" is taken as a template; arrays, numbers and other top-level
  // values go to BuildScene too.
  if (parsed->is_object() && !parsed->contains("objects")) {
    // The tree is moved out of parsed, so this branch must not read parsed afterwards.
    const PrefabData prefab{"Fuzzed", "fuzz.json", std::move(*parsed)};
    (void)SceneLoader::BuildTemplate(prefab, nullptr);
  } else {
    const size_t before = world.objectCount();
    Result<std::vector<GameObject*>> built = SceneLoader::BuildScene(*parsed, "fuzz.json");
    if (!built && world.objectCount() != before) __builtin_trap();  // a failed load leaves nothing
  }
  // The frame runs after a refused build as well.
  world.Frame(0.025f);
  return 0;
}

}  // namespace tb::fuzz
