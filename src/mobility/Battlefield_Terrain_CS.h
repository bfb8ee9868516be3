#pragma once
// A generated battlefield ground: rolling hills from seeded noise around a level area, with a
// raised rim at the border and a wall standing on the rim's slope all round, so nothing drives
// off the map. When its object is made (Awake) it gives the object a terrain collider of the
// heights and, unless it has children already, child objects with the terrain's mesh in chunks
// (so cameras cull what they do not see) and the wall in segments that follow the ground.
//
// Frame: sample (0, 0) at the node; the ground spans 0..size along the node's x and z.
// Metres throughout.
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/render/HeightMap.h"

namespace tb {

class Battlefield_Terrain_CS : public Component {
  TB_COMPONENT(Battlefield_Terrain_CS, Component)
 public:
  // Per-scene values.
  float size = 400;              // along x and z
  float spacing = 2;             // between height samples [Limit: >= 0.25]
  int seed = 7;
  float hillHeight = 14;         // highest hills above the level area
  float hillScale = 110;         // metres across the largest hills
  int octaves = 4;
  float roughness = 0.45f;       // weight of each finer octave
  Vector2 flatCenter{200, 200};  // (x, z) of the level area
  float flatRadius = 45;         // level within this distance
  float flatBlend = 45;          // hills rise to full height over this distance
  float flatHeight = 0;          // height of the level area
  float rimWidth = 30;           // border band that rises towards the edge
  float rimHeight = 12;
  int chunkCells = 50;           // cells along each side of a mesh chunk
  std::string material = "Battlefield_Ground";
  // The boundary wall: its inner face stands wallInset in from each edge of the ground, each
  // segment from below the lowest ground along it to wallHeight above the highest. A wallHeight
  // of 0 or less builds no wall.
  float wallInset = 20;
  float wallHeight = 0;
  float wallThickness = 2;
  float wallSegment = 16;        // length of one segment [Limit: >= 2]
  std::string wallMaterial = "Battlefield_Concrete";

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;

  // The heights these settings describe.
  HeightMap BuildHeights() const;
  // Height at a point of the node's frame (bilinear), as the collider has it.
  float HeightAt(float localX, float localZ) const { return heights_.SampleHeight(localX, localZ); }
  // Horizontal distance of a world point from the inner face of the boundary wall: positive
  // inside the battlefield, negative beyond the wall. Without a wall, from the ground's edge.
  float BoundaryDistance(const Vector3& world) const;

 private:
  void BuildWall();

  HeightMap heights_;  // run-time state: the heights built at Awake
};

}  // namespace tb
