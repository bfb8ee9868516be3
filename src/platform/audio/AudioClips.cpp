#include "platform/audio/AudioClips.h"

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <string>

#include "platform/audio/AudioSynth.h"
#include "platform/audio/TuneSynth.h"
#include "platform/object/WorkerThreads.h"

namespace tb {
namespace {
constexpr std::string_view kBuiltin[] = {"engine_loop", "gun_shot",   "impact",   "explosion",   "bgm_battle",
                                         "bgm_victory", "bgm_defeat", "bgm_menu", "ui_click", "kill_confirm"};

AudioClipPtr MakeBuiltin(std::string_view name) {
  if (name == "engine_loop") return AudioSynth::EngineLoop();
  if (name == "gun_shot") return AudioSynth::GunShot();
  if (name == "impact") return AudioSynth::Impact();
  if (name == "explosion") return AudioSynth::Explosion();
  if (name == "ui_click") return AudioSynth::UiClick();
  if (name == "kill_confirm") return AudioSynth::KillConfirm();
  if (name == "bgm_battle") return TuneSynth::Render(TuneSynth::BattleMarch());
  if (name == "bgm_victory") return TuneSynth::Render(TuneSynth::VictoryFanfare());
  if (name == "bgm_defeat") return TuneSynth::Render(TuneSynth::DefeatLament());
  if (name == "bgm_menu") return TuneSynth::Render(TuneSynth::MenuTheme());
  return nullptr;
}

struct Registry {
  std::map<std::string, AudioClipPtr, std::less<>> registered;
  std::map<std::string, AudioClipPtr, std::less<>> builtins;
  std::map<std::string, std::future<AudioClipPtr>, std::less<>> making;  // Prepare's workers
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
  if (auto it = r.making.find(name); it != r.making.end()) {
    clip = it->second.get();
    r.making.erase(it);
  } else {
    clip = MakeBuiltin(name);
  }
  if (clip) r.builtins.emplace(std::string(name), clip);
  return clip;
}

void AudioClips::Prepare(std::string_view name) {
  Registry& r = R();
  if (r.registered.contains(name) || r.builtins.contains(name) || r.making.contains(name)) return;
  if (std::find(std::begin(kBuiltin), std::end(kBuiltin), name) == std::end(kBuiltin)) return;
  r.making.emplace(std::string(name), std::async(kHaveWorkerThreads ? std::launch::async : std::launch::deferred, [n = std::string(name)] { return MakeBuiltin(n); }));
}

void AudioClips::Register(AudioClipPtr clip) {
  if (!clip) return;
  R().registered[clip->name()] = std::move(clip);
}

void AudioClips::Clear() {
  R().making.clear();  // waits for the workers
  R().registered.clear();
  R().builtins.clear();
}

}  // namespace tb
