#pragma once
// A headless world that tests build objects in and step with a fixed frame time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/object/World.h"

namespace tb::test {

class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : world_(std::make_unique<World>()) {}
  ~WorldFixture() override { world_.reset(); }

  World& world() { return *world_; }
  GameObject* Make(std::string name, GameObject* parent = nullptr) {
    return world_->CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
  }
  template <class T> T* MakeWith(std::string name, GameObject* parent = nullptr) {
    return Make(std::move(name), parent)->AddComponent<T>();
  }
  // Runs frames of frameSeconds each (default: the headless 1/40 s).
  void Step(int frames = 1, float frameSeconds = 0.025f) {
    for (int i = 0; i < frames; ++i) world_->Frame(frameSeconds);
  }
  // Runs frames until seconds of unscaled time have passed.
  void StepSeconds(float seconds, float frameSeconds = 0.025f) { Step(int(seconds / frameSeconds + 0.5f), frameSeconds); }

  std::unique_ptr<World> world_;
};

}  // namespace tb::test
