// The user interface of a full battle HUD (200 widgets) on the headless path: layout, pointer
// dispatch and the draw list recorded on the canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace tb {
namespace {

struct Hud {
  std::unique_ptr<World> world = std::make_unique<World>();
  InputSystem* input = nullptr;
  UISystem* ui = nullptr;
  int widgets = 0;

  GameObject* Node(const std::string& name, GameObject* parent) {
    ++widgets;
    return world->CreateObject(name, parent ? &parent->transform() : nullptr, &RectTransform::StaticClass());
  }
  static RectTransform& Rt(GameObject* go) { return *dynamic_cast<RectTransform*>(&go->transform()); }
  static void Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform& rt = Rt(go);
    rt.SetAnchorMin(anchor);
    rt.SetAnchorMax(anchor);
    rt.SetPivot(anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
  }

  // Ten panels around the screen, 20 widgets each: a sliced background, images, filled bars
  // and rings, texts with shadows and outlines, buttons and event triggers.
  Hud() {
    Screen::SetSize(1280, 720);
    InputSystemSettings s;
    s.bindingsAsset.clear();
    input = world->AddSystem(std::make_unique<InputSystem>(s));
    ui = world->AddSystem(std::make_unique<UISystem>());
    GameObject* canvas = Node("HUD", nullptr);
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    for (int p = 0; p < 10; ++p) {
      GameObject* panel = Node("Panel_" + std::to_string(p), canvas);
      const Vector2 anchor(float(p % 5) / 4.0f, p < 5 ? 0.0f : 1.0f);
      Place(panel, anchor, {0, 0}, {240, 180});
      auto* bg = panel->AddComponent<Image>();
      bg->SetSprite("RoundedRect");
      bg->type = ImageType::Sliced;
      bg->SetColor({0, 0, 0, 0.4f});
      panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
      for (int i = 0; i < 19; ++i) {
        GameObject* w = Node("W" + std::to_string(i), panel);
        Place(w, {0, 0}, {float(10 + (i % 4) * 55), float(10 + (i / 4) * 34)}, {50, 30});
        switch (i % 6) {
          case 0: w->AddComponent<Image>()->SetSprite("Circle"); break;
          case 1: {
            auto* bar = w->AddComponent<Image>();
            bar->type = ImageType::Filled;
            bar->fillMethod = ImageFillMethod::Horizontal;
            bar->SetFillAmount(0.6f);
            break;
          }
          case 2: {
            auto* ring = w->AddComponent<Image>();
            ring->SetSprite("Ring");
            ring->type = ImageType::Filled;
            ring->SetFillAmount(0.35f);
            break;
          }
          case 3: {
            auto* t = w->AddComponent<Text>();
            t->SetText("213/300");
            t->fontSize = 14;
            t->alignment = TextAnchor::MiddleCenter;
            w->AddComponent<Shadow>();
            break;
          }
          case 4: {
            auto* t = w->AddComponent<Text>();
            t->SetText("Миссия 3");
            t->fontSize = 12;
            w->AddComponent<Outline>();
            break;
          }
          default: {
            w->AddComponent<Image>()->SetSprite("RoundedRect");
            if (i % 2) w->AddComponent<Button>();
            else w->AddComponent<EventTrigger>();
            break;
          }
        }
      }
    }
    world->Frame(0.025f);
  }
};

void BM_HudLayoutSteady(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) hud.ui->Layout();
  state.counters["widgets"] = hud.widgets;
}
BENCHMARK(BM_HudLayoutSteady);

// Every pass follows a screen resize to another aspect: the canvas changes size and scale, the
// panels anchored to its edges move.
void BM_HudLayoutAfterResize(benchmark::State& state) {
  Hud hud;
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    Screen::SetSize(flip ? 1600 : 1280, flip ? 1200 : 720);
    hud.ui->Layout();
  }
  state.counters["widgets"] = hud.widgets;
}
BENCHMARK(BM_HudLayoutAfterResize);

// Recording the draw list (quads, fills, glyphs) of the whole HUD, as each frame does.
void BM_HudDrawList(benchmark::State& state) {
  Hud hud;
  Canvas2D canvas;
  canvas.Begin(1280, 720);
  hud.ui->Draw(canvas);  // glyphs baked once
  for (auto _ : state) {
    canvas.Begin(1280, 720);
    hud.ui->Draw(canvas);
    benchmark::DoNotOptimize(canvas.vertices().data());
  }
  state.counters["graphics"] = hud.ui->drawnGraphics();
  state.counters["triangles"] = double(canvas.triangleCount());
  state.counters["batches"] = double(canvas.batches().size());
}
BENCHMARK(BM_HudDrawList);

// A whole frame of the input and UI systems with two fingers down and moving, then drawing.
void BM_HudFrameWithTwoFingers(benchmark::State& state) {
  Hud hud;
  Canvas2D canvas;
  hud.input->QueuePointerDown(1, {100, 100});
  hud.input->QueuePointerDown(2, {1200, 650});
  hud.world->Frame(0.025f);
  float x = 0;
  for (auto _ : state) {
    x = x > 50 ? 0 : x + 1;
    hud.input->QueuePointerMove(1, {100 + x, 100});
    hud.input->QueuePointerMove(2, {1200 - x, 650});
    hud.world->Frame(0.025f);
    canvas.Begin(1280, 720);
    hud.ui->Draw(canvas);
  }
}
BENCHMARK(BM_HudFrameWithTwoFingers);

}  // namespace
}  // namespace tb
