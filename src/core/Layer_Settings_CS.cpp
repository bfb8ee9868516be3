#include "core/Layer_Settings_CS.h"

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace tb {
namespace {

constexpr int32_t AllBut(std::initializer_list<int> layers) {
  uint32_t mask = ~0u;
  for (int l : layers) mask &= ~LayerBit(l);
  return static_cast<int32_t>(mask);
}
static_assert(Layer_Settings_CS::Layer_Mask == AllBut({2, 10, 12, 14}));
static_assert(Layer_Settings_CS::Aiming_Layer_Mask == AllBut({2, 9, 10, 12, 14}));
static_assert(Layer_Settings_CS::Anti_Slipping_Layer_Mask == AllBut({2, 10, 11, 14}));
static_assert(Layer_Settings_CS::Detect_Body_Layer_Mask == int32_t(LayerBit(11)));

// ignore(a, b, flag) switches one pair.
template <class Switch>
void ApplyMatrix(Switch&& ignore) {
  using L = Layer_Settings_CS;
  // Wheels ignore wheels and hulls.
  ignore(L::Wheels_Layer, L::Wheels_Layer, true);
  ignore(L::Wheels_Layer, L::Body_Layer, true);
  // Reinforcement colliders touch nothing.
  for (int i = 0; i <= L::maxLayersNum; ++i) ignore(L::Reinforce_Layer, i, true);
  // Shells ignore shells and wheels.
  ignore(L::Bullet_Layer, L::Bullet_Layer, true);
  ignore(L::Bullet_Layer, L::Wheels_Layer, true);
  // Armour hit boxes are struck by shells only.
  for (int i = 0; i <= L::maxLayersNum; ++i) ignore(L::Armor_Collider_Layer, i, true);
  ignore(L::Armor_Collider_Layer, L::Bullet_Layer, false);
  // Extra colliders touch only each other.
  for (int i = 0; i <= L::maxLayersNum; ++i) ignore(L::Extra_Collider_Layer, i, true);
  ignore(L::Extra_Collider_Layer, L::Extra_Collider_Layer, false);
}

}  // namespace

void Layer_Settings_CS::Layers_Collision_Settings(PhysicsWorld& physics) {
  ApplyMatrix([&](int a, int b, bool flag) { physics.IgnoreLayerCollision(a, b, flag); });
}

void Layer_Settings_CS::Layers_Collision_Settings() {
  ApplyMatrix([](int a, int b, bool flag) { Physics::IgnoreLayerCollision(a, b, flag); });
}

}  // namespace tb
