#pragma once
// The ears of the scene, usually on the main camera. The device hears through the most recently
// enabled listener; the AudioSystem moves the device's listener with its object once per frame.
#include "platform/object/Component.h"

namespace tb {

class AudioListener : public Component {
  TB_COMPONENT(AudioListener, Component)
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

  // The global listener volume, linear [Limit: 0..1] (the device's; application-wide).
  static void SetVolume(float volume);
  static float volume();
  // The listener the device hears through; null when none is enabled.
  static AudioListener* active();

 private:
  friend class AudioSystem;
  // Moves the device's listener to this object's pose.
  void Apply();
};

}  // namespace tb
