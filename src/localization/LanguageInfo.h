#pragma once
// A language of the active list as shown while editing: its display name and system language.
#include <string>

#include "platform/object/FieldVisitor.h"

namespace tb {

struct LanguageInfo {
  std::string name;
  std::string systemLanguage;

  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("systemLanguage", systemLanguage);
  }
};

}  // namespace tb
