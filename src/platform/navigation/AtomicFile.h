#pragma once
// Internal to platform/navigation: whole-file reads, and writes that never leave half a file
// (temporary file in the same folder, fsync, rename over the old one, fsync the folder).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tb::nav {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& outBytes,
                   std::string& outError);
// Creates missing parent folders.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string& outError);

}  // namespace tb::nav
