#pragma once
// The layout editor's look settings, the data asset "LayoutCustomizerSettings" in
// assets/resources:
//   {"markSizeMargin": 10, "markSelectedColor": {"r": 0, "g": 1, "b": 0, "a": 1}}
#include <string_view>
#include <tuple>

#include "platform/json/JsonRecord.h"
#include "platform/math/Types.h"

namespace tb {

struct bl_LayoutCustomizerSettings {
  static constexpr std::string_view kAssetName = "LayoutCustomizerSettings";

  // How much wider and taller than its control an editing mark is (canvas units).
  float markSizeMargin = 10;
  // Tint of the selected mark.
  Color markSelectedColor{0, 1, 0, 1};

  static constexpr auto Fields() {
    return std::tuple{JsonField{"markSizeMargin", &bl_LayoutCustomizerSettings::markSizeMargin},
                      JsonField{"markSelectedColor", &bl_LayoutCustomizerSettings::markSelectedColor}};
  }

  // The asset, loaded on first use and kept; null when it does not exist or cannot be read (the
  // reason is logged once).
  static const bl_LayoutCustomizerSettings* Instance();
  // The settings Instance() gives, or the defaults above without the asset.
  static const bl_LayoutCustomizerSettings& Current();
  // Forgets the loaded asset (tests that change the assets folder).
  static void ResetForTests();
};

}  // namespace tb
