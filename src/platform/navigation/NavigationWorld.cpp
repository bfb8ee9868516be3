/*
 * Runs a navigation world on Detour: a tile cache whose layers become mesh polygons, a crowd that
 * moves agents over them, and path, sample and ray queries. Agents and obstacles live in fixed
 * slot tables that outlast the mesh, so handles stay valid when a mesh is dropped or replaced.
 * Setters mostly record what is wanted in a slot; Update then carves obstacles, recovers lost
 * agents, applies top speeds and steps the crowd, in that order. Loading fills the crowd from the
 * agent slots again, and later updates carve the live obstacles anew. Queries share scratch
 * buffers, so even const calls must not run at the same time.
 */
#include "platform/navigation/NavigationWorld.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/navigation/DetourSupport.h"
#include "platform/navigation/NavMeshDataImpl.h"

namespace tb {

namespace {

// Size of the search node pool. A search that uses it up ends with the best path found so far,
// which FindPath then reports as Partial.
constexpr int kQueryNodes = 4096;
constexpr int kMaxQueryPath = 2048;
// The crowd's corridors hold at most 256 polygons; their straight paths fit in this.
constexpr int kMaxCorners = 260;
// Obstacle requests handed to the tile cache at once; each touches at most 8 tile layers,
// so a batch never overflows the cache's queue of 64 tile rebuilds.
constexpr int kObstacleRequestsPerBatch = 8;
constexpr float kPi = 3.14159265358979f;

// One entry of the agent table. The slot is the lasting record and the crowd agent a working copy
// made from it: `crowdIndex` is -1 while there is no crowd or the crowd had no room. A negative
// `appliedMaxSpeed` matches no real speed, so ApplySpeeds is sure to send the parameters again.
struct AgentSlot {
  std::uint16_t generation = 1;
  bool used = false;
  NavAgentSettings settings;
  std::string name;
  int crowdIndex = -1;
  Vector3 position{0, 0, 0};  // where the agent stands while it is not in the crowd
  bool hasDestination = false;
  Vector3 requested{0, 0, 0};    // destination as asked for
  Vector3 destination{0, 0, 0};  // put onto the mesh
  bool stopped = false;
  float appliedMaxSpeed = -1;
};

// `live` and `ref` together give the state of a slot. Live without a ref waits to be added; live
// with a ref is in the tile cache; not live with a ref waits for its removal; neither means the
// slot can be reused. `changed` matters only while there is a ref, because a waiting add reads the
// latest settings anyway.
struct ObstacleSlot {
  std::uint16_t generation = 1;
  bool live = false;     // the handle is valid and the obstacle should be carved
  bool changed = false;  // settings changed since the carve was requested
  NavObstacleSettings settings;
  dtObstacleRef ref = 0;  // in the tile cache, 0 when not (yet or any more)
  bool free() const { return !live && ref == 0; }
};

// The index is stored plus one, so a packed handle is never zero. Index 4 in generation 2 gives
// 0x00020005, and Resolve turns the low half back into 4.
std::uint32_t Pack(int index, std::uint16_t generation) {
  return (std::uint32_t(generation) << 16) | std::uint32_t(index + 1);
}

// Checks only the range and the generation, not whether the slot is occupied. A free slot already
// carries the generation of its next user, so slot 0 matches 0x00010001 before anything was added;
// callers therefore also test `used` or `live`.
template <class Slot>
Slot* Resolve(std::vector<Slot>& slots, std::uint32_t value) {
  const int index = int(value & 0xffffu) - 1;
  if (index < 0 || index >= int(slots.size())) return nullptr;
  Slot& s = slots[std::size_t(index)];
  if (s.generation != std::uint16_t(value >> 16)) return nullptr;
  return &s;
}

// Wraps from 0xffff to 1, so generation 0 is never given out. A slot repeats its numbers after
// 65535 turnovers, and only then could an old handle match again.
std::uint16_t NextGeneration(std::uint16_t g) { return g == 0xffff ? 1 : std::uint16_t(g + 1); }

float Dist(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }

}  // namespace

struct NavigationWorld::Impl {
  NavigationWorldSettings settings;
  std::vector<AgentSlot> agents;
  std::vector<ObstacleSlot> obstacles;

  NavMeshData data;
  dtTileCache* tileCache = nullptr;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  // The tile cache keeps pointers to this allocator, the compressor and the mesh process, so these
  // members must stay in place and outlive it.
  nav::LinearAllocator alloc{64 * 1024};
  nav::PassThroughCompressor compressor;
  nav::WalkableFlagsProcess meshProcess;
  dtQueryFilter filter;
  float carveGrowth = 0;  // obstacles grow by the mesh's agent radius

  bool obstacleWork = false;   // some obstacle slot waits for a request
  bool batchInFlight = false;  // requests handed to the tile cache, not yet all carved

  // Scratch of queries (single-threaded use; const queries write here).
  mutable std::vector<dtPolyRef> pathScratch = std::vector<dtPolyRef>(kMaxQueryPath);
  mutable std::vector<float> cornerScratch = std::vector<float>(kMaxCorners * 3);

  // The limits keep later code valid: slot index + 1 has to fit the low 16 bits of a handle, at
  // least one rebuild per update is needed for an obstacle batch ever to finish, and the largest
  // agent radius must be positive for the crowd and for the clamp in Params.
  explicit Impl(const NavigationWorldSettings& s) : settings(s) {
    settings.maxAgents = std::clamp(settings.maxAgents, 1, 0xfffe);
    settings.maxObstacles = std::clamp(settings.maxObstacles, 1, 0xfffe);
    settings.maxTileRebuildsPerUpdate = std::max(1, settings.maxTileRebuildsPerUpdate);
    settings.maxAgentRadius = std::max(0.1f, settings.maxAgentRadius);
    agents.resize(std::size_t(settings.maxAgents));
    obstacles.resize(std::size_t(settings.maxObstacles));
    filter.setIncludeFlags(nav::kPolyFlagWalk);
    filter.setExcludeFlags(0);
  }

  // The mesh objects have to be freed here, in the destructor body, while the allocator and
  // compressor members used by the tile cache still exist.
  ~Impl() { DestroyMesh(); }

  // ---- mesh lifetime ----

