/*
 * Hands out audio clips by name from three places: registered clips, finished built-ins and
 * built-ins still being made. Find searches them in that order and, when all three miss,
 * synthesizes the clip on the spot. Prepare starts a built-in early, either on a worker thread or
 * as a job that Pump advances. Whichever of Find and Pump finishes a job stores the clip in
 * builtins and drops the job, so a name is not in both lists.
 */
#include "platform/audio/AudioClips.h"

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/TuneSynth.h"
#include "platform/object/WorkerThreads.h"

namespace tb {
namespace {
// Prepare accepts just these names, while Find relies on the comparisons in MakeBuiltin and
// BuiltinTune, so a new built-in has to be added in both places.
constexpr std::string_view kBuiltin[] = {"engine_loop", "gun_shot",   "impact",   "explosion",   "bgm_battle",
                                         "bgm_victory", "bgm_defeat", "bgm_menu", "ui_click", "kill_confirm"};

std::optional<Tune> BuiltinTune(std::string_view name) {
  if (name == "bgm_battle") return TuneSynth::BattleMarch();
  if (name == "bgm_victory") return TuneSynth::VictoryFanfare();
  if (name == "bgm_defeat") return TuneSynth::DefeatLament();
  if (name == "bgm_menu") return TuneSynth::MenuTheme();
  return std::nullopt;
}

AudioClipPtr MakeBuiltin(std::string_view name) {
  if (name == "engine_loop") return AudioSynth::EngineLoop();
  if (name == "gun_shot") return AudioSynth::GunShot();
  if (name == "impact") return AudioSynth::Impact();
  if (name == "explosion") return AudioSynth::Explosion();
  if (name == "ui_click") return AudioSynth::UiClick();
  if (name == "kill_confirm") return AudioSynth::KillConfirm();
  if (std::optional<Tune> tune = BuiltinTune(name)) return TuneSynth::Render(*tune);
  return nullptr;
}

// A built-in clip Prepare started: on a worker thread where there are threads, otherwise made on
// this thread by Pump's slices (a tune a few notes at a time; the short clips whole).
struct Making {
  std::string name;
  std::future<AudioClipPtr> worker;
  std::optional<TuneRender> tune;

  // Blocks until a worker's result is ready, completes a tune begun in slices, or makes a short
  // clip whole. get() empties the future, so callers finish a job once and then erase it.
  AudioClipPtr Finish() {
    if (worker.valid()) return worker.get();
    if (tune) return tune->Finish();
    return MakeBuiltin(name);
  }
};

struct Registry {
  bool workerThreads = kHaveWorkerThreads;
  std::map<std::string, AudioClipPtr, std::less<>> registered;
  std::map<std::string, AudioClipPtr, std::less<>> builtins;
  std::vector<Making> making;  // in the order Prepare was asked
  auto FindMaking(std::string_view name) {
    return std::find_if(making.begin(), making.end(), [&](const Making& m) { return m.name == name; });
  }
};
Registry& R() {
  static Registry* registry = new Registry();  // never destroyed: clips must outlive voices in statics
  return *registry;
}
}  // namespace

std::span<const std::string_view> AudioClips::BuiltinNames() { return kBuiltin; }

AudioClipPtr AudioClips::Find(std::string_view name) {
  Registry& r = R();
  if (auto it = r.registered.find(name); it != r.registered.end()) return it->second;
  if (auto it = r.builtins.find(name); it != r.builtins.end()) return it->second;
  AudioClipPtr clip;
  if (auto it = r.FindMaking(name); it != r.making.end()) {
    clip = it->Finish();
    r.making.erase(it);
  } else {
    clip = MakeBuiltin(name);
  }
  // The null for an unknown name is not cached.
  if (clip) r.builtins.emplace(std::string(name), clip);
  return clip;
}

void AudioClips::Prepare(std::string_view name) {
  Registry& r = R();
  if (r.registered.contains(name) || r.builtins.contains(name) || r.FindMaking(name) != r.making.end()) return;
  if (std::find(std::begin(kBuiltin), std::end(kBuiltin), name) == std::end(kBuiltin)) return;
  Making m{.name = std::string(name)};
  if (r.workerThreads) {
    // The lambda owns a copy of the name because m is moved into the vector while the thread may
    // already be running.
    m.worker = std::async(std::launch::async, [n = m.name] { return MakeBuiltin(n); });
  } else if (std::optional<Tune> tune = BuiltinTune(name)) {
    m.tune.emplace(*tune);
  }
  r.making.push_back(std::move(m));
}

bool AudioClips::Pump(std::int64_t budget) {
  Registry& r = R();
  auto it = std::find_if(r.making.begin(), r.making.end(), [](const Making& m) { return !m.worker.valid(); });
  if (it == r.making.end()) return false;
  // A true from Step leaves the job in place for the next call. With bgm_menu and then ui_click
  // queued, the tune is stepped to its end first; that call returns true since one job is left,
  // and the next makes ui_click and returns false.
  if (it->tune && it->tune->Step(budget)) return true;
  AudioClipPtr clip = it->Finish();
  if (clip) r.builtins.emplace(it->name, std::move(clip));
  r.making.erase(it);
  return pumpQueue() > 0;
}

void AudioClips::SetWorkerThreads(bool on) { R().workerThreads = on && kHaveWorkerThreads; }

int AudioClips::pumpQueue() {
  const Registry& r = R();
  return int(std::count_if(r.making.begin(), r.making.end(), [](const Making& m) { return !m.worker.valid(); }));
}

void AudioClips::Register(AudioClipPtr clip) {
  if (!clip) return;
  // std::move is only a cast here: clip is emptied inside the assignment, after its name has been
  // read for the key.
  R().registered[clip->name()] = std::move(clip);
}

void AudioClips::Clear() {
  R().making.clear();  // waits for the workers
  R().registered.clear();
  R().builtins.clear();
}

}  // namespace tb
