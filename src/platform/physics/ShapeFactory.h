#pragma once
// Internal to platform/physics: turns a shape description into a Bullet shape. Not for game code.
#include <memory>
#include <string>

#include <LinearMath/btTransform.h>

#include "platform/physics/PhysicsTypes.h"

class btCollisionShape;
class btStridingMeshInterface;

namespace tb::physics_detail {

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btStridingMeshInterface> meshInterface;  // triangle meshes: the shape reads it
  std::shared_ptr<const void> data;  // mesh or height samples the shape reads
  btTransform offset = btTransform::getIdentity();  // shape frame within the collider frame
  float volume = 0;                                 // m³ after scaling (mass sharing)
  bool concave = false;                             // triangle mesh or height field
};

// Builds the shape at the given scale (absolute values are used). On bad input returns no shape
// and sets outError to a text naming the field.
BuiltShape BuildShape(const ShapeDesc& desc, const Vector3& scale, std::string& outError);

}  // namespace tb::physics_detail
