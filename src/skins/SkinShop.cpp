/*
 * Runs Init on the listed items, on enabling if the catalogue is already loaded and otherwise when
 * InitItems is called from outside.
 */
#include "skins/SkinShop.h"

#include "skins/SkinItem.h"
#include "skins/SkinMaster.h"

namespace tb {

TB_DEFINE_COMPONENT(SkinShop, .messages = {TB_MESSAGE(SkinShop, InitItems)})

void SkinShop::VisitFields(FieldVisitor& v) { v.Field("itemsInShop", itemsInShop); }

void SkinShop::OnEnable() {
  if (SkinMaster* master = SkinMaster::Instance(); master && master->isLoaded()) InitItems();
}

void SkinShop::InitItems() {
  for (const Ref<SkinItem>& item : itemsInShop)
    if (SkinItem* i = item.get()) i->Init();
}

}  // namespace tb
