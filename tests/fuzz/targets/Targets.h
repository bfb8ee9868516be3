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

}  // namespace tb::fuzz
