#pragma once
// The process-wide clips by name: the built-in synthesized ones ("engine_loop", "gun_shot",
// "impact", "explosion", "bgm_battle", "bgm_victory", "bgm_defeat", "bgm_menu", "ui_click"), made
// on first request and kept, plus any clip registered under its own name (a WAV file read at
// start, say).
// Main thread only.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace tb {

class AudioClips {
 public:
  static std::span<const std::string_view> BuiltinNames();
  // A registered clip of that name, else the built-in one; null for an unknown name.
  static AudioClipPtr Find(std::string_view name);
  // Starts making the built-in clip of that name ahead of its first Find (a battle's music,
  // seconds into the battle), so that Find does not stall its frame for the synthesis: on a
  // worker thread, or, where there are no threads, by Pump a slice at a time. Find waits for or
  // finishes a clip still in the making. Nothing for registered, made or unknown names.
  static void Prepare(std::string_view name);
  // Where there are no worker threads: makes a slice of the prepared clips, in the order they
  // were prepared: up to `budget` samples of a tune's notes, or one short clip whole. Returns
  // whether any is left to make. Nothing to do when threads make them.
  static bool Pump(std::int64_t budget);
  // Prepared clips that Pump (or Find) still has to make; 0 when threads make them.
  static int pumpQueue();
  // Whether Prepare hands clips to worker threads: where the build has threads, unless turned
  // off (then Pump makes them, as in a browser page without threads). Affects later Prepares.
  static void SetWorkerThreads(bool on);
  // Registers (or replaces) a clip under clip->name(); a registered clip hides a built-in one of
  // the same name. Voices already playing the old clip keep it.
  static void Register(AudioClipPtr clip);
  // Forgets registered and cached clips (the built-ins are made again on request).
  static void Clear();
};

}  // namespace tb
