/*
 * Keeps one list of marked fields, filled by the static Registrar objects that the macro creates
 * and read through All and IsMarked.
 */
#include "localization/LocalizationTextAttribute.h"

namespace tb {
namespace {
std::vector<LocalizationTextAttribute>& Marks() {
  // Being local to the function, the list is constructed on first use, so registrars in other
  // source files can run in any order during static initialisation.
  static std::vector<LocalizationTextAttribute> marks;
  return marks;
}
}  // namespace

const std::vector<LocalizationTextAttribute>& LocalizationTextAttribute::All() { return Marks(); }

bool LocalizationTextAttribute::IsMarked(std::string_view className, std::string_view fieldName) {
  for (const auto& m : Marks())
    if (m.className == className && m.fieldName == fieldName) return true;
  return false;
}

LocalizationTextAttribute::Registrar::Registrar(std::string_view className, std::string_view fieldName) {
  // Only views are stored, so the names must outlive the list; the macro passes string literals.
  Marks().push_back({className, fieldName});
}

}  // namespace tb
