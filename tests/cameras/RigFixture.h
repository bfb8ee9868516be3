#pragma once
// A headless world with input, physics and the scene's camera rig built from its template
// (assets/templates/Camera_Rig.json), and helpers that drive the on-screen camera, zoom and aim
// buttons and the finger that pressed them.
#include <gtest/gtest.h>

#include <memory>

#include "cameras/Camera_Avoid_Obstacle_CS.h"
#include "cameras/Camera_Manager_CS.h"
#include "cameras/Camera_Rotate_CS.h"
#include "cameras/Camera_Zoom_CS.h"
#include "core/Key_Bindings_CS.h"
#include "core/Touch_Pad_Event_Listener_CS.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"

namespace tb::test {

inline void ReleaseAllButtons() {
  Key_Bindings_CS::IsCameraButtonPressing = false;
  Key_Bindings_CS::IsZoomButtonPressing = false;
  Key_Bindings_CS::IsAimButtonPressing = false;
}

class RigFixture : public WorldFixture {
 protected:
  RigFixture() {
    ReleaseAllButtons();
    input = world().AddSystem(std::make_unique<InputSystem>(InputSystemSettings{.bindingsAsset = ""}));
    PhysicsSystem::Install(world());
    Time::SetFixedDeltaTime(0.025f);
    pad = Make("TouchControls")->AddComponent<Touch_Pad_Event_Listener_CS>();
  }
  ~RigFixture() override { ReleaseAllButtons(); }

  // Instantiates the rig template and runs one frame so every part has started.
  void MakeRig() {
    auto prefab = Prefabs::Get("Camera_Rig");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    rig = Instantiate(*prefab)->GetComponent<Camera_Manager_CS>();
    ASSERT_NE(rig, nullptr);
    pivot = Camera_Rotate_CS::instance.get();
    avoid = Camera_Avoid_Obstacle_CS::instance.get();
    camera = rig->mainCamera.get();
    ASSERT_NE(pivot, nullptr);
    ASSERT_NE(avoid, nullptr);
    ASSERT_NE(camera, nullptr);
    zoom = camera->GetComponent<Camera_Zoom_CS>();
    ASSERT_NE(zoom, nullptr);
    Step();
  }

  // A finger lands at x (pixels) and stays; the next frame sees it.
  void Touch(int finger, float x) {
    input->QueuePointerDown(finger, {x, 300});
    fingerX_[finger] = x;
  }
  // The finger moves by dx pixels in each of the next `frames` frames.
  void Drag(int finger, float dx, int frames, float frameSeconds = 0.025f) {
    for (int i = 0; i < frames; ++i) {
      fingerX_[finger] += dx;
      input->QueuePointerMove(finger, {fingerX_[finger], 300});
      Step(1, frameSeconds);
    }
  }

  InputSystem* input = nullptr;
  Touch_Pad_Event_Listener_CS* pad = nullptr;
  Camera_Manager_CS* rig = nullptr;
  Camera_Rotate_CS* pivot = nullptr;
  Camera_Zoom_CS* zoom = nullptr;
  Camera_Avoid_Obstacle_CS* avoid = nullptr;
  Camera* camera = nullptr;

 private:
  float fingerX_[8] = {};
};

}  // namespace tb::test
