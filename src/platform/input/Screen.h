#pragma once
// The screen the game draws on, in pixels. Windowed runs follow the window's drawable size (the
// input system reports resizes); headless runs keep a virtual screen of the size they set.
namespace tb {

class Screen {
 public:
  static int width();
  static int height();
  // Sets the (virtual) screen size; sizes below 1 become 1.
  static void SetSize(int width, int height);
  // Dots per inch of the display (96 when unknown or headless).
  static float dpi();
  static void SetDpi(float dpi);
};

}  // namespace tb
