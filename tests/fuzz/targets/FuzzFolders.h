#pragma once
// Per-process folders the targets point the game's paths at: assets/streaming and a data folder
// under the temporary folder, made once, reused by every input and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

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

}  // namespace tb::fuzz
