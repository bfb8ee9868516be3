/*
 * Converts the skin catalogue to plain records and JSON text for saving, and turns saved text back
 * into records. Saving runs from records to text to an atomic file write, and stops at the first
 * step that fails. Loading reads the file under a size limit and hands its text to the parser.
 * Failures are logged where they occur and reach the caller as false or as empty text.
 */
#include "skins/DataSaver.h"

#include <string_view>

#include "platform/json/JsonLimits.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace tb {

SkinsDataJson DataSaver::ToRecords(const SkinsData& data) {
  SkinsDataJson records;
  records.containers.reserve(data.containers.size());
  for (const auto& container : data.containers) {
    // Null containers are left out, so there may be fewer records than containers.
    if (!container) continue;
    SkinsContainerJson& c = records.containers.emplace_back();
    c.containerName = container->containerName;
    c.skins.reserve(container->skins.size());
    for (const Skin& skin : container->skins) c.skins.push_back({skin.skinName, skin.isOpened});
    const Skin* worn = container->CurrentSkin();
    c.currentSkin = worn ? worn->skinName : std::string();
  }
  return records;
}

std::string DataSaver::FileText(const SkinsData& data) {
  Result<std::string> json = ToJson(ToRecords(data));
  if (!json) {
    log::Error("Cannot write the skins as JSON: {}", json.error());
    return {};
  }
  json->push_back('\n');
  return std::move(*json);
}

bool DataSaver::SaveData(const SkinsData& data) const {
  const std::string text = FileText(data);
  // Text made successfully ends in a line break and is never empty, so empty can only mean
  // failure, and the file is then not touched.
  return !text.empty() && SaveText(text);
}

bool DataSaver::SaveText(std::string_view text) const {
  if (Result<void> written = WriteFileAtomic(filePath, text); !written) {
    log::Error("Cannot save the skins: {}", written.error());
    return false;
  }
  log::Info("{}", filePath);
  return true;
}

bool DataSaver::TryLoad(SkinsDataJson& outData) const {
  // Cleared before reading, because a failed read returns without reaching Parse.
  outData = SkinsDataJson{};
  Result<std::string> text = ReadTextFile(filePath, kMaxFileBytes);
  if (!text) {
    log::Error("Cannot load the skins: {}", text.error());
    return false;
  }
  return Parse(*text, filePath, outData);
}

bool DataSaver::Parse(std::string_view text, std::string_view origin, SkinsDataJson& outData) {
  outData = SkinsDataJson{};
  if (StripByteOrderMark(text).find_first_not_of(" \t\r\n") == std::string_view::npos) {
    log::Error("Cannot load the skins: {} is empty", origin);
    return false;
  }
  // Parsed into a local first, so a failure halfway leaves outData empty rather than partly
  // filled.
  SkinsDataJson parsed;
  if (Result<void> read = FromJson(text, parsed, JsonLimits{.maxBytes = kMaxFileBytes, .maxDepth = kMaxDepth}); !read) {
    log::Error("Cannot load the skins from {}: {}", origin, read.error());
    return false;
  }
  outData = std::move(parsed);
  return true;
}

}  // namespace tb
