/*
 * Exposes the build values of one gun mount part to the field visitor and drops the component at
 * its start.
 */
#include "weapons/PartBuildData.h"

namespace tb {

TB_DEFINE_COMPONENT(PartBuildData)

void PartBuildData::VisitFields(FieldVisitor& v) {
  v.Field("partMesh", partMesh);
  // The counts are visited as fields of their own; nothing here derives them from the vectors'
  // sizes.
  v.Field("collidersNum", collidersNum);
  v.Field("collidersMesh", collidersMesh);
  v.Field("materialsNum", materialsNum);
  v.Field("materials", materials);
  v.Field("offsetX", offsetX);
  v.Field("offsetY", offsetY);
  v.Field("offsetZ", offsetZ);
  v.Field("hasChanged", hasChanged);
}

void PartBuildData::Start() { Destroy(this); }

}  // namespace tb
