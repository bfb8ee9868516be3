#pragma once
// The skin shop: fills in its items once the skin catalogue is loaded, either when the shop is
// enabled (catalogue already loaded) or when the catalogue finishes loading (the master calls
// InitItems on the shop set on it).
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class SkinItem;

class SkinShop : public Component {
  TB_COMPONENT(SkinShop, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;

  // Per-scene value: the items to refresh, in order.
  std::vector<Ref<SkinItem>> itemsInShop;

  // Init on every item, in order (absent ones skipped).
  void InitItems();
};

}  // namespace tb
