/*
 * Runs cameras, mesh renderers, lights and settings in a small world and checks what the render
 * system makes of them. A null renderer stands in for the screen, so results are read from frame
 * statistics, the environment and the notices that components receive. Most tests build objects,
 * change them, call Step to run a frame and then compare; the counters add up over a test, so the
 * order of its steps matters. The system belongs to the world, and tests that need another
 * renderer replace the world first.
 */
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace tb {

// Counts the visibility notices its object gets.
class VisibilityProbe : public Component {
  TB_COMPONENT(VisibilityProbe, Component)
 public:
  // The counters show how many notices came, while the flag holds the latest one, so a repeated
  // notice is noticed even when the state is right.
  void OnBecameVisible() override { ++shown, visible = true; }
  void OnBecameInvisible() override { ++hidden, visible = false; }
  int shown = 0, hidden = 0;
  bool visible = false;
};
TB_DEFINE_COMPONENT(VisibilityProbe)

// Removes its object and switches another renderer off as soon as it is seen.
class RemoveWhenSeen : public Component {
  TB_COMPONENT(RemoveWhenSeen, Component)
 public:
  // Changes the scene in the middle of the notices. The member is read after Destroy, so this
  // relies on the component outliving that call.
  void OnBecameVisible() override {
    Destroy(gameObject());
    if (other) other->SetEnabled(false);
  }
  // Not owned, and may stay null, in which case only the own object is removed.
  Component* other = nullptr;
};
TB_DEFINE_COMPONENT(RemoveWhenSeen)

namespace {

class RenderComponents : public test::WorldFixture {
 protected:
  // Pixel values in the tests follow from this 800 by 600 screen, such as its centre at (400,
  // 300).
  void SetUp() override {
    RenderSystemSettings s;
    s.renderer = std::make_unique<NullRenderer>(800, 600);
    system_ = &RenderSystem::Install(world(), std::move(s));
  }

  // Angles are in degrees. With the default angles the camera looks along +z, so one at z = -10
  // sees the origin and yaw 180 turns it away.
  Camera* MakeCamera(const char* name, const Vector3& position, const Vector3& euler = {0, 0, 0}) {
    GameObject* o = Make(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }

  // Mesh and material are set by name and looked up among the library's assets, so cubes made here
  // share both. The cube is one unit wide.
  GameObject* MakeCube(const char* name, const Vector3& position) {
    GameObject* o = Make(name);
    o->transform().SetPosition(position);
    o->AddComponent<MeshFilter>()->SetMeshName("Cube");
    o->AddComponent<MeshRenderer>()->SetMaterialNames({"Default"});
    return o;
  }

  // Goes away with the world. A test that resets world_ must install a new system and store it
  // here before using this pointer again.
  RenderSystem* system_ = nullptr;
};

TEST_F(RenderComponents, MainCameraIsTheEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* side = MakeCamera("Side", {0, 0, 0});
  EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not main";
  Camera* main = MakeCamera("Main", {0, 0, 0});
  main->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), main);
  // Switching off the component and deactivating its object are tested apart, since either one
  // alone must take the camera out of the choice.
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->SetEnabled(true);
  main->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
  Destroy(main->gameObject());
  // The destroyed camera is checked after a frame, when the removal has been carried out.
  Step();
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  EXPECT_EQ(Camera::allCameras()[0], side);
}

TEST_F(RenderComponents, CameraProjectsAgainstTheScreen) {
  Camera* cam = MakeCamera("Cam", {0, 0, -10});
  EXPECT_EQ(cam->pixelWidth(), 800);
  const Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 400, 1e-3);
  EXPECT_NEAR(centre.y, 300, 1e-3);
  // The z of a screen point is the distance in front of the camera, here from z = -10 to 0;
  // ScreenToWorldPoint needs it to find the way back.
  EXPECT_NEAR(centre.z, 10, 1e-4);
  EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).x, 400);
  // Round trips and rays through the component match the free functions.
  const Vector3 p(3, -1, 20);
  const Vector3 s = cam->WorldToScreenPoint(p);
  EXPECT_NEAR(glm::length(cam->ScreenToWorldPoint(s) - p), 0, 1e-3);
  const Ray ray = cam->ScreenPointToRay({s.x, s.y});
  // The dot product gives the distance along the ray at which it passes nearest to p, which holds
  // only for a direction of unit length.
  EXPECT_NEAR(glm::length(ray.GetPoint(glm::dot(p - ray.origin, ray.direction)) - p), 0, 1e-2);
  const Vector3 vp = cam->WorldToViewportPoint({0, 0, 0});
  EXPECT_NEAR(vp.x, 0.5f, 1e-5);
  // Turning the camera's object turns the view: yaw 90 looks along +x.
  cam->transform().SetEulerAngles({0, 90, 0});
  // The camera stands at (0, 0, -10), so after the turn this point is straight ahead and lands in
  // the middle column.
  EXPECT_NEAR(cam->WorldToScreenPoint({10, 0, -10}).x, 400, 1e-2);
  // A narrower lens spreads the same offset wider; a viewport rect places it.
  cam->transform().SetEulerAngles({0, 0, 0});
  const float wide = cam->WorldToScreenPoint({1, 0, 0}).x - 400;
  cam->SetFieldOfView(20);
  // The offset grows by tan(old angle / 2) / tan(10 degrees). A factor of 2.5 is reached only if
  // the default field of view is wider than about 47.6 degrees.
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x - 400, 2.5f * wide);
  cam->SetRect({0.5f, 0, 0.5f, 1});
  // The rect is given in fractions of the screen: the right half of 800 pixels starts at 400.
  // Points stay in whole-screen pixels, so the view's centre is 400 + 200 = 600.
  EXPECT_EQ(cam->pixelRect(), Rect(400, 0, 400, 600));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 600, 1e-3);
}

