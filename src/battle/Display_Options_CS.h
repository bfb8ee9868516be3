#pragma once
// Display options for saving battery and for the picture: the frame-rate cap (30, 40 or 60 frames
// per second, 40 by default, through Time::SetTargetFrameRate), the render scale (50..100 % of the
// window in each direction for the 3D views, in 5 % steps; the UI stays at full resolution), the
// shadows (off, low = hard, high = as the scene's light authors them; high by default) and, with a
// window, fullscreen or windowed (windowed by default). A change is
// applied at once and written to the key-value store; Start applies the stored values, so one of
// these in every scene re-applies them at each scene start (after the scene's Awake calls, which
// may set a frame rate of their own). The values are application-wide; the fields below are the
// per-scene widgets showing them, each may be absent.
//
// Bind the cap buttons' clicks to "Frame_Rate_Cap" with an int argument (30, 40 or 60), the
// slider's change event to "Render_Scale" with the event's value (percent), the shadow buttons'
// to "Shadows" (0 off, 1 low, 2 high) and the window buttons' to "Fullscreen" (0 or 1).
#include <string_view>

#include "platform/object/Component.h"

namespace tb {

class Image;
class Slider;
class Text;

class Display_Options_CS : public Component {
  TB_COMPONENT(Display_Options_CS, Component)
 public:
  static constexpr std::string_view kFrameRateKey = "Display_Frame_Rate_Cap";
  static constexpr std::string_view kRenderScaleKey = "Display_Render_Scale";  // percent
  static constexpr std::string_view kShadowsKey = "Display_Shadows";           // 0 off, 1 low, 2 high
  static constexpr std::string_view kFullscreenKey = "Display_Fullscreen";     // 0 or 1
  static constexpr int kFrameRateCaps[] = {30, 40, 60};
  static constexpr int kDefaultFrameRateCap = 40;
  static constexpr int kMinRenderScale = 50, kMaxRenderScale = 100, kRenderScaleStep = 5;

  // Per-scene widgets.
  Ref<Image> cap30Image, cap40Image, cap60Image;  // backgrounds of the cap buttons; the chosen one is lit
  Ref<Slider> renderScaleSlider;                   // range 50..100
  Ref<Text> renderScaleText;                       // shows the scale, e.g. "75 %"
  Ref<Image> shadowsOffImage, shadowsLowImage, shadowsHighImage;
  Ref<Image> windowedImage, fullscreenImage;
  Color selectedColor{0.25f, 0.55f, 1.0f, 1.0f};
  Color unselectedColor{0.3f, 0.34f, 0.4f, 0.95f};

  // The stored values (defaults 40 fps and 100 %); values the store holds that are out of
  // range are read as the nearest allowed one.
  static int StoredFrameRateCap();
  static int StoredRenderScale();
  static int StoredShadows();
  static bool StoredFullscreen();
  // Applies the stored values to the frame pacing and the current renderer.
  static void ApplyStored();

  // Stores and applies a cap; anything but 30, 40 or 60 is refused with an error.
  void Frame_Rate_Cap(int framesPerSecond);
  // Stores and applies a scale in percent, snapped to 5 % steps within 50..100.
  void Render_Scale(float percent);
  // Stores and applies the shadows (0..2; others are refused with an error).
  void Shadows(int quality);
  // Stores and applies the window mode (0 windowed, anything else fullscreen).
  void Fullscreen(int on);

  void Start() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void ShowValues(int cap, int scale);
  void ShowChoices();
  bool showing_ = false;  // setting the slider from code must not store again
};

}  // namespace tb
