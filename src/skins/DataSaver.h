#pragma once
// Reads and writes the skin save file: one line of compact JSON (SkinsDataJson) followed by a
// line break, UTF-8. Writes replace the file atomically (a temporary file renamed over it), so
// an interrupted save leaves the previous file whole.
#include <cstddef>
#include <string>
#include <string_view>

#include "skins/SkinsData.h"
#include "skins/SkinsDataJson.h"

namespace tb {

class DataSaver {
 public:
  // Larger files are refused when read: the catalogue's file holds one short entry per skin.
  static constexpr size_t kMaxFileBytes = size_t(1) << 20;
  // Nesting of the file is three levels deep (file, container, skin); deeper text is refused.
  static constexpr int kMaxDepth = 8;

  DataSaver() = default;
  explicit DataSaver(std::string path) : filePath(std::move(path)) {}

  std::string filePath;

  // Writes the catalogue: per container its name, each skin's name and ownership, and the worn
  // skin's name ("" when none). Logs the file path; false (with the error logged) when the file
  // could not be written, and the old file stays as it was.
  bool SaveData(const SkinsData& data) const;
  // The same with the file's text already made (FileText).
  bool SaveText(std::string_view text) const;
  // Reads the file whole and parses it. False, with the reason logged and outData left empty,
  // for a missing or unreadable file, an empty file, text that is not valid JSON, text beyond
  // the limits above, or members of the wrong kind.
  bool TryLoad(SkinsDataJson& outData) const;
  // Parses text in the file's form, with the same checks as TryLoad; origin names where the
  // text came from in the logged reason.
  static bool Parse(std::string_view text, std::string_view origin, SkinsDataJson& outData);

  // The file's text for the catalogue: its compact JSON and a line break; empty when the
  // catalogue cannot be written as JSON (logged).
  static std::string FileText(const SkinsData& data);

  // The records SaveData writes for the catalogue.
  static SkinsDataJson ToRecords(const SkinsData& data);
};

}  // namespace tb