TEST_F(RenderComponents, ScreenSizeFollowsItsSource) {
  // A second install returns the first system; a fresh world with a size source resizes.
  EXPECT_EQ(&RenderSystem::Install(world(), {}), system_);
  // Resets first because a plain assignment would create the new world while the old one, with its
  // system, still exists.
  world_.reset();
  world_ = std::make_unique<World>();
  int screenW = 1024, screenH = 512;
  RenderSystemSettings s;
  s.renderer = std::make_unique<NullRenderer>(10, 10);
  // Holds references to the two locals and is asked again in later frames, so the world must be
  // gone before they are. The renderer's own 10 by 10 shows that the size comes from here.
  s.screenSize = [&](int& wOut, int& hOut) { wOut = screenW, hOut = screenH; };
  RenderSystem& sys = RenderSystem::Install(world(), std::move(s));
  // The static width answers from the source before any frame has run; the renderer's size is
  // checked after a Step.
  EXPECT_EQ(RenderSystem::screenWidth(), 1024);
  Step();
  EXPECT_EQ(sys.renderer().width(), 1024);
  screenW = 640;
  Step();
  EXPECT_EQ(sys.renderer().width(), 640);
  EXPECT_EQ(sys.renderer().canvas().width(), 640);
  world_.reset();
  EXPECT_EQ(RenderSystem::Current(), nullptr);
  EXPECT_EQ(RenderSystem::screenWidth(), 1280) << "the default screen without a system";
}

TEST_F(RenderComponents, VisibilityNoticesFollowEveryCamera) {
  Camera* cam = MakeCamera("Cam", {0, 0, -10});
  GameObject* cube = MakeCube("Cube", {0, 0, 0});
  auto* probe = cube->AddComponent<VisibilityProbe>();
  Step();
  EXPECT_EQ(probe->shown, 1);
  EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->isVisible());
  // Three more frames with nothing changed must not send another notice.
  Step(3);
  EXPECT_EQ(probe->shown, 1) << "told once, not every frame";
  // Behind the camera: invisible; back in front: visible again.
  cube->transform().SetPosition({0, 0, -20});
  Step();
  EXPECT_EQ(probe->hidden, 1);
  cube->transform().SetPosition({0, 0, 5});
  Step();
  EXPECT_EQ(probe->shown, 2);
  // A second camera that looks away changes nothing; with the first switched off nobody sees it.
  Camera* away = MakeCamera("Away", {0, 0, -10}, {0, 180, 0});
  Step();
  EXPECT_EQ(probe->shown, 2);
  // Only the camera that looks away is left. The cube counts as hidden once no enabled camera sees
  // it, not when one of several loses it.
  cam->SetEnabled(false);
  Step();
  EXPECT_EQ(probe->hidden, 2);
  // Turning the second camera round shows it again; a culling mask without its layer hides it.
  away->transform().SetEulerAngles({0, 0, 0});
  Step();
  EXPECT_EQ(probe->shown, 3);
  // Clears bit 4 and keeps the other layers. The cube is moved to layer 4 on the next line; with
  // either change alone it would still be seen.
  away->SetCullingMask(~(1u << 4));
  cube->SetLayer(4);
  Step();
  EXPECT_EQ(probe->hidden, 3);
  away->SetCullingMask(~0u);
  Step();
  EXPECT_EQ(probe->shown, 4);
  // Disabling the renderer or deactivating the object says it is gone.
  cube->GetComponent<MeshRenderer>()->SetEnabled(false);
  Step();
  EXPECT_EQ(probe->hidden, 4);
  cube->GetComponent<MeshRenderer>()->SetEnabled(true);
  Step();
  EXPECT_EQ(probe->shown, 5);
  cube->SetActive(false);
  // The notice must reach the probe even though its object is already inactive.
  Step();
  EXPECT_EQ(probe->hidden, 5);
  EXPECT_FALSE(probe->visible);
}

