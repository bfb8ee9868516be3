#pragma once
// The fuzzed readers, one entry each: any bytes in, no crash, no hang, no sanitizer report.
// libFuzzer builds wrap one entry each (FuzzMain.cpp); the corpus test replays the seed corpora
// and the regression inputs through the same entries in every build.
#include <cstddef>
#include <cstdint>

namespace tb::fuzz {

// The skin save file, read as the skin catalogue reads "skinData.txt" at start.
int SkinFile(const uint8_t* data, size_t size);
// The language table as the read-only copy: every lookup of the chosen language.
int Language(const uint8_t* data, size_t size);
// A stored control layout setup; whatever parses must write back and read back equal.
int LayoutSetup(const uint8_t* data, size_t size);
// A scene file, or a template file when the top level has no "objects", built in a fresh world.
int Scene(const uint8_t* data, size_t size);
// An input script.
int InputScript(const uint8_t* data, size_t size);
// A replay file, as given and with its end record's check made right; an accepted one lays
// out its saved files.
int Replay(const uint8_t* data, size_t size);
// A key-value store file opened as the game opens prefs.sqlite, then read and written.
int KeyValueStore(const uint8_t* data, size_t size);
// A navigation mesh cache file, as given and with its checksum made right, loaded and queried.
int NavMeshCache(const uint8_t* data, size_t size);
// The scene index, scenes/index.json.
int SceneIndex(const uint8_t* data, size_t size);
// The data assets (resources/<name>.json), each read by the game's own loader.
int DailyRewards(const uint8_t* data, size_t size);
int SkinCatalogue(const uint8_t* data, size_t size);
int InputBindings(const uint8_t* data, size_t size);
int AdNetwork(const uint8_t* data, size_t size);
int AdvertUnits(const uint8_t* data, size_t size);
int LayoutCustomizerSettings(const uint8_t* data, size_t size);
int ActiveLanguages(const uint8_t* data, size_t size);
// A WAV file's bytes, decoded; a decoded clip is written and read back.
int Wav(const uint8_t* data, size_t size);
// A TrueType font file: loaded, measured, its glyphs rasterised.
int Font(const uint8_t* data, size_t size);

}  // namespace tb::fuzz
