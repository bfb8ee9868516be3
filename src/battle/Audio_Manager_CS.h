#pragma once
// The scene's music: the battle tune after the mission's opening, a victory or defeat tune at
// its end (the score manager starts the routines by name with a lag of 0.5 s). Clips are named
// in the clip registry ("bgm_battle", "bgm_victory", "bgm_defeat"). On Awake it starts making
// them and the built-in sound effects on worker threads; the other built-in tunes (the menu's)
// follow when the mission ends. Scene singleton: the last one created is `instance`.
#include <string>
#include <string_view>

#include "platform/object/Component.h"

namespace tb {

class AudioSource;

class Audio_Manager_CS : public Component {
  TB_COMPONENT(Audio_Manager_CS, Component)
 public:
  // Per-scene values: clip names; empty for none.
  std::string mainBGMAudioClip;
  std::string victoryAudioClip;
  std::string defeatAudioClip;
  Ref<AudioSource> thisAudioSource;  // the music player; the AudioSource on this object when left empty

  static inline Ref<Audio_Manager_CS> instance;

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;

  // Timed routines: wait startingLag seconds of game time (they stand still while paused), then
  // play the battle, victory or defeat clip, looping.
  Routine Start_Music(float startingLag);
  Routine Play_Victory(float startingLag);
  Routine Play_Defeat(float startingLag);
  // Plays clip from its start on the music source, looping or not, stopping what played before.
  // An empty clip name changes nothing.
  void Play_BGM(const std::string& clip, bool isLooping);

 private:
  static constexpr std::string_view kTunePrefix = "bgm_";
  // The built-in tunes this scene does not play, for the scene that follows the mission.
  void PrepareOtherTunes();
};

}  // namespace tb
