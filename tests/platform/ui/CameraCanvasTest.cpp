#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/ScreenGeometry.h"
#include "platform/ui/TextMesh.h"

namespace tb::test {
namespace {

void ExpectNearOnScreen(const Vector2& a, const Vector2& b, float eps = 0.05f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

// Without a render system cameras draw on the default 1280 x 720 screen; the UI uses the same.
class CameraCanvases : public UiFixture {
 protected:
  CameraCanvases() {
    Screen::SetSize(1280, 720);
    GameObject* go = Make("Main Camera");
    go->SetTag("MainCamera");
    camera_ = go->AddComponent<Camera>();
    camera_->SetFieldOfView(60);
  }
  // Where recorded vertex i lands on the screen, through its batch's matrix.
  static Vector2 PixelOf(const Canvas2D& c, uint32_t vertexIndex) {
    const Vector2 p = c.vertices()[vertexIndex].position;
    for (const CanvasBatch& b : c.batches()) {
      for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
        if (c.indices()[i] != vertexIndex) continue;
        if (b.matrix < 0) return p;
        const Vector4 clip = c.matrices()[size_t(b.matrix)].clipFromCanvas * Vector4(p, 0, 1);
        const Vector2 ndc = Vector2(clip) / clip.w;
        return {(ndc.x + 1) * 0.5f * float(c.width()), (ndc.y + 1) * 0.5f * float(c.height())};
      }
    }
    ADD_FAILURE() << "vertex " << vertexIndex << " is in no batch";
    return p;
  }
  Camera* camera_;
};

TEST_F(CameraCanvases, ACameraCanvasFillsTheViewAndItsWidgetsProjectHitAndDraw) {
  GameObject* canvas = MakeCanvas();
  Canvas* c = canvas->GetComponent<Canvas>();
  c->SetRenderMode(CanvasRenderMode::Camera);
  c->SetWorldCamera(camera_);
  c->SetPlaneDistance(10);
  GameObject* widget = MakeUi("Widget", canvas);  // centred, 100 x 100
  widget->AddComponent<Image>();
  camera_->transform().SetPosition({5, 2, -3});
  camera_->transform().SetEulerAngles({10, 30, 0});
  Step();

  // The canvas is 1280 x 720 units, fills the view, and the widget lands in the middle.
  ExpectNearOnScreen(Rt(canvas).size(), {1280, 720});
  Vector2 corners[4];
  ASSERT_TRUE(ScreenCornersOf(Rt(widget), corners));
  ExpectNearOnScreen(corners[0], {590, 310}, 0.1f);
  ExpectNearOnScreen(corners[2], {690, 410}, 0.1f);
  EXPECT_EQ(ui_->Raycast({640, 360}), widget);
  EXPECT_EQ(ui_->Raycast({700, 360}), nullptr);
  ExpectNearOnScreen(*ui_->LocateWidget("Widget"), {640, 360}, 0.1f);

  Canvas2D draw;
  draw.Begin(1280, 720);
  ui_->Draw(draw);
  ASSERT_EQ(draw.vertices().size(), 4u);
  ExpectNearOnScreen(PixelOf(draw, 0), {590, 310}, 0.1f);
  ExpectNearOnScreen(PixelOf(draw, 2), {690, 410}, 0.1f);

  // Without its camera the canvas falls back to a screen overlay.
  c->SetWorldCamera(nullptr);
  ui_->Layout();
  EXPECT_EQ(ui_->Raycast({640, 360}), widget);
  Vector3 world[4];
  Rt(widget).GetWorldCorners(world);
  ExpectNearOnScreen(Vector2(world[0]), {590, 310});
}

TEST_F(CameraCanvases, AWorldCanvasIsSeenThroughTheMainCamera) {
  GameObject* canvas = MakeCanvas();
  canvas->GetComponent<Canvas>()->SetRenderMode(CanvasRenderMode::World);
  Rt(canvas).SetSizeDelta({100, 100});
  canvas->transform().SetPosition({0, 0, 10});
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 1 m across, 10 m ahead
  GameObject* widget = MakeImageBox("Widget", canvas, 0, 0, 100, 100);
  Step();
  const float half = 0.5f / (2 * 10 * std::tan(glm::radians(30.0f))) * 720;  // half a metre in pixels
  Vector2 corners[4];
  ASSERT_TRUE(ScreenCornersOf(Rt(widget), corners));
  ExpectNearOnScreen(corners[0], {640 - half, 360 - half}, 0.1f);
  EXPECT_EQ(ui_->Raycast({640, 360}), widget);
  EXPECT_EQ(ui_->Raycast({640 + half + 2, 360}), nullptr);

  Canvas2D draw;
  draw.Begin(1280, 720);
  ui_->Draw(draw);
  ASSERT_EQ(draw.vertices().size(), 4u);
  ExpectNearOnScreen(PixelOf(draw, 2), {640 + half, 360 + half}, 0.1f);
  EXPECT_TRUE(draw.matrices().at(size_t(draw.batches().at(0).matrix)).depthTest);
}

TEST_F(CameraCanvases, TextMeshesAndParticlesDrawInTheWorld) {
  GameObject* label = Make("Label");
  label->transform().SetPosition({0, 0, 20});
  auto* text = label->AddComponent<TextMesh>();
  text->SetText("+100");
  text->anchor = TextAnchor::MiddleCenter;
  GameObject* sparks = Make("Sparks");
  sparks->transform().SetPosition({0, 0, 20});
  sparks->transform().SetEulerAngles({-90, 0, 0});  // emitting upwards
  auto* effect = sparks->AddComponent<ParticleEffect>();  // plays on awake, with no burst
  EXPECT_TRUE(effect->isPlaying());
  effect->Stop();
  effect->burstCount = 10;
  effect->emissionRate = 0;
  effect->startSpeed = 1;
  effect->shapeAngle = 0;
  effect->gravityModifier = 1;
  effect->startColor = {1, 0.5f, 0, 1};
  effect->Play();
  ASSERT_EQ(effect->particleCount(), 10);
  effect->Simulate(0.5f);
  // Straight up at 1 m/s under gravity for half a second.
  EXPECT_NEAR(effect->particles()[0].position.y, 1 * 0.5f - 0.5f * 9.81f * 0.25f, 1e-3f);
  EXPECT_EQ(effect->particles()[0].color, Color(1, 0.5f, 0, 1));

  Canvas2D draw;
  draw.Begin(1280, 720);
  ui_->Draw(draw);
  ASSERT_GT(draw.vertices().size(), 10u * 4u);
  // The text's quads sit around the screen centre, depth-tested against the scene.
  Vector2 lo(1e9f), hi(-1e9f);
  const size_t textVertices = draw.vertices().size() - 40;
  for (uint32_t i = 0; i < textVertices; ++i) {
    const Vector2 p = PixelOf(draw, i);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 640, 8);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 360, 8);
  EXPECT_GT(hi.x - lo.x, 20);

  effect->Stop();
  effect->Simulate(2.1f);  // past their lifetime of 2 s
  EXPECT_EQ(effect->particleCount(), 0);
}

}  // namespace
}  // namespace tb::test
