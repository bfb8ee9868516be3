#include "platform/ui/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/UICameras.h"

namespace tb {

TB_DEFINE_COMPONENT(TextMesh)

namespace {
std::vector<TextMesh*>& EnabledTextMeshes() {
  static std::vector<TextMesh*> list;
  return list;
}
}  // namespace

const std::vector<TextMesh*>& TextMesh::enabledTextMeshes() { return EnabledTextMeshes(); }
void TextMesh::OnEnable() { EnabledTextMeshes().push_back(this); }
void TextMesh::OnDisable() { std::erase(EnabledTextMeshes(), this); }

void TextMesh::Draw(Canvas2D& canvas, const UICameraView& camera, const Matrix4& clipFromWorld) const {
  if (text_.empty() || color.a <= 0) return;
  const Vector3 position = transform().position();
  const Vector3 scale = transform().lossyScale();
  const float em = emHeight() * std::fabs(scale.y);
  if (em <= 0) return;
  // Glyphs are baked at about the size the text has on the screen (8..128 pixels), rounded up to
  // a step of half an octave (8, 11, 16, 23, 32, ...): each size baked keeps a glyph atlas of its
  // own, and a text moving towards or away from the camera through every whole pixel size piled
  // up gigabytes of atlases.
  const float distance = std::max(0.01f, glm::dot(position - camera.position, camera.rotation * Vector3(0, 0, 1)));
  if (distance <= 0.01f && !camera.orthographic) return;
  const float pixelsPerMetre = camera.viewport.height / ViewHeightAt(camera, distance);
  const float wanted = std::clamp(em * pixelsPerMetre, 8.0f, 128.0f);
  const float px = std::min(128.0f, std::round(std::exp2(std::ceil(std::log2(wanted) * 2) / 2)));

  TextStyle style;
  style.size = px;
  style.color = color;
  style.align = alignment == 1 ? TextAlign::Center : alignment == 2 ? TextAlign::Right : TextAlign::Left;
  style.verticalAlign = TextVerticalAlign::Top;
  style.lineSpacing = lineSpacing;
  const Vector2 size = Canvas2D::MeasureText(text_, style);
  const int a = int(anchor);
  const float fx = (a % 3) * 0.5f, fy = 1 - (a / 3) * 0.5f;  // anchor point within the block
  const Rect block(-fx * size.x, -fy * size.y, size.x, size.y);

  const Quaternion rotation = faceCamera ? camera.rotation : transform().rotation();
  const float unit = em / px;  // metres per drawing unit
  const Matrix4 model = glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation) *
                        glm::scale(Matrix4(1.0f), Vector3(unit * (scale.x < 0 ? -1.0f : 1.0f), unit, unit));
  canvas.SetMatrix(clipFromWorld * model, true);
  canvas.DrawText(block, text_, style);
}

void TextMesh::VisitFields(FieldVisitor& v) {
  v.Field("text", text_);
  v.Field("color", color);
  v.Field("characterSize", characterSize);
  v.Field("fontSize", fontSize);
  v.Field("anchor", anchor);
  v.Field("alignment", alignment);
  v.Field("lineSpacing", lineSpacing);
  v.Field("faceCamera", faceCamera);
}

}  // namespace tb
