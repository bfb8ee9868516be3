/*
 * Holds assets by name in three maps, one per asset type, and makes them on demand. The Add
 * functions go through Put, which stores either a finished asset or a generator, and the typed
 * lookups go through Find, which runs a generator the first time its name is asked for and keeps
 * the result for later calls. A lookup can therefore change the library, and nothing here locks.
 * The process-wide instance starts out with generators only, so creating it builds no mesh,
 * texture or material.
 */
#include "platform/render/AssetLibrary.h"

#include "platform/log/Log.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace tb {

// The library is filled as a local before the static is initialised from it, so callers never see
// it half registered. AddBuiltins must not call Instance(), since that would re-enter the static's
// own initialisation.
AssetLibrary& AssetLibrary::Instance() {
  static AssetLibrary library = [] {
    AssetLibrary l;
    l.AddBuiltins();
    return l;
  }();
  return library;
}

namespace {
// The whole entry is replaced, so an old asset cannot survive beside a new generator. Code that
// already holds the old shared pointer keeps the old asset; only later lookups see the new one.
template <class Map, class E>
void Put(Map& map, std::string name, E entry, const char* kind) {
  auto it = map.find(name);
  if (it != map.end()) {
    log::Warning("Asset library: {} '{}' replaced", kind, name);
    it->second = std::move(entry);
  } else {
    map.emplace(std::move(name), std::move(entry));
  }
}
// Names come out in the map's sorted order, not in the order they were added.
template <class Map>
std::vector<std::string> Names(const Map& map) {
  std::vector<std::string> names;
  for (const auto& [name, e] : map) names.push_back(name);
  return names;
}
}  // namespace

template <class T>
std::shared_ptr<T> AssetLibrary::Find(std::map<std::string, Entry<T>, std::less<>>& map, std::string_view name,
                                      const char* kind) {
  // The maps' transparent comparator lets a string_view be looked up without building a
  // std::string.
  auto it = map.find(name);
  if (it == map.end()) return nullptr;
  Entry<T>& e = it->second;
  // A generator that returns null leaves the entry empty, so the next lookup runs it and logs
  // again. An entry with neither asset nor generator, such as a null mesh passed to AddMesh,
  // returns null without logging, although HasMesh reports true for it. The reference e stays
  // valid if the generator adds other names to the map, but it would not survive a Clear.
  if (!e.asset && e.make) {
    e.asset = e.make();
    if (!e.asset) log::Error("Asset library: the generator of {} '{}' made nothing", kind, name);
  }
  return e.asset;
}

void AssetLibrary::AddMesh(std::string name, MeshPtr mesh) { Put(meshes_, std::move(name), Entry<Mesh>{std::move(mesh), {}}, "mesh"); }
void AssetLibrary::AddMeshGenerator(std::string name, std::function<MeshPtr()> make) {
  Put(meshes_, std::move(name), Entry<Mesh>{nullptr, std::move(make)}, "mesh");
}
void AssetLibrary::AddTexture(std::string name, TexturePtr texture) {
  Put(textures_, std::move(name), Entry<Texture>{std::move(texture), {}}, "texture");
}
void AssetLibrary::AddTextureGenerator(std::string name, std::function<TexturePtr()> make) {
  Put(textures_, std::move(name), Entry<Texture>{nullptr, std::move(make)}, "texture");
}
void AssetLibrary::AddMaterial(std::string name, MaterialPtr material) {
  Put(materials_, std::move(name), Entry<Material>{std::move(material), {}}, "material");
}
void AssetLibrary::AddMaterialGenerator(std::string name, std::function<MaterialPtr()> make) {
  Put(materials_, std::move(name), Entry<Material>{nullptr, std::move(make)}, "material");
}

MeshPtr AssetLibrary::FindMesh(std::string_view name) { return Find(meshes_, name, "mesh"); }
TexturePtr AssetLibrary::FindTexture(std::string_view name) { return Find(textures_, name, "texture"); }
MaterialPtr AssetLibrary::FindMaterial(std::string_view name) { return Find(materials_, name, "material"); }
std::vector<std::string> AssetLibrary::MeshNames() const { return Names(meshes_); }
std::vector<std::string> AssetLibrary::TextureNames() const { return Names(textures_); }
std::vector<std::string> AssetLibrary::MaterialNames() const { return Names(materials_); }

// The lambdas run at lookup, not here. Calling this while the names are still present replaces
// each one with a warning and forgets the assets already generated for them.
void AssetLibrary::AddBuiltins() {
  AddMeshGenerator("Cube", [] { return MakeBox({}, "Cube"); });
  AddMeshGenerator("Cylinder", [] { return MakeCylinder({}, "Cylinder"); });
  AddMeshGenerator("Sphere", [] { return MakeSphere({}, "Sphere"); });
  AddMeshGenerator("Quad", [] { return MakeQuad(1, 1, "Quad"); });
  AddMeshGenerator("Plane", [] { return MakePlane(10, 10, "Plane"); });
  AddMeshGenerator("Wheel", [] { return MakeWheel({}, "Wheel"); });
  AddTextureGenerator("White", [] { return MakeSolidTexture(Color::White(), 1, "White"); });
  AddTextureGenerator("Grey", [] { return MakeSolidTexture({0.5f, 0.5f, 0.5f, 1}, 1, "Grey"); });
  AddTextureGenerator("Noise", [] { return MakeNoiseTexture({}, "Noise"); });
  AddTextureGenerator("CamoGreen", [] { return MakeCamouflageTexture(CamoPattern::Green); });
  AddTextureGenerator("CamoDesert", [] { return MakeCamouflageTexture(CamoPattern::Desert); });
  AddTextureGenerator("CamoWinter", [] { return MakeCamouflageTexture(CamoPattern::Winter); });
  AddTextureGenerator("CamoUrban", [] { return MakeCamouflageTexture(CamoPattern::Urban); });
  AddTextureGenerator("TrackLink", [] { return MakeTrackLinkTexture(); });
  AddTextureGenerator("TerrainDetail", [] { return MakeTerrainDetailTexture(); });
  AddTextureGenerator("Brick", [] { return MakeBrickTexture(); });
  AddTextureGenerator("RoofTiles", [] { return MakeRoofTileTexture(); });
  AddTextureGenerator("Checker", [] { return MakeCheckerTexture(Color::White(), {0.6f, 0.6f, 0.6f, 1}); });
  AddTextureGenerator("Circle", [] { return MakeCircleTexture(); });
  AddTextureGenerator("Ring", [] { return MakeRingTexture(); });
  AddTextureGenerator("Puff", [] { return MakePuffTexture(); });
  AddTextureGenerator("Glow", [] { return MakeGlowTexture(); });
  AddTextureGenerator("RoundedRect", [] { return MakeRoundedRectTexture(); });
  AddMaterialGenerator("Default", [] { return std::make_shared<Material>("Default"); });
}

// The maps are emptied first so that registering the built-ins again meets no duplicates and logs
// no warnings. Assets still in use live on through their shared pointers, but a later lookup of
// the same built-in makes a new object, so the two pointers differ.
void AssetLibrary::Clear(bool keepBuiltins) {
  meshes_.clear();
  textures_.clear();
  materials_.clear();
  if (keepBuiltins) AddBuiltins();
}

}  // namespace tb
