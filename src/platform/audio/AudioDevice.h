#pragma once
// The process-wide audio output (OpenAL Soft, mixing for SDL's audio output through a master
// limiter) and its listener. Main thread only.
// Opening never fails hard: with no device at all the log says so once and the program runs
// silent, while every voice still keeps its settings and its playing state.
#include <span>
#include <string>

#include "platform/math/Types.h"

namespace tb {

struct AudioDeviceSettings {
  // Headless runs: OpenAL Soft's null output, unless ALSOFT_DRIVERS already names a driver
  // (e.g. "wave" to record). Takes effect only before the first device of the process opens.
  bool nullOutput = false;
  // Sound card as SDL names it; empty for the system default.
  std::string deviceName{};
  // Offline: nothing reaches a sound card; the mix is made only when AudioDevice::Render asks
  // for it (tests, recording the mix to a file). Uses OpenAL Soft's loopback device.
  bool offline = false;
  // Hz, for the offline mix.
  int offlineSampleRate = 44100;
};

class AudioDevice {
 public:
  // Opens the output (closing an open one first). Returns true with a real device, false when
  // running silent. Voices made before opening get their sources now.
  static bool Open(const AudioDeviceSettings& settings = {});
  // Releases the device; live voices keep their state and go on silently.
  static void Close();
  // Open was called and Close was not (with or without a device).
  static bool isOpen();
  // An OpenAL device and context are in use.
  static bool hasOutput();
  // The open output: the sound card's name as asked, SDL's audio driver for the default one, or
  // OpenAL's device name (null and offline devices); empty when silent.
  static std::string deviceName();
  // Offline devices only: mixes the next outInterleavedStereo.size() / 2 frames (left, right)
  // of every playing voice, advancing their playback. False, with the span zeroed, on any other
  // device.
  // The rendered mix has passed the master limiter, so no sample reaches full scale.
  static bool Render(std::span<float> outInterleavedStereo);
  // Offline devices: the loudest sample of the mix before the limiter since the device opened
  // (0 on any other device).
  static float offlinePeakBeforeLimiter();

  // The global listener volume, linear [Limit: 0..1], applied on top of every voice and group.
  static void SetListenerVolume(float volume);
  static float listenerVolume();
  // The listener's pose in world space (metres; left-handed, +z forward, +y up).
  static void SetListenerPose(const Vector3& position, const Quaternion& rotation);
  static Vector3 listenerPosition();
  static Quaternion listenerRotation();
};

}  // namespace tb
