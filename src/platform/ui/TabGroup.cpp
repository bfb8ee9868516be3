/*
 * Keeps one index and applies it by switching page objects and tinting tab images. Select and
 * OnEnable settle the index and then call the virtual Show; Next and Previous go through Select.
 */
#include "platform/ui/TabGroup.h"

#include "platform/object/GameObject.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(TabGroup, .messages = {TB_MESSAGE(TabGroup, Select), TB_MESSAGE(TabGroup, Next),
                                           TB_MESSAGE(TabGroup, Previous)})

void TabGroup::VisitFields(FieldVisitor& v) {
  v.Field("pages", pages);
  v.Field("tabImages", tabImages);
  v.Field("normalColor", normalColor);
  v.Field("selectedColor", selectedColor);
  v.Field("selected", selected);
}

void TabGroup::OnEnable() {
  // With no pages this also gives 0, and Show then has no page to switch.
  if (selected < 0 || selected >= count()) selected = 0;
  Show();
}

void TabGroup::Select(int index) {
  if (index < 0 || index >= count()) return;
  selected = index;
  Show();
}

void TabGroup::Next() {
  // Wraps at the end: with three pages, 2 goes to 0.
  if (count() > 0) Select(selected + 1 >= count() ? 0 : selected + 1);
}

void TabGroup::Previous() {
  if (count() > 0) Select(selected <= 0 ? count() - 1 : selected - 1);
}

void TabGroup::Show() {
  for (size_t i = 0; i < pages.size(); ++i)
    if (GameObject* go = pages[i].get()) go->SetActive(int(i) == selected);
  // A separate loop, so the two lists may differ in length.
  for (size_t i = 0; i < tabImages.size(); ++i)
    if (Image* image = tabImages[i].get()) image->SetColor(int(i) == selected ? selectedColor : normalColor);
}

}  // namespace tb
