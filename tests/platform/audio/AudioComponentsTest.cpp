/*
 * Tests audio sources and listeners as parts of scene objects, on a device that renders offline,
 * so a test can measure the mix instead of listening to it. LoadSource builds a source the way a
 * scene does: fields go in through VisitFields during a batch, and Awake then turns them into the
 * state of a voice. After that, stepping a frame carries object positions and later field changes
 * to the voices and the device. Device, mixer, listener and clip store are global, so SetUp and
 * TearDown reset the audio state around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MasterLimiter.h"
#include "platform/audio/OfflineMix.h"
#include "platform/audio/TuneSynth.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "support/WorldFixture.h"

namespace tb {
namespace {

using test::Measure;
using test::Tone;

// Writes field values by name, as the scene loader does, and records the names it was shown.
class FieldWriter : public FieldVisitor {
 public:
  using Value_ = std::variant<bool, float, std::string>;
  std::map<std::string, Value_> values;
  std::vector<std::string> seen;

  void Value(std::string_view name, bool& v) override { Write(name, v); }
  void Value(std::string_view name, float& v) override { Write(name, v); }
  void Value(std::string_view name, std::string& v) override { Write(name, v); }
  void Value(std::string_view name, int&) override { seen.emplace_back(name); }
  void Value(std::string_view name, Vector2&) override { seen.emplace_back(name); }
  void Value(std::string_view name, Vector3&) override { seen.emplace_back(name); }
  void Value(std::string_view name, Vector4&) override { seen.emplace_back(name); }
  void Value(std::string_view name, Color&) override { seen.emplace_back(name); }
  void Value(std::string_view name, Prefab&) override { seen.emplace_back(name); }
  void Reference(std::string_view name, const RefTarget&) override { seen.emplace_back(name); }
  void Array(std::string_view name, ArrayAccess&) override { seen.emplace_back(name); }
  void Struct(std::string_view name, StructAccess&) override { seen.emplace_back(name); }

 private:
  // Records the name even when there is no value for it, so seen lists the fields in the order the
  // component declares them. A field without an entry in values keeps what it had, which is how a
  // test gets the defaults.
  template <class T> void Write(std::string_view name, T& v) {
    seen.emplace_back(name);
    auto it = values.find(std::string(name));
    if (it == values.end()) return;
    // std::get would throw on another type; this ends the write with the field's name and leaves v
    // as it was.
    ASSERT_TRUE(std::holds_alternative<T>(it->second)) << "field " << name << " has another type";
    v = std::get<T>(it->second);
  }
};

class AudioComponents : public test::WorldFixture {
 protected:
  void SetUp() override {
    // Reset before the device opens, so a test starts from known global state whatever ran before
    // it; TearDown goes the other way, closing the device first.
    test::ResetAudioState();
    ASSERT_TRUE(AudioDevice::Open({.offline = true, .offlineSampleRate = test::kMixRate}));
    AudioSystem::Install(world());
  }
  void TearDown() override {
    AudioDevice::Close();
    test::ResetAudioState();
  }

  // A source whose fields are written before Awake, as a loaded scene's are.
  AudioSource* LoadSource(GameObject* object, std::map<std::string, FieldWriter::Value_> fields) {
    // The batch holds Awake back until EndBatch. Without it AddComponent would wake the source
    // with its defaults, and clip and playOnAwake would come too late to start it.
    world().BeginBatch();
    auto* source = object->AddComponent<AudioSource>();
    FieldWriter writer;
    writer.values = std::move(fields);
    source->VisitFields(writer);
    world().EndBatch();
    return source;
  }
};

TEST_F(AudioComponents, SceneFieldsAreDeclaredAndTakeEffectAtAwake) {
  GameObject* tank = Make("Tank");
  AudioSource* engine = LoadSource(tank, {{"clip", std::string("engine_loop")},
                                          {"loop", true},
                                          {"pitch", 1.5f},
                                          {"volume", 3.0f},  // clamped to 1
                                          {"spatialBlend", 1.0f},
                                          {"minDistance", 2.0f},
                                          {"maxDistance", 100.0f},
                                          {"mixerGroup", std::string("SE")}});
  FieldWriter names;
  engine->VisitFields(names);
  EXPECT_EQ(names.seen, (std::vector<std::string>{"clip", "loop", "pitch", "volume", "playOnAwake", "spatialBlend",
                                                  "minDistance", "maxDistance", "mixerGroup"}));

  ASSERT_NE(engine->clip(), nullptr);
  EXPECT_EQ(engine->clip()->name(), "engine_loop");
  EXPECT_TRUE(engine->isPlaying()) << "playOnAwake defaults to true";
  const AudioVoice& v = engine->voice();
  EXPECT_TRUE(v.loop());
  EXPECT_EQ(v.pitch(), 1.5f);
  EXPECT_EQ(v.volume(), 1.0f);
  EXPECT_EQ(engine->volume(), 1.0f);
  EXPECT_TRUE(v.spatial());
  EXPECT_EQ(v.minDistance(), 2.0f);
  EXPECT_EQ(v.maxDistance(), 100.0f);
  EXPECT_EQ(v.group(), AudioGroup::SE);

  // The music source: a 2D voice on BGM, governed by BGM and Master only.
  AudioSource* music = LoadSource(Make("Audio_Manager"), {{"clip", std::string("bgm_battle")},
                                                          {"loop", true},
                                                          {"mixerGroup", std::string("BGM")}});
  EXPECT_FALSE(music->voice().spatial());
  // -80 must silence the group fully, with a gain of exactly 0 and not merely a small one, while
  // the music on BGM keeps its 1.0. The listener volume set below is a further factor: 1.0 * 0.5
  // gives 0.5.
  AudioMixer::Main().SetFloat("SE_Volume", -80);
  EXPECT_EQ(engine->voice().effectiveGain(), 0.0f);
  EXPECT_EQ(music->voice().effectiveGain(), 1.0f);
  AudioListener::SetVolume(0.5f);
  EXPECT_EQ(AudioDevice::listenerVolume(), 0.5f);
  EXPECT_EQ(music->voice().effectiveGain(), 0.5f);
}

TEST_F(AudioComponents, SourcesFollowTheirObjectsAndTheListenerFollowsItsCamera) {
  GameObject* camera = Make("Main Camera");
  camera->AddComponent<AudioListener>();
  GameObject* tank = Make("Tank");
  GameObject* sound = Make("Engine_Sound", tank);
  AudioSource* source = sound->AddComponent<AudioSource>();
  source->SetClip(Tone());
  source->SetLoop(true);
  source->SetSpatialBlend(1);
  // The source woke without a clip, so it has to be started by hand; looping keeps the tone
  // sounding through all the measurements.
  source->Play();

  // Only the parent moves. The source sits on the child, so its voice must take the world
  // position, which equals the tank's as the child has no offset.
  tank->transform().SetPosition(Vector3(10, 0, 20));
  camera->transform().SetPosition(Vector3(0, 0, 20));
  Step();
  EXPECT_EQ(source->voice().position(), Vector3(10, 0, 20));
  EXPECT_EQ(AudioDevice::listenerPosition(), Vector3(0, 0, 20));
  test::Levels heard = Measure();
  EXPECT_GT(heard.right, 2 * heard.left) << "the tank is to the right of the camera";

  camera->transform().SetRotation(QuatFromEuler(0, 180, 0));
  Step();
  heard = Measure();
  EXPECT_GT(heard.left, 2 * heard.right) << "turned around, the tank is on the left";

  // Farther away is quieter.
  const float near = heard.total();
  tank->transform().SetPosition(Vector3(40, 0, 20));
  Step();
  EXPECT_LT(Measure().total(), 0.5f * near);
}

TEST_F(AudioComponents, TheLastEnabledListenerIsHeardThrough) {
  GameObject* main = Make("Main Camera");
  GameObject* gun = Make("Gun_Camera");
  main->transform().SetPosition(Vector3(1, 2, 3));
  gun->transform().SetPosition(Vector3(-5, 0, 0));
  auto* mainListener = main->AddComponent<AudioListener>();
  auto* gunListener = gun->AddComponent<AudioListener>();
  // gunListener was enabled last and takes over; the position is read before any step, so enabling
  // itself has to place the listener.
  EXPECT_EQ(AudioListener::active(), gunListener);
  EXPECT_EQ(AudioDevice::listenerPosition(), Vector3(-5, 0, 0)) << "placed when enabled";
  gun->SetActive(false);
  EXPECT_EQ(AudioListener::active(), mainListener);
  Step();
  EXPECT_EQ(AudioDevice::listenerPosition(), Vector3(1, 2, 3));
  Destroy(main);
  Step();
  EXPECT_EQ(AudioListener::active(), nullptr);
}

TEST_F(AudioComponents, EnablingPlaysAndDisablingOrRemovingStops) {
  // Counts are compared with this start value. Only enabled sources are counted, so the number
  // falls when the object is deactivated, not just when it is destroyed.
  const std::size_t before = AudioSystem::sourceCount();
  GameObject* shell = Make("Shell");
  AudioSource* hit = LoadSource(shell, {{"clip", std::string("impact")}});
  EXPECT_TRUE(hit->isPlaying());
  EXPECT_EQ(AudioSystem::sourceCount(), before + 1);

  shell->SetActive(false);
  EXPECT_FALSE(hit->isPlaying());
  EXPECT_EQ(AudioSystem::sourceCount(), before);
  shell->SetActive(true);
  EXPECT_TRUE(hit->isPlaying()) << "playOnAwake plays again on activation";

  AudioSource* quiet = LoadSource(Make("Quiet"), {{"clip", std::string("ui_click")}, {"playOnAwake", false}});
  EXPECT_FALSE(quiet->isPlaying());
  quiet->Play();
  EXPECT_TRUE(quiet->isPlaying());
  quiet->SetEnabled(false);
  EXPECT_FALSE(quiet->isPlaying());
  log::SetEchoToStderr(false);
  log::Capture capture;
  quiet->Play();
  log::SetEchoToStderr(true);
  EXPECT_FALSE(quiet->isPlaying());
  EXPECT_TRUE(capture.Contains("AudioSource on 'Quiet': cannot play while disabled"));

  Destroy(shell);
  Step();
  EXPECT_EQ(AudioSystem::sourceCount(), before);
  EXPECT_LT(Measure().total(), 1e-6f) << "nothing is left playing";
}

TEST_F(AudioComponents, BadClipAndGroupNamesAreErrorsNamingObjectAndField) {
  GameObject* root = Make("Tank");
  GameObject* child = Make("Sound", root);
  log::SetEchoToStderr(false);
  log::Capture capture;
  // Both fields are wrong at once: the bad clip must not stop the group from being checked. The
  // group falls back to Master and the clip stays null under its kept name.
  AudioSource* source = LoadSource(child, {{"clip", std::string("engine_lop")}, {"mixerGroup", std::string("Music")}});
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("AudioSource on 'Tank/Sound': field clip: no clip named 'engine_lop'"));
  EXPECT_TRUE(capture.Contains("AudioSource on 'Tank/Sound': field mixerGroup: no mixer group 'Music'"));
  EXPECT_EQ(source->clip(), nullptr);
  EXPECT_EQ(source->clipName(), "engine_lop") << "the name is kept";
  EXPECT_EQ(source->voice().group(), AudioGroup::Master);
  EXPECT_FALSE(source->isPlaying());

  // Mended by code, the same source plays.
  source->SetClipName("engine_loop");
  source->SetMixerGroup("SE");
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->voice().group(), AudioGroup::SE);
}

TEST_F(AudioComponents, FieldsWrittenAfterAwakeReachTheVoiceAtTheEndOfTheFrame) {
  AudioSource* source = LoadSource(Make("Radio"), {{"clip", std::string("bgm_defeat")}, {"loop", true}});
  FieldWriter writer;
  writer.values = {{"pitch", 0.5f}, {"volume", 0.25f}, {"loop", false}, {"clip", std::string("bgm_victory")}};
  // The visitor writes straight into the fields and no setter hears of it, so the source has to
  // notice the changes itself during the next step, including a new clip name that must be looked
  // up again.
  source->VisitFields(writer);
  Step();
  EXPECT_EQ(source->voice().pitch(), 0.5f);
  EXPECT_EQ(source->voice().volume(), 0.25f);
  EXPECT_FALSE(source->voice().loop());
  ASSERT_NE(source->clip(), nullptr);
  EXPECT_EQ(source->clip()->name(), "bgm_victory");
}

// The loudest moment of a battle, made of the game's own clips and source settings: music, a
// dozen engines, and a salvo of shots, impacts and explosions around the listener within a
// fraction of a second. Summed they go far past full scale; what leaves the mixer does not.
TEST_F(AudioComponents, ALoudBattleMomentNeverReachesFullScale) {
  GameObject* camera = Make("Main Camera");
  camera->AddComponent<AudioListener>();
  LoadSource(Make("Audio_Manager"), {{"clip", std::string("bgm_battle")}, {"loop", true}, {"volume", 0.55f},
                                     {"mixerGroup", std::string("BGM")}});
  for (int i = 0; i < 12; ++i) {
    GameObject* engine = Make("Engine_Sound");
    // Four engines across and three deep, at x -4.5, -1.5, 1.5 and 4.5 and z 2, 6 and 10; i = 5
    // lands at (-1.5, 0, 6).
    engine->transform().SetPosition(Vector3(float(i % 4) * 3 - 4.5f, 0, float(i / 4) * 4 + 2));
    LoadSource(engine, {{"clip", std::string("engine_loop")}, {"loop", true}, {"spatialBlend", 1.0f},
                        {"minDistance", 6.0f}, {"mixerGroup", std::string("SE")}});
  }
  struct Burst { const char* clip; float minDistance; int count; };
  const Burst salvo[] = {{"gun_shot", 10, 16}, {"impact", 8, 16}, {"explosion", 12, 10}};
  std::vector<float> block(2 * 1102);  // one 25 ms frame at the test rate
  float loudest = 0;
  // Steps first, so that sources made since the last call are placed before they are rendered.
  // loudest keeps the peak of the whole run.
  auto RenderFrame = [&] {
    Step();
    ASSERT_TRUE(AudioDevice::Render(block));
    for (float s : block) loudest = std::max(loudest, std::fabs(s));
  };
  RenderFrame();
  for (int frame = 0; frame < 6; ++frame) {
    for (const Burst& b : salvo) {
      // Deals the count out over six frames: of 16 shots frame 0 takes i = 0, 6 and 12, frame 5
      // takes 5 and 11, and each i is used once.
      for (int i = frame; i < b.count; i += 6) {
        GameObject* effect = Make(b.clip);
        // The effects lie on a circle of radius 4 around the listener, within the smallest
        // minDistance of 8, and the angle spreads them to both sides.
        const float angle = 0.7f * float(i) + float(frame);
        effect->transform().SetPosition(Vector3(4 * std::cos(angle), 0, 4 * std::sin(angle)));
        LoadSource(effect, {{"clip", std::string(b.clip)}, {"playOnAwake", true}, {"spatialBlend", 1.0f},
                            {"minDistance", b.minDistance}, {"mixerGroup", std::string("SE")}});
      }
    }
    RenderFrame();
  }
  // 2 s more at 25 ms a frame, so that peaks in the tails count as well.
  for (int frame = 0; frame < 80; ++frame) RenderFrame();

  // Guards the test itself: with a quieter mix the ceiling would hold without any limiting.
  EXPECT_GT(AudioDevice::offlinePeakBeforeLimiter(), 1.5f) << "the moment must be loud enough to clip unlimited";
  EXPECT_LE(loudest, MasterLimiter::kDefaultCeiling);
  EXPECT_LT(loudest, 1.0f);
  EXPECT_GT(loudest, 0.5f * MasterLimiter::kDefaultCeiling) << "limited, not silenced";
}

TEST_F(AudioComponents, WithoutWorkerThreadsPreparedClipsAreMadeWhenTheSceneHasLoaded) {
  // What a browser page without threads does: the clips a scene prepared are made in slices
  // after it has loaded, each slice followed by a progress report for the loading screen.
  AudioClips::Clear();
  // The store was cleared just before, so the three clips are really missing and Prepare has to
  // queue them; without workers they stay queued until the scene reports itself loaded.
  AudioClips::SetWorkerThreads(false);
  for (const char* name : {"bgm_battle", "gun_shot", "bgm_defeat"}) AudioClips::Prepare(name);
  EXPECT_EQ(AudioClips::pumpQueue(), 3);
  std::vector<float> reports;
  world().GetSystem<AudioSystem>()->SetPrepareProgress([&](float p) { reports.push_back(p); });
  world().NotifySceneLoaded(world().activeSceneId());
  // The whole queue was worked off inside NotifySceneLoaded. The switch is global and is put back
  // before a failed ASSERT below could end the test early.
  AudioClips::SetWorkerThreads(true);
  EXPECT_EQ(AudioClips::pumpQueue(), 0);
  // A tune takes many slices: far more reports than clips, rising to 1.
  EXPECT_GT(reports.size(), 20u);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
  ASSERT_FALSE(reports.empty());
  EXPECT_FLOAT_EQ(reports.back(), 1.0f);
  // Making a clip in slices must not change it, so it is compared sample by sample with one
  // rendered in a single call.
  const AudioClipPtr made = AudioClips::Find("bgm_battle");
  const AudioClipPtr whole = TuneSynth::Render(TuneSynth::BattleMarch());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(std::ranges::equal(made->samples(), whole->samples()));
  // Nothing more is made once the queue is empty.
  reports.clear();
  world().NotifySceneLoaded(world().activeSceneId());
  EXPECT_TRUE(reports.empty());
  AudioClips::Clear();
}

}  // namespace
}  // namespace tb
