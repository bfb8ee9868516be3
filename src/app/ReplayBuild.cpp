/*
 * Digests the loaded code and the assets into one short string that names the build. The dynamic
 * linker's list of loaded objects goes through Collect, which keeps the program and the libraries
 * Counts accepts, each with the id BuildIdOf finds in its notes. BuildVersion sorts them, adds a
 * checksum per asset file and hashes the whole text once per process.
 */
#include "app/ReplayBuild.h"

#ifndef __EMSCRIPTEN__
#include <elf.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <string_view>
#include <vector>

#include "app/ReplayFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {

#ifndef __EMSCRIPTEN__
struct Module {
  std::string name;
  std::string buildId;  // hex; "none" when the object carries no build id
};

bool Counts(std::string_view base) {
  for (std::string_view prefix : {"libtb_", "libBullet", "libLinearMath", "libRecast", "libDetour"})
    if (base.substr(0, prefix.size()) == prefix) return true;
  return false;
}

// Walks the note segments as mapped in memory, so the id is that of the code running now. A note
// that would reach past its segment ends the walk of that segment.
std::string BuildIdOf(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const unsigned char*>(info.dlpi_addr + ph.p_vaddr);
    const unsigned char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, p, sizeof note);
      const unsigned char* name = p + sizeof note;
      // Name and descriptor are each padded to 4 bytes: a length of 5 takes 8, a length of 4 stays
      // 4.
      const unsigned char* desc = name + ((note.n_namesz + 3) & ~3u);
      const unsigned char* next = desc + ((note.n_descsz + 3) & ~3u);
      if (next > end) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        std::string hex;
        for (unsigned k = 0; k < note.n_descsz; ++k) hex += fmt::format("{:02x}", desc[k]);
        return hex;
      }
      p = next;
    }
  }
  return "none";
}

int Collect(dl_phdr_info* info, size_t, void* data) {
  auto& modules = *static_cast<std::vector<Module>*>(data);
  const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
  // The first entry with an empty name is the program itself.
  const bool program = path.empty() && modules.empty();
  const std::string_view base = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  if (program || (!base.empty() && Counts(base))) modules.push_back({program ? "program" : std::string(base), BuildIdOf(*info)});
  // Any other value would stop dl_iterate_phdr before the remaining libraries.
  return 0;
}
#endif

}  // namespace

const std::string& BuildVersion() {
  static const std::string version = [] {
    std::string all;
#ifdef __EMSCRIPTEN__
    // One WebAssembly module without ELF notes: the browser build counts as one build per
    // version of its assets.
    all += "program=wasm;";
#else
    std::vector<Module> modules;
    dl_iterate_phdr(Collect, &modules);
    // Sorted so that the order of loading does not change the digest.
    std::sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) { return a.name < b.name; });
    for (const Module& m : modules) all += m.name + '=' + m.buildId + ';';
#endif
    // The scenes, templates and data assets are part of what a frame computes too.
    std::vector<std::filesystem::path> assets;
    std::error_code ec;
    const std::filesystem::path root = Paths::AssetsDir();
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      if (it->is_regular_file(ec)) assets.push_back(it->path());
    }
    // Directory iteration has no fixed order; the digest needs one.
    std::sort(assets.begin(), assets.end());
    for (const std::filesystem::path& file : assets) {
      Result<std::string> bytes = ReadTextFile(file);
      // Relative to the root, so the same assets in another place give the same version.
      all += std::filesystem::relative(file, root, ec).generic_string() + '=';
      all += fmt::format("{:016x};", bytes ? ReplayChecksum(*bytes) : 0);
    }
    return fmt::format("tb1-{:016x}", ReplayChecksum(all));
  }();
  return version;
}

}  // namespace tb
