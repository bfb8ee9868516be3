#pragma once
// A saved set of control placements keyed by the controls' layoutKey, and where such sets are
// stored: one string per setup in the persistent key-value store under
// SystemInfo::ProductName() + ".layoutsetup." + setup key, holding compact JSON:
//   {"Layouts":[{"Key":"fire","Data":{"AnchorPosition":{"x":..,"y":..},...,"Opacity":1}}]}
// Entries share their records with the controls they were taken from (AddData keeps the very
// record, not a copy).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout_editor/LayoutRectData.h"
#include "platform/json/Result.h"

namespace tb {

class bl_ModifiableLayout;

class LayoutSetupData {
 public:
  struct LayoutData {
    std::string Key;
    std::shared_ptr<LayoutRectData> Data;
  };

  std::vector<LayoutData> Layouts;

  // Data of the first entry with that key; null when there is none.
  std::shared_ptr<LayoutRectData> GetDataFor(std::string_view layoutKey) const;
  // Appends the layout's layoutKey with its ThisRectData. An existing key adds nothing and logs
  // the warning "There is a layout with the same key." naming the layout.
  void AddData(bl_ModifiableLayout& layout);
  // The same for a key and record; owner names the control in the warning.
  void AddData(std::string_view layoutKey, std::shared_ptr<LayoutRectData> data, std::string_view owner);

  // Compact JSON of the setup.
  Result<std::string> ToJson() const;

  // The store's key for a setup key.
  static std::string StorageKey(std::string_view setupKey);
  // Stores the JSON of data under the storage key of setupKey.
  static void SaveFor(std::string_view setupKey, const LayoutSetupData& data);
  // Null when the storage key is absent; a stored value that cannot be parsed logs an error
  // naming the key and also yields null.
  static std::optional<LayoutSetupData> LoadSetup(std::string_view setupKey);
  static Result<LayoutSetupData> LoadSetupFromJson(std::string_view json);
};

}  // namespace tb
