/*
 * Shows one tank's durability text and fades it out. Get_Damage writes the text and starts a
 * Display routine, which calls Place once a frame and then sets the opacity. Several routines may
 * overlap after quick hits; they share displayingID, and only the holder of the highest number may
 * go on touching the text.
 */
#include "damage/Damage_Display_CS.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(Damage_Display_CS, .routines = {TB_ROUTINE(Damage_Display_CS, Display)})

namespace {
// Screen depth of placed texts, and the screen height of the player's text when its hull is
// behind the camera (pixels from the bottom).
constexpr float kScreenDepth = 128;
constexpr float kBehindCameraHeight = 100;
}  // namespace

void Damage_Display_CS::VisitFields(FieldVisitor& v) {
  v.Field("offset", offset);
  v.Field("time", time);
  v.Field("zoomScale", zoomScale);
}

void Damage_Display_CS::TakeParts() {
  if (!thisTransform) thisTransform = &transform();
  if (!thisText) thisText = GetComponent<Text>();
}

void Damage_Display_CS::Start() {
  TakeParts();
  if (Text* text = thisText.get()) text->SetEnabled(false);
}

std::string Damage_Display_CS::Format(float durability, float initialDurability) {
  return fmt::format("{}/{}", std::ceil(durability), initialDurability);
}

void Damage_Display_CS::Get_Damage(float durability, float initialDurability) {
  // Repeated here so that a call arriving before Start still finds the node and the text.
  TakeParts();
  if (Text* text = thisText.get()) text->SetText(Format(durability, initialDurability));
  StartRoutine(Display());
}

Routine Damage_Display_CS::Display() {
  const int id = ++displayingID;
  Text* text = thisText.get();
  // Only red, green and blue matter here: the opacity is overwritten each frame, so starting in
  // the middle of an older fade does no harm.
  const Color base = text ? text->color() : Color::White();
  float clock = 0;
  while (clock < time) {
    if (id < displayingID) co_return;  // a newer display owns the text now
    if (!targetTransform || !thisText) break;
    Place();
    Color c = base;
    // The loop condition keeps time above zero here, so the division is sound. With time 1.5, a
    // clock of 0.75 gives opacity 0.5.
    c.a = Clamp01(1 - clock / time);
    thisText->SetColor(c);
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
  // Checked again because the loop can also end by running out of time; a superseded routine must
  // not hide the newer text.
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
  // A positive z means the hull lies in front of the camera.
  if (screen.z > 0) {
    const float distance = glm::length(hullPosition - camera->transform().position());
    // The rise shrinks with distance and with a wider view. At 50 units, a 60 degree view and
    // offset 256 it is 5 / 57.7 * 256, about 22 pixels; at 100 units about 11.
    const float rise = 5 / (2 * distance * std::tan(0.5f * camera->fieldOfView() * kDegToRad)) * offset;
    node->SetPosition({screen.x, screen.y + rise, kScreenDepth});
    node->SetLocalScale(Vector3(1.0f));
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
