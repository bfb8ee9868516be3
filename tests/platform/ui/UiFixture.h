#pragma once
// A headless world with the input and UI systems on an 800 x 600 virtual screen, and helpers
// that build canvases and widgets in code.
#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/WorldFixture.h"

namespace tb::test {

// Records the named operations it receives (wired from pointer events by name).
class PadProbe : public Component {
  TB_COMPONENT(PadProbe, Component)
 public:
  std::vector<std::string> calls;
  float lastValue = 0;
  Vector3 lastVector{0.0f};
  void ForwardButtonDown() { calls.push_back("ForwardButtonDown"); }
  void ForwardButtonUp() { calls.push_back("ForwardButtonUp"); }
  void FireButtonDown() { calls.push_back("FireButtonDown"); }
  void FireButtonUp() { calls.push_back("FireButtonUp"); }
  void Clicked() { calls.push_back("Clicked"); }
  void SetAmount(int n) { calls.push_back("SetAmount(" + std::to_string(n) + ")"); }
  void OnValue(float v) {
    lastValue = v;
    calls.push_back("OnValue");
  }
  void OnVector(Vector3 v) {
    lastVector = v;
    calls.push_back("OnVector");
  }
};

class UiFixture : public WorldFixture {
 protected:
  UiFixture() {
    Screen::SetSize(800, 600);
    InputSystemSettings s;
    s.bindingsAsset.clear();
    input_ = world().AddSystem(std::make_unique<InputSystem>(s));
    ui_ = world().AddSystem(std::make_unique<UISystem>());
  }

  GameObject* MakeUi(std::string name, GameObject* parent) {
    return world().CreateObject(std::move(name), parent ? &parent->transform() : nullptr, &RectTransform::StaticClass());
  }
  static RectTransform& Rt(GameObject* go) { return *dynamic_cast<RectTransform*>(&go->transform()); }

  // A screen overlay canvas with scale factor 1.
  GameObject* MakeCanvas(std::string name = "Canvas", int sortingOrder = 0) {
    GameObject* go = MakeUi(std::move(name), nullptr);
    go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    return go;
  }

  // A widget with point anchors at the parent's lower-left corner: its rectangle covers
  // [x, x + w] x [y, y + h] of the parent (screen pixels on a root canvas with scale 1).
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
  GameObject* MakeImageBox(std::string name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* go = MakeBox(std::move(name), parent, x, y, w, h);
    go->AddComponent<Image>();
    return go;
  }

  // Pointer input for the next frame.
  void Down(int finger, Vector2 p) { input_->QueuePointerDown(finger, p); }
  void MoveTo(int finger, Vector2 p) { input_->QueuePointerMove(finger, p); }
  void Up(int finger) { input_->QueuePointerUp(finger); }

  static EventCall CallOf(GameObject* target, std::string operation) {
    EventCall c;
    c.target = target;
    c.operation = std::move(operation);
    return c;
  }

  InputSystem* input_;
  UISystem* ui_;
};

}  // namespace tb::test
