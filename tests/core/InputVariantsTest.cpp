/*
 * Checks the input variant classes in two ways: their inheritance, looked up by class name, and
 * the refusal of their Prepare methods to store a component of the wrong type. The first part
 * needs no world and walks a table of base and desktop pairs. The second puts one desktop variant
 * of each family on an object and reads the stored references and the logged errors.
 */
#include <gtest/gtest.h>

#include "core/Aiming_Control_Input_01_Desktop_CS.h"
#include "core/Camera_Rotate_Input_01_Desktop_CS.h"
#include "core/Camera_Zoom_Input_01_Desktop_CS.h"
#include "core/ClassLookup.h"
#include "core/Fire_Control_Input_01_Desktop_CS.h"
#include "core/GunCamera_Control_Input_01_Desktop_CS.h"
#include "core/Wheel_Control_Input_01_Desktop_CS.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// Holds names rather than types, because the lookup under test works on strings.
struct Family {
  const char* base;
  const char* desktop;
};
const Family kFamilies[] = {
    {"Wheel_Control_Input_00_Base_CS", "Wheel_Control_Input_01_Desktop_CS"},
    {"Fire_Control_Input_00_Base_CS", "Fire_Control_Input_01_Desktop_CS"},
    {"Aiming_Control_Input_00_Base_CS", "Aiming_Control_Input_01_Desktop_CS"},
    {"Camera_Rotate_Input_00_Base_CS", "Camera_Rotate_Input_01_Desktop_CS"},
    {"Camera_Zoom_Input_00_Base_CS", "Camera_Zoom_Input_01_Desktop_CS"},
    {"GunCamera_Control_Input_00_Base_CS", "GunCamera_Control_Input_01_Desktop_CS"},
};

// Scenes and controls add variants by class name; every desktop variant is one of its family.
TEST(InputVariants, EachFamilyHasABaseAndADesktopVariantDerivedFromIt) {
  for (const Family& f : kFamilies) {
    const ClassInfo* base = ClassLookup::Find(f.base);
    const ClassInfo* desktop = ClassLookup::Find(f.desktop);
    // Both lookups must succeed before going on, since the pointers are dereferenced below.
    ASSERT_NE(base, nullptr) << f.base;
    ASSERT_NE(desktop, nullptr) << f.desktop;
    EXPECT_TRUE(desktop->IsA(*base)) << f.desktop;
    // The reverse must fail, which rules out two names that lead to the same class.
    EXPECT_FALSE(base->IsA(*desktop)) << f.base;
    // Compares with the five other bases, so a desktop variant derived from the wrong family is
    // caught.
    for (const Family& other : kFamilies) {
      if (&other != &f) {
        EXPECT_FALSE(desktop->IsA(*ClassLookup::Find(other.base))) << f.desktop << " / " << other.base;
      }
    }
  }
}

using InputVariantsInWorld = WorldFixture;

// The control classes live in the higher subsystems; a variant handed anything else stores nothing.
TEST_F(InputVariantsInWorld, PrepareRefusesAComponentThatIsNotItsControl) {
  GameObject* go = Make("Hull");
  // A live component of the wrong class, so the refusals below come from the type check and not
  // from a missing object. It is a separate instance from the wheel variant under test, though
  // both have the same class.
  Component* notAControl = go->AddComponent<Wheel_Control_Input_01_Desktop_CS>();
  auto* wheel = go->AddComponent<Wheel_Control_Input_01_Desktop_CS>();
  auto* fire = go->AddComponent<Fire_Control_Input_01_Desktop_CS>();
  auto* rotate = go->AddComponent<Camera_Rotate_Input_01_Desktop_CS>();
  auto* zoom = go->AddComponent<Camera_Zoom_Input_01_Desktop_CS>();
  auto* gun = go->AddComponent<GunCamera_Control_Input_01_Desktop_CS>();
  auto* aiming = go->AddComponent<Aiming_Control_Input_01_Desktop_CS>();
  log::Capture capture;
  log::SetEchoToStderr(false);
  wheel->Prepare(notAControl);
  fire->Prepare(notAControl);
  rotate->Prepare(notAControl);
  zoom->Prepare(notAControl);
  // Null is refused like a wrong type and logs an error too.
  gun->Prepare(nullptr);
  aiming->Prepare(notAControl);  // the aiming base stores nothing and says nothing
  log::SetEchoToStderr(true);
  // Six calls but five errors: wheel, fire, rotate, zoom and gun each log one.
  EXPECT_EQ(capture.Count(log::Level::Error), 5);
  EXPECT_TRUE(capture.Contains("Camera_Zoom_Input_00_Base_CS.Prepare needs the Camera_Zoom_CS"));
  // A default handle means that the reference was never set.
  EXPECT_TRUE(wheel->wheelControlScript.handle() == ObjectHandle{});
  EXPECT_TRUE(fire->fireControlScript.handle() == ObjectHandle{});
  EXPECT_TRUE(rotate->cameraRotateScript.handle() == ObjectHandle{});
  EXPECT_TRUE(zoom->cameraZoomScript.handle() == ObjectHandle{});
  EXPECT_TRUE(gun->gunCameraScript.handle() == ObjectHandle{});
  EXPECT_TRUE(aiming->aimingScript.handle() == ObjectHandle{});
}

}  // namespace
}  // namespace tb::test
