#include "economy/FlyingText.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(FlyingText, .messages = {TB_MESSAGE(FlyingText, SetText)})

void FlyingText::VisitFields(FieldVisitor& v) {
  v.Field("fadeTime", fadeTime);
  v.Field("moveSpeed", moveSpeed);
}

void FlyingText::Awake() { textMesh = GetComponent<TextMesh>(); }

void FlyingText::SetText(const std::string& text) {
  if (TextMesh* mesh = textMesh.get()) mesh->SetText(text);
}

void FlyingText::Update() {
  const float dt = Time::deltaTime();
  spendedTime += dt;
  TextMesh* mesh = textMesh.get();
  if (mesh && spendedTime < fadeTime) {
    // Past one second the text is already clear; the alpha stays at 0 rather than below it.
    mesh->color.a = std::max(0.0f, 1 - spendedTime);
    transform().SetPosition(transform().position() + Vector3(0, moveSpeed * dt, 0));
  } else {
    Destroy(gameObject());
  }
}

}  // namespace tb