// Without drawing (a headless renderer counting nothing) the visibility pass follows only the
// renderers whose object hears the notices; any other answers isVisible from the cameras as they
// are when asked.
TEST_F(RenderComponents, WithoutDrawingUnheardRenderersAnswerIsVisibleWhenAsked) {
  // The system from SetUp can't be given another renderer, since a second Install in the same
  // world returns the first system. A new world lets this one start without counting.
  world_.reset();
  world_ = std::make_unique<World>();
  auto quietRenderer = std::make_unique<NullRenderer>(800, 600);
  quietRenderer->SetCounting(false);
  RenderSystemSettings s;
  s.renderer = std::move(quietRenderer);
  system_ = &RenderSystem::Install(world(), std::move(s));
  MakeCamera("Cam", {0, 0, -10});
  GameObject* heard = MakeCube("Heard", {0, 0, 0});
  // This probe is the only difference that matters between the two cubes: it makes the pass follow
  // the first one, while the second is worked out in isVisible.
  auto* probe = heard->AddComponent<VisibilityProbe>();
  GameObject* quiet = MakeCube("Quiet", {1, 0, 0});
  Step();
  EXPECT_EQ(probe->shown, 1);
  EXPECT_TRUE(heard->GetComponent<MeshRenderer>()->isVisible());
  EXPECT_TRUE(quiet->GetComponent<MeshRenderer>()->isVisible());
  heard->transform().SetPosition({0, 0, -20});  // behind the camera
  quiet->transform().SetPosition({1, 0, -20});
  Step();
  EXPECT_EQ(probe->hidden, 1);
  EXPECT_FALSE(heard->GetComponent<MeshRenderer>()->isVisible());
  EXPECT_FALSE(quiet->GetComponent<MeshRenderer>()->isVisible());
  // A listener that comes later hears the renderer become visible.
  quiet->transform().SetPosition({1, 0, 0});
  // The cube was out of view in the last frame and is back in front now, so the new probe must get
  // its notice although the pass did not follow this renderer before.
  auto* late = quiet->AddComponent<VisibilityProbe>();
  Step();
  EXPECT_EQ(late->shown, 1);
  EXPECT_TRUE(quiet->GetComponent<MeshRenderer>()->isVisible());
  // Once the listener is removed, nobody hears that object's renderers any more.
  EXPECT_TRUE(quiet->hearsVisibility());
  Destroy(late);
  // The flag is checked after a frame, in which the probe's removal takes effect. The other cube
  // keeps its own probe and must stay heard.
  Step();
  EXPECT_FALSE(quiet->hearsVisibility());
  EXPECT_TRUE(heard->hearsVisibility());
}

TEST_F(RenderComponents, NoticeHandlersMayDestroyThings) {
  MakeCamera("Cam", {0, 0, -10});
  GameObject* a = MakeCube("A", {0, 0, 0});
  GameObject* b = MakeCube("B", {1, 0, 0});
  auto* probeB = b->AddComponent<VisibilityProbe>();
  // Both cubes come into view in the same frame, so A's handler removes A and switches B's
  // renderer off while notices are being sent.
  a->AddComponent<RemoveWhenSeen>()->other = b->GetComponent<MeshRenderer>();
  Step();
  // B was in view when the frame began, so it still gets its notice; the one about being hidden
  // follows in the next frame.
  EXPECT_EQ(probeB->shown, 1);
  Step();
  EXPECT_EQ(world().FindObject("A"), nullptr);
  EXPECT_EQ(probeB->hidden, 1) << "B's renderer was switched off by A's handler";
  EXPECT_EQ(system_->drawItemCount(), 0u);
  // Another frame must run without touching the removed object.
  Step();
}

