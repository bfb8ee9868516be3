#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

namespace tb {
namespace {
// Enabled components, registered from OnEnable to OnDisable (and removed at destruction in
// any case), so the lists never hold a removed component.
// Never destroyed: a component removed during exit must still find them.
std::vector<AudioSource*>& Sources() {
  static auto* sources = new std::vector<AudioSource*>();
  return *sources;
}
// In enabling order: the last one is the one the device hears through.
std::vector<AudioListener*>& Listeners() {
  static auto* listeners = new std::vector<AudioListener*>();
  return *listeners;
}
bool gWarnedNoSystem = false;
// Samples of tune notes made between two progress reports where the built-in clips are made on
// this thread: about a millisecond of work natively, a few in a phone's browser.
constexpr std::int64_t kSynthSliceWork = 48000;
}  // namespace

AudioSystem& AudioSystem::Install(World& world) {
  if (AudioSystem* s = world.GetSystem<AudioSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AudioSystem>());
}

void AudioSystem::OnSceneLoaded(int) {
  const int queued = AudioClips::pumpQueue();
  if (queued == 0) return;
  auto report = [&] {
    if (prepareProgress_) prepareProgress_(float(queued - AudioClips::pumpQueue()) / float(queued));
  };
  while (AudioClips::Pump(kSynthSliceWork)) report();
  report();
}

void AudioSystem::OnEndOfFrame() {
  for (AudioSource* s : Sources()) s->Sync();
  if (AudioListener* l = ActiveListener()) l->Apply();
}

std::size_t AudioSystem::sourceCount() { return Sources().size(); }
std::size_t AudioSystem::listenerCount() { return Listeners().size(); }

void AudioSystem::Register(AudioSource& source) {
  if (source.registryIndex_ != AudioSource::kUnregistered) return;
  source.registryIndex_ = Sources().size();
  Sources().push_back(&source);
  World* world = World::CurrentOrNull();
  if (!gWarnedNoSystem && world && !world->GetSystem<AudioSystem>()) {
    log::Warning("AudioSource on '{}': the World has no AudioSystem, so 3D sources will not follow their objects",
                 source.gameObject().path());
    gWarnedNoSystem = true;
  }
}

void AudioSystem::Unregister(AudioSource& source) {
  std::size_t i = source.registryIndex_;
  if (i == AudioSource::kUnregistered) return;
  auto& list = Sources();
  list[i] = list.back();
  list[i]->registryIndex_ = i;
  list.pop_back();
  source.registryIndex_ = AudioSource::kUnregistered;
}

void AudioSystem::Register(AudioListener& listener) {
  auto& list = Listeners();
  if (std::find(list.begin(), list.end(), &listener) == list.end()) list.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) { std::erase(Listeners(), &listener); }

AudioListener* AudioSystem::ActiveListener() { return Listeners().empty() ? nullptr : Listeners().back(); }

}  // namespace tb
