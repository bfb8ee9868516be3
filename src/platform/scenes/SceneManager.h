#pragma once
// Scene management: the scene index (assets/scenes/index.json, whose order gives the build
// index), the active scene, loading by name or index. Loads requested while a frame runs take
// effect at the next frame boundary: the current scene's objects are removed (the persistent set
// stays), the new scene is built, Awake/OnEnable run, systems hear OnSceneLoaded, and Start
// follows in that frame's start pass. Scene names resolve only through the index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/World.h"

namespace tb {

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  int id = 0;  // the World's scene id of its objects
};

// Progress of an asynchronous load: done once the new scene is built.
struct AsyncLoad {
  bool isDone = false;
  float progress = 0;  // 0..1
  bool failed = false;
};

class SceneManager final : public WorldSystem {
 public:
  // Reads the index; the manager must be the first system of the World (it loads in OnInput).
  static Result<std::unique_ptr<SceneManager>> Create();

  static SceneManager* Instance();
  ~SceneManager() override;

  int sceneCount() const { return int(names_.size()); }
  // Empty for an index out of range.
  std::string NameAt(int buildIndex) const;
  // -1 when the name is not in the index.
  int BuildIndexOf(std::string_view name) const;
  const SceneInfo& activeScene() const { return active_; }

  // Requests a load at the next frame boundary. Unknown names or indices log an error and
  // change nothing.
  std::shared_ptr<AsyncLoad> LoadScene(std::string_view name);
  std::shared_ptr<AsyncLoad> LoadScene(int buildIndex);
  // Loads now, between frames (program start, tests). The current scene stays if this fails.
  Result<void> LoadSceneNow(std::string_view name);

  // Told the progress (0..1) and a label while a load runs (loading screen).
  using ProgressListener = std::function<void(float progress, std::string_view stage)>;
  void SetProgressListener(ProgressListener listener) { progress_ = std::move(listener); }
  void ReportProgress(float progress, std::string_view stage);

  void OnInput() override;

 private:
  SceneManager() = default;
  Result<void> LoadNow(const std::string& name);

  std::vector<std::string> names_;
  SceneInfo active_;
  int nextSceneId_ = 1;
  std::string pendingName_;
  std::shared_ptr<AsyncLoad> pending_;
  ProgressListener progress_;
};

}  // namespace tb
