#pragma once
// Bends a track's mesh so that its lower run follows the suspension travel of the road wheels.
// Each anchor (a road wheel) owns a list of vertices; every frame they are moved up by how far
// the anchor's local x coordinate (the suspension's travel axis in the wheel group's frame)
// has moved from its rest value. A vertex listed under two anchors moves by the sum.
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/render/Mesh.h"

namespace tb {

// One array of ints (a vertex list of one anchor).
struct IntArray {
  std::vector<int> intArray;
  void VisitFields(FieldVisitor& v) { v.Field("intArray", intArray); }
};

class Track_Deform_CS : public Component {
  TB_COMPONENT(Track_Deform_CS, Component)
 public:
  // Per-tank values (the track builder fills them from the running gear and the mesh).
  int anchorNum = 0;
  std::vector<Ref<Transform>> anchorArray;   // empty slots are found by the two name lists
  std::vector<std::string> anchorNames;
  std::vector<std::string> anchorParentNames;
  std::vector<float> widthArray;             // build data: each anchor's area on the mesh
  std::vector<float> heightArray;
  std::vector<float> offsetArray;
  std::vector<float> initialPosArray;        // each anchor's local x in the rest pose
  std::vector<Vector3> initialVertices;      // the mesh in the rest pose
  std::vector<IntArray> movableVerticesList; // per anchor, the vertices that move with it
  bool hasChanged = false;

  // Run-time state.
  MeshPtr thisMesh;                          // the track's own mesh copy
  std::vector<Vector3> currentVertices;      // working copy, as long as initialVertices

  void VisitFields(FieldVisitor& v) override;
  // Takes the mesh copy and fills empty anchor slots by path below the track's parent. Missing
  // names, lists of the wrong length or a mesh of another size log an error and remove this
  // component.
  void Start() override;
  void Update() override;
  void Deform_Vertices();
  void Pause(bool isPaused);
  void OnDestroy() override;
};

}  // namespace tb