TEST_F(RenderComponents, MeshFilterSharedAndOwnCopies) {
  GameObject* o = MakeCube("Box", {0, 0, 0});
  MeshFilter* f = o->GetComponent<MeshFilter>();
  const MeshPtr shared = AssetLibrary::Instance().FindMesh("Cube");
  EXPECT_EQ(f->sharedMesh(), shared);
  // The first call to mesh() makes a copy for this filter and puts it in place of the shared mesh,
  // so edits no longer reach other users of the library's cube.
  const MeshPtr own = f->mesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), "Cube Instance");
  EXPECT_EQ(f->sharedMesh(), own) << "the renderer draws the copy";
  std::vector<Vector3> v = own->vertices();
  for (Vector3& p : v) p *= 3.0f;
  own->SetVertices(v);
  // The renderer's bounds must follow the new vertices: the copy grows from 1 to 3 units while the
  // library's mesh stays at 1.
  EXPECT_NEAR(o->GetComponent<MeshRenderer>()->bounds().size().x, 3, 1e-5);
  EXPECT_NEAR(shared->bounds().size().x, 1, 1e-5);

  log::Capture capture;
  log::SetEchoToStderr(false);
  f->SetMeshName("NoSuchMesh");
  // The first name is valid, so only the second slot is reported, with its index counted from zero
  // as materials[1].
  o->GetComponent<MeshRenderer>()->SetMaterialNames({"Default", "Nope"});
  log::SetEchoToStderr(true);
  EXPECT_FALSE(f->sharedMesh());
  EXPECT_TRUE(capture.Contains("MeshFilter on 'Box': field 'mesh': no mesh named 'NoSuchMesh'"));
  EXPECT_TRUE(capture.Contains("MeshRenderer on 'Box': field 'materials[1]': no material named 'Nope'"));
  // Both names stay unresolved, and two more frames must not add to the two errors already logged.
  Step(2);
  EXPECT_EQ(capture.Count(log::Level::Error), 2) << "reported once, not every frame";
}

TEST_F(RenderComponents, MaterialInstancesAndSlots) {
  GameObject* a = MakeCube("A", {0, 0, 0});
  GameObject* b = MakeCube("B", {2, 0, 0});
  MeshRenderer* ra = a->GetComponent<MeshRenderer>();
  MeshRenderer* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
  // A's own copy: changing it leaves B and the library alone.
  const MaterialPtr mine = ra->material();
  EXPECT_NE(mine, rb->sharedMaterial());
  EXPECT_EQ(mine->name(), "Default (Instance)");
  // A second call returns the same copy. A new one each time would lose the changes made through
  // earlier pointers.
  EXPECT_EQ(ra->material(), mine) << "made once";
  mine->SetTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_EQ(rb->sharedMaterial()->textureOffset("_MainTex"), Vector2(0, 0));
  // Painting one slot of a copied list, as a skin does: the other slots keep theirs.
  auto skin = std::make_shared<Material>("Skin");
  auto body = std::make_shared<Material>("Body");
  rb->SetSharedMaterials({body, body});
  // A copy of the list, so writing to a slot has no effect on the renderer until the list is
  // handed back. The material pointers in it are still the shared ones.
  std::vector<MaterialPtr> list = rb->sharedMaterials();
  list[1] = skin;
  rb->SetSharedMaterials(list);
  EXPECT_EQ(rb->sharedMaterials()[0], body);
  EXPECT_EQ(rb->sharedMaterials()[1], skin);
  EXPECT_EQ(rb->materialNames(), (std::vector<std::string>{"Body", "Skin"}));
  // Gives the slots their own materials in one call, after which they no longer point to body and
  // skin.
  const auto& copies = rb->materials();
  EXPECT_NE(copies[0], body);
  EXPECT_NE(copies[0], copies[1]);
}

