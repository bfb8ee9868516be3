#pragma once
// The player's accessibility options, kept in the persistent key-value store:
//   "accessibility.palette"      int, 0 off, 1 deuteranopia, 2 protanopia
//   "accessibility.textSize"     int, percent: 100, 125 or 150
//   "accessibility.highContrast" int, 0 or 1
// A stored value out of range reads as the default (logged once per load).
#include <string_view>

namespace tb {

enum class ColorVision { Off = 0, Deuteranopia = 1, Protanopia = 2 };

struct AccessibilitySettings {
  static constexpr std::string_view kPaletteKey = "accessibility.palette";
  static constexpr std::string_view kTextSizeKey = "accessibility.textSize";
  static constexpr std::string_view kHighContrastKey = "accessibility.highContrast";
  static constexpr int kTextSizes[] = {100, 125, 150};

  ColorVision palette = ColorVision::Off;
  int textSizePercent = 100;
  bool highContrast = false;

  bool operator==(const AccessibilitySettings&) const = default;

  // The stored options (defaults for absent or bad values).
  static AccessibilitySettings Load();
  // Writes all three values.
  void Save() const;

  // The next palette / text size in the cycle the options offer (off -> deuteranopia ->
  // protanopia -> off; 100 -> 125 -> 150 -> 100).
  static ColorVision NextPalette(ColorVision p);
  static int NextTextSize(int percent);
};

}  // namespace tb
