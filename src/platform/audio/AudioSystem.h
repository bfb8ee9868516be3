#pragma once
// The audio facility in the frame: after LateUpdate and the removal of destroyed objects
// (OnEndOfFrame), it brings every enabled AudioSource in line with its fields, moves the 3D
// ones to their objects' positions and the device's listener to the active AudioListener.
//
// Where there are no worker threads (a browser page without them), the built-in clips a scene
// prepared (AudioClips::Prepare) are made when the scene has loaded (OnSceneLoaded), a slice
// between progress reports, so the loading screen keeps drawing and the battle does not stall
// for them later.
//
// The program opens the device (AudioDevice::Open) and adds one AudioSystem to the World.
// Sources and listeners register themselves while enabled, whether or not the system exists yet.
#include <cstddef>
#include <functional>

#include "platform/object/World.h"

namespace tb {

class AudioSource;
class AudioListener;

class AudioSystem : public WorldSystem {
 public:
  // Adds an AudioSystem to the world unless it has one; returns it. Not during a frame.
  static AudioSystem& Install(World& world);

  void OnSceneLoaded(int sceneId) override;
  void OnEndOfFrame() override;
  // Reported while OnSceneLoaded makes prepared clips (0..1, rising), for the loading screen.
  void SetPrepareProgress(std::function<void(float fraction)> progress) { prepareProgress_ = std::move(progress); }

  // Enabled sources and listeners (tests, diagnostics).
  static std::size_t sourceCount();
  static std::size_t listenerCount();

 private:
  friend class AudioSource;
  friend class AudioListener;
  static void Register(AudioSource& source);
  static void Unregister(AudioSource& source);
  static void Register(AudioListener& listener);
  static void Unregister(AudioListener& listener);
  static AudioListener* ActiveListener();

  std::function<void(float)> prepareProgress_;
};

}  // namespace tb
