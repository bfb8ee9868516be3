/*
 * Ties the device's listener pose to a scene object: enabling registers it with AudioSystem and
 * applies the pose at once, while disabling and destruction both unregister it. Volume calls go
 * straight to the device and belong to no single listener.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(AudioListener)

AudioListener::~AudioListener() { AudioSystem::Unregister(*this); }

void AudioListener::OnEnable() {
  AudioSystem::Register(*this);
  Apply();
}

void AudioListener::OnDisable() { AudioSystem::Unregister(*this); }

void AudioListener::SetVolume(float volume) { AudioDevice::SetListenerVolume(volume); }
float AudioListener::volume() { return AudioDevice::listenerVolume(); }
AudioListener* AudioListener::active() { return AudioSystem::ActiveListener(); }

void AudioListener::Apply() {
  const Vector3 p = transform().position();
  const Quaternion q = transform().rotation();
  // Exact comparison: an object that has not moved or turned costs no SetListenerPose call.
  if (p != AudioDevice::listenerPosition() || q != AudioDevice::listenerRotation()) AudioDevice::SetListenerPose(p, q);
}

}  // namespace tb
