#pragma once
// The shop's model tabs: one page of skin items and one preview model per skinnable model.
// Exactly the selected model's page and preview are shown; the preview turns about the world's
// up axis at turnSpeed degrees per second of real time (it keeps turning while the game is
// paused). While the component is enabled (the shop is open) the objects of hideWhileOpen that
// were shown are hidden; they are shown again when it is disabled, and so are the previews
// hidden. Scene buttons call "Select" (int), "Next" and "Previous" (wrapping).
#include <vector>

#include "platform/ui/TabGroup.h"

namespace tb {

class SkinShopTabs : public TabGroup {
  TB_COMPONENT(SkinShopTabs, TabGroup)
 public:
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Per-scene values: per model (page), in the same order, its preview; the pages, tab images
  // and selection are the tab group's.
  std::vector<Ref<GameObject>> previews;
  float turnSpeed = 30;  // degrees per second
  std::vector<Ref<GameObject>> hideWhileOpen;

 protected:
  void Show() override;

 private:
  // Run-time state: the objects this component hid.
  std::vector<Ref<GameObject>> hidden_;
};

}  // namespace tb
