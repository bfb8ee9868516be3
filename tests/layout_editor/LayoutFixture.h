#pragma once
// A headless world on an 800 x 600 virtual screen with the input and UI systems, its own data
// folder, a layout editor (overlay canvas "EditorCanvas") and two editable controls on the HUD
// canvas: "Fire" (key "fire", 100 x 100 at (600, 100)) and "Forward" (key "forward", 80 x 80 at
// (100, 100)), both anchored at the lower-left corner with their pivot there.
#include <gtest/gtest.h>

#include "layout_editor/DemoLayoutCustomizer.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_LayoutMark.h"
#include "layout_editor/bl_LayoutPropertiesWindow.h"
#include "layout_editor/bl_MarkInput.h"
#include "layout_editor/bl_MarkUIFrame.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {

struct LayoutSceneOptions {
  float editorScale = 1;  // scale factor of the editor's canvas
  float hudScale = 1;     // ... of the controls' canvas
  CanvasRenderMode hudMode = CanvasRenderMode::ScreenOverlay;
};

class LayoutFixture : public WorldFixture {
 protected:
  // The store is closed before the data folder changes, so that its next use opens it in the
  // temporary folder instead of going on with one opened earlier.
  LayoutFixture() {
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data_.path());
    log::SetEchoToStderr(false);
    StartWorld();
  }
  // The world goes first, while the store and the folder are still there for anything its objects
  // do on the way out. The folder setting and the log echo are process-wide and are put back for
  // later tests.
  ~LayoutFixture() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    log::SetEchoToStderr(true);
  }

  // A fresh world with the systems (a restart of the program keeps the data folder).
  void StartWorld() {
    // Ends the old world before the new one is constructed; assigning alone would build the second
    // while the first still exists.
    world_.reset();
    world_ = std::make_unique<World>();
    Screen::SetSize(800, 600);
    InputSystemSettings s;
    s.bindingsAsset.clear();
    // The world owns both systems. The plain pointers last only as long as that world and are
    // renewed by each StartWorld.
    input_ = world().AddSystem(std::make_unique<InputSystem>(s));
    ui_ = world().AddSystem(std::make_unique<UISystem>());
  }

  GameObject* MakeUi(std::string name, GameObject* parent) {
    return world().CreateObject(std::move(name), parent ? &parent->transform() : nullptr, &RectTransform::StaticClass());
  }
  static RectTransform& Rt(GameObject* go) { return *dynamic_cast<RectTransform*>(&go->transform()); }
  static RectTransform& Rt(Component* c) { return Rt(&c->gameObject()); }
  GameObject* MakeBox(std::string name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* go = MakeUi(std::move(name), parent);
    RectTransform& rt = Rt(go);
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({w, h});
    rt.SetAnchoredPosition({x, y});
    return go;
  }
  GameObject* MakeStretch(std::string name, GameObject* parent) {
    GameObject* go = MakeUi(std::move(name), parent);
    Rt(go).SetAnchorMin({0, 0});
    Rt(go).SetAnchorMax({1, 1});
    Rt(go).SetSizeDelta({0, 0});
    return go;
  }
  // A slider the pointer can hit (its image is the raycast target), at (0, y) of the canvas.
  Slider* MakeSlider(std::string name, GameObject* parent, float y) {
    GameObject* go = MakeBox(std::move(name), parent, 0, y, 160, 20);
    go->AddComponent<Image>();
    return go->AddComponent<Slider>();
  }

  // Builds the whole scene in one batch, as a scene file would, and runs its first frame.
  void BuildScene(const LayoutSceneOptions& o = {}) {
    world().BeginBatch();
    GameObject* hud = MakeUi("HUD", nullptr);
    hudCanvas_ = hud->AddComponent<Canvas>();
    hudCanvas_->SetScaleFactor(o.hudScale);
    hudCanvas_->SetRenderMode(o.hudMode);
    fire_ = MakeControl("Fire", hud, "fire", 600, 100, 100);
    forward_ = MakeControl("Forward", hud, "forward", 100, 100, 80);

    GameObject* editorCanvas = MakeUi("EditorCanvas", nullptr);
    editorCanvas_ = editorCanvas->AddComponent<Canvas>();
    editorCanvas_->SetScaleFactor(o.editorScale);
    editorCanvas_->SetSortingOrder(10);
    GameObject* editorObject = MakeStretch("Editor", editorCanvas);
    content_ = MakeStretch("Content", editorObject);
    GameObject* panel = MakeStretch("MarksPanel", content_);

    GameObject* markTemplate = MakeBox("MarkTemplate", content_, 0, 0, 50, 50);
    markTemplate->AddComponent<bl_MarkUIFrame>();
    auto* mark = markTemplate->AddComponent<bl_LayoutMark>();
    markTemplate->AddComponent<bl_MarkInput>();
    GameObject* handle = MakeBox("Handle", markTemplate, 0, 0, 10, 10);
    handle->AddComponent<Image>();
    mark->selectedUI.emplace_back(handle);
    mark->coloredUI.emplace_back(markTemplate->GetComponent<bl_MarkUIFrame>());
    markTemplate->SetActive(false);

    GameObject* windowObject = MakeStretch("Window", editorObject);
    window_ = windowObject->AddComponent<bl_LayoutPropertiesWindow>();
    GameObject* windowContent = MakeStretch("WindowContent", windowObject);
    GameObject* props = MakeStretch("Props", windowContent);
    window_->content = windowContent;
    window_->propsWindow = props;
    window_->opacitySlider = MakeSlider("Opacity", props, 0);
    window_->sizeSlider = MakeSlider("Size", props, 30);
    window_->visibilityImg = MakeBox("Toggle", windowContent, 0, 0, 20, 20)->AddComponent<Image>();
    window_->visibleIcons = {"Circle", "Ring"};

    editor_ = editorObject->AddComponent<bl_LayoutCustomizer>();
    editor_->markUITemplate = mark;
    editor_->propertiesWindow = window_;
    editor_->content = content_;
    editor_->marksPanel = &Rt(panel);
    world().EndBatch();
    Step();
  }

  bl_ModifiableLayout* MakeControl(std::string name, GameObject* canvas, std::string key, float x, float y, float size) {
    GameObject* go = MakeBox(std::move(name), canvas, x, y, size, size);
    go->AddComponent<Image>();
    auto* layout = go->AddComponent<bl_ModifiableLayout>();
    layout->layoutKey = std::move(key);
    return layout;
  }

  static Vector2 Pos(bl_ModifiableLayout* c) { return Rt(c).anchoredPosition(); }
  static Vector2 Size(bl_ModifiableLayout* c) { return Rt(c).sizeDelta(); }
  // Averages two opposite corners, which gives the middle whatever the pivot is, in world space
  // and not in the parent's units as Pos does.
  static Vector2 Centre(RectTransform& r) {
    Vector3 corners[4];
    r.GetWorldCorners(corners);
    return Vector2(corners[0] + corners[2]) * 0.5f;
  }
  static float Opacity(bl_ModifiableLayout* c) { return c->CanvasAlpha()->alpha; }

  // A tap (press and release, one frame each) at a screen point.
  void Tap(Vector2 at) {
    input_->QueuePointerDown(1, at);
    Step();
    input_->QueuePointerUp(1);
    Step();
  }
  // The screen point at fraction n along a left-to-right slider, on its middle line.
  static Vector2 AlongSlider(Slider* s, float n) {
    Vector3 corners[4];
    Rt(s).GetWorldCorners(corners);
    return {corners[0].x + (corners[2].x - corners[0].x) * n, (corners[0].y + corners[2].y) * 0.5f};
  }

  // Destroyed after the destructor's body but before the base class's members, which is why the
  // body resets world_ itself.
  TempDir data_;
  InputSystem* input_ = nullptr;
  UISystem* ui_ = nullptr;
  Canvas* hudCanvas_ = nullptr;
  Canvas* editorCanvas_ = nullptr;
  GameObject* content_ = nullptr;
  bl_ModifiableLayout* fire_ = nullptr;
  bl_ModifiableLayout* forward_ = nullptr;
  bl_LayoutCustomizer* editor_ = nullptr;
  bl_LayoutPropertiesWindow* window_ = nullptr;
};

inline void ExpectNear(const Vector2& a, const Vector2& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace tb::test
