/*
 * The stored integer is the only record of the choice: nothing is cached here, and Start and
 * Show_FPS both finish in ShowChoice, which paints the two button images.
 */
#include "battle/FpsCounterOption.h"

#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(FpsCounterOption, .messages = {TB_MESSAGE(FpsCounterOption, Show_FPS)})

void FpsCounterOption::VisitFields(FieldVisitor& v) {
  v.Field("onImage", onImage);
  v.Field("offImage", offImage);
  v.Field("selectedColor", selectedColor);
  v.Field("unselectedColor", unselectedColor);
}

bool FpsCounterOption::Shown() { return KeyValueStore::Instance().GetInt(kStoreKey, 0) != 0; }

void FpsCounterOption::Start() { ShowChoice(Shown()); }

void FpsCounterOption::Show_FPS(bool shown) {
  // Writes only on a change, so choosing the current setting again leaves the store alone while
  // the colours are still repainted.
  if (Shown() != shown) KeyValueStore::Instance().SetInt(kStoreKey, shown ? 1 : 0);
  ShowChoice(shown);
}

void FpsCounterOption::ShowChoice(bool shown) {
  if (Image* image = onImage.get()) image->SetColor(shown ? selectedColor : unselectedColor);
  if (Image* image = offImage.get()) image->SetColor(shown ? unselectedColor : selectedColor);
}

}  // namespace tb
