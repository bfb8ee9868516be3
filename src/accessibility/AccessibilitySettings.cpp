#include "accessibility/AccessibilitySettings.h"

#include <algorithm>
#include <iterator>

#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {

// Reads and writes three options through the shared key-value store and steps two of them round
// their cycles. Load checks each stored value on its own, so a bad one costs only its own option,
// while Save writes what the struct holds without checking it. The stepping functions store
// nothing; their caller has to save the result.
AccessibilitySettings AccessibilitySettings::Load() {
  const KeyValueStore& store = KeyValueStore::Instance();
  AccessibilitySettings s;
  const int palette = store.GetInt(kPaletteKey, 0);
  // Tested before the cast, because the cast would accept any number: a stored 3 would become a
  // ColorVision that has no name.
  if (palette >= 0 && palette <= 2)
    s.palette = ColorVision(palette);
  else
    log::Warning("Stored {} = {} is not 0, 1 or 2; the palette stays off", kPaletteKey, palette);
  const int size = store.GetInt(kTextSizeKey, 100);
  if (std::find(std::begin(kTextSizes), std::end(kTextSizes), size) != std::end(kTextSizes))
    s.textSizePercent = size;
  else
    log::Warning("Stored {} = {} is not 100, 125 or 150; texts stay at 100 %", kTextSizeKey, size);
  const int contrast = store.GetInt(kHighContrastKey, 0);
  if (contrast == 0 || contrast == 1)
    s.highContrast = contrast == 1;
  else
    log::Warning("Stored {} = {} is not 0 or 1; high contrast stays off", kHighContrastKey, contrast);
  return s;
}

void AccessibilitySettings::Save() const {
  KeyValueStore& store = KeyValueStore::Instance();
  store.SetInt(kPaletteKey, int(palette));
  store.SetInt(kTextSizeKey, textSizePercent);
  store.SetInt(kHighContrastKey, highContrast ? 1 : 0);
}

ColorVision AccessibilitySettings::NextPalette(ColorVision p) { return ColorVision((int(p) + 1) % 3); }

int AccessibilitySettings::NextTextSize(int percent) {
  // 150 is the last entry, so stepping past it wraps to 100; a size outside the list, such as 110,
  // gives 100 too.
  const auto* it = std::find(std::begin(kTextSizes), std::end(kTextSizes), percent);
  if (it == std::end(kTextSizes) || ++it == std::end(kTextSizes)) return kTextSizes[0];
  return *it;
}

}  // namespace tb
