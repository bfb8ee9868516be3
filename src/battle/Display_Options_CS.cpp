/*
 * Applies four display settings to the running program, keeps them in the key-value store and
 * lights the widgets that show them. Start applies and shows what is stored; each widget message
 * applies its value, stores it and redraws. Stored numbers are brought into the allowed range on
 * reading, so a damaged entry cannot reach the renderer or the frame pacing. The shadow and window
 * buttons are drawn from the store, so their values must be written before ShowChoices runs.
 */
#include "battle/Display_Options_CS.h"

#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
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

// Rounds to the nearest step, then clamps: 72.4 / 5 = 14.48 rounds to 14 and gives 70, 73 gives
// 75, and 42 becomes 40 and is raised to 50. NaN and infinity give 100, because rounding them to
// an integer has no defined result.
int SnapScale(float percent) {
  if (!std::isfinite(percent)) return Display_Options_CS::kMaxRenderScale;
  const float step = float(Display_Options_CS::kRenderScaleStep);
  const int snapped = int(std::lround(percent / step)) * Display_Options_CS::kRenderScaleStep;
  return std::clamp(snapped, Display_Options_CS::kMinRenderScale, Display_Options_CS::kMaxRenderScale);
}

void ApplyCap(int fps) { Time::SetTargetFrameRate(fps); }

void ApplyScale(int percent) {
  // The setting is in percent and the renderer takes a fraction, so 75 becomes 0.75. Without a
  // current render system nothing is applied, but the caller still stores the value.
  if (RenderSystem* render = RenderSystem::Current()) render->renderer().SetRenderScale(percent / 100.0f);
}

void ApplyShadows(int quality) {
  if (RenderSystem* render = RenderSystem::Current()) render->SetShadowQuality(ShadowQuality(quality));
}

void ApplyFullscreen(bool on) {
  // The window is touched only when its mode differs, so the ApplyStored of each scene start does
  // not switch it again.
  if (RenderSystem* render = RenderSystem::Current())
    if (Window* window = render->window(); window && window->fullscreen() != on) window->SetFullscreen(on);
}

}  // namespace

TB_DEFINE_COMPONENT(Display_Options_CS, .messages = {TB_MESSAGE(Display_Options_CS, Frame_Rate_Cap),
                                                     TB_MESSAGE(Display_Options_CS, Render_Scale),
                                                     TB_MESSAGE(Display_Options_CS, Shadows),
                                                     TB_MESSAGE(Display_Options_CS, Fullscreen)})

void Display_Options_CS::VisitFields(FieldVisitor& v) {
  v.Field("cap30Image", cap30Image);
  v.Field("cap40Image", cap40Image);
  v.Field("cap60Image", cap60Image);
  v.Field("renderScaleSlider", renderScaleSlider);
  v.Field("renderScaleText", renderScaleText);
  v.Field("shadowsOffImage", shadowsOffImage);
  v.Field("shadowsLowImage", shadowsLowImage);
  v.Field("shadowsHighImage", shadowsHighImage);
  v.Field("windowedImage", windowedImage);
  v.Field("fullscreenImage", fullscreenImage);
  v.Field("selectedColor", selectedColor);
  v.Field("unselectedColor", unselectedColor);
}

int Display_Options_CS::StoredFrameRateCap() {
  const int stored = KeyValueStore::Instance().GetInt(kFrameRateKey, kDefaultFrameRateCap);
  if (IsCap(stored)) return stored;
  // The nearest allowed cap.
  int best = kDefaultFrameRateCap;
  // Starts from 40 and moves only to a strictly nearer cap, so ties stay at 40: 35 and 50 give 40,
  // while 55 gives 60.
  for (int cap : kFrameRateCaps)
    if (std::abs(cap - stored) < std::abs(best - stored)) best = cap;
  return best;
}

int Display_Options_CS::StoredRenderScale() {
  return SnapScale(float(KeyValueStore::Instance().GetInt(kRenderScaleKey, kMaxRenderScale)));
}

