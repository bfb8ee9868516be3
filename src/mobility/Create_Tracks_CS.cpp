/*
 * Holds a track's build data through two steps: Awake has the belt built if the object shows no
 * mesh, then Start checks the result and removes the component. Code that needs the build data
 * must read it before that removal.
 */
#include "mobility/Create_Tracks_CS.h"

#include "mobility/RunningGearBuilder.h"
#include "platform/log/Log.h"
#include "platform/render/MeshFilter.h"

namespace tb {

TB_DEFINE_COMPONENT(Create_Tracks_CS)

void Create_Tracks_CS::VisitFields(FieldVisitor& v) {
  v.Field("isLeft", isLeft);
  v.Field("posX", posX);
  v.Field("width", width);
  v.Field("height", height);
  v.Field("mat", mat);
  v.Field("scale", scale);
  v.Field("showTexture", showTexture);
  v.Field("positionArray", positionArray);
  v.Field("radiusArray", radiusArray);
  v.Field("startAngleArray", startAngleArray);
  v.Field("endAngleArray", endAngleArray);
  v.Field("savedMesh", savedMesh);
  v.Field("hasChanged", hasChanged);
}

void Create_Tracks_CS::Awake() {
  // The mesh, not the child count, tells whether the track is built, because the belt is put on
  // this object itself. A filter without a mesh still triggers the build.
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) RunningGearBuilder::BuildTrack(*this);
}

void Create_Tracks_CS::Check_Mesh() {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  const MeshPtr* mesh = filter ? &filter->sharedMesh() : nullptr;
  if (mesh && *mesh) {
    if ((*mesh)->name() == " Instance") log::Warning("The mesh of '{}' is not saved yet.", gameObject().name());
  } else {
    log::Warning("The mesh of '{}' is not created yet.", gameObject().name());
  }
  Destroy(this);
}

}  // namespace tb
