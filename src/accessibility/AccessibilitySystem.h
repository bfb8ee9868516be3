#pragma once
// Applies the player's accessibility options (AccessibilitySettings) to the user interface of
// every scene: when a scene has loaded (before its Start pass), at once when the options change
// (Set), and, after each frame's Update, to texts and images added since (effects and popups
// made from templates). Every change is made from the authored values kept in an
// Accessibility_Record_CS on the object, so options can be switched back and forth.
//
// - Palette: the friend and enemy colours of the position markers and the score messages become
//   the palette's pair, and so do the graphics of the kill counter and the tank list coloured as
//   the scene's side colours (the authored colours of its score manager and markers); the armour
//   preview shows good hits in the friend colour and poor ones in the enemy colour. Off keeps the
//   authored colours.
// - Text size: every Text's font size is its authored size x 100, 125 or 150 %.
// - High contrast: texts turn white (side-coloured ones keep their side colour), each gets a
//   thick opaque black outline, and dark panels right behind texts (images without a control
//   with a text among their direct children) turn opaque.
#include "accessibility/AccessibilitySettings.h"
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/World.h"

namespace tb {

class Graphic;

class AccessibilitySystem final : public WorldSystem {
 public:
  struct SideColors {
    Color friendColor;
    Color enemyColor;
  };
  static constexpr Color kBackingColor{0.02f, 0.02f, 0.03f, 1};
  static constexpr Color kOutlineColor{0, 0, 0, 1};
  static constexpr Vector2 kOutlineDistance{2.5f, -2.5f};

  // Adds the system to the world with the stored options.
  static AccessibilitySystem& Install(World& world);
  // The current world's system, or null.
  static AccessibilitySystem* Current();

  const AccessibilitySettings& settings() const { return settings_; }
  // Stores the options and applies them to the current scene at once.
  void Set(const AccessibilitySettings& settings);
  // Applies the options to every text, image, marker and score manager of the world now.
  void Apply();

  // The friend and enemy colours of a palette (for Off: the usual blue and red).
  static SideColors Palette(ColorVision vision);

  std::string_view profileName() const override { return "accessibility"; }
  void OnSceneLoaded(int sceneId) override;
  void OnComponentAdded(Component& component) override;
  void OnAfterUpdate() override;

 private:
  // The scene's authored side colours, each once.
  struct References {
    std::vector<Color> friends, enemies;
  };
  struct Found;
  void Treat(const Found& found, bool onlyNew);
  void Treat(Graphic& graphic, const References& refs);

  AccessibilitySettings settings_;
  References refs_;
  std::vector<Ref<Component>> added_;  // texts, images and colour holders added since the last pass
};

}  // namespace tb
