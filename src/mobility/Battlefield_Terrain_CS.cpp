/*
 * Generates a square ground from noise and turns it into a collider, chunked meshes and an
 * optional boundary wall. Awake drives it all: BuildHeights fills heights_, the collider takes a
 * copy of them, the chunks are cut from them, and BuildWall samples them last to follow the
 * ground. heights_ must therefore be set before anything else here reads it. Meshes are looked up
 * in AssetLibrary by name before they are made, so equal grounds and equal wall segments reuse
 * them.
 */
#include "mobility/Battlefield_Terrain_CS.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "mobility/BattlefieldAssets.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Noise.h"
#include "platform/render/ProceduralMeshes.h"

namespace tb {

TB_DEFINE_COMPONENT(Battlefield_Terrain_CS)

namespace {
float SmoothStep(float edge0, float edge1, float x) {
  // Equal or reversed edges become a hard step, which avoids a division by zero; a flatBlend of 0
  // ends the level area abruptly at flatRadius.
  if (edge1 <= edge0) return x < edge0 ? 0.0f : 1.0f;
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
}  // namespace

void Battlefield_Terrain_CS::VisitFields(FieldVisitor& v) {
  v.Field("size", size);
  v.Field("spacing", spacing);
  v.Field("seed", seed);
  v.Field("hillHeight", hillHeight);
  v.Field("hillScale", hillScale);
  v.Field("octaves", octaves);
  v.Field("roughness", roughness);
  v.Field("flatCenter", flatCenter);
  v.Field("flatRadius", flatRadius);
  v.Field("flatBlend", flatBlend);
  v.Field("flatHeight", flatHeight);
  v.Field("rimWidth", rimWidth);
  v.Field("rimHeight", rimHeight);
  v.Field("chunkCells", chunkCells);
  v.Field("material", material);
  v.Field("wallInset", wallInset);
  v.Field("wallHeight", wallHeight);
  v.Field("wallThickness", wallThickness);
  v.Field("wallSegment", wallSegment);
  v.Field("wallMaterial", wallMaterial);
}

HeightMap Battlefield_Terrain_CS::BuildHeights() const {
  const float step = std::max(0.25f, spacing);
  // One more sample than cells: 400 m at 2 m spacing gives 201 samples for 200 cells. The minimum
  // of 2 keeps at least one cell.
  const int n = std::max(2, int(std::round(size / step)) + 1);
  HeightMap hm(n, n, step);
  const float scale = std::max(1.0f, hillScale);
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const float px = float(x) * step, pz = float(z) * step;
      const float noise = FractalNoise(px / scale, pz / scale, std::max(1, octaves), uint32_t(seed), roughness);
      // Rolling ground: valleys a little below the level area, hills up to hillHeight.
      float h = hillHeight * (SmoothStep(0.25f, 0.85f, noise) - 0.1f);
      const float d = glm::length(Vector2(px, pz) - flatCenter);
      // The weight is 0 within flatRadius and 1 from flatRadius + flatBlend on. With the defaults,
      // hills reach their full range of -1.4 to 12.6 m at 90 m from flatCenter.
      const float w = SmoothStep(flatRadius, flatRadius + flatBlend, d);
      h = flatHeight + h * w;
      const float edge = std::min({px, pz, size - px, size - pz});
      if (rimWidth > 0 && edge < rimWidth) {
        // The rise is quadratic, gentle at the inner side and steepest at the border: with the
        // defaults it adds 0 m at 30 m from the edge, 3 m at 15 m and 12 m at the edge. It comes
        // after the blend, so a level area reaching into the band is raised too.
        const float r = 1 - edge / rimWidth;
        h += rimHeight * r * r;
      }
      hm.At(x, z) = h;
    }
  }
  return hm;
}

void Battlefield_Terrain_CS::Awake() {
  // Makes sure the default material names are registered before any renderer asks for them.
  BattlefieldAssets::Register();
  heights_ = BuildHeights();
  auto field = std::make_shared<HeightFieldData>();
  field->columns = heights_.columns;
  field->rows = heights_.rows;
  field->cellSize = Vector2(heights_.spacing);
  field->heights = heights_.heights;
  TerrainCollider* collider = GetComponent<TerrainCollider>();
  if (collider) {
    collider->SetHeightField(field);
  } else {
    // Given its heights before it joins the physics world.
    World::Current().BeginBatch();
    gameObject().AddComponent<TerrainCollider>()->SetHeightField(field);
    World::Current().EndBatch();
  }

  // Meshes by name, made from the settings, so every copy of this ground shares them.
  uint32_t key = 2166136261u;
  for (float f : {size, spacing, float(seed), hillHeight, hillScale, float(octaves), roughness, flatCenter.x,
                  flatCenter.y, flatRadius, flatBlend, flatHeight, rimWidth, rimHeight}) {
    // Hashes the bit pattern of each float, copied with memcpy because reading it through a cast
    // pointer would break the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    key = (key ^ bits) * 16777619u;
  }
  // This skips BuildWall as well, because the wall is also a child of this node. The collider and
  // heights_ are set by now, so HeightAt works on a copy too.
  if (transform().childCount() > 0) return;  // a copy of a built ground keeps its chunks
  const int cells = std::max(4, chunkCells);
  const int last = heights_.columns - 1;
  AssetLibrary& lib = AssetLibrary::Instance();
  // Steps in cells, not samples. A chunk's x1 is the next chunk's x0, so neighbours share their
  // border samples; 200 cells in chunks of 50 make 4 x 4 chunks, and min shortens the last one
  // when the division leaves a rest.
  for (int z0 = 0; z0 < last; z0 += cells) {
    for (int x0 = 0; x0 < last; x0 += cells) {
      const std::string name = fmt::format("Terrain {:08x} {} {}", key, x0, z0);
      MeshPtr mesh = lib.FindMesh(name);
      if (!mesh) {
        mesh = MakeTerrain(heights_, {.x0 = x0, .z0 = z0, .x1 = std::min(last, x0 + cells), .z1 = std::min(last, z0 + cells),
                                      .seed = uint32_t(seed)},
                           name);
        if (!mesh) {
          log::Error("{}: the terrain mesh could not be made", gameObject().path());
          return;
        }
        lib.AddMesh(name, mesh);
      }
      GameObject* chunk = World::Current().CreateObject(fmt::format("Chunk_{}_{}", x0 / cells, z0 / cells), &transform());
      chunk->SetLayer(gameObject().layer());
      chunk->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
      MeshRenderer* renderer = chunk->AddComponent<MeshRenderer>();
      renderer->SetMaterialNames({material});
      renderer->SetCastShadows(false);
    }
  }
  BuildWall();
}