  void DestroyMesh() {
    // The crowd holds the only current positions, so they are copied back to the slots before it
    // is freed. PlaceInCrowd starts from them when the next mesh is loaded.
    if (crowd) {
      for (AgentSlot& a : agents) {
        if (a.used && a.crowdIndex >= 0) {
          a.position = nav::ToVector3(crowd->getAgent(a.crowdIndex)->npos);
          a.crowdIndex = -1;
          a.appliedMaxSpeed = -1;
        }
      }
      dtFreeCrowd(crowd);
      crowd = nullptr;
    }
    // Refs belong to the tile cache about to be freed. Clearing them turns live obstacles into
    // waiting adds for the next mesh, and slots whose removal was still waiting become free at
    // once.
    for (ObstacleSlot& o : obstacles) {
      o.ref = 0;
      o.changed = false;
      if (o.live) obstacleWork = true;
    }
    batchInFlight = false;
    if (query) dtFreeNavMeshQuery(query);
    if (tileCache) dtFreeTileCache(tileCache);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    tileCache = nullptr;
    mesh = nullptr;
    data = NavMeshData();
  }

  // Creates everything in order of dependence: tile cache, mesh, query, tiles, crowd. A failure
  // returns with part of it allocated, so the caller has to run DestroyMesh; `data` and
  // `carveGrowth` are set only after every step has succeeded.
  bool CreateMesh(const NavMeshData& d, std::string& err, const NavMeshProgress& progress) {
    const NavMeshData::Impl& src = *d.impl();
    const NavMeshBuildSettings& bs = src.settings;

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, src.origin);
    tcp.cs = bs.cellSize;
    tcp.ch = bs.cellHeight;
    tcp.width = bs.tileSize;
    tcp.height = bs.tileSize;
    tcp.walkableHeight = bs.agentHeight;
    tcp.walkableRadius = bs.agentRadius;
    tcp.walkableClimb = bs.agentMaxClimb;
    tcp.maxSimplificationError = bs.maxSimplificationError;
    tcp.maxTiles = src.maxTiles;
    tcp.maxObstacles = settings.maxObstacles;
    tileCache = dtAllocTileCache();
    if (!tileCache || dtStatusFailed(tileCache->init(&tcp, &alloc, &compressor, &meshProcess))) {
      err = "navigation: could not create the tile cache";
      return false;
    }
    // The mesh uses the same origin and tile size as the tile cache, since the tile coordinates in
    // a layer must name the same square in both grids.
    dtNavMeshParams np{};
    dtVcopy(np.orig, src.origin);
    np.tileWidth = src.tileWorldSize();
    np.tileHeight = src.tileWorldSize();
    np.maxTiles = src.maxTiles;
    np.maxPolys = src.maxPolys;
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&np))) {
      err = "navigation: could not create the navigation mesh";
      return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
      err = "navigation: could not create the mesh query";
      return false;
    }
    // Kept in layer order, so the index in the messages of both loops names the same stored layer.
    std::vector<dtCompressedTileRef> refs;
    refs.reserve(src.layers.size());
    for (std::size_t i = 0; i < src.layers.size(); ++i) {
      const auto& layer = src.layers[i];
      // The tile cache takes ownership of this block (DT_COMPRESSEDTILE_FREE_DATA) and releases it
      // with dtFree, so it must come from dtAlloc. The stored layers cannot be handed over
      // directly, because copies of the mesh data share them.
      auto* copy = static_cast<unsigned char*>(dtAlloc(int(layer.size()), DT_ALLOC_PERM));
      if (!copy) {
        err = "navigation: out of memory loading tile layers";
        return false;
      }
      std::memcpy(copy, layer.data(), layer.size());
      dtCompressedTileRef ref = 0;
      const dtStatus st =
          tileCache->addTile(copy, int(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, &ref);
      if (dtStatusFailed(st)) {
        // Ownership passes only when addTile succeeds, so a refused block is freed here.
        dtFree(copy);
        err = fmt::format("navigation: tile layer {} of {} was refused (status {:#x})", i,
                          src.layers.size(), st);
        return false;
      }
      refs.push_back(ref);
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
      const dtStatus st = tileCache->buildNavMeshTile(refs[i], mesh);
      if (dtStatusFailed(st)) {
        err = fmt::format("navigation: building polygons of tile layer {} failed (status {:#x})",
                          i, st);
        return false;
      }
      // Tiles take the first 0.9 of the loading share: after 10 of 20 layers this reports 0.45.
      // Load reports 1 once the agents are placed as well.
      if (progress) progress(0.9f * float(i + 1) / float(refs.size()));
    }
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(settings.maxAgents, settings.maxAgentRadius, mesh)) {
      err = "navigation: could not create the crowd";
      return false;
    }
    // The same flags as the filter used for queries, so agents may walk exactly where FindPath and
    // SamplePosition look.
    crowd->getEditableFilter(0)->setIncludeFlags(nav::kPolyFlagWalk);
    crowd->getEditableFilter(0)->setExcludeFlags(0);
    // Avoidance qualities Low..High: more velocity samples, finer refinement.
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    // Set 0 is the template for each pass although the first pass already changes it. That does no
    // harm, because every pass overwrites the same four fields and takes over the rest untouched.
    // The set numbers are what Params selects by avoidance quality.
    for (int i = 0; i < 4; ++i) {
      dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
      p.velBias = 0.5f;
      p.adaptiveDivs = divs[i];
      p.adaptiveRings = rings[i];
      p.adaptiveDepth = depth[i];
      crowd->setObstacleAvoidanceParams(i, &p);
    }
    carveGrowth = bs.agentRadius;
    data = d;
    return true;
  }

  // ---- agents ----

  dtCrowdAgentParams Params(const AgentSlot& a, float maxSpeed) const {
    const NavAgentSettings& s = a.settings;
    dtCrowdAgentParams p{};
    // The crowd was created for `maxAgentRadius`, so no agent may exceed it; a radius of 0 becomes
    // 0.05.
    p.radius = std::clamp(s.radius, 0.05f, settings.maxAgentRadius);
    p.height = std::max(0.1f, s.height);
    p.maxAcceleration = std::max(0.0f, s.acceleration);
    p.maxSpeed = std::max(0.0f, maxSpeed);
    // Both ranges grow with the agent: a radius of 2 m looks 24 m around for neighbours and walls
    // and shortens its path over up to 60 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = std::max(0.0f, s.separationWeight);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (s.avoidance != NavAvoidance::None) {
      p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      // None has no parameter set, so the qualities move down by one: Low (1) uses set 0 and High
      // (4) uses set 3.
      p.obstacleAvoidanceType = (unsigned char)(int(s.avoidance) - 1);
    }
    if (p.separationWeight > 0) p.updateFlags |= DT_CROWD_SEPARATION;
    p.queryFilterType = 0;
    return p;
  }

  // Detour reports success even when the search box holds no polygon and then leaves the reference
  // at 0, so both are checked. Without a mesh this returns false, which lets callers treat "no
  // mesh" and "nothing near" alike.
  bool Nearest(const Vector3& p, const float* halfExtents, dtPolyRef& outRef, float* outPt) const {
    outRef = 0;
    if (!query) return false;
    const dtStatus st = query->findNearestPoly(nav::Ptr(p), halfExtents, &filter, &outRef, outPt);
    return dtStatusSucceed(st) && outRef != 0;
  }

  bool Nearest(const Vector3& p, dtPolyRef& outRef, float* outPt) const {
    return Nearest(p, nav::Ptr(settings.queryHalfExtents), outRef, outPt);
  }

  // Polygons of a tile-cache mesh are flat between their outline vertices, so on rolling ground
  // their height can be metres off. Points handed out take the height of the voxel ground of
  // the tile layers instead (bilinear between cell centres), the layer nearest to the point.
  // The layers are stored uncompressed (PassThroughCompressor): the heights come first.
  Vector3 OnGround(const float* pt) const {
    // Starts as the given point, and only y is ever replaced. Without a tile cache, or where no
    // layer has ground around the point, the height of the polygon is returned.
    Vector3 out = nav::ToVector3(pt);
    if (!tileCache) return out;
    const dtTileCacheParams* p = tileCache->getParams();
    const int tx = int(std::floor((pt[0] - p->orig[0]) / (float(p->width) * p->cs)));
    const int tz = int(std::floor((pt[2] - p->orig[2]) / (float(p->height) * p->cs)));
    constexpr int kMaxLayers = 32;
    dtCompressedTileRef refs[kMaxLayers];
    const int n = tileCache->getTilesAt(tx, tz, refs, kMaxLayers);
    float best = FLT_MAX;
    for (int i = 0; i < n; ++i) {
      const dtCompressedTile* tile = tileCache->getTileByRef(refs[i]);
      if (!tile || !tile->header || !tile->compressed) continue;
      const dtTileCacheLayerHeader& h = *tile->header;
      const int w = h.width, d = h.height;
      // The heights are one byte per cell, so a block smaller than width times depth cannot be
      // indexed and is skipped.
      if (tile->compressedSize < w * d) continue;
      // Heights belong to cell centres, hence the half cell. A point 2.75 cells from the layer's
      // edge gives fx = 2.25, so cell 2 weighs 0.75 and cell 3 weighs 0.25. Beyond the outermost
      // centres the clamp below uses the edge cell twice.
      const float fx = (pt[0] - h.bmin[0]) / p->cs - 0.5f;
      const float fz = (pt[2] - h.bmin[2]) / p->cs - 0.5f;
      const int x0 = int(std::floor(fx)), z0 = int(std::floor(fz));
      const float ax = fx - float(x0), az = fz - float(z0);
      float sum = 0, weights = 0;
      for (int dz = 0; dz < 2; ++dz) {
        for (int dx = 0; dx < 2; ++dx) {
          const int cx = std::clamp(x0 + dx, 0, w - 1), cz = std::clamp(z0 + dz, 0, d - 1);
          const unsigned char v = tile->compressed[cx + cz * w];
          if (v == 0xff) continue;  // no ground of this layer in that cell
          // The tiny extra keeps the weight above zero. A point exactly on the centre of an empty
          // cell would otherwise give its filled neighbours no weight, and the division below
          // would have nothing to divide by.
          const float weight = (dx ? ax : 1 - ax) * (dz ? az : 1 - az) + 1e-6f;
          // A voxel's top lies up to one cell above the surface it was made from: take the middle.
          sum += weight * (h.bmin[1] + (float(v) - 0.5f) * p->ch);
          weights += weight;
        }
      }
      if (weights <= 0) continue;
      const float y = sum / weights;
      // Compared with the height of the polygon point, so under a bridge the lower layer wins and
      // on the bridge the upper one does.
      if (std::abs(y - pt[1]) < best) {
        best = std::abs(y - pt[1]);
        out.y = y;
      }
    }
    return out;
  }

  // Needs a crowd. The crowd looks for a polygon near the position itself and marks the agent
  // invalid when it finds none; such an agent keeps its crowd place, and RecoverLostAgents tries
  // again on each later step.
  void PlaceInCrowd(AgentSlot& a) {
    a.appliedMaxSpeed = a.settings.speed;
    const dtCrowdAgentParams p = Params(a, a.appliedMaxSpeed);
    a.crowdIndex = crowd->addAgent(nav::Ptr(a.position), &p);
    if (a.crowdIndex < 0) {
      log::Error("navigation: the crowd has no room for agent '{}'", a.name);
      return;
    }
    if (crowd->getAgent(a.crowdIndex)->state == DT_CROWDAGENT_STATE_INVALID) {
      log::Warning(
          "navigation: agent '{}' at ({}, {}, {}) is off the navigation mesh; it stands still",
          a.name, a.position.x, a.position.y, a.position.z);
    }
    // A destination set before there was a mesh, or kept over a reload, becomes a real path
    // request here.
    if (a.hasDestination) RequestTarget(a);
  }

  bool RequestTarget(AgentSlot& a) {
    dtPolyRef ref = 0;
    float pt[3];
    // Searches from the point as first asked for, not from the last result. After a carve or a
    // reload the target can so move back to a better place instead of drifting from one substitute
    // to the next.
    if (!Nearest(a.requested, ref, pt)) return false;
    // The caller sees the point at ground height, while the crowd gets the unchanged polygon point
    // that belongs to `ref`.
    a.destination = OnGround(pt);
    return crowd->requestMoveTarget(a.crowdIndex, ref, pt);
  }

  // Puts the agent at a mesh point with a fresh corridor and no neighbours; plans again.
  void Teleport(AgentSlot& a, dtPolyRef ref, const float* pt, bool keepVelocity) {
    // Detour's crowd has no call for moving an agent, so its fields are set directly. Whatever was
    // worked out for the old place (corridor, nearby walls, neighbours, corners) must go, or the
    // next step would steer by it.
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex);
    ag->corridor.reset(ref, pt);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVcopy(ag->npos, pt);
    if (!keepVelocity) {
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->vel, 0, 0, 0);
      ag->desiredSpeed = 0;
    }
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    // The corridor now holds a single polygon, so a path to the destination has to be requested
    // again. Without a destination any target still in the crowd is cleared.
    if (a.hasDestination) {
      RequestTarget(a);
    } else {
      crowd->resetMoveTarget(a.crowdIndex);
    }
  }

  const dtCrowdAgent* CrowdAgent(const AgentSlot& a) const {
    return crowd && a.crowdIndex >= 0 ? crowd->getAgent(a.crowdIndex) : nullptr;
  }

  // True also while a request is still being worked on. Velocity targets do not count, as they
  // have no path. Accepts null, so callers can pass the result of CrowdAgent unchecked.
  static bool Following(const dtCrowdAgent* ag) {
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING &&
           ag->targetState != DT_CROWDAGENT_TARGET_NONE &&
           ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
           ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY;
  }

  // Straight path of the agent's corridor into cornerScratch; returns the corner count.
  int Corners(const dtCrowdAgent* ag) const {
    // Following fails for a null agent, so past this line a crowd exists and with it the query.
    // The corners stay valid only until the next call that fills `cornerScratch`.
    if (!Following(ag) || ag->corridor.getPathCount() == 0) return 0;
    int n = 0;
    query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                            ag->corridor.getPathCount(), cornerScratch.data(), nullptr, nullptr,
                            &n, kMaxCorners);
    return n;
  }

  // Brakes agents that are stopped or within their stopping distance of the path end.
  void ApplySpeeds() {
    for (AgentSlot& a : agents) {
      if (!a.used || a.crowdIndex < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
      float maxSpeed = a.settings.speed;
      if (a.stopped) {
        // The corner list covers only the next few corners, so the length is known only when its
        // last corner is flagged as the path end; until then the agent is not near enough to judge
        // and keeps its speed. With 3 m to the first corner and 1.5 m on to the end, d is 4.5, and
        // a stopping distance of 5 brakes.
        maxSpeed = 0;
      } else if (a.settings.stoppingDistance > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                 ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        float d = Dist(ag->npos, &ag->cornerVerts[0]);
        for (int i = 1; i < ag->ncorners; ++i)
          d += Dist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
        if (d <= a.settings.stoppingDistance) maxSpeed = 0;
      }
      // Parameters go to the crowd only on a change. The agent keeps its path at top speed 0, so
      // it moves on by itself when the stop is lifted or the path end moves away.
      if (maxSpeed != a.appliedMaxSpeed) {
        a.appliedMaxSpeed = maxSpeed;
        const dtCrowdAgentParams p = Params(a, maxSpeed);
        crowd->updateAgentParameters(a.crowdIndex, &p);
      }
    }
  }

  // Agents that lost their place (a carve under them, or placed off the mesh) look for the
  // nearest mesh point within the query box and continue from there.
  void RecoverLostAgents() {
    for (AgentSlot& a : agents) {
      if (!a.used || a.crowdIndex < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
      if (ag->state != DT_CROWDAGENT_STATE_INVALID) continue;
      dtPolyRef ref = 0;
      float pt[3];
      if (Nearest(nav::ToVector3(ag->npos), ref, pt)) Teleport(a, ref, pt, false);
    }
  }

  // Needed after carving, because rebuilt tiles replace polygons that corridors and targets refer
  // to, and a blocked or reopened way can change the best path.
  void ReplanAll() {
    for (AgentSlot& a : agents) {
      if (a.used && a.crowdIndex >= 0 && a.hasDestination) RequestTarget(a);
    }
  }

  // ---- obstacles ----

  // The tile cache carves at most DT_MAX_TOUCHED_TILES tile layers per obstacle.
  void WarnIfTooLarge(const NavObstacleSettings& s, const float* bmin, const float* bmax) const {
    // More than the carving limit, so that the warning can name the real number of layers, up to
    // 64. The obstacle is submitted all the same.
    constexpr int kMaxQuery = 64;
    dtCompressedTileRef tiles[kMaxQuery];
    int n = 0;
    tileCache->queryTiles(bmin, bmax, tiles, &n, kMaxQuery);
    if (n > DT_MAX_TOUCHED_TILES) {
      log::Warning("navigation: obstacle at ({}, {}, {}) spans {} tile layers; only {} of them "
                   "are carved",
                   s.center.x, s.center.y, s.center.z, n, DT_MAX_TOUCHED_TILES);
    }
  }

  // Adds the obstacle with its present settings and stores the new reference in the slot. Growth
  // applies only sideways, so that agent centres keep their radius away from the shape; the height
  // stays as given.
  dtStatus Submit(ObstacleSlot& o) {
    const NavObstacleSettings& s = o.settings;
    const float g = carveGrowth;
    if (s.shape == NavObstacleShape::Cylinder) {
      const float r = std::max(0.0f, s.radius) + g, h = std::max(0.0f, s.height);
      // The tile cache wants the foot of the cylinder, the settings give its middle: centre height
      // 5 and height 2 start at 4.
      const float base[3] = {s.center.x, s.center.y - 0.5f * h, s.center.z};
      const float bmin[3] = {base[0] - r, base[1], base[2] - r};
      const float bmax[3] = {base[0] + r, base[1] + h, base[2] + r};
      WarnIfTooLarge(s, bmin, bmax);
      return tileCache->addObstacle(base, r, h, &o.ref);
    }
    float half[3] = {std::abs(s.halfExtents.x) + g, std::abs(s.halfExtents.y),
                     std::abs(s.halfExtents.z) + g};
    // Quarter turns are axis-aligned boxes: exact bounds, so only the tiles under the box are
    // rebuilt (an oriented box touches every tile of its bounding circle's square).
    const float quarters = s.yaw / 90.0f;
    if (std::abs(quarters - std::round(quarters)) < 1e-4f) {
      // An odd number of quarter turns swaps the sides: 270 degrees is 3 and swaps, 180 is 2 and
      // does not. For -90 the remainder is -1, which is why the test is against 0 and not for 1.
      if (int(std::round(quarters)) % 2 != 0) std::swap(half[0], half[2]);
      float bmin[3], bmax[3];
      dtVsub(bmin, nav::Ptr(s.center), half);
      dtVadd(bmax, nav::Ptr(s.center), half);
      WarnIfTooLarge(s, bmin, bmax);
      return tileCache->addBoxObstacle(bmin, bmax, &o.ref);
    }
    // The bounding circle of the longer side: half sides of 3 and 4 give 5.64 in x and z.
    const float r = 1.41f * std::max(half[0], half[2]);  // the bounds the tile cache uses
    const float bmin[3] = {s.center.x - r, s.center.y - half[1], s.center.z - r};
    const float bmax[3] = {s.center.x + r, s.center.y + half[1], s.center.z + r};
    WarnIfTooLarge(s, bmin, bmax);
    return tileCache->addBoxObstacle(nav::Ptr(s.center), half, s.yaw * kPi / 180.0f, &o.ref);
  }

  // Hands waiting obstacle changes to the tile cache, one batch at a time.
  void FeedObstacles() {
    if (!obstacleWork || batchInFlight || !tileCache) return;
    int requests = 0;
    bool more = false;
    // The scan starts at the first slot for every batch. Slots already handled have a reference
    // and no change, so they are passed over and the next batch reaches those left behind.
    for (ObstacleSlot& o : obstacles) {
      const bool needsRemove = o.ref != 0 && (!o.live || o.changed);
      const bool needsAdd = o.live && (o.ref == 0 || o.changed);
      if (!needsRemove && !needsAdd) continue;
      // A changed obstacle needs two requests, a removal and an add, which must go into one batch.
      // After seven requests it would make nine, so it waits for the next batch with everything
      // behind it.
      if (requests + (needsRemove ? 1 : 0) + (needsAdd ? 1 : 0) > kObstacleRequestsPerBatch) {
        more = true;
        break;
      }
      // Removal comes first because Submit overwrites the reference, and the old carve could not
      // be found again without it. For an obstacle that is no longer live, clearing the reference
      // also frees the slot.
      if (needsRemove) {
        tileCache->removeObstacle(o.ref);
        o.ref = 0;
        ++requests;
      }
      if (needsAdd) {
        o.changed = false;
        const dtStatus st = Submit(o);
        ++requests;
        // A refused obstacle gives up its slot and its generation moves on, so the owner's handle
        // goes stale. Left live, it would be submitted again with every batch.
        if (dtStatusFailed(st)) {
          o.ref = 0;
          o.live = false;
          o.generation = NextGeneration(o.generation);
          log::Error("navigation: obstacle at ({}, {}, {}) was refused by the tile cache "
                     "(status {:#x}); it does not carve",
                     o.settings.center.x, o.settings.center.y, o.settings.center.z, st);
        }
      }
    }
    obstacleWork = more;
    if (requests > 0) batchInFlight = true;
  }

  void UpdateTileCache() {
    if (!tileCache) return;
    FeedObstacles();
    if (!batchInFlight) return;
    bool upToDate = false;
    // Each call to update rebuilds at most one tile, so this loop limits what carving costs per
    // frame. A batch that needs more goes on in the next Update, and FeedObstacles adds nothing
    // until it is done.
    for (int i = 0; i < settings.maxTileRebuildsPerUpdate; ++i) {
      tileCache->update(0, mesh, &upToDate);
      if (upToDate) break;
    }
    if (upToDate) {
      batchInFlight = false;
      // Once per batch and not per tile, so paths are planned on the finished carve.
      ReplanAll();
    }
  }
};

// ---- NavigationWorld ----

NavigationWorld::NavigationWorld(const NavigationWorldSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {}

NavigationWorld::~NavigationWorld() = default;

bool NavigationWorld::Load(const NavMeshData& data, std::string& outError,
                           const NavMeshProgress& progress) {
  // The old mesh goes before the new data is looked at, so a failed load leaves no mesh at all.
  // Agents keep their slots and last positions, and obstacles wait to be carved again.
  impl_->DestroyMesh();
  if (data.empty()) {
    outError = "navigation: no navigation mesh data to load";
    return false;
  }
  if (!impl_->CreateMesh(data, outError, progress)) {
    impl_->DestroyMesh();
    return false;
  }
  for (AgentSlot& a : impl_->agents) {
    if (a.used) impl_->PlaceInCrowd(a);
  }
  if (progress) progress(1.0f);
  return true;
}

bool NavigationWorld::BuildFromTriangles(std::span<const Vector3> vertices,
                                         std::span<const int> indices,
                                         const NavMeshBuildSettings& settings,
                                         const std::filesystem::path& cachePath,
                                         const NavMeshProgress& progress,
                                         NavMeshCacheOutcome* outOutcome) {
  // The build takes most of the time; polygons and the crowd the rest.
  constexpr float kBuildShare = 0.85f;
  NavMeshProgress buildProgress;
  NavMeshProgress loadProgress;
  // Joins two reports into one range: build progress 0.5 becomes 0.425 and load progress 0.5
  // becomes 0.925. The lambdas hold references to locals and are used only during this call;
  // without a callback both stay empty and the steps report nothing.
  if (progress) {
    buildProgress = [&](float f) { progress(kBuildShare * f); };
    loadProgress = [&](float f) { progress(kBuildShare + (1.0f - kBuildShare) * f); };
  }
  NavMeshData data;
  std::string error;
  bool ok = false;
  if (cachePath.empty()) {
    ok = NavMeshData::Build(vertices, indices, settings, data, error, buildProgress);
    if (outOutcome) *outOutcome = NavMeshCacheOutcome::BuiltMissing;
  } else {
    ok = NavMeshCache::LoadOrBuild(cachePath, vertices, indices, settings, data, error,
                                   outOutcome, buildProgress);
  }
  if (!ok) {
    // A failed build also drops the previous mesh, so the world does not go on with the ground of
    // other triangles.
    impl_->DestroyMesh();
    log::Error("{}", error);
    return false;
  }
  if (!Load(data, error, loadProgress)) {
    log::Error("{}", error);
    return false;
  }
  return true;
}

void NavigationWorld::ClearNavMesh() { impl_->DestroyMesh(); }

bool NavigationWorld::hasNavMesh() const { return impl_->mesh != nullptr; }

NavMeshStats NavigationWorld::stats() const {
  NavMeshStats s;
  const dtNavMesh* mesh = impl_->mesh;
  if (!mesh) return s;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    // The mesh has a fixed number of tile slots; those without a header are empty.
    if (!tile || !tile->header) continue;
    ++s.tiles;
    s.polygons += tile->header->polyCount;
  }
  return s;
}

// The crowd is created last, so once it exists the mesh, query and tile cache do too. Carving runs
// before the test of `dt`, so obstacle changes still reach the mesh while time stands still. Lost
// agents are put back before speeds are set, so they take part in the same step.
void NavigationWorld::Update(float dt) {
  Impl& m = *impl_;
  if (!m.crowd) return;
  m.UpdateTileCache();
  if (dt <= 0) return;
  m.RecoverLostAgents();
  m.ApplySpeeds();
  m.crowd->update(dt, nullptr);
}

// Both flags are needed: changes may still wait in the slots, or be handed over with tiles yet to
// rebuild. Without a mesh, waiting obstacles keep this false.
bool NavigationWorld::isUpToDate() const { return !impl_->obstacleWork && !impl_->batchInFlight; }

// ---- agents ----

NavAgentId NavigationWorld::AddAgent(const NavAgentSettings& settings, const Vector3& position) {
  Impl& m = *impl_;
  int index = -1;
  for (int i = 0; i < int(m.agents.size()); ++i) {
    if (!m.agents[std::size_t(i)].used) {
      index = i;
      break;
    }
  }
  const std::string name = settings.name.empty() ? std::string("(unnamed)") : std::string(settings.name);
  if (index < 0) {
    log::Error("navigation: no room for agent '{}': all {} agent slots are taken", name,
               m.agents.size());
    return {};
  }
  AgentSlot& a = m.agents[std::size_t(index)];
  // The reset below would set the generation back to 1 and bring old handles to this slot back to
  // life, so it is carried over.
  const std::uint16_t generation = a.generation;
  a = AgentSlot{};
  a.generation = generation;
  a.used = true;
  a.settings = settings;
  // The name is a view of the caller's text, which may not last. The slot keeps its own copy and
  // drops the view.
  a.settings.name = {};
  a.name = name;
  a.position = position;
  if (m.crowd) {
    m.PlaceInCrowd(a);
  } else {
    log::Error("navigation: agent '{}' was created in a scene without a navigation mesh; it "
               "stands still",
               a.name);
  }
  // The handle is valid even without a mesh or a place on it; the agent joins the crowd when a
  // mesh is loaded.
  return NavAgentId{Pack(index, a.generation)};
}

void NavigationWorld::RemoveAgent(NavAgentId agent) {
  AgentSlot* a = Resolve(impl_->agents, agent.value);
  if (!a || !a->used) return;
  if (impl_->crowd && a->crowdIndex >= 0) impl_->crowd->removeAgent(a->crowdIndex);
  a->used = false;
  a->crowdIndex = -1;
  // Moves on at removal, so every copy of the handle is stale at once and not only when the slot
  // is taken again.
  a->generation = NextGeneration(a->generation);
}

bool NavigationWorld::IsValid(NavAgentId agent) const {
  const AgentSlot* a = Resolve(impl_->agents, agent.value);
  return a && a->used;
}

std::size_t NavigationWorld::agentCount() const {
  return std::size_t(std::count_if(impl_->agents.begin(), impl_->agents.end(), [](const AgentSlot& a) { return a.used; }));
}

std::size_t NavigationWorld::crowdAgentCount() const {
  if (!impl_->crowd) return 0;
  std::size_t count = 0;
  for (int i = 0; i < impl_->crowd->getAgentCount(); ++i)
    if (impl_->crowd->getAgent(i)->active) ++count;
  return count;
}

namespace {
// Adds the `used` test that Resolve leaves out, so null stands for a null, stale or never issued
// handle. The accessors below return their defaults on it.
template <class W> auto* LiveAgent(W& world, NavAgentId id) {
  auto* a = Resolve(world.agents, id.value);
  return a && a->used ? a : nullptr;
}
}  // namespace

bool NavigationWorld::isOnNavMesh(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  const dtCrowdAgent* ag = a ? impl_->CrowdAgent(*a) : nullptr;
  return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

NavAgentSettings NavigationWorld::agentSettings(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  return a ? a->settings : NavAgentSettings{};
}

void NavigationWorld::SetAgentSettings(NavAgentId agent, const NavAgentSettings& settings) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return;
  a->settings = settings;
  a->settings.name = {};
  if (impl_->crowd && a->crowdIndex >= 0) {
    // The next Update applies the top speed (it may brake); the rest applies now.
    const dtCrowdAgentParams p = impl_->Params(*a, std::max(0.0f, a->appliedMaxSpeed));
    impl_->crowd->updateAgentParameters(a->crowdIndex, &p);
    a->appliedMaxSpeed = -1;
  }
}

void NavigationWorld::SetSpeed(NavAgentId agent, float metresPerSecond) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  // Storing is enough, because ApplySpeeds compares the speed in every step. Radius and
  // acceleration are not watched there, so their setters go through SetAgentSettings.
  if (a) a->settings.speed = std::max(0.0f, metresPerSecond);
}

