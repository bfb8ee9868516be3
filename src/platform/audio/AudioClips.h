#pragma once
// The process-wide clips by name: the built-in synthesized ones ("engine_loop", "gun_shot",
// "impact", "explosion", "bgm_battle", "bgm_victory", "bgm_defeat", "bgm_menu", "ui_click"), made
// on first request and kept, plus any clip registered under its own name (a WAV file read at
// start, say).
// Main thread only.
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace tb {

class AudioClips {
 public:
  static std::span<const std::string_view> BuiltinNames();
  // A registered clip of that name, else the built-in one; null for an unknown name.
  static AudioClipPtr Find(std::string_view name);
  // Starts making the built-in clip of that name on a worker thread, so that the first Find
  // (a battle's music, seconds into the battle) does not stall its frame for the synthesis; Find
  // waits for a clip still in the making. Nothing for registered, made or unknown names.
  static void Prepare(std::string_view name);
  // Registers (or replaces) a clip under clip->name(); a registered clip hides a built-in one of
  // the same name. Voices already playing the old clip keep it.
  static void Register(AudioClipPtr clip);
  // Forgets registered and cached clips (the built-ins are made again on request).
  static void Clear();
};

}  // namespace tb
