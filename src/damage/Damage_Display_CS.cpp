/*
 * Shows a tank's remaining durability as a fading text that follows its hull on the screen.
 * Get_Damage writes the text and starts the routine Display, which calls Place each frame to
 * project the hull and then sets the fade. Place in turn uses KeepClear to push the text below
 * panels it would cover. Several routines can overlap after quick hits; the shared counter
 * displayingID lets the newest one win.
 */
#include "damage/Damage_Display_CS.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraMath.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(Damage_Display_CS, .routines = {TB_ROUTINE(Damage_Display_CS, Display)})

namespace {
// Screen depth of placed texts, and the screen height of the player's text when its hull is
// behind the camera (pixels from the bottom).
constexpr float kScreenDepth = 128;
constexpr float kBehindCameraHeight = 100;

// Screen rectangle of a widget on an overlay canvas (whose world space is pixels).
Rect ScreenRect(const Transform& node) {
  const auto* rect = dynamic_cast<const RectTransform*>(&node);
  if (!rect) return {};
  Vector3 c[4];
  rect->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal opposites, so their difference gives width and height.
  return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// The panel with its shown children (a table reaches down to its last row).
Rect ShownRect(const Transform& panel) {
  Rect r = ScreenRect(panel);
  for (int i = 0; i < panel.childCount(); ++i) {
    const Transform* child = panel.GetChild(i);
    if (!child->gameObject().activeInHierarchy()) continue;
    const Rect c = ScreenRect(*child);
    if (c.width <= 0 || c.height <= 0) continue;
    const float x = std::min(r.x, c.x), y = std::min(r.y, c.y);
    r = Rect{x, y, std::max(r.xMax(), c.xMax()) - x, std::max(r.yMax(), c.yMax()) - y};
  }
  return r;
}

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
}  // namespace

void Damage_Display_CS::VisitFields(FieldVisitor& v) {
  v.Field("offset", offset);
  v.Field("time", time);
  v.Field("zoomScale", zoomScale);
  v.Field("keepClearOf", keepClearOf);
}

void Damage_Display_CS::KeepClear(Transform& node) {
  if (!panelsFound_) {
    // Set before the search, so paths are looked up once; a panel not found now is not searched
    // for again.
    panelsFound_ = true;
    for (const std::string& path : keepClearOf)
      if (GameObject* panel = GameObject::Find(path)) panels_.emplace_back(panel);
  }
  for (const Ref<GameObject>& ref : panels_) {
    const GameObject* panel = ref.get();
    if (!panel || !panel->activeInHierarchy()) continue;
    const Rect text = ScreenRect(node), clear = ShownRect(panel->transform());
    if (!Overlap(text, clear)) continue;
    const Vector3 p = node.position();
    // Puts the text's top edge 2 pixels below the panel: with the top at 530 and the panel's
    // bottom at 500, it moves down by 32 to 498.
    node.SetPosition({p.x, p.y - (text.yMax() - clear.y) - 2, p.z});
  }
}

// Called from both Start and Get_Damage, so a hit reported before Start still finds its text.
void Damage_Display_CS::TakeParts() {
  if (!thisTransform) thisTransform = &transform();
  if (!thisText) thisText = GetComponent<Text>();
}

void Damage_Display_CS::Start() {
  TakeParts();
  if (Text* text = thisText.get()) text->SetEnabled(false);
}

std::string Damage_Display_CS::Format(float durability, float initialDurability) {
  // Rounded up so that a tank with 0.2 points left reads 1 and not 0.
  return fmt::format("{}/{}", std::ceil(durability), initialDurability);
}

void Damage_Display_CS::Get_Damage(float durability, float initialDurability) {
  TakeParts();
  if (Text* text = thisText.get()) text->SetText(Format(durability, initialDurability));
  StartRoutine(Display());
}

Routine Damage_Display_CS::Display() {
  // After two quick hits the ids are 1 and 2; the first routine sees 1 < 2 and ends without hiding
  // the text the second is using.
  const int id = ++displayingID;
  Text* text = thisText.get();
  const Color base = text ? text->color() : Color::White();
  float clock = 0;
  while (clock < time) {
    if (id < displayingID) co_return;  // a newer display owns the text now
    if (!targetTransform || !thisText) break;
    Place();
    Color c = base;
    // With time 4 and clock 1 the alpha is 0.75. A time of 0 never enters the loop, so nothing
    // divides by it.
    c.a = Clamp01(1 - clock / time);
    thisText->SetColor(c);
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
  // Checked again because a newer display may have started during the last wait.
  if (id < displayingID) co_return;
  displayingID = 0;
  if (Text* t = thisText.get()) t->SetEnabled(false);
}

void Damage_Display_CS::Place() {
  Text* text = thisText.get();
  Transform* node = thisTransform.get();
  Transform* hull = targetTransform.get();
  Camera* camera = Camera::main();
  if (!text || !node || !hull || !camera) {
    if (text) text->SetEnabled(false);
    return;
  }
  const Vector3 hullPosition = hull->position();
  const Vector3 screen = camera->WorldToScreenPoint(hullPosition);
  if (screen.z > 0) {
    const float distance = glm::length(hullPosition - camera->transform().position());
    // The view is 2 * distance * tan(half the angle) high at the hull, so the rise shrinks with
    // distance: at 50 metres and 60 degrees that is about 57.7, and an offset of 100 gives about
    // 8.7 pixels.
    const float rise = 5 / (2 * distance * std::tan(0.5f * camera->fieldOfView() * kDegToRad)) * offset;
    node->SetPosition({screen.x, screen.y + rise, kScreenDepth});
    // Undoes the zoomScale of the branch below, and must come before KeepClear, which measures the
    // scaled text.
    node->SetLocalScale(Vector3(1.0f));
    KeepClear(*node);
    text->SetEnabled(true);
  } else if (isPlayer) {
    node->SetPosition({screen.x, kBehindCameraHeight, kScreenDepth});
    node->SetLocalScale(zoomScale);
    text->SetEnabled(true);
  } else {
    text->SetEnabled(false);
  }
}

}  // namespace tb
