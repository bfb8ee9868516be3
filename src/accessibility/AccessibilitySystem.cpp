/*
 * Rewrites colours, font sizes and outlines of interface components to suit the current options,
 * working from values recorded on each object at its first treatment. A full pass (Apply) searches
 * the world and rebuilds refs_, the authored side colours; a small pass after Update handles only
 * the components queued in added_. Both collect into a Found and go through the same Treat, which
 * must take the side holders before the graphics, since graphics are recognised by comparing them
 * with refs_. Once an object has its record, later passes read the authored look from there and
 * not from the live component.
 */
#include "accessibility/AccessibilitySystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "accessibility/Accessibility_Record_CS.h"
#include "battle/KillCounter_CS.h"
#include "battle/PosMarker_Control_CS.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Tank_List_CS.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "weapons/Armor_Preview_CS.h"

namespace tb {

struct AccessibilitySystem::Found {
  std::vector<Score_Manager_CS*> scores;
  std::vector<PosMarker_Control_CS*> markers;
  std::vector<Armor_Preview_CS*> previews;
  std::vector<Graphic*> graphics;  // texts and images

  void Add(Component& c);
};

namespace {

// The components the options treat, by kind.
enum class Kind { None, Score, Marker, Preview, Graphic };
Kind KindOf(const Component& c) {
  // A component gets the first kind that matches. Found::Add relies on these class tests for its
  // static casts, so a new kind needs a branch in both places.
  const ClassInfo& cls = c.GetClass();
  if (cls.IsA(Score_Manager_CS::StaticClass())) return Kind::Score;
  if (cls.IsA(PosMarker_Control_CS::StaticClass())) return Kind::Marker;
  if (cls.IsA(Armor_Preview_CS::StaticClass())) return Kind::Preview;
  if (cls.IsA(Text::StaticClass()) || cls.IsA(Image::StaticClass())) return Kind::Graphic;
  return Kind::None;
}

constexpr float kSameColour = 0.04f;  // per channel
constexpr float kDarkLuminance = 0.35f;

bool SameRgb(const Color& a, const Color& b) {
  // Alpha is left out, because side graphics animate theirs. A red of 0.25 matches 0.28 but not
  // 0.30, and all three channels have to agree.
  return std::fabs(a.r - b.r) < kSameColour && std::fabs(a.g - b.g) < kSameColour && std::fabs(a.b - b.b) < kSameColour;
}
Color WithAlpha(const Color& rgb, float a) { return {rgb.r, rgb.g, rgb.b, a}; }
// The Rec. 709 weights add up to 1, so a grey keeps its own value: 0.2 in each channel gives 0.2,
// which counts as dark, and 0.5 does not. Pure blue gives only 0.07.
float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// A panel right behind texts: one of its direct children is a text (a full-screen dim or a pad
// whose texts sit deeper, on its windows and buttons, is not).
bool HoldsText(const GameObject& object) {
  for (const Transform* child : object.transform().children())
    if (child->gameObject().GetComponent<Text>()) return true;
  return false;
}

Accessibility_Record_CS& RecordOf(GameObject& object, bool& outFresh) {
  Accessibility_Record_CS* r = object.GetComponent<Accessibility_Record_CS>();
  // Tells the caller whether the authored values still have to be captured. The record is shared
  // by all treatments of one object, so it may exist already because of another component there.
  outFresh = r == nullptr;
  return r ? *r : *object.AddComponent<Accessibility_Record_CS>();
}

// Score manager and marker fields hold a friend and an enemy colour each.
template <class T> void TreatSideHolder(T& holder, const AccessibilitySettings& s) {
  bool fresh = false;
  Accessibility_Record_CS& r = RecordOf(holder.gameObject(), fresh);
  // Captured once only. On a later pass the holder already shows palette colours, and taking those
  // as the base would lose the authored pair for good.
  if (!r.hasSideColors) {
    r.hasSideColors = true;
    r.baseFriendColor = holder.friendColor;
    r.baseEnemyColor = holder.enemyColor;
  }
  const AccessibilitySystem::SideColors p = AccessibilitySystem::Palette(s.palette);
  const bool on = s.palette != ColorVision::Off;
  // Only red, green and blue are replaced; the alpha is the one the holder has at this moment,
  // with the palette on or off.
  holder.friendColor = WithAlpha(on ? p.friendColor : r.baseFriendColor, holder.friendColor.a);
  holder.enemyColor = WithAlpha(on ? p.enemyColor : r.baseEnemyColor, holder.enemyColor.a);
}

// The armour preview's good and poor colours (green and yellow) become the palette's pair.
void TreatHitColors(Armor_Preview_CS& preview, const AccessibilitySettings& s) {
  bool fresh = false;
  Accessibility_Record_CS& r = RecordOf(preview.gameObject(), fresh);
  if (!r.hasHitColors) {
    r.hasHitColors = true;
    r.baseGoodColor = preview.goodColor;
    r.basePoorColor = preview.poorColor;
  }
  const AccessibilitySystem::SideColors p = AccessibilitySystem::Palette(s.palette);
  const bool on = s.palette != ColorVision::Off;
  // Unlike the side holders, the alpha comes from the record here, so Off puts back the complete
  // authored colour.
  preview.goodColor = on ? WithAlpha(p.friendColor, r.baseGoodColor.a) : r.baseGoodColor;
  preview.poorColor = on ? WithAlpha(p.enemyColor, r.basePoorColor.a) : r.basePoorColor;
}

}  // namespace

void AccessibilitySystem::Found::Add(Component& c) {
  switch (KindOf(c)) {
    case Kind::Score: scores.push_back(static_cast<Score_Manager_CS*>(&c)); break;
    case Kind::Marker: markers.push_back(static_cast<PosMarker_Control_CS*>(&c)); break;
    case Kind::Preview: previews.push_back(static_cast<Armor_Preview_CS*>(&c)); break;
    case Kind::Graphic: graphics.push_back(static_cast<Graphic*>(&c)); break;
    case Kind::None: break;
  }
}

AccessibilitySystem& AccessibilitySystem::Install(World& world) {
  AccessibilitySystem* system = world.AddSystem(std::make_unique<AccessibilitySystem>());
  // Only loads the options. Nothing on screen changes until a scene load, a Set or an Apply.
  system->settings_ = AccessibilitySettings::Load();
  return *system;
}

AccessibilitySystem* AccessibilitySystem::Current() {
  World* world = World::CurrentOrNull();
  return world ? world->GetSystem<AccessibilitySystem>() : nullptr;
}

AccessibilitySystem::SideColors AccessibilitySystem::Palette(ColorVision vision) {
  switch (vision) {
    // Blue and orange: apart on the blue-yellow axis that deuteranopes keep, both bright.
    case ColorVision::Deuteranopia: return {{0.35f, 0.65f, 1.0f, 1}, {1.0f, 0.6f, 0.1f, 1}};
    // Blue and yellow: protanopes lose the reds' brightness, so the enemy colour carries its
    // own (yellow stays bright).
    case ColorVision::Protanopia: return {{0.35f, 0.60f, 1.0f, 1}, {0.94f, 0.89f, 0.26f, 1}};
    // Off lands here as well. The treatments check for Off themselves and use the recorded colours
    // instead of this pair.
    default: return {{0.25f, 0.55f, 1, 1}, {1, 0.3f, 0.22f, 1}};
  }
}

void AccessibilitySystem::Set(const AccessibilitySettings& s) {
  settings_ = s;
  // Saved as well as kept, because OnSceneLoaded reads the store again and would otherwise bring
  // back the old options.
  settings_.Save();
  Apply();
}

void AccessibilitySystem::OnSceneLoaded(int) {
  // Read again so that a change saved while no system was there to take it still comes into force.
  settings_ = AccessibilitySettings::Load();
  Apply();
}

void AccessibilitySystem::OnComponentAdded(Component& c) {
  // Treated after Update, once its fields are set.
  if (KindOf(c) != Kind::None) added_.emplace_back(&c);
}

void AccessibilitySystem::OnAfterUpdate() {
  if (added_.empty()) return;
  Found found;
  // The queue holds Refs because a component may be destroyed between being added and this point;
  // such entries are dropped. The raw pointers in found serve this one pass only.
  for (const Ref<Component>& ref : added_)
    if (Component* c = ref.get(); c && !c->isDestroyed()) found.Add(*c);
  added_.clear();
  Treat(found, true);
}

void AccessibilitySystem::Apply() {
  // The full search below covers whatever was queued, and refs_ is rebuilt from the holders of the
  // present world, so colours of an earlier scene cannot match.
  added_.clear();
  refs_ = {};
  World* world = World::CurrentOrNull();
  if (!world) return;
  Found found{world->FindObjectsOfType<Score_Manager_CS>(true), world->FindObjectsOfType<PosMarker_Control_CS>(true),
              world->FindObjectsOfType<Armor_Preview_CS>(true), {}};
  for (Text* t : world->FindObjectsOfType<Text>(true)) found.graphics.push_back(t);
  for (Image* i : world->FindObjectsOfType<Image>(true)) found.graphics.push_back(i);
  Treat(found, false);
}

void AccessibilitySystem::Treat(const Found& found, bool onlyNew) {
  // Side holders first: the texts and images that follow are matched against their colours.
  const auto holders = [&](const auto& list) {
    for (auto* h : list) {
      // In a small pass, a holder that already has a record, such as one cloned from a treated
      // template, is left as it is.
      if (!onlyNew || !h->template GetComponent<Accessibility_Record_CS>()) TreatSideHolder(*h, settings_);
      if (const auto* r = h->template GetComponent<Accessibility_Record_CS>()) {
        const auto add = [](std::vector<Color>& colors, const Color& c) {
          if (std::none_of(colors.begin(), colors.end(), [&](const Color& o) { return SameRgb(o, c); }))
            colors.push_back(c);
        };
        // Taken from the record, since the holder's own fields may show the palette by now.
        // Near-equal colours are stored once, which keeps the matching lists short.
        add(refs_.friends, r->baseFriendColor);
        add(refs_.enemies, r->baseEnemyColor);
      }
    }
  };
  holders(found.scores);
  holders(found.markers);
  for (Armor_Preview_CS* preview : found.previews) {
    const Accessibility_Record_CS* r = preview->GetComponent<Accessibility_Record_CS>();
    // Asks for hasHitColors and not just for a record, because the object may have got its record
    // from a different treatment.
    if (!onlyNew || !r || !r->hasHitColors) TreatHitColors(*preview, settings_);
  }
  for (Graphic* g : found.graphics)
    if (!onlyNew || !g->GetComponent<Accessibility_Record_CS>()) Treat(*g, refs_);
}

void AccessibilitySystem::Treat(Graphic& g, const References& refs) {
  GameObject& object = g.gameObject();
  if (object.isDestroyed()) return;
  Text* text = dynamic_cast<Text*>(&g);
  bool fresh = false;
  Accessibility_Record_CS& r = RecordOf(object, fresh);
  // The authored look has to be read before anything below changes it. With an existing record
  // this block is skipped, so side and backing are decided once per object.
  if (fresh) {
    r.baseColor = g.color();
    if (text) r.baseFontSize = text->fontSize;
    if (object.GetComponentInParent<KillCounter_CS>() || object.GetComponentInParent<Tank_List_CS>()) {
      const auto matches = [&](const std::vector<Color>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Color& c) { return SameRgb(c, r.baseColor); });
      };
      // Only graphics under a kill counter or a tank list can get a side. Friend colours are tried
      // first, so a colour found in both lists counts as friend; no match leaves -1.
      r.side = matches(refs.friends) ? 0 : matches(refs.enemies) ? 1 : -1;
    }
    // An image with a Selectable is a control and keeps its colour, and a fully transparent image
    // is not turned into a visible panel.
    r.backing = !text && !object.GetComponent<Selectable>() && r.baseColor.a > 0 &&
                Luminance(r.baseColor) < kDarkLuminance && HoldsText(object);
    if (const Outline* o = object.GetComponent<Outline>()) {
      r.hadOutline = true;
      r.baseOutlineColor = o->effectColor;
      r.baseOutlineDistance = o->effectDistance;
    }
  }
  const AccessibilitySettings& s = settings_;

  if (text && r.baseFontSize > 0)
    text->fontSize = std::max(1, int(std::lround(float(r.baseFontSize) * float(s.textSizePercent) / 100.0f)));

  // The colour: the palette's side colour, else high contrast's white text or dark backing,
  // else the authored colour (written only to undo an earlier change).
  Color target = r.baseColor;
  bool authored = true;
  if (r.side >= 0 && s.palette != ColorVision::Off) {
    const SideColors p = Palette(s.palette);
    target = WithAlpha(r.side == 0 ? p.friendColor : p.enemyColor, g.color().a);
    authored = false;
  } else if (s.highContrast && text && r.side < 0) {
    target = WithAlpha(Color(1, 1, 1, 1), g.color().a);
    authored = false;
  } else if (s.highContrast && r.backing) {
    target = kBackingColor;
    authored = false;
  } else if (r.side >= 0) {
    target = WithAlpha(r.baseColor, g.color().a);  // side graphics animate their alpha
  }
  // After an option is switched off, colorTouched allows one last write of the authored colour and
  // is then cleared. From then on the graphic is left alone, so colours set by other code are not
  // overwritten on every pass.
  if (!authored || r.colorTouched) {
    g.SetColor(target);
    r.colorTouched = !authored;
  }

  if (!text) return;
  Outline* outline = object.GetComponent<Outline>();
  if (s.highContrast) {
    if (!outline) {
      outline = object.AddComponent<Outline>();
      // Remembers that this outline is ours, so switching high contrast off removes it; an
      // authored outline gets its recorded colour and distance back instead.
      r.addedOutline = true;
    }
    outline->effectColor = kOutlineColor;
    outline->effectDistance = kOutlineDistance;
    outline->useGraphicAlpha = true;
  } else if (outline && r.addedOutline) {
    Destroy(outline);
    r.addedOutline = false;
  } else if (outline && r.hadOutline) {
    outline->effectColor = r.baseOutlineColor;
    outline->effectDistance = r.baseOutlineDistance;
  }
}

}  // namespace tb
