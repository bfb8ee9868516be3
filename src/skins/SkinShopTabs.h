#pragma once
// The shop's model tabs: one page of skin items and one preview model per skinnable model.
// Exactly the selected model's page and preview are shown; the preview turns about the world's
// up axis at turnSpeed degrees per second of real time (it keeps turning while the game is
// paused). While the component is enabled (the shop is open) the objects of hideWhileOpen that
// were shown are hidden; they are shown again when it is disabled, and so are the previews
// hidden. Scene buttons call "Select" (int), "Next" and "Previous" (wrapping).
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Image;

class SkinShopTabs : public Component {
  TB_COMPONENT(SkinShopTabs, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Per-scene values: per model, in the same order, its page, its preview and its tab's image
  // (tinted selectedColor when selected, else normalColor; optional). selected is the model
  // shown first; afterwards run-time state (the model shown), kept while the shop is closed.
  std::vector<Ref<GameObject>> pages;
  std::vector<Ref<GameObject>> previews;
  std::vector<Ref<Image>> tabImages;
  Color normalColor{0.26f, 0.3f, 0.35f, 0.97f};
  Color selectedColor{0.2f, 0.45f, 0.75f, 0.97f};
  int selected = 0;
  float turnSpeed = 30;  // degrees per second
  std::vector<Ref<GameObject>> hideWhileOpen;

  // Shows model index (ignored outside 0..count-1, count being the number of pages).
  void Select(int index);
  void Next();
  void Previous();

 private:
  void Show();
  int Count() const { return int(pages.size()); }

  // Run-time state: the objects this component hid.
  std::vector<Ref<GameObject>> hidden_;
};

}  // namespace tb
