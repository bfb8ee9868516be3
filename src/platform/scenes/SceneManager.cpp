/*
 * Keeps the list of loadable scenes from the index file and swaps the world from one scene to
 * another. LoadScene does no loading: it stores a name and a handle in a single pending slot,
 * which OnInput empties by running LoadNow and then finishing the handle. LoadSceneNow skips the
 * slot and calls LoadNow directly. Create must have succeeded before Instance gives a manager, and
 * the active scene changes only when a load gets through its build.
 */
#include "platform/scenes/SceneManager.h"

#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
SceneManager* gInstance = nullptr;

// Read errors already carry the path, so it is added only to parse errors.
Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) {
  Result<std::string> text = ReadTextFile(file);
  if (!text) return Failure{text.error()};
  Result<nlohmann::json> parsed = ParseJson(*text);
  if (!parsed) return Fail("{}: {}", file.string(), parsed.error());
  return parsed;
}
}  // namespace

Result<std::unique_ptr<SceneManager>> SceneManager::Create() {
  const std::filesystem::path indexFile = Paths::AssetsDir() / "scenes" / "index.json";
  Result<nlohmann::json> index = ReadJsonFile(indexFile);
  if (!index) return Failure{index.error()};
  // Checked as an object before the member is looked up: operator[] throws on other kinds.
  const auto list = index->is_object() ? index->find("scenes") : index->end();
  if (list == index->end() || !list->is_array())
    return Fail("{}: expected {{\"scenes\": [names...]}}", indexFile.string());
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<SceneManager> manager(new SceneManager());
  for (const auto& entry : *list) {
    if (!entry.is_string()) return Fail("{}: every scene entry must be a name", indexFile.string());
    // Scene files are read as scenes/<name>.json: a name must not reach outside that folder.
    const std::string name = entry.get<std::string>();
    // Only the verdict is used and the resolved path is dropped. Empty names are refused too,
    // which lets NameAt use an empty string for "out of range".
    if (!ResolveInside(indexFile.parent_path(), name))
      return Fail("{}: scene name \"{}\" must be a plain file name", indexFile.string(), name);
    manager->names_.push_back(name);
  }
  // Published only after every name has passed, so a failed Create leaves an earlier instance in
  // place.
  gInstance = manager.get();
  return manager;
}

SceneManager* SceneManager::Instance() { return gInstance; }

// Instance() must not hand out a manager that is gone.
SceneManager::~SceneManager() {
  if (gInstance == this) gInstance = nullptr;
}

std::string SceneManager::NameAt(int buildIndex) const {
  return buildIndex >= 0 && buildIndex < int(names_.size()) ? names_[size_t(buildIndex)] : std::string();
}

// A name listed twice gives its first position.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadScene(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  if (BuildIndexOf(name) < 0) {
    log::Error("scene \"{}\" is not in the scene index", name);
    // The handle comes back already finished, so a caller waiting on isDone does not wait forever.
    // An earlier pending request is left as it was.
    op->failed = op->isDone = true;
    return op;
  }
  if (pending_) pending_->failed = pending_->isDone = true;  // superseded
  pendingName_ = std::string(name);
  pending_ = op;
  return op;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadScene(int buildIndex) {
  const std::string name = NameAt(buildIndex);
  if (name.empty()) {
    log::Error("scene index {} is out of range (0..{})", buildIndex, int(names_.size()) - 1);
    auto op = std::make_shared<AsyncLoad>();
    op->failed = op->isDone = true;
    return op;
  }
  return LoadScene(name);
}

Result<void> SceneManager::LoadSceneNow(std::string_view name) {
  if (BuildIndexOf(name) < 0) return Fail("scene \"{}\" is not in the scene index", name);
  return LoadNow(std::string(name));
}

void SceneManager::ReportProgress(float progress, std::string_view stage) {
  if (pending_) pending_->progress = progress;
  if (progress_) progress_(progress, stage);
}

void SceneManager::OnInput() {
  if (!pending_) return;
  // The slot is emptied before loading, so a LoadScene call made during the load does not mark
  // this handle as superseded.
  std::shared_ptr<AsyncLoad> op = std::move(pending_);
  pending_.reset();
  Result<void> loaded = LoadNow(pendingName_);
  if (!loaded) {
    log::Error("{}", loaded.error());
    op->failed = true;
  }
  // Set after a failure as well: isDone only says the attempt is over, and failed tells how it
  // went.
  op->progress = 1;
  op->isDone = true;
}

Result<void> SceneManager::LoadNow(const std::string& name) {
  const std::filesystem::path file = Paths::AssetsDir() / "scenes" / (name + ".json");
  ReportProgress(0, "reading");
  Result<nlohmann::json> scene = ReadJsonFile(file);
  if (!scene) return Failure{scene.error()};

  World& world = World::Current();
  // An id is used up even when the build fails. With scene 1 active, a broken file takes id 2, the
  // world goes back to 1, and the next attempt gets 3.
  const int oldId = active_.id;
  const int newId = nextSceneId_++;
  world.SetActiveSceneId(newId);
  ReportProgress(0.1f, "building");
  // The new scene is built before the old one goes, so a broken file loses nothing; its Awake
  // calls wait (outer batch) until the old scene's objects have been removed.
  world.BeginBatch();
  Result<std::vector<GameObject*>> built = SceneLoader::BuildScene(*scene, file.string());
  if (!built) {
    world.EndBatch();
    world.SetActiveSceneId(oldId);
    return Failure{built.error()};
  }
  // Ids start at 1, so 0 means no scene has been loaded yet and there is nothing to unload.
  if (oldId != 0) world.UnloadScene(oldId);
  world.EndBatch();
  // Must precede NotifySceneLoaded, so that systems asking for activeScene() there get the new
  // scene.
  active_ = {name, BuildIndexOf(name), newId};
  ReportProgress(0.5f, "preparing");
  world.NotifySceneLoaded(newId);
  ReportProgress(1, "done");
  log::Info("scene {} loaded ({} objects)", name, world.objectCount());
  trace::Emit("scene_loaded", {{"scene", name}, {"buildIndex", active_.buildIndex}});
  return {};
}

}  // namespace tb
