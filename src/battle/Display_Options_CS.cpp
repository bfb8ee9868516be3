/*
 * Keeps the frame-rate cap and the render scale in step between the key-value store, the running
 * engine and the widgets. A change from a widget is checked or snapped, applied, stored if it
 * differs, and then shown. At start the path runs the other way, from the store to the engine and
 * the widgets.
 */
#include "battle/Display_Options_CS.h"

#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tb {

namespace {

bool IsCap(int fps) { return std::ranges::find(Display_Options_CS::kFrameRateCaps, fps) != std::end(Display_Options_CS::kFrameRateCaps); }

// Rounds to the nearest step, then clamps: 73 / 5 = 14.6 rounds to 15 and gives 75, while 42 snaps
// to 40 and is raised to 50. Infinity and NaN give the full 100, as they cannot be rounded.
int SnapScale(float percent) {
  if (!std::isfinite(percent)) return Display_Options_CS::kMaxRenderScale;
  const float step = float(Display_Options_CS::kRenderScaleStep);
  const int snapped = int(std::lround(percent / step)) * Display_Options_CS::kRenderScaleStep;
  return std::clamp(snapped, Display_Options_CS::kMinRenderScale, Display_Options_CS::kMaxRenderScale);
}

void ApplyCap(int fps) { Time::SetTargetFrameRate(fps); }

void ApplyScale(int percent) {
  // The renderer takes a fraction, so 75 becomes 0.75. Without a render system nothing is applied.
  if (RenderSystem* render = RenderSystem::Current()) render->renderer().SetRenderScale(percent / 100.0f);
}

}  // namespace

TB_DEFINE_COMPONENT(Display_Options_CS, .messages = {TB_MESSAGE(Display_Options_CS, Frame_Rate_Cap),
                                                     TB_MESSAGE(Display_Options_CS, Render_Scale)})

void Display_Options_CS::VisitFields(FieldVisitor& v) {
  v.Field("cap30Image", cap30Image);
  v.Field("cap40Image", cap40Image);
  v.Field("cap60Image", cap60Image);
  v.Field("renderScaleSlider", renderScaleSlider);
  v.Field("renderScaleText", renderScaleText);
  v.Field("selectedColor", selectedColor);
  v.Field("unselectedColor", unselectedColor);
}

int Display_Options_CS::StoredFrameRateCap() {
  const int stored = KeyValueStore::Instance().GetInt(kFrameRateKey, kDefaultFrameRateCap);
  if (IsCap(stored)) return stored;
  // The nearest allowed cap.
  int best = kDefaultFrameRateCap;
  // The search starts from the default and needs a strictly smaller distance, so ties stay at 40:
  // a stored 35 or 50 reads as 40, while 100 reads as 60.
  for (int cap : kFrameRateCaps)
    if (std::abs(cap - stored) < std::abs(best - stored)) best = cap;
  return best;
}

int Display_Options_CS::StoredRenderScale() {
  return SnapScale(float(KeyValueStore::Instance().GetInt(kRenderScaleKey, kMaxRenderScale)));
}

void Display_Options_CS::ApplyStored() {
  ApplyCap(StoredFrameRateCap());
  ApplyScale(StoredRenderScale());
}

void Display_Options_CS::Start() {
  ApplyStored();
  ShowValues(StoredFrameRateCap(), StoredRenderScale());
}

void Display_Options_CS::Frame_Rate_Cap(int fps) {
  if (!IsCap(fps)) {
    log::Error("{}: Display_Options_CS.Frame_Rate_Cap: {} frames per second is not one of 30, 40, 60",
               gameObject().path(), fps);
    return;
  }
  ApplyCap(fps);
  // The fallback of -1 is no valid cap, so a first choice of 40 is written even though it equals
  // the default.
  if (KeyValueStore::Instance().GetInt(kFrameRateKey, -1) != fps) KeyValueStore::Instance().SetInt(kFrameRateKey, fps);
  ShowValues(fps, StoredRenderScale());
}

void Display_Options_CS::Render_Scale(float percent) {
  // Ignores a change event that arrives while ShowValues is setting the slider.
  if (showing_) return;
  const int scale = SnapScale(percent);
  ApplyScale(scale);
  // A drag passes many values: only a new step is written.
  if (KeyValueStore::Instance().GetInt(kRenderScaleKey, -1) != scale) KeyValueStore::Instance().SetInt(kRenderScaleKey, scale);
  // The slider is set to the snapped value, so a drag to 73 jumps to 75.
  ShowValues(StoredFrameRateCap(), scale);
}

void Display_Options_CS::ShowValues(int cap, int scale) {
  const std::pair<Image*, int> buttons[] = {{cap30Image.get(), 30}, {cap40Image.get(), 40}, {cap60Image.get(), 60}};
  // Lights the button whose value equals cap and dims the others; absent widgets are skipped.
  for (auto [image, value] : buttons)
    if (image) image->SetColor(value == cap ? selectedColor : unselectedColor);
  if (Slider* slider = renderScaleSlider.get()) {
    showing_ = true;
    slider->SetValueWithoutNotify(float(scale));
    showing_ = false;
  }
  if (Text* text = renderScaleText.get()) text->SetText(fmt::format("{} %", scale));
}

}  // namespace tb
