#include "battle/Audio_Manager_CS.h"

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Audio_Manager_CS,
                    .routines = {TB_ROUTINE(Audio_Manager_CS, Start_Music), TB_ROUTINE(Audio_Manager_CS, Play_Victory),
                                 TB_ROUTINE(Audio_Manager_CS, Play_Defeat)})

void Audio_Manager_CS::VisitFields(FieldVisitor& v) {
  v.Field("mainBGMAudioClip", mainBGMAudioClip);
  v.Field("victoryAudioClip", victoryAudioClip);
  v.Field("defeatAudioClip", defeatAudioClip);
  v.Field("thisAudioSource", thisAudioSource);
}

void Audio_Manager_CS::Awake() {
  instance = this;
  if (!thisAudioSource) thisAudioSource = GetComponent<AudioSource>();
  if (!thisAudioSource) log::Warning("{}: Audio_Manager_CS has no AudioSource; the scene stays silent", gameObject().path());
  // The scene's tunes and the tanks' engine, shot, impact and explosion sounds: made on first use,
  // each would stall the frame of the music's start or the first spawn, shot or explosion. (Only
  // built-in clips are made; a registered one named by the fields is ready already.) Tunes this
  // scene does not play wait for the mission's end, so they do not share the processor with the
  // scene's start.
  for (std::string_view clip : AudioClips::BuiltinNames()) {
    const bool played = clip == mainBGMAudioClip || clip == victoryAudioClip || clip == defeatAudioClip;
    if (played || !clip.starts_with(kTunePrefix)) AudioClips::Prepare(clip);
  }
}

void Audio_Manager_CS::PrepareOtherTunes() {
  for (std::string_view clip : AudioClips::BuiltinNames()) AudioClips::Prepare(clip);
}

Routine Audio_Manager_CS::Start_Music(float startingLag) {
  co_await WaitForSeconds(startingLag);
  Play_BGM(mainBGMAudioClip, true);
}

Routine Audio_Manager_CS::Play_Victory(float startingLag) {
  PrepareOtherTunes();
  co_await WaitForSeconds(startingLag);
  Play_BGM(victoryAudioClip, true);
}

Routine Audio_Manager_CS::Play_Defeat(float startingLag) {
  PrepareOtherTunes();
  co_await WaitForSeconds(startingLag);
  Play_BGM(defeatAudioClip, true);
}

void Audio_Manager_CS::Play_BGM(const std::string& clip, bool isLooping) {
  if (clip.empty()) return;
  AudioSource* source = thisAudioSource.get();
  if (!source) return;
  source->Stop();
  source->SetClipName(clip);
  source->SetLoop(isLooping);
  source->Play();
}

}  // namespace tb