void NavigationWorld::SetAcceleration(NavAgentId agent, float metresPerSecondSquared) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return;
  NavAgentSettings s = a->settings;
  s.acceleration = std::max(0.0f, metresPerSecondSquared);
  SetAgentSettings(agent, s);
}

void NavigationWorld::SetStoppingDistance(NavAgentId agent, float metres) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (a) a->settings.stoppingDistance = std::max(0.0f, metres);
}

void NavigationWorld::SetRadius(NavAgentId agent, float metres) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return;
  NavAgentSettings s = a->settings;
  s.radius = std::max(0.0f, metres);
  SetAgentSettings(agent, s);
}

bool NavigationWorld::SetDestination(NavAgentId agent, const Vector3& target) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return false;
  // Recorded before the mesh is checked. With no crowd this returns false, yet PlaceInCrowd
  // requests the path later; until then `destination` reports the target as given.
  a->hasDestination = true;
  a->requested = target;
  a->destination = target;
  if (!impl_->crowd || a->crowdIndex < 0) return false;
  return impl_->RequestTarget(*a);
}

Vector3 NavigationWorld::destination(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  return a && a->hasDestination ? a->destination : Vector3(0);
}

void NavigationWorld::ResetPath(NavAgentId agent) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return;
  a->hasDestination = false;
  if (impl_->crowd && a->crowdIndex >= 0) impl_->crowd->resetMoveTarget(a->crowdIndex);
}

