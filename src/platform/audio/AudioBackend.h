#pragma once
// The OpenAL side of platform/audio (internal to this folder; never included by a public header).
// One process-wide backend owns the device, the context, one buffer per clip in use and one
// source per voice. Sound for the speakers is mixed by OpenAL Soft's loopback device, which SDL's
// audio thread asks for each block; the block then passes the master limiter before it reaches
// the sound card, and the offline mix takes the same limiter. Without a device every voice keeps its state and plays "virtually": its
// playing state follows the clock as a real source would.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MasterLimiter.h"
#include "platform/math/Types.h"

namespace tb {
struct AudioDeviceSettings;
}

namespace tb::audio_internal {

using Clock = std::chrono::steady_clock;

struct VoiceState {
  AudioClipPtr clip;
  bool loop = false;
  float pitch = 1;
  float volume = 1;
  bool spatial = false;
  Vector3 position{0, 0, 0};
  float minDistance = 1;
  float maxDistance = 500;
  AudioGroup group = AudioGroup::Master;

  ALuint source = 0;     // 0: no OpenAL source (no device, or none left)
  bool playing = false;  // asked to play and not yet seen to end
  Clock::time_point startedAt{};
  std::size_t index = 0;  // place in Backend::voices_
};

class Backend {
 public:
  static Backend& Get();

  bool Open(const AudioDeviceSettings& settings);
  void Close();
  bool isOpen() const { return open_; }
  bool hasOutput() const { return context_ != nullptr; }
  const std::string& deviceName() const { return deviceName_; }
  bool Render(std::span<float> outInterleavedStereo);
  // The offline mix's limiter (null unless an offline device is open).
  const MasterLimiter* offlineLimiter() const { return renderSamples_ && !sdlOutput_ ? limiter_.get() : nullptr; }

  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  const Vector3& listenerPosition() const { return listenerPosition_; }
  const Quaternion& listenerRotation() const { return listenerRotation_; }
  void SetListenerPose(const Vector3& position, const Quaternion& rotation);

  void AddVoice(VoiceState& voice);
  void RemoveVoice(VoiceState& voice);
  // Pushes one voice's settings to its source (no-ops without a source).
  void ApplyClip(VoiceState& voice);
  void ApplyGain(VoiceState& voice);
  void ApplyPitch(VoiceState& voice);
  void ApplyLoop(VoiceState& voice);
  void ApplySpatial(VoiceState& voice);
  void ApplyPosition(VoiceState& voice);
  void Play(VoiceState& voice);
  void Stop(VoiceState& voice);
  bool IsPlaying(VoiceState& voice);
  // After a mixer change: every voice's source gain again.
  void RefreshGains();
  // A clip is being destroyed: its buffer goes too.
  void ForgetClip(const AudioClip* clip);
  std::size_t voiceCount() const { return voices_.size(); }
  std::size_t bufferCount() const { return buffers_.size(); }

  // Gain a voice's source gets: volume times its group's gains (the listener gain is applied by
  // OpenAL's listener).
  static float SourceGain(const VoiceState& voice);

 private:
  Backend() = default;
  void Attach(VoiceState& voice);
  void Detach(VoiceState& voice);
  ALuint BufferFor(const AudioClip& clip);
  void ApplyListener();
  // Seconds the voice has played by the clock, in clip time (pitch applied).
  static double ClipTimeSinceStart(const VoiceState& voice);
  void CheckError(const char* what);
  // Opens OpenAL's loopback device and fills the context attributes for a float stereo mix.
  const char* OpenLoopback(int sampleRate, std::vector<ALCint>& attributes);
  // Opens the sound card through SDL (fed from the loopback device); null or the failure.
  const char* OpenSpeakers(const std::string& name, std::vector<ALCint>& attributes);
  static void FeedSpeakers(void* backend, std::uint8_t* stream, int bytes);
  void CloseSpeakers();

  bool open_ = false;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;  // set for a loopback device
  std::uint32_t sdlOutput_ = 0;                    // SDL audio device fed from the loopback device
  std::unique_ptr<MasterLimiter> limiter_;         // with a loopback device
  std::string deviceName_;
  float listenerVolume_ = 1;
  Vector3 listenerPosition_{0, 0, 0};
  Quaternion listenerRotation_ = kIdentity;
  std::vector<VoiceState*> voices_;
  std::unordered_map<const AudioClip*, ALuint> buffers_;
  bool warnedNoDevice_ = false;
  bool warnedNoSource_ = false;
  bool warnedAlError_ = false;
};

}  // namespace tb::audio_internal
