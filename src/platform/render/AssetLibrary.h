#pragma once
// Generated assets by name: meshes, textures and materials that scenes and templates refer to
// ("a generated asset by name"). An asset is either added ready-made or registered as a
// generator that runs on its first lookup, so unused assets cost nothing. Shared assets are
// never changed through the library; renderers that change one work on a copy.
//
// Built in (registered by Instance()): meshes "Cube" (1 m), "Cylinder" (radius 0.5, height 2,
// along y), "Sphere" (radius 0.5), "Quad", "Plane" (10 m), "Wheel"; textures "White", "Grey",
// "Noise", "CamoGreen", "CamoDesert", "CamoWinter", "CamoUrban", "TrackLink", "TerrainDetail",
// "Brick", "RoofTiles", "Checker", "Circle", "Ring", "RoundedRect"; material "Default".
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class AssetLibrary {
 public:
  // The process-wide library (main thread only), with the built-in assets.
  static AssetLibrary& Instance();
  AssetLibrary() = default;

  // Adding under a name that exists replaces the asset (and logs a warning).
  void AddMesh(std::string name, MeshPtr mesh);
  void AddMeshGenerator(std::string name, std::function<MeshPtr()> make);
  void AddTexture(std::string name, TexturePtr texture);
  void AddTextureGenerator(std::string name, std::function<TexturePtr()> make);
  void AddMaterial(std::string name, MaterialPtr material);
  void AddMaterialGenerator(std::string name, std::function<MaterialPtr()> make);

  // Null when there is no asset of that name (the caller reports the error with its context).
  MeshPtr FindMesh(std::string_view name);
  TexturePtr FindTexture(std::string_view name);
  MaterialPtr FindMaterial(std::string_view name);
  bool HasMesh(std::string_view name) const { return meshes_.count(name) > 0; }
  bool HasTexture(std::string_view name) const { return textures_.count(name) > 0; }
  bool HasMaterial(std::string_view name) const { return materials_.count(name) > 0; }
  std::vector<std::string> MeshNames() const;
  std::vector<std::string> TextureNames() const;
  std::vector<std::string> MaterialNames() const;

  // Registers the built-in assets listed above.
  void AddBuiltins();
  // Drops every asset (and registers the built-ins again when asked).
  void Clear(bool keepBuiltins = true);

 private:
  template <class T>
  struct Entry {
    std::shared_ptr<T> asset;
    std::function<std::shared_ptr<T>()> make;
  };
  template <class T>
  static std::shared_ptr<T> Find(std::map<std::string, Entry<T>, std::less<>>& map, std::string_view name,
                                 const char* kind);

  std::map<std::string, Entry<Mesh>, std::less<>> meshes_;
  std::map<std::string, Entry<Texture>, std::less<>> textures_;
  std::map<std::string, Entry<Material>, std::less<>> materials_;
};

}  // namespace tb
