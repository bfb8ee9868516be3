#pragma once
// A headless world with physics, the game's layer matrix, flat ground and the medium tank
// built from its template.
#include <gtest/gtest.h>

#include "MobilityFixture.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/math/Euler.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/Prefabs.h"

namespace tb::test {

class TankFixture : public MobilityFixture {
 protected:
  TankFixture() {
    Physics();
    Layer_Settings_CS::Layers_Collision_Settings();
    GameObject* ground = Make("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  }

  // Instantiates the tank at position, facing yawDegrees; Start runs in the next frame.
  GameObject* MakeTank(const Vector3& position = {0, 0, 0}, float yawDegrees = 0, const char* name = "MediumTank") {
    auto prefab = Prefabs::Get(name);
    EXPECT_TRUE(prefab.ok()) << prefab.error();
    if (!prefab.ok()) return nullptr;
    tank = Instantiate(*prefab, position, QuatFromEuler(0, yawDegrees, 0));
    hull = tank ? tank->transform().Find("MainBody") : nullptr;
    drive = hull ? hull->GetComponent<Wheel_Control_CS>() : nullptr;
    return tank;
  }
  Rigidbody* hullBody() const { return hull ? hull->GetComponent<Rigidbody>() : nullptr; }
  // Hull heading in degrees (0 = +z, positive turning right towards +x).
  float heading() const {
    const Vector3 f = hull->forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }

  GameObject* tank = nullptr;
  Transform* hull = nullptr;
  Wheel_Control_CS* drive = nullptr;
};

}  // namespace tb::test
