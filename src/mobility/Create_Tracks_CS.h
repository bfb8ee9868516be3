#pragma once
// A track of a tank (one per side) and the data it is built from, on the track's object below
// the hull. When the object has no mesh yet, RunningGearBuilder lays the belt around the wheels
// of its side (road wheels, sprockets and idlers, support rollers of the hull's groups), makes
// the track mesh, and sets up Track_Scroll_CS and Track_Deform_CS on the object. At start the
// component checks once that the mesh exists and removes itself.
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Create_Tracks_CS : public Component {
  TB_COMPONENT(Create_Tracks_CS, Component)
 public:
  // Build data (per tank), metres.
  bool isLeft = true;
  float posX = 1.45f;       // the track's centre line, |x| in the hull (left is -x)
  float width = 0.8f;
  float height = 0.08f;     // thickness of the belt
  std::string mat;          // asset name of the track's material
  float scale = 0.1f;       // length of one link (one texture repeat) along the belt
  bool showTexture = true;  // false: the belt scrolls no texture (no Track_Scroll_CS)
  // The belt as built: the wrapped wheels' (z, y) centres in the track's frame, their radii
  // and the arc of each, degrees counter-clockwise from +z (written by the builder).
  std::vector<Vector2> positionArray;
  std::vector<float> radiusArray;
  std::vector<float> startAngleArray;
  std::vector<float> endAngleArray;
  std::string savedMesh;    // asset name of the finished mesh (written by the builder)
  bool hasChanged = false;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override { Check_Mesh(); }
  // Warns when the object has no mesh or only an unsaved instance copy, then removes itself.
  void Check_Mesh();
};

}  // namespace tb