void NavigationWorld::SetStopped(NavAgentId agent, bool stopped) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  // Only a flag: the destination and the path stay, and ApplySpeeds brakes the agent at its normal
  // acceleration.
  if (a) a->stopped = stopped;
}

bool NavigationWorld::isStopped(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  return a && a->stopped;
}

bool NavigationWorld::Warp(NavAgentId agent, const Vector3& position) {
  AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return false;
  // Outside the crowd the position is only noted as the place to start from, and false says the
  // agent is not on a mesh. With a mesh, false means nothing was near and the agent has not moved.
  if (!impl_->crowd || a->crowdIndex < 0) {
    a->position = position;
    return false;
  }
  dtPolyRef ref = 0;
  float pt[3];
  if (!impl_->Nearest(position, ref, pt)) return false;
  impl_->Teleport(*a, ref, pt, false);
  return true;
}

Vector3 NavigationWorld::nextPosition(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return Vector3(0);
  const dtCrowdAgent* ag = impl_->CrowdAgent(*a);
  return ag ? impl_->OnGround(ag->npos) : a->position;
}

void NavigationWorld::SetNextPosition(NavAgentId agent, const Vector3& position) {
  Impl& m = *impl_;
  AgentSlot* a = LiveAgent(m, agent);
  if (!a) return;
  if (!m.crowd || a->crowdIndex < 0) {
    a->position = position;
    return;
  }
  dtPolyRef ref = 0;
  float pt[3];
  if (!m.Nearest(position, ref, pt)) return;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex);
  // An agent that has lost its place has no corridor to move along, so it is set down afresh.
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) {
    m.Teleport(*a, ref, pt, false);
    return;
  }
  // Along the surface when the way is open: the corridor keeps the path.
  constexpr int kMaxVisited = 16;
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  float reached[3];
  const dtStatus st = m.query->moveAlongSurface(ag->corridor.getFirstPoly(), ag->npos, pt,
                                                &m.filter, reached, visited, &visitedCount,
                                                kMaxVisited);
  // The walk along the surface stops at walls. Ending within 0.1 m of the goal, measured flat
  // (0.01 is the square), shows that the way was open, and the corridor can then be moved without
  // planning again. The cached walls belong to the old place and are reset.
  if (dtStatusSucceed(st) && dtVdist2DSqr(reached, pt) < 0.01f &&
      ag->corridor.movePosition(pt, m.query, &m.filter)) {
    dtVcopy(ag->npos, ag->corridor.getPos());
    ag->boundary.reset();
    return;
  }
  // A wall or a gap lies between, so the agent is set down on the other side and plans anew. Its
  // velocity is kept, since the object is taken to be still in motion.
  m.Teleport(*a, ref, pt, true);
}

