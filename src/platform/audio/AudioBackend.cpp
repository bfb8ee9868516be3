/*
 * Plays clips through OpenAL for a list of registered voices that outlives the output device. Open
 * chooses between an offline loopback pulled by Render, OpenAL's null driver, and speakers, where
 * outside the browser SDL's audio thread pulls the same kind of loopback mix through the limiter.
 * Voices are kept as plain state and mirrored onto OpenAL sources while a context exists, so Close
 * followed by Open can rebuild them. A voice without a source stays silent, and its progress is
 * worked out from the clock and its pitch.
 */
#include "platform/audio/AudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/BrowserLimiter.h"
#include "platform/log/Log.h"

namespace tb::audio_internal {
namespace {
// OpenAL is right-handed with the same x and y: mirror z.
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
// OpenAL caps a source's gain at 1 by default; Attach raises the cap so that volume times mixer
// gain may exceed 1.
constexpr float kMaxSourceGain = 16.0f;
// Sources asked of the device: every tank's engine, shots, impacts and the music at once.
constexpr ALCint kMonoSources = 512;

// True when this machine shows neither a sound card nor a sound server, so opening a device can
// only fail (and the sound libraries would print their own errors on the way). An explicit
// ALSOFT_DRIVERS or SDL_AUDIODRIVER choice is always tried.
#ifdef __EMSCRIPTEN__
bool NoSoundOutputVisible() { return false; }  // the browser's WebAudio is always there
#else
bool NoSoundOutputVisible() {
  // PULSE_SERVER may point at a server on another machine, which leaves no socket or card to find
  // here.
  if (std::getenv("ALSOFT_DRIVERS") || std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
  std::error_code ec;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(runtime);
    // The error_code overload makes an unreadable directory count as "not there" instead of
    // throwing.
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
      return false;
  }
  std::ifstream cards("/proc/asound/cards");
  if (!cards) return true;
  std::string line;
  // A kernel with sound support but no card still provides this file, with a "no soundcards" line
  // in it. That line and blank ones therefore do not count as a card.
  while (std::getline(cards, line))
    if (line.find("no soundcards") == std::string::npos && line.find_first_not_of(' ') != std::string::npos)
      return false;
  return true;
}
#endif
}  // namespace

Backend& Backend::Get() {
  // Never destroyed: clips and voices held by other statics may still call in at exit.
  static Backend* backend = new Backend();
  return *backend;
}

// Returns false when the program has to run silent, but open_ stays set and the voices stay
// registered. They then run on the clock until a later Open succeeds and attaches them. Offline
// wins over nullOutput when both are set.
bool Backend::Open(const AudioDeviceSettings& settings) {
  if (open_) Close();
  open_ = true;
  // The last argument 0 keeps an ALSOFT_DRIVERS value that is already set. This has to come before
  // the device is opened, because OpenAL Soft reads the variable when it starts up.
  if (settings.nullOutput) setenv("ALSOFT_DRIVERS", "null", 0);

  const char* failure = nullptr;
  std::vector<ALCint> attributes;
  if (settings.offline) {
    failure = OpenLoopback(settings.offlineSampleRate, attributes);
  } else if (!settings.nullOutput && NoSoundOutputVisible()) {
    failure = "no sound card or sound server found";
  } else if (settings.nullOutput) {
    device_ = alcOpenDevice(settings.deviceName.empty() ? nullptr : settings.deviceName.c_str());
    attributes = {ALC_MONO_SOURCES, kMonoSources, 0};
  } else {
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL mixes on WebAudio and offers no loopback device to limit: the
    // limiter goes on its output instead (InstallBrowserLimiter).
    device_ = alcOpenDevice(nullptr);
    attributes = {ALC_MONO_SOURCES, kMonoSources, 0};
#else
    failure = OpenSpeakers(settings.deviceName, attributes);
#endif
  }
  if (failure) {
    // already known
  } else if (!device_) {
    failure = "no output device could be opened";
  } else {
    // From here a failure must leave both context_ and device_ null, since the other methods take
    // a non-null context_ as permission to make al* calls.
    context_ = alcCreateContext(device_, attributes.data());
    if (!context_) {
      failure = "the device refused a context";
    } else if (!alcMakeContextCurrent(context_)) {
      failure = "the context could not be made current";
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    if (!context_) {
      alcCloseDevice(device_);
      device_ = nullptr;
    }
  }
  // OpenSpeakers may have opened the SDL device before the loopback or the context failed. It is
  // still paused at this point, so its callback is not using the device closed above.
  if (failure) CloseSpeakers();
  if (failure) {
    if (!warnedNoDevice_) {
      log::Warning("audio: {} (device '{}'); running silent", failure,
                   settings.deviceName.empty() ? "default" : settings.deviceName);
      warnedNoDevice_ = true;
    }
    deviceName_.clear();
    renderSamples_ = nullptr;
    limiter_.reset();
    return false;
  }

#ifdef __EMSCRIPTEN__
  if (!settings.nullOutput && !InstallBrowserLimiter(MasterLimiter::kDefaultCeiling))
    log::Warning("audio: the browser offers no limiter on the master bus; loud mixes may clip");
#endif
  const ALCchar* label = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  deviceName_ = label ? label : "";
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  ApplyListener();
  // Voices added while there was no context get their sources now. The listener is set first, so
  // they start with the right position and volume.
  for (VoiceState* v : voices_) Attach(*v);
  CheckError("opening the device");
  if (sdlOutput_) {
    // The OpenAL device is only a loopback here, so its own name says nothing about the card;
    // report SDL's name instead.
    const char* card = SDL_GetCurrentAudioDriver();
    deviceName_ = settings.deviceName.empty() ? std::string(card ? card : "default") : settings.deviceName;
    // SDL opens devices paused. Starting comes last because the callback uses device_,
    // renderSamples_ and limiter_ without checking them.
    SDL_PauseAudioDevice(sdlOutput_, 0);
  }
  log::Debug("audio: output on '{}'", deviceName_);
  return true;
}

// Sets device_, renderSamples_, limiter_ and the context attributes, and returns null on success
// or the reason for failure. The context itself is left to Open, which also clears up after a
// failure. The attributes are key and value pairs ended by a 0.
const char* Backend::OpenLoopback(int sampleRate, std::vector<ALCint>& attributes) {
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !renderSamples_)
    return "OpenAL has no loopback device for mixing";
  device_ = openLoopback(nullptr);
  if (!device_) return "OpenAL could not open a loopback device";
  // Plain stereo panning, no head-related filtering: the mix depends only on the voices. The
  // limiting is ours (MasterLimiter), after the whole mix.
  attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kMonoSources, 0};
  // The limiter must run at the same rate as the mix, the one given as ALC_FREQUENCY.
  limiter_ = std::make_unique<MasterLimiter>(sampleRate);
  return nullptr;
}