TEST_F(RenderComponents, FrameDrawsEveryCameraAndThe2DPasses) {
  MakeCamera("Cam", {0, 2, -15})->gameObject().SetTag("MainCamera");
  for (int i = 0; i < 16; ++i) MakeCube("Crate", {float(i) - 8, 0, 0});
  std::vector<int> order;
  // Added before the pass with the lower number, so the expected order 100, 200 shows that passes
  // run by number and not by the time they were added.
  system_->AddDrawPass(200, [&](Canvas2D&) { order.push_back(200); });
  const int id = system_->AddDrawPass(100, [&](Canvas2D& c) {
    order.push_back(100);
    c.DrawRect({0, 0, 10, 10}, Color::White());
  });
  Step();
  EXPECT_EQ(order, (std::vector<int>{100, 200}));
  const FrameStats& st = system_->renderer().lastFrameStats();
  EXPECT_EQ(st.views, 1);
  // The cubes stand at x = -8 to 7 and are all in view. They share mesh and material, which lets
  // sixteen items become one instanced draw.
  EXPECT_EQ(st.visibleItems, 16);
  // One instanced draw for the crates in the shadow map and one in the view, the sky, the rect.
  EXPECT_EQ(st.drawCalls, 4);
  EXPECT_EQ(system_->drawItemCount(), 16u);
  // Leaves only the pass numbered 200. The next frame adds one entry to the two in the list,
  // although two cameras draw: passes run once per frame and not per view.
  system_->RemoveDrawPass(id);
  MakeCamera("Mirror", {0, 2, 15}, {0, 180, 0})->SetDepth(1);
  Step();
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(system_->renderer().lastFrameStats().views, 2);
}

TEST_F(RenderComponents, HeadlessWithoutCountingSendsNoticesAndDrawsNothing) {
  MakeCamera("Cam", {0, 2, -15});
  GameObject* cube = MakeCube("Crate", {0, 0, 0});
  auto* probe = cube->AddComponent<VisibilityProbe>();
  int passes = 0;
  system_->AddDrawPass(100, [&](Canvas2D& c) {
    ++passes;
    c.DrawRect({0, 0, 10, 10}, Color::White());
  });
  // The cast to a reference throws if the installed renderer is of another type, so the test can't
  // go on with a wrong one.
  auto& null = dynamic_cast<NullRenderer&>(system_->renderer());
  null.SetCounting(false);
  Step();
  EXPECT_EQ(probe->shown, 1) << "visibility notices go out without counting";
  // With counting off the passes are not even called, so code in a draw pass can't be relied on to
  // run each frame.
  EXPECT_EQ(passes, 0);
  EXPECT_EQ(system_->drawItemCount(), 0u);
  EXPECT_EQ(null.lastFrameStats().views, 0);
  EXPECT_EQ(null.lastFrameStats().drawCalls, 0);
  cube->transform().SetPosition({0, 0, -30});  // behind the camera
  Step();
  EXPECT_EQ(probe->hidden, 1);
  cube->transform().SetPosition({0, 0, 0});
  // Counting can be switched back on in a running system: the very next frame draws, runs the pass
  // once and still sends the notice for the cube's return.
  null.SetCounting(true);
  Step();
  EXPECT_EQ(probe->shown, 2);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(system_->drawItemCount(), 1u);
  EXPECT_EQ(null.lastFrameStats().views, 1);
  // Shadow map, view, sky and the rect.
  EXPECT_EQ(null.lastFrameStats().drawCalls, 4);
}

TEST_F(RenderComponents, LightAndSettingsMakeTheEnvironment) {
  Step();
  // Before any light exists the frame takes its direction from the base environment.
  EXPECT_EQ(system_->environment().lightDirection, system_->baseEnvironment().lightDirection)
      << "no light: the base sun";
  GameObject* sunObject = Make("Sun");
  sunObject->transform().SetEulerAngles({50, 30, 0});
  Light* sun = sunObject->AddComponent<Light>();
  Light* dim = Make("Lamp")->AddComponent<Light>();
  // With the lamp turned down to 0.2 the other light is the one chosen as the sun.
  dim->SetIntensity(0.2f);
  EXPECT_EQ(Light::sun(), sun);
  auto* settings = Make("Atmosphere")->AddComponent<RenderSettings>();
  settings->fogDensity = 0.02f;
  settings->skyTopColor = {0, 0, 1};
  Step();
  const Environment& env = system_->environment();
  // Light travels along the forward axis of the sun's object, so turning the object turns the
  // light.
  EXPECT_NEAR(glm::length(env.lightDirection - sunObject->transform().forward()), 0, 1e-6);
  EXPECT_EQ(env.lightIntensity, sun->intensity());
  EXPECT_EQ(env.fogDensity, 0.02f);
  EXPECT_EQ(env.skyTop, Color(0, 0, 1));
  // The density field keeps its 0.02; switching fog off makes the environment report zero instead.
  // The fields are plain members, so a change shows after the next frame.
  settings->fog = false;
  sun->SetShadows(LightShadows::None);
  Step();
  EXPECT_EQ(system_->environment().fogDensity, 0);
  EXPECT_FALSE(system_->environment().shadows);
}

}  // namespace
}  // namespace tb
