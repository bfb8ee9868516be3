/*
 * Forwards the public audio output calls to the one Backend, which holds all the state: the
 * device, the listener and the limiter. Nothing is stored at this level, so callers need no OpenAL
 * headers.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioBackend.h"

namespace tb {

using audio_internal::Backend;

bool AudioDevice::Open(const AudioDeviceSettings& settings) { return Backend::Get().Open(settings); }
void AudioDevice::Close() { Backend::Get().Close(); }
bool AudioDevice::isOpen() { return Backend::Get().isOpen(); }
bool AudioDevice::hasOutput() { return Backend::Get().hasOutput(); }
// Returned by value although the backend gives a reference, so the caller's string does not depend
// on a later Open or Close.
std::string AudioDevice::deviceName() { return Backend::Get().deviceName(); }
bool AudioDevice::Render(std::span<float> out) { return Backend::Get().Render(out); }
float AudioDevice::offlinePeakBeforeLimiter() {
  const MasterLimiter* limiter = Backend::Get().offlineLimiter();
  return limiter ? limiter->inputPeak() : 0.0f;
}
void AudioDevice::SetListenerVolume(float volume) { Backend::Get().SetListenerVolume(volume); }
float AudioDevice::listenerVolume() { return Backend::Get().listenerVolume(); }
void AudioDevice::SetListenerPose(const Vector3& position, const Quaternion& rotation) {
  Backend::Get().SetListenerPose(position, rotation);
}
Vector3 AudioDevice::listenerPosition() { return Backend::Get().listenerPosition(); }
Quaternion AudioDevice::listenerRotation() { return Backend::Get().listenerRotation(); }

}  // namespace tb