// The SDL device is opened first because it settles the sample rate. Only the frequency may differ
// from the request, so the callback can rely on stereo floats. If the card answers with 44100, for
// example, the loopback mixes at 44100 too.
const char* Backend::OpenSpeakers(const std::string& name, std::vector<ALCint>& attributes) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return "SDL found no audio driver";
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;  // about 21 ms a block
  wanted.callback = &Backend::FeedSpeakers;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  sdlOutput_ = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &wanted, &got,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (sdlOutput_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return "no output device could be opened";
  }
  return OpenLoopback(got.freq, attributes);
}

// SDL_CloseAudioDevice returns only once the callback has finished, so the caller may then release
// what the callback uses. The quit balances the SDL_InitSubSystem in OpenSpeakers.
void Backend::CloseSpeakers() {
  if (!sdlOutput_) return;
  SDL_CloseAudioDevice(sdlOutput_);
  sdlOutput_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's audio thread: OpenAL Soft's loopback rendering may run beside the main thread's al*
// calls, as its own mixer thread would.
void Backend::FeedSpeakers(void* userdata, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<Backend*>(userdata);
  std::span<float> out(reinterpret_cast<float*>(stream), std::size_t(bytes) / sizeof(float));
  // OpenAL counts frames, not floats: a block of 1024 stereo frames arrives as 8192 bytes, which
  // is 2048 floats, and 2048 / 2 gives 1024 again.
  self->renderSamples_(self->device_, out.data(), ALCsizei(out.size() / 2));
  self->limiter_->Process(out);
}

void Backend::Close() {
  // The audio thread stops before the device it renders from goes.
  CloseSpeakers();
  if (context_) {
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // holds. The voices stay in voices_ with their playing flags, so the next Open can resume
    // them.
    for (VoiceState* v : voices_) Detach(*v);
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
  }
  if (device_) {
    alcCloseDevice(device_);
    device_ = nullptr;
  }
  deviceName_.clear();
  renderSamples_ = nullptr;
  limiter_.reset();
  open_ = false;
}

// Serves the offline loopback only; otherwise it fills out with silence and returns false. With
// speakers open the audio thread already pulls from this device, and a second reader would take
// blocks out of its stream. out holds interleaved stereo, so its size should be even.
bool Backend::Render(std::span<float> out) {
  if (!renderSamples_ || !device_ || sdlOutput_) {
    std::fill(out.begin(), out.end(), 0.0f);
    return false;
  }
  renderSamples_(device_, out.data(), ALCsizei(out.size() / 2));
  limiter_->Process(out);
  return true;
}

void Backend::SetListenerVolume(float volume) {
  // std::clamp would let a NaN through, and it would then be stored and sent to OpenAL.
  if (std::isnan(volume)) return;
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (context_) alListenerf(AL_GAIN, listenerVolume_);
}

void Backend::SetListenerPose(const Vector3& position, const Quaternion& rotation) {
  listenerPosition_ = position;
  listenerRotation_ = rotation;
  if (context_) ApplyListener();
}

void Backend::ApplyListener() {
  ALfloat p[3];
  ToAl(listenerPosition_, p);
  alListenerfv(AL_POSITION, p);
  // OpenAL takes six floats, forward and then up. With no rotation, forward (0, 0, 1) becomes (0,
  // 0, -1) and up stays (0, 1, 0), which is OpenAL's own default orientation.
  ALfloat orientation[6];
  ToAl(listenerRotation_ * Vector3(0, 0, 1), orientation);
  ToAl(listenerRotation_ * Vector3(0, 1, 0), orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, listenerVolume_);
}

// Only the pointer is kept, so the voice must stay at its address until RemoveVoice. Its index
// records its place in voices_ and makes removal possible without a search.
void Backend::AddVoice(VoiceState& voice) {
  voice.index = voices_.size();
  voices_.push_back(&voice);
  if (context_) Attach(voice);
}

void Backend::RemoveVoice(VoiceState& voice) {
  if (context_) Detach(voice);
  std::size_t i = voice.index;
  // The last voice fills the gap: removing B from A, B, C, D leaves A, D, C, with D's index now 1.
  // The check ignores a voice that is not in the list, such as one removed twice.
  if (i < voices_.size() && voices_[i] == &voice) {
    voices_[i] = voices_.back();
    voices_[i]->index = i;
    voices_.pop_back();
  }
}

void Backend::Attach(VoiceState& voice) {
  // Clears any older error, so the check below speaks only of alGenSources.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || source == 0) {
    if (!warnedNoSource_) {
      log::Warning("audio: no OpenAL source left for a voice of clip '{}' ({} voices live); it plays silent",
                   voice.clip ? voice.clip->name() : std::string(), voices_.size());
      warnedNoSource_ = true;
    }
    return;
  }
  voice.source = source;
  alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
  ApplyClip(voice);
  ApplyGain(voice);
  ApplyPitch(voice);
  ApplyLoop(voice);
  ApplySpatial(voice);
  // A voice that was playing silently goes on where the clock says it is.
  if (voice.playing && voice.clip && voice.clip->sampleCount() > 0) {
    // With a 2 s clip at pitch 1, started 5 s ago, a looping voice resumes at 1 s, while a
    // one-shot is past its end and is marked as finished.
    double t = ClipTimeSinceStart(voice);
    double len = voice.clip->length();
    if (voice.loop) t = std::fmod(t, len);
    if (t < len) {
      alSourcef(source, AL_SEC_OFFSET, float(t));
      alSourcePlay(source);
    } else {
      voice.playing = false;
    }
  }
  CheckError("creating a source");
}

