#pragma once
// Loads the active languages when created and, on the first run (persistent int "config" 0),
// picks the language: the device's system language when it is active and automaticallySelect
// is on (else English), or defaultLanguage. Stores the choice under "lang" and 1 under
// "config", so a later change of the device language has no effect.
#include <string>
#include <string_view>
#include <vector>

#include "localization/ActiveLanguagesSO.h"
#include "localization/LanguageInfo.h"
#include "platform/object/Component.h"

namespace tb {

class LanguageConfiguration : public Component {
  TB_COMPONENT(LanguageConfiguration, Component)
 public:
  static constexpr std::string_view kConfigKey = "config";

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;

  // Per-scene values.
  bool automaticallySelect = true;
  std::string defaultLanguage = "English";
  // Editing display only: the selected default and the shown list.
  int defaultIndex = 0;
  bool boxBool = false;
  std::vector<LanguageInfo> activeLanguagesListVisual;

  // Run-time state: the asset as loaded, and its list without duplicates (first kept).
  ActiveLanguagesSO activeLanguages;
  std::vector<std::string> activeLanguagesList;
};

}  // namespace tb
