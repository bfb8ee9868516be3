#pragma once
// Marks a string field of a component class as a key of the language table, so editing tools can
// offer the table's keys for it (Language::GetAllKeys). It has no effect at run time.
//
//   // in the class's source file:
//   TB_LOCALIZATION_TEXT(LocalizedText, "key")
#include <string_view>
#include <vector>

namespace tb {

struct LocalizationTextAttribute {
  std::string_view className;
  std::string_view fieldName;

  // Every marked field, in registration order.
  static const std::vector<LocalizationTextAttribute>& All();
  static bool IsMarked(std::string_view className, std::string_view fieldName);

  struct Registrar {
    Registrar(std::string_view className, std::string_view fieldName);
  };
};

#define TB_LOCALIZATION_TEXT_CAT2(a, b) a##b
#define TB_LOCALIZATION_TEXT_CAT(a, b) TB_LOCALIZATION_TEXT_CAT2(a, b)
#define TB_LOCALIZATION_TEXT(Class, field)                                                            \
  static const ::tb::LocalizationTextAttribute::Registrar TB_LOCALIZATION_TEXT_CAT(tb_localized_, __LINE__)( \
      #Class, field);

}  // namespace tb