// Leaves voice.playing and startedAt alone, so a later Attach can pick up the sound where it would
// be by then.
void Backend::Detach(VoiceState& voice) {
  if (!voice.source) return;
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);
  alDeleteSources(1, &voice.source);
  voice.source = 0;
}

// Uploads a clip on first use and shares the buffer among its voices. The cache is keyed by the
// clip's address, so ForgetClip must run before a clip goes, or a new clip at that address would
// get the old sound. Failure returns 0, which as AL_BUFFER means no buffer, and is not cached, so
// the next call tries again.
ALuint Backend::BufferFor(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  if (it != buffers_.end()) return it->second;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    CheckError("creating a buffer");
    return 0;
  }
  std::vector<int16_t> pcm = clip.ToPcm16();
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    log::Error("audio clip '{}': OpenAL refused its {} samples at {} Hz", clip.name(), pcm.size(), clip.sampleRate());
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_.emplace(&clip, buffer);
  return buffer;
}

// Voices using the clip have to let go of its buffer first, as OpenAL will not delete one that is
// attached to a source.
void Backend::ForgetClip(const AudioClip* clip) {
  auto it = buffers_.find(clip);
  if (it == buffers_.end()) return;
  if (context_) alDeleteBuffers(1, &it->second);
  buffers_.erase(it);
}

