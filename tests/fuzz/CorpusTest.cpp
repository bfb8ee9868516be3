// Every seed of the fuzz corpora and every input a fuzzer once failed on, replayed through the
// fuzzed entries: the readers take each without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/targets/Targets.h"

namespace tb::fuzz {
namespace {

using Entry = int (*)(const uint8_t*, size_t);

// The folder is looked up under both corpus and regressions and also becomes the test's name
// suffix, so it must be unique and use only letters, digits and underscores.
struct Target {
  const char* folder;
  Entry entry;
};

class CorpusTest : public ::testing::TestWithParam<Target> {};

// Runs the entry on the content of each file directly in the folder and returns how many there
// were. A missing folder counts as 0, so a target without regression inputs passes.
int ReplayFolder(const std::filesystem::path& folder, Entry entry) {
  int count = 0;
  if (!std::filesystem::is_directory(folder)) return 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(file.path().string());
    // An entry returns 0 for rejected input too; a broken promise traps inside it and ends the
    // process.
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++count;
  }
  return count;
}

TEST_P(CorpusTest, SeedsAndRegressionsReadWithoutFault) {
  const std::filesystem::path root(TB_FUZZ_CORPUS);
  const int seeds = ReplayFolder(root / "corpus" / GetParam().folder, GetParam().entry);
  ReplayFolder(root / "regressions" / GetParam().folder, GetParam().entry);
  // Without this minimum a misspelled or empty corpus folder would replay nothing and still pass.
  EXPECT_GE(seeds, 3) << "each target keeps a small seed corpus";
}

INSTANTIATE_TEST_SUITE_P(
    Readers, CorpusTest,
    ::testing::Values(Target{"skin_file", SkinFile}, Target{"language", Language},
                      Target{"layout_setup", LayoutSetup}, Target{"scene", Scene},
                      Target{"input_script", InputScript}, Target{"replay", Replay},
                      Target{"key_value_store", KeyValueStore}, Target{"nav_mesh_cache", NavMeshCache},
                      Target{"scene_index", SceneIndex}, Target{"daily_rewards", DailyRewards},
                      Target{"skin_catalogue", SkinCatalogue}, Target{"input_bindings", InputBindings},
                      Target{"ad_network", AdNetwork}, Target{"advert_units", AdvertUnits},
                      Target{"layout_customizer_settings", LayoutCustomizerSettings},
                      Target{"active_languages", ActiveLanguages}, Target{"wav", Wav}, Target{"font", Font}),
    [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace tb::fuzz
