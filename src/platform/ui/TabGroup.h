#pragma once
// Pages behind a row of tabs: exactly the selected page is shown, and the selected tab's image
// is tinted selectedColor, the others normalColor. Scene buttons call "Select" (int), "Next" and
// "Previous" (both wrap). The selection is kept while the group's object is hidden.
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Image;

class TabGroup : public Component {
  TB_COMPONENT(TabGroup, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;

  // Per-scene values: the pages and, in the same order, their tabs' images (optional).
  // selected is the page shown first; afterwards run-time state (the page shown).
  std::vector<Ref<GameObject>> pages;
  std::vector<Ref<Image>> tabImages;
  Color normalColor{0.26f, 0.3f, 0.35f, 0.97f};
  Color selectedColor{0.2f, 0.45f, 0.75f, 0.97f};
  int selected = 0;

  // Shows page index (ignored outside 0..count-1).
  void Select(int index);
  void Next();
  void Previous();
  int count() const { return int(pages.size()); }

 protected:
  // Shows the selected page and tints the tabs; subclasses show what goes with a page.
  virtual void Show();
};

}  // namespace tb
