/*
 * Converts a set of control placements to JSON text and back, and keeps that text in the key-value
 * store. In memory an entry shares its record through a pointer; for storage the records are
 * copied into structs that hold them by value, and loading creates new records that no control
 * shares yet. SaveFor logs a failed conversion instead of reporting it to its caller.
 */
#include "layout_editor/LayoutSetupData.h"

#include <tuple>

#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/SystemInfo.h"

namespace tb {
namespace {

// The stored form: entries hold their records by value.
struct LayoutDataJson {
  std::string Key;
  LayoutRectData Data;
  static constexpr auto Fields() {
    // The quoted names are the member names in the stored JSON, so setups already saved depend on
    // them.
    return std::tuple{JsonField{"Key", &LayoutDataJson::Key}, JsonField{"Data", &LayoutDataJson::Data}};
  }
};
struct LayoutSetupJson {
  std::vector<LayoutDataJson> Layouts;
  static constexpr auto Fields() { return std::tuple{JsonField{"Layouts", &LayoutSetupJson::Layouts}}; }
};

// A stored setup is a few hundred bytes per control.
constexpr JsonLimits kLayoutSetupLimits{.maxBytes = size_t(1) << 20, .maxDepth = 8};

}  // namespace

// The caller gets the entry's own record, not a copy, so writing through the pointer changes this
// setup too.
std::shared_ptr<LayoutRectData> LayoutSetupData::GetDataFor(std::string_view layoutKey) const {
  for (const LayoutData& entry : Layouts)
    if (entry.Key == layoutKey) return entry.Data;
  return nullptr;
}

void LayoutSetupData::AddData(bl_ModifiableLayout& layout) {
  AddData(layout.layoutKey, layout.ThisRectData(), layout.gameObject().path());
}

void LayoutSetupData::AddData(std::string_view layoutKey, std::shared_ptr<LayoutRectData> data, std::string_view owner) {
  if (GetDataFor(layoutKey)) {
    log::Warning("There is a layout with the same key. ({}, key \"{}\")", owner, layoutKey);
    return;
  }
  Layouts.push_back({std::string(layoutKey), std::move(data)});
}

Result<std::string> LayoutSetupData::ToJson() const {
  LayoutSetupJson stored;
  stored.Layouts.reserve(Layouts.size());
  // An entry without a record is written with the default placement, so its key is kept.
  for (const LayoutData& entry : Layouts) stored.Layouts.push_back({entry.Key, entry.Data ? *entry.Data : LayoutRectData{}});
  // The qualifier is needed: inside this class a plain ToJson finds the member function, which
  // hides the free one.
  return tb::ToJson(stored);
}

std::string LayoutSetupData::StorageKey(std::string_view setupKey) {
  return fmt::format("{}.layoutsetup.{}", SystemInfo::ProductName(), setupKey);
}

void LayoutSetupData::SaveFor(std::string_view setupKey, const LayoutSetupData& data) {
  Result<std::string> json = data.ToJson();
  if (!json) {
    log::Error("Layout setup \"{}\" not saved: {}", setupKey, json.error());
    // Leaving before the write keeps whatever setup was stored under this key earlier.
    return;
  }
  KeyValueStore::Instance().SetString(StorageKey(setupKey), *json);
}

std::optional<LayoutSetupData> LayoutSetupData::LoadSetup(std::string_view setupKey) {
  KeyValueStore& store = KeyValueStore::Instance();
  const std::string key = StorageKey(setupKey);
  // A missing key is the normal case before the first save, so it is not logged, unlike unreadable
  // text below.
  if (!store.HasKey(key)) return std::nullopt;
  Result<LayoutSetupData> setup = LoadSetupFromJson(store.GetString(key));
  if (!setup) {
    log::Error("Layout setup under \"{}\" cannot be read, the authored layout stays: {}", key, setup.error());
    return std::nullopt;
  }
  return std::move(*setup);
}

Result<LayoutSetupData> LayoutSetupData::LoadSetupFromJson(std::string_view json) {
  LayoutSetupJson stored;
  if (Result<void> read = FromJson(json, stored, kLayoutSetupLimits); !read) return Failure{read.error()};
  LayoutSetupData setup;
  setup.Layouts.reserve(stored.Layouts.size());
  // Repeated keys in the text are all kept here, but GetDataFor then finds only the first.
  for (LayoutDataJson& entry : stored.Layouts)
    setup.Layouts.push_back({std::move(entry.Key), std::make_shared<LayoutRectData>(entry.Data)});
  return setup;
}

}  // namespace tb