int Display_Options_CS::StoredShadows() {
  // Clamping keeps the later cast to ShadowQuality within 0..2; a stored 7 is read as 2 and -1 as
  // 0.
  return std::clamp(KeyValueStore::Instance().GetInt(kShadowsKey, int(ShadowQuality::High)), 0, 2);
}

bool Display_Options_CS::StoredFullscreen() { return KeyValueStore::Instance().GetInt(kFullscreenKey, 0) != 0; }

void Display_Options_CS::ApplyStored() {
  ApplyCap(StoredFrameRateCap());
  ApplyScale(StoredRenderScale());
  ApplyShadows(StoredShadows());
  ApplyFullscreen(StoredFullscreen());
}

void Display_Options_CS::Start() {
  ApplyStored();
  ShowValues(StoredFrameRateCap(), StoredRenderScale());
}

void Display_Options_CS::Shadows(int quality) {
  if (quality < 0 || quality > 2) {
    log::Error("{}: Display_Options_CS.Shadows: {} is not one of 0 (off), 1 (low), 2 (high)", gameObject().path(), quality);
    return;
  }
  ApplyShadows(quality);
  // Stored before ShowChoices, which reads the quality back from the store to pick the lit button.
  KeyValueStore::Instance().SetInt(kShadowsKey, quality);
  ShowChoices();
}

void Display_Options_CS::Fullscreen(int on) {
  ApplyFullscreen(on != 0);
  // Any non-zero argument is stored as 1.
  KeyValueStore::Instance().SetInt(kFullscreenKey, on != 0 ? 1 : 0);
  ShowChoices();
}

void Display_Options_CS::ShowChoices() {
  const int shadows = StoredShadows();
  const std::pair<Image*, bool> choices[] = {{shadowsOffImage.get(), shadows == 0},
                                             {shadowsLowImage.get(), shadows == 1},
                                             {shadowsHighImage.get(), shadows == 2},
                                             {windowedImage.get(), !StoredFullscreen()},
                                             {fullscreenImage.get(), StoredFullscreen()}};
  for (auto [image, chosen] : choices)
    if (image) image->SetColor(chosen ? selectedColor : unselectedColor);
}

void Display_Options_CS::Frame_Rate_Cap(int fps) {
  if (!IsCap(fps)) {
    log::Error("{}: Display_Options_CS.Frame_Rate_Cap: {} frames per second is not one of 30, 40, 60",
               gameObject().path(), fps);
    return;
  }
  ApplyCap(fps);
  // The fallback -1 is no valid cap, so a first choice is written even when it equals the default
  // of 40; choosing the same cap again writes nothing.
  if (KeyValueStore::Instance().GetInt(kFrameRateKey, -1) != fps) KeyValueStore::Instance().SetInt(kFrameRateKey, fps);
  ShowValues(fps, StoredRenderScale());
}

void Display_Options_CS::Render_Scale(float percent) {
  // Ignores a change event that arrives while ShowValues is moving the slider itself.
  if (showing_) return;
  const int scale = SnapScale(percent);
  ApplyScale(scale);
  // A drag passes many values: only a new step is written.
  if (KeyValueStore::Instance().GetInt(kRenderScaleKey, -1) != scale) KeyValueStore::Instance().SetInt(kRenderScaleKey, scale);
  ShowValues(StoredFrameRateCap(), scale);
}

void Display_Options_CS::ShowValues(int cap, int scale) {
  // Both values are always passed in, so a handler that changes one reads the other from the
  // store.
  const std::pair<Image*, int> buttons[] = {{cap30Image.get(), 30}, {cap40Image.get(), 40}, {cap60Image.get(), 60}};
  for (auto [image, value] : buttons)
    if (image) image->SetColor(value == cap ? selectedColor : unselectedColor);
  if (Slider* slider = renderScaleSlider.get()) {
    showing_ = true;
    // Puts the handle on the snapped value: a drag to 72.4 leaves it at 70.
    slider->SetValueWithoutNotify(float(scale));
    showing_ = false;
  }
  if (Text* text = renderScaleText.get()) text->SetText(fmt::format("{} %", scale));
  ShowChoices();
}

}  // namespace tb
