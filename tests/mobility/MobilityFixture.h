#pragma once
// A headless world with physics for the mobility tests, and the button flags released around
// each test.
#include <gtest/gtest.h>

#include "core/Key_Bindings_CS.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/time/Time.h"
#include "support/WorldFixture.h"

namespace tb::test {

inline void ReleaseDriveButtons() {
  Key_Bindings_CS::IsForwardButtonPressing = false;
  Key_Bindings_CS::IsBackwardButtonPressing = false;
  Key_Bindings_CS::IsLeftButtonPressing = false;
  Key_Bindings_CS::IsRightButtonPressing = false;
  Key_Bindings_CS::IsStopButtonPressing = false;
}

class MobilityFixture : public WorldFixture {
 protected:
  MobilityFixture() {
    ReleaseDriveButtons();
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.025f);
  }
  ~MobilityFixture() override { ReleaseDriveButtons(); }

  PhysicsSystem& Physics() { return PhysicsSystem::Install(world()); }
};

}  // namespace tb::test
