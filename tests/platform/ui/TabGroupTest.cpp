// A tab group shows exactly its selected page and tints the selected tab, by index or stepping
// with wrap-around; a selection outside the pages changes nothing.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabGroup.h"

namespace tb::test {
namespace {

class Tabs : public UiFixture {};

TEST_F(Tabs, ShowTheSelectedPageAndTintItsTab) {
  GameObject* canvas = MakeCanvas();
  auto* group = canvas->AddComponent<TabGroup>();
  for (int i = 0; i < 3; ++i) {
    group->pages.emplace_back(MakeUi("Page_" + std::to_string(i), canvas));
    group->tabImages.emplace_back(MakeImageBox("Tab_" + std::to_string(i), canvas, 0, 0, 10, 10)->GetComponent<Image>());
  }
  const auto shown = [&] {
    std::string s;
    for (size_t i = 0; i < 3; ++i) {
      const bool active = group->pages[i]->activeSelf();
      const bool tinted = group->tabImages[i]->color() == group->selectedColor;
      EXPECT_EQ(active, tinted) << "page " << i;
      s += active ? '1' : '0';
    }
    return s;
  };
  group->OnEnable();
  EXPECT_EQ(shown(), "100");
  struct Step {
    const char* operation;
    int index;
    const char* expected;
  } steps[] = {{"Select", 2, "001"}, {"Next", 0, "100"}, {"Previous", 0, "001"}, {"Previous", 0, "010"},
               {"Select", 3, "010"}, {"Select", -1, "010"}};
  for (const Step& s : steps) {
    if (std::string(s.operation) == "Select") canvas->SendMessage("Select", s.index);
    else canvas->SendMessage(s.operation);
    EXPECT_EQ(shown(), s.expected) << s.operation << " " << s.index;
  }
}

}  // namespace
}  // namespace tb::test
