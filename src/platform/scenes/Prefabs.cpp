/*
 * Loads templates by name and builds objects from them. Get checks the name, reads and parses the
 * file, and keeps the result in one process-wide map; both Instantiate forms go through Build,
 * which hands the parsed data to SceneLoader. The loader calls Get again for templates named
 * inside other files, so nested templates share the same cache.
 */
#include "platform/scenes/Prefabs.h"

#include <map>

#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
std::map<std::string, std::shared_ptr<const PrefabData>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const PrefabData>, std::less<>> cache;
  return cache;
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ')) return false;
  return true;
}
}  // namespace

Result<Prefab> Prefabs::Get(const std::string& name) {
  auto& cache = Cache();
  // The cache can be asked first because entries get there only after passing the checks below. A
  // failure is not stored, so the next call for that name reads the file again.
  if (auto it = cache.find(name); it != cache.end()) return Prefab(name, it->second);
  if (!IsPlainName(name)) return Fail("template name \"{}\" may hold only letters, digits, spaces, '_' and '-'", name);
  const std::filesystem::path file = Paths::AssetsDir() / "templates" / (name + ".json");
  Result<std::string> text = ReadTextFile(file);
  if (!text) return Fail("template \"{}\": {}", name, text.error());
  Result<nlohmann::json> parsed = ParseJson(*text);
  if (!parsed) return Fail("{}: {}", file.string(), parsed.error());
  if (!parsed->is_object()) return Fail("{}: a template is one object", file.string());
  auto data = std::make_shared<PrefabData>(PrefabData{name, file.string(), std::move(*parsed)});
  cache.emplace(name, data);
  return Prefab(name, data);
}

void Prefabs::ClearCache() { Cache().clear(); }

namespace {
// Builds the tree; places its root in world space when a pose is given, before any Awake.
GameObject* Build(const Prefab& prefab, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  if (!prefab) {
    log::Error("Instantiate: the template reference is empty");
    return nullptr;
  }
  World& world = World::Current();
  // This batch encloses the one BuildTemplate opens itself, which holds back Awake until the root
  // has its pose. EndBatch comes before the error check, so a failed build closes it too.
  world.BeginBatch();
  Result<GameObject*> built = SceneLoader::BuildTemplate(*prefab.data(), parent);
  if (built && position) (*built)->transform().SetPositionAndRotation(*position, *rotation);
  world.EndBatch();
  if (!built) {
    log::Error("{}", built.error());
    return nullptr;
  }
  return *built;
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return Build(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return Build(prefab, parent, nullptr, nullptr); }

}  // namespace tb
