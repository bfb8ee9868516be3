#pragma once
// Per-process folders the targets point the game's paths at: assets/streaming and a data folder
// under the temporary folder, made once, reused by every input and removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "platform/storage/Paths.h"

namespace tb::fuzz {

inline const std::filesystem::path& FuzzRoot() {
  static const std::filesystem::path root = [] {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("tb-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p / "assets" / "streaming");
    std::filesystem::create_directories(p / "data");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(FuzzRoot(), ec);
    });
    return p;
  }();
  return root;
}

// Replaces file with the fuzzed bytes.
inline void WriteFuzzFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Points the assets folder at the per-process one and makes the fuzzed bytes its data asset
// resources/<name>.json, the file the game's loader reads by that name.
inline void WriteFuzzResource(std::string_view name, const uint8_t* data, size_t size) {
  Paths::SetAssetsDir(FuzzRoot() / "assets");
  WriteFuzzFile(FuzzRoot() / "assets" / "resources" / (std::string(name) + ".json"), data, size);
}

}  // namespace tb::fuzz