float Battlefield_Terrain_CS::BoundaryDistance(const Vector3& world) const {
  const Vector3 p = transform().InverseTransformPoint(world);
  // The inset counts only when a wall is built. At the centre of a 400 m ground the result is 200
  // without a wall and 180 with one inset by 20 m.
  const float inset = wallHeight > 0 ? std::max(0.0f, wallInset) : 0.0f;
  return std::min({p.x, p.z, size - p.x, size - p.z}) - inset;
}

void Battlefield_Terrain_CS::BuildWall() {
  // Written as a negated comparison so that NaN also builds no wall.
  if (!(wallHeight > 0)) return;
  const float inset = std::clamp(wallInset, 0.0f, size * 0.5f);
  const float thick = std::max(0.1f, wallThickness);
  const float span = size - 2 * inset;  // inner length of each side
  if (!(span > 0)) return;
  // Rounding up keeps segments no longer than asked: a 360 m span with 16 m segments gives 23
  // pieces of about 15.65 m.
  const int count = std::max(1, int(std::ceil(span / std::max(2.0f, wallSegment))));
  const float length = span / float(count);
  GameObject* wall = World::Current().CreateObject("Boundary_Wall", &transform());
  wall->SetLayer(gameObject().layer());
  AssetLibrary& lib = AssetLibrary::Instance();
  // Each side runs along one axis; its segments overlap the next side's at the corners by the
  // wall's thickness so no gap opens there.
  struct Side { Vector2 origin, along, outward; };
  // Each origin lies on the inner face, and outward points away from the field, so thickness grows
  // outwards and the inner face stays where BoundaryDistance measures from.
  const Side sides[] = {
      {{inset, inset}, {1, 0}, {0, -1}},
      {{inset, size - inset}, {1, 0}, {0, 1}},
      {{inset, inset}, {0, 1}, {-1, 0}},
      {{size - inset, inset}, {0, 1}, {1, 0}},
  };
  int index = 0;
  for (const Side& side : sides) {
    for (int i = 0; i < count; ++i, ++index) {
      const float from = float(i) * length - (i == 0 ? thick : 0.0f);
      const float to = float(i + 1) * length + (i == count - 1 ? thick : 0.0f);
      float low = kInfinity, high = -kInfinity;
      // Samples at most 1 m apart, on both the inner and outer face. The extra 0.01 keeps rounding
      // from dropping a sample that falls on the end.
      for (float t = from; t <= to + 0.01f; t += std::min(1.0f, (to - from) * 0.5f)) {
        for (float across : {0.0f, thick}) {
          const Vector2 at = side.origin + side.along * t + side.outward * across;
          // Corners and outer faces can lie beyond the ground, so the position is clamped to take
          // the border's height there.
          const float h = heights_.SampleHeight(std::clamp(at.x, 0.0f, size), std::clamp(at.y, 0.0f, size));
          low = std::min(low, h);
          high = std::max(high, h);
        }
      }
      // Ground between 1 and 3 m with a wallHeight of 4 gives a box from 0 to 7 m.
      const float bottom = low - 1.0f, top = high + wallHeight;
      const Vector2 mid = side.origin + side.along * ((from + to) * 0.5f) + side.outward * (thick * 0.5f);
      const Vector3 boxSize = side.along.x != 0 ? Vector3(to - from, top - bottom, thick) : Vector3(thick, top - bottom, to - from);
      GameObject* segment = World::Current().CreateObject(fmt::format("Segment_{}", index), &wall->transform());
      segment->SetLayer(gameObject().layer());
      // The node sits at the box's bottom, so mesh and collider are both centred half the box's
      // height above it.
      segment->transform().SetLocalPosition(Vector3(mid.x, bottom, mid.y));
      // Sizes are rounded to centimetres in the name, so segments that match to that precision
      // share one mesh, while each collider keeps its exact size.
      const std::string name = fmt::format("Boundary_Wall {:.2f} {:.2f} {:.2f}", boxSize.x, boxSize.y, boxSize.z);
      MeshPtr mesh = lib.FindMesh(name);
      if (!mesh) {
        mesh = MakeBox({.size = boxSize, .center = {0, boxSize.y * 0.5f, 0}, .uvPerMetre = 0.25f}, name);
        lib.AddMesh(name, mesh);
      }
      segment->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
      segment->AddComponent<MeshRenderer>()->SetMaterialNames({wallMaterial});
      BoxCollider* box = segment->AddComponent<BoxCollider>();
      box->SetSize(boxSize);
      box->SetCenter(Vector3(0, boxSize.y * 0.5f, 0));
    }
  }
}

}  // namespace tb
