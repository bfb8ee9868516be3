#pragma once
// Translates the text label (or the world-space text sign) on its object when it starts: the value of key in the chosen
// language, or, when that is missing or empty, the authored text stays and an error names the
// language, the key, the table and the object.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class LocalizedText : public Component {
  TB_COMPONENT(LocalizedText, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  // Per-scene value: a key of the language table.
  std::string key;

  void Localize();
};

}  // namespace tb
