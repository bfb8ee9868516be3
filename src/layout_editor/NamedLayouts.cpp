/*
 * Keeps several named control layouts for each setup key. A layout is stored as an ordinary setup
 * under a key made from its name, while a separate JSON list records which names exist. Save and
 * Delete change both inside one transaction, so the list and the stored layouts stay in step.
 * SwitchTo loads the layout directly without consulting the list, and failures go back to the
 * caller as a Result.
 */
#include "layout_editor/NamedLayouts.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "layout_editor/LayoutSetupData.h"
#include "layout_editor/bl_LayoutCustomizer.h"
#include "layout_editor/bl_ModifiableLayout.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/CanvasGroup.h"

namespace tb {
namespace {

// Wraps the names in a record so that the text is an object, such as {"Names":["a","b"]}.
struct NameList {
  std::vector<std::string> Names;
  static constexpr auto Fields() { return std::tuple{JsonField{"Names", &NameList::Names}}; }
};

constexpr JsonLimits kNamedLayoutLimits{.maxBytes = size_t(1) << 14, .maxDepth = 4};

std::string NamesKey(std::string_view setupKey) {
  // For the setup key "hud" the list lies under "hud.names" and a layout under "hud.named." plus
  // its name, so even a layout called "names" does not overwrite the list.
  return LayoutSetupData::StorageKey(std::string(setupKey) + ".names");
}

Result<void> StoreNames(std::string_view setupKey, const std::vector<std::string>& names) {
  Result<std::string> json = ToJson(NameList{names});
  if (!json) return Failure{json.error()};
  if (!KeyValueStore::Instance().SetString(NamesKey(setupKey), *json))
    return Fail("the list of layout names under \"{}\" was not written", NamesKey(setupKey));
  return {};
}

}  // namespace

std::string NamedLayouts::SetupKeyFor(std::string_view setupKey, std::string_view name) {
  return fmt::format("{}.named.{}", setupKey, name);
}

Result<void> NamedLayouts::CheckName(std::string_view name) {
  if (name.empty()) return Fail("a layout needs a name");
  // The limit counts bytes, so a letter that takes two bytes in UTF-8 counts twice.
  if (name.size() > kMaxNameBytes) return Fail("the layout name is longer than {} bytes", kMaxNameBytes);
  // The bytes are read as unsigned because UTF-8 bytes from 0x80 up could be negative as plain
  // char and would then fail the test against 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return Fail("the layout name holds a control character");
  return {};
}

std::vector<std::string> NamedLayouts::Names(std::string_view setupKey) {
  KeyValueStore& store = KeyValueStore::Instance();
  const std::string key = NamesKey(setupKey);
  if (!store.HasKey(key)) return {};
  NameList list;
  if (Result<void> read = FromJson(store.GetString(key), list, kNamedLayoutLimits); !read) {
    log::Error("The list of layout names under \"{}\" cannot be read: {}", key, read.error());
    return {};
  }
  // Only names that could have been saved count.
  std::erase_if(list.Names, [](const std::string& n) { return !CheckName(n); });
  return list.Names;
}

Result<void> NamedLayouts::Save(bl_LayoutCustomizer& editor, std::string_view name) {
  if (Result<void> ok = CheckName(name); !ok) return ok;
  std::vector<std::string> names = Names(editor.setupKey);
  const bool known = std::find(names.begin(), names.end(), name) != names.end();
  // Only a new name counts against the limit; saving under a known name replaces that layout even
  // when the list is full.
  if (!known && names.size() >= kMaxLayouts) return Fail("at most {} layouts can be saved", kMaxLayouts);

  // Copies of the records: the named layout must not follow later edits of the controls.
  LayoutSetupData setup;
  for (bl_ModifiableLayout* control : editor.AllLayouts()) {
    // This call comes before the copy, since a copy taken first would miss what it updates in the
    // record.
    control->FetchRectTransform();
    // When two controls share a layoutKey, only the first is saved and AddData logs a warning with
    // the path of the other.
    setup.AddData(control->layoutKey, std::make_shared<LayoutRectData>(*control->ThisRectData()),
                  control->gameObject().path());
  }
  Result<std::string> json = setup.ToJson();
  if (!json) return Failure{json.error()};
  const std::string key = LayoutSetupData::StorageKey(SetupKeyFor(editor.setupKey, name));
  // The layout and the list of names are one step: a crash keeps both or neither.
  KeyValueStore::Transaction saved(KeyValueStore::Instance());
  if (!KeyValueStore::Instance().SetString(key, *json)) return Fail("the layout \"{}\" was not written", name);
  if (!known) {
    names.emplace_back(name);
    // Returning here skips the commit, so the layout written above is not kept without its name in
    // the list.
    if (Result<void> stored = StoreNames(editor.setupKey, names); !stored) return stored;
  }
  if (!saved.Commit()) return Fail("the layout \"{}\" was not written", name);
  return {};
}

Result<void> NamedLayouts::SwitchTo(bl_LayoutCustomizer& editor, std::string_view name) {
  if (Result<void> ok = CheckName(name); !ok) return ok;
  std::optional<LayoutSetupData> setup = LayoutSetupData::LoadSetup(SetupKeyFor(editor.setupKey, name));
  // Nothing has been applied yet at this point, so a failed load leaves the controls as they are.
  if (!setup) return Fail("there is no readable layout named \"{}\"", name);
  for (bl_ModifiableLayout* control : editor.AllLayouts()) {
    const std::shared_ptr<LayoutRectData> data = setup->GetDataFor(control->layoutKey);
    if (!data) {
      // A control the layout does not know, such as one added after it was saved, is reset instead
      // of keeping its place from the layout used before.
      control->ResetToOriginal();
      continue;
    }
    data->Apply(control->ThisRectTransform());
    // Apply leaves opacity out, so it is set separately, and only on controls that allow it.
    if (control->allowModifyOpacity) control->CanvasAlpha()->alpha = data->Opacity;
    control->PositioneMark();
  }
  return {};
}

// Works on the store alone: controls now showing the deleted layout keep their placement.
Result<void> NamedLayouts::Delete(std::string_view setupKey, std::string_view name) {
  if (Result<void> ok = CheckName(name); !ok) return ok;
  std::vector<std::string> names = Names(setupKey);
  const auto it = std::find(names.begin(), names.end(), name);
  // The list decides whether a layout exists, so an unlisted name is refused before the store is
  // touched.
  if (it == names.end()) return Fail("there is no layout named \"{}\"", name);
  names.erase(it);
  KeyValueStore::Transaction deleted(KeyValueStore::Instance());
  KeyValueStore::Instance().DeleteKey(LayoutSetupData::StorageKey(SetupKeyFor(setupKey, name)));
  if (Result<void> stored = StoreNames(setupKey, names); !stored) return stored;
  if (!deleted.Commit()) return Fail("the layout \"{}\" was not deleted", name);
  return {};
}

}  // namespace tb
