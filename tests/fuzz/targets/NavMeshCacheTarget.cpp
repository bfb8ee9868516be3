#include <cstring>
#include <vector>

#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "platform/navigation/DetourSupport.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb::fuzz {

int NavMeshCache(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  // The file as it is, read by the cache.
  const std::filesystem::path file = FuzzRoot() / "data" / "navmesh" / "fuzz.navmesh";
  WriteFuzzFile(file, data, size);
  NavMeshData mesh;
  std::string error;
  (void)tb::NavMeshCache::Read(file, mesh, error);
  // The same bytes with their checksum made right, as a hostile file would have it: the parts
  // behind the checksum meet the fuzzed content too.
  if (size >= 8) {
    std::vector<std::uint8_t> sealed(data, data + size - 8);
    nav::Hasher hasher;
    hasher.Bytes(sealed.data(), sealed.size());
    const std::uint64_t check = hasher.Finish();
    sealed.resize(sealed.size() + 8);
    std::memcpy(sealed.data() + size - 8, &check, 8);
    if (NavMeshData::Deserialize(sealed, mesh, error)) {
      // A mesh that reads back loads into a world (or fails with a message) and answers queries.
      NavigationWorld world;
      if (world.Load(mesh, error)) {
        const Vector3 mid = (mesh.boundsMin() + mesh.boundsMax()) * 0.5f;
        Vector3 point;
        std::vector<Vector3> corners;
        NavRaycastHit hit;
        (void)world.SamplePosition(mid, 50.0f, point);
        (void)world.FindPath(mesh.boundsMin(), mesh.boundsMax(), corners);
        (void)world.Raycast(mesh.boundsMin(), mid, hit);
        world.Update(0.025f);
      }
    }
  }
  return 0;
}

}  // namespace tb::fuzz
