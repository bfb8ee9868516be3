/*
 * Sets up the language state that lookups and the picker rely on. Awake loads the active
 * languages, drops repeats and hands the list to Language each time; while the stored flag is 0,
 * it also picks a language and stores it together with the flag. The picker reads the list in its
 * Start, so this Awake must have run by then.
 */
#include "localization/LanguageConfiguration.h"

#include <algorithm>

#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/SystemInfo.h"

namespace tb {

TB_DEFINE_COMPONENT(LanguageConfiguration)

void LanguageConfiguration::VisitFields(FieldVisitor& v) {
  v.Field("automaticallySelect", automaticallySelect);
  v.Field("defaultLanguage", defaultLanguage);
  v.Field("defaultIndex", defaultIndex);
  v.Field("boxBool", boxBool);
  v.Field("activeLanguagesListVisual", activeLanguagesListVisual);
}

void LanguageConfiguration::Awake() {
  Result<ActiveLanguagesSO> asset = ActiveLanguagesSO::Load();
  if (asset) {
    activeLanguages = std::move(*asset);
  } else {
    log::Error("{}: LanguageConfiguration: {}", gameObject().path(), asset.error());
    // A failed load leaves the list empty but does not stop Awake, so a first run still stores a
    // choice.
    activeLanguages = ActiveLanguagesSO{};
  }
  activeLanguagesList.clear();
  activeLanguagesListVisual.clear();
  for (const std::string& name : activeLanguages.activeLanguagesList) {
    // The first of equal names keeps its place: English, Russian, English becomes English,
    // Russian.
    if (std::find(activeLanguagesList.begin(), activeLanguagesList.end(), name) != activeLanguagesList.end()) continue;
    activeLanguagesList.push_back(name);
    activeLanguagesListVisual.push_back({name, name});
  }
  Language::SetActiveLanguagesList(activeLanguagesList);

  KeyValueStore& store = KeyValueStore::Instance();
  // This return comes after the list is set because the list lives only in memory and is needed in
  // every session, while the choice persists.
  if (store.GetInt(kConfigKey, 0) != 0) return;

  std::string choice;
  if (automaticallySelect) {
    const std::string_view device = SystemInfo::SystemLanguage();
    if (std::find(activeLanguagesList.begin(), activeLanguagesList.end(), device) != activeLanguagesList.end()) {
      choice = device;
      log::Info("Default language is successfully set to {}.", choice);
    } else {
      choice = "English";
      log::Info("Couldn't load system language. Default language is set to English.");
    }
  } else {
    choice = defaultLanguage;
    log::Info("Default language is successfully set to {}.", choice);
  }
  // The language and the flag that it was chosen are one step: a crash keeps both or neither.
  KeyValueStore::Transaction chosen(store);
  Language::SetLanguage(choice);
  store.SetInt(kConfigKey, 1);
  chosen.Commit();
}

}  // namespace tb