// The voice's volume scales its mixer group's gain: 0.5 in a group at 0.5 gives 0.25. Sources hold
// the product, so a change in the mixer reaches them only through RefreshGains.
float Backend::SourceGain(const VoiceState& voice) {
  return voice.volume * AudioMixer::Main().gain(voice.group);
}

void Backend::ApplyClip(VoiceState& voice) {
  if (!voice.source) return;
  // OpenAL rejects a new buffer on a source that is playing or paused. The source is not restarted
  // here; that takes Play, or the resume step in Attach.
  alSourceStop(voice.source);
  ALuint buffer = 0;
  if (voice.clip && voice.clip->sampleCount() > 0) buffer = BufferFor(*voice.clip);
  alSourcei(voice.source, AL_BUFFER, ALint(buffer));
}

void Backend::ApplyGain(VoiceState& voice) {
  if (voice.source) alSourcef(voice.source, AL_GAIN, SourceGain(voice));
}

void Backend::ApplyPitch(VoiceState& voice) {
  // OpenAL wants a pitch above 0; a pitch of 0 holds the sound still.
  if (voice.source) alSourcef(voice.source, AL_PITCH, std::max(voice.pitch, 1e-4f));
}

void Backend::ApplyLoop(VoiceState& voice) {
  if (voice.source) alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
}

void Backend::ApplySpatial(VoiceState& voice) {
  if (!voice.source) return;
  ALuint s = voice.source;
  if (voice.spatial) {
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    // Under the clamped inverse model with rolloff 1, the gain is minDistance / distance: with a
    // minDistance of 2, a voice 8 away plays at 0.25. Nearer than minDistance it stays at 1, and
    // past maxDistance it falls no further.
    alSourcef(s, AL_REFERENCE_DISTANCE, voice.minDistance);
    alSourcef(s, AL_MAX_DISTANCE, voice.maxDistance);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Heard at the listener: relative to it, at its place, without distance attenuation.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }
  // The position depends on the spatial flag as well, so it is sent again when the flag changes.
  ApplyPosition(voice);
}

void Backend::ApplyPosition(VoiceState& voice) {
  if (!voice.source) return;
  ALfloat p[3] = {0, 0, 0};
  if (voice.spatial) ToAl(voice.position, p);
  alSourcefv(voice.source, AL_POSITION, p);
}

void Backend::Play(VoiceState& voice) {
  voice.playing = voice.clip && voice.clip->sampleCount() > 0;
  // Recorded even when a source plays the sound, since Attach needs it to find the offset after
  // the device is reopened.
  voice.startedAt = Clock::now();
  if (!voice.source) return;
  alSourceStop(voice.source);
  alSourceRewind(voice.source);
  if (voice.playing) alSourcePlay(voice.source);
}

void Backend::Stop(VoiceState& voice) {
  voice.playing = false;
  if (voice.source) alSourceStop(voice.source);
}

// Also updates the flag: the end of a one-shot is noticed here, from the source's state or,
// without a source, from the clock. A looping voice without a source counts as playing until Stop.
bool Backend::IsPlaying(VoiceState& voice) {
  if (!voice.playing) return false;
  if (voice.source) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    voice.playing = state == AL_PLAYING;
  } else if (!voice.loop) {
    voice.playing = ClipTimeSinceStart(voice) < voice.clip->length();
  }
  return voice.playing;
}

void Backend::RefreshGains() {
  for (VoiceState* v : voices_) ApplyGain(*v);
}

// Gives seconds of clip, not of real time: 3 s at pitch 2 is 6 s into the clip. The result may
// pass the clip's length; callers wrap or compare it.
double Backend::ClipTimeSinceStart(const VoiceState& voice) {
  std::chrono::duration<double> elapsed = Clock::now() - voice.startedAt;
  return elapsed.count() * voice.pitch;
}

// Reading the error also clears it in OpenAL. Only the first one found here is logged, so a fault
// that repeats does not flood the log.
void Backend::CheckError(const char* what) {
  ALenum e = alGetError();
  if (e != AL_NO_ERROR && !warnedAlError_) {
    log::Warning("audio: OpenAL error 0x{:x} while {}", unsigned(e), what);
    warnedAlError_ = true;
  }
}

}  // namespace tb::audio_internal