Vector3 NavigationWorld::velocity(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  const dtCrowdAgent* ag = a ? impl_->CrowdAgent(*a) : nullptr;
  return ag ? nav::ToVector3(ag->vel) : Vector3(0);
}

bool NavigationWorld::hasPath(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  return a && a->hasDestination && Impl::Following(impl_->CrowdAgent(*a));
}

bool NavigationWorld::pathPending(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  const dtCrowdAgent* ag = a ? impl_->CrowdAgent(*a) : nullptr;
  return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

NavPathStatus NavigationWorld::pathStatus(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  const dtCrowdAgent* ag = a ? impl_->CrowdAgent(*a) : nullptr;
  if (!a || !a->hasDestination || !Impl::Following(ag)) return NavPathStatus::Invalid;
  // The corridor ends in the target's polygon only when the path gets there. While a request is
  // pending it may not reach that far yet, which also reads as Partial.
  return ag->corridor.getLastPoly() == ag->targetRef ? NavPathStatus::Complete
                                                     : NavPathStatus::Partial;
}

float NavigationWorld::remainingDistance(NavAgentId agent) const {
  const AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return 0;
  // The first corner is the agent's own position, so corners (0,0,0), (3,0,4) and (3,0,10) on flat
  // ground give 5 + 6 = 11. No path gives no corners and therefore 0, the same as having arrived;
  // hasPath tells the two apart.
  const int n = impl_->Corners(impl_->CrowdAgent(*a));
  const float* c = impl_->cornerScratch.data();
  float d = 0;
  Vector3 previous = n > 0 ? impl_->OnGround(c) : Vector3(0);
  for (int i = 1; i < n; ++i) {
    const Vector3 corner = impl_->OnGround(&c[i * 3]);
    d += glm::length(corner - previous);
    previous = corner;
  }
  return d;
}

void NavigationWorld::PathCorners(NavAgentId agent, std::vector<Vector3>& outCorners) const {
  outCorners.clear();
  const AgentSlot* a = LiveAgent(*impl_, agent);
  if (!a) return;
  const int n = impl_->Corners(impl_->CrowdAgent(*a));
  const float* c = impl_->cornerScratch.data();
  for (int i = 0; i < n; ++i) outCorners.push_back(impl_->OnGround(&c[i * 3]));
}

// ---- obstacles ----

NavObstacleId NavigationWorld::AddObstacle(const NavObstacleSettings& settings) {
  Impl& m = *impl_;
  for (int i = 0; i < int(m.obstacles.size()); ++i) {
    ObstacleSlot& o = m.obstacles[std::size_t(i)];
    // Tests `free()` and not just `live`: a removed obstacle keeps its slot until its removal has
    // been handed to the tile cache, and reusing it earlier would lose that reference.
    if (!o.free()) continue;
    o.live = true;
    o.changed = false;
    o.settings = settings;
    m.obstacleWork = true;
    return NavObstacleId{Pack(i, o.generation)};
  }
  log::Error("navigation: no room for an obstacle at ({}, {}, {}): all {} obstacle slots are "
             "taken",
             settings.center.x, settings.center.y, settings.center.z, m.obstacles.size());
  return {};
}

void NavigationWorld::SetObstacle(NavObstacleId obstacle, const NavObstacleSettings& settings) {
  ObstacleSlot* o = Resolve(impl_->obstacles, obstacle.value);
  if (!o || !o->live) return;
  o->settings = settings;
  // An obstacle not yet in the tile cache needs no replacement, because its waiting add will read
  // these settings.
  o->changed = o->ref != 0;
  impl_->obstacleWork = true;
}

void NavigationWorld::RemoveObstacle(NavObstacleId obstacle) {
  ObstacleSlot* o = Resolve(impl_->obstacles, obstacle.value);
  if (!o || !o->live) return;
  o->live = false;
  o->changed = false;
  o->generation = NextGeneration(o->generation);
  // An obstacle that never reached the tile cache leaves nothing to undo, and its slot is free
  // again already.
  if (o->ref != 0) impl_->obstacleWork = true;
}

bool NavigationWorld::IsValid(NavObstacleId obstacle) const {
  const ObstacleSlot* o = Resolve(impl_->obstacles, obstacle.value);
  return o && o->live;
}

std::size_t NavigationWorld::obstacleCount() const {
  // Counts slots in use, so a removed obstacle is included until its removal has been handed over.
  return std::size_t(
      std::count_if(impl_->obstacles.begin(), impl_->obstacles.end(), [](const ObstacleSlot& o) { return !o.free(); }));
}

std::size_t NavigationWorld::tileCacheObstacleCount() const {
  if (!impl_->tileCache) return 0;
  std::size_t count = 0;
  // The tile cache's count is its capacity, so unused entries have to be left out by their state.
  for (int i = 0; i < impl_->tileCache->getObstacleCount(); ++i)
    if (impl_->tileCache->getObstacle(i)->state != DT_OBSTACLE_EMPTY) ++count;
  return count;
}

bool NavigationWorld::isObstacleCarved(NavObstacleId obstacle) const {
  const ObstacleSlot* o = Resolve(impl_->obstacles, obstacle.value);
  // A changed obstacle does not count as carved although its old shape is still in the mesh. Past
  // this test only the tile cache knows whether all touched tiles are rebuilt, which is when the
  // state becomes processed.
  if (!o || !o->live || o->ref == 0 || o->changed || !impl_->tileCache) return false;
  const dtTileCacheObstacle* ob = impl_->tileCache->getObstacleByRef(o->ref);
  return ob && ob->state == DT_OBSTACLE_PROCESSED;
}

// ---- queries ----

bool NavigationWorld::SamplePosition(const Vector3& position, float maxDistance,
                                     Vector3& outPoint) const {
  const float half[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float pt[3];
  // Written as a negation so that NaN is refused along with zero and negative distances.
  if (!(maxDistance > 0) || !impl_->Nearest(position, half, ref, pt)) return false;
  // The search covers a box, whose corners lie further away than the distance asked for. With 2 m,
  // a point 1.5 m off in both x and z is in the box but 2.12 m away, and is refused. The polygon
  // point is measured, before its height is put on the ground.
  if (dtVdistSqr(pt, nav::Ptr(position)) > maxDistance * maxDistance) return false;
  outPoint = impl_->OnGround(pt);
  return true;
}

NavPathStatus NavigationWorld::FindPath(const Vector3& from, const Vector3& to,
                                        std::vector<Vector3>& outCorners) const {
  outCorners.clear();
  const Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!m.Nearest(from, startRef, start) || !m.Nearest(to, endRef, end)) {
    return NavPathStatus::Invalid;
  }
  int npath = 0;
  dtPolyRef* path = m.pathScratch.data();
  const dtStatus st =
      m.query->findPath(startRef, endRef, start, end, &m.filter, path, &npath, kMaxQueryPath);
  if (dtStatusFailed(st) || npath == 0) return NavPathStatus::Invalid;
  // When the end cannot be reached, Detour returns the path to the polygon that came closest. A
  // path cut off at `kMaxQueryPath` polygons ends early too and is reported the same way.
  const bool partial = path[npath - 1] != endRef;
  if (partial) {
    // End at the reachable point nearest to the requested end.
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(path[npath - 1], end, closest, nullptr)))
      dtVcopy(end, closest);
  }
  int n = 0;
  m.query->findStraightPath(start, end, path, npath, m.cornerScratch.data(), nullptr, nullptr, &n,
                            kMaxCorners);
  for (int i = 0; i < n; ++i) outCorners.push_back(m.OnGround(&m.cornerScratch[std::size_t(i) * 3]));
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

bool NavigationWorld::Raycast(const Vector3& from, const Vector3& to, NavRaycastHit& outHit) const {
  const Impl& m = *impl_;
  dtPolyRef startRef = 0;
  float start[3];
  outHit = {};
  if (!m.Nearest(from, startRef, start)) return false;
  float t = 0;
  float normal[3] = {0, 0, 0};
  int npath = 0;
  const dtStatus st = m.query->raycast(startRef, start, nav::Ptr(to), &m.filter, &t, normal,
                                       m.pathScratch.data(), &npath, kMaxQueryPath);
  // FLT_MAX is Detour's sign that the ray arrived without meeting an edge, so false means a clear
  // way as well as a start off the mesh or a failed query.
  if (dtStatusFailed(st) || t == FLT_MAX) return false;
  float hit[3];
  // `t` is the fraction of the way from the start as placed on the mesh: 0.25 of a 20 m ray is a
  // hit at 5 m. The distance is taken along that straight line, before the position is put on the
  // ground.
  dtVlerp(hit, start, nav::Ptr(to), t);
  outHit.position = m.OnGround(hit);
  outHit.normal = nav::ToVector3(normal);
  outHit.distance = Dist(start, hit);
  return true;
}

}  // namespace tb
