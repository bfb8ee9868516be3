#pragma once
// The game as the program builds it (every system installed, headless, on a virtual screen),
// started on a scene of the repository's assets with a data folder of its own, and helpers that
// press widgets the way a finger does: at the centre of their rectangle, through the UI system's
// pointer dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/Systems.h"
#include "core/Key_Bindings_CS.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

namespace tb::test {

inline void ReleaseAllButtons() { Key_Bindings_CS::ReleaseAllButtons(); }

// Screen rectangle (pixels, y up) of a widget on a screen overlay canvas.
inline Rect ScreenRect(const GameObject& go) {
  auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
  Vector3 c[4];
  rt->GetWorldCorners(c);
  return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Whether two screen rectangles share any area.
inline bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether a pointer hit on `hit` lands on `widget` (the widget itself or one of its children).
inline bool IsSelfOrBelow(const GameObject* hit, const GameObject* widget) {
  for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == widget) return true;
  return false;
}

// A screen of this many pixels, for a test that runs at several.
struct ScreenSize {
  int width, height;
};
// Desktop windows and phones in landscape, from 4:3 to 20:9.
inline constexpr ScreenSize kScreens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {2960, 1440},
                                          {1334, 750}, {1024, 768},  {800, 600}};

// Every label below root with text fits its box and is drawn at least minPixels high.
inline void ExpectLabelsFit(const GameObject& root, float minPixels) {
  const float scale = root.GetComponentInParent<Canvas>()->rootCanvas()->scaleFactor();
  for (Text* t : root.GetComponentsInChildren<Text>()) {
    if (t->text().empty()) continue;
    SCOPED_TRACE(t->gameObject().path() + ": " + t->text());
    const Vector2 box = dynamic_cast<const RectTransform&>(t->transform()).size();
    const Vector2 need = t->preferredSize();
    EXPECT_LE(need.x, box.x + 0.5f);
    EXPECT_LE(need.y, box.y + 0.5f);
    EXPECT_GE(float(t->fontSize) * scale, minPixels);
  }
}

class ContentFixture : public ::testing::Test {
 protected:
  ContentFixture() { ReleaseAllButtons(); }
  ~ContentFixture() override {
    Stop();
    Paths::SetDataDir({});
    SystemInfo::ClearDate();
    ReleaseAllButtons();
  }

  // Starts the game on scene (empty: build index 0) on that local date, with a screen of
  // width x height pixels. A second start is a restart on the same data folder.
  void Start(const std::string& scene = "", const std::string& date = "2026-03-01", int width = 1280,
             int height = 720) {
    Stop();
    ASSERT_TRUE(SystemInfo::SetSystemLanguage(systemLanguage)) << systemLanguage;
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data.path());
    const std::optional<LocalDate> day = SystemInfo::ParseDate(date);
    ASSERT_TRUE(day && SystemInfo::SetDate(day->year, day->month, day->day)) << date;
    Options options;
    options.headless = true;
    options.width = width;
    options.height = height;
    world_ = std::make_unique<World>();
    Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
    ASSERT_TRUE(manager) << manager.error();
    scenes = world_->AddSystem(std::move(*manager));
    Result<std::unique_ptr<Platform>> installed = InstallSystems(*world_, options);
    ASSERT_TRUE(installed) << installed.error();
    platform_ = std::move(*installed);
    input = world_->GetSystem<InputSystem>();
    ui = world_->GetSystem<UISystem>();
    const std::string first = scene.empty() ? scenes->NameAt(0) : scene;
    Result<void> loaded = scenes->LoadSceneNow(first);
    ASSERT_TRUE(loaded) << loaded.error();
    Step();
  }
  // Ends the run and leaves a machine that never ran the game, its device set to language:
  // the data folder is emptied (call Start next).
  void FreshInstall(const std::string& language) {
    Stop();
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) std::filesystem::remove_all(entry);
    systemLanguage = language;
  }
  // Ends the run as the program does: every component hears the quit, the store is closed.
  void Stop() {
    if (!world_) return;
    if (!world_->quitRequested()) world_->Quit();
    world_.reset();
    platform_.reset();
    KeyValueStore::CloseInstance();
    scenes = nullptr;
    input = nullptr;
    ui = nullptr;
  }

  World& world() { return *world_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Frame(0.025f);
  }
  void StepSeconds(float seconds) { Step(int(seconds / 0.025f + 0.5f)); }

  // The screen centre of a widget's rectangle; fails the test when there is no such widget.
  Vector2 CentreOf(std::string_view widget) {
    std::optional<Vector2> at = ui->LocateWidget(widget);
    EXPECT_TRUE(at.has_value()) << "no active widget " << widget;
    return at.value_or(Vector2(-1000, -1000));
  }
  // A finger goes down on the widget (and stays there).
  void Press(std::string_view widget, int finger = 0) { PressAt(CentreOf(widget), finger); }
  void PressAt(const Vector2& screen, int finger = 0) {
    input->QueuePointerDown(finger, screen);
    Step();
  }
  void Lift(int finger = 0) {
    input->QueuePointerUp(finger);
    Step();
  }
  void Tap(std::string_view widget, int finger = 0) {
    Press(widget, finger);
    Lift(finger);
  }
  // Closes the advert card when one is up.
  void CloseAdvert() {
    if (GameObject* close = world_->FindObject("Advert_Close")) {
      Tap(close->name());
      Step();
    }
  }

  TempDir data;
  // The device language a first start picks the game's language from.
  std::string systemLanguage = "English";
  SceneManager* scenes = nullptr;
  InputSystem* input = nullptr;
  UISystem* ui = nullptr;

 private:
  std::unique_ptr<World> world_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace tb::test
