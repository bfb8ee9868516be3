#pragma once
// Text in the 3D world at its object's position, drawn through the main camera after the 3D
// scene (hidden behind nearer geometry). The em square is characterSize x fontSize / 10 metres
// tall (fontSize 0 counts as 13). anchor (as Text's alignment, 0..8) says which point of the
// text block sits on the object; alignment 0 left, 1 centre, 2 right lines up the lines. With
// faceCamera the text turns to face the camera; else it lies in the object's x-y plane (read
// from the -z side, as the camera sees an unrotated object).
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace tb {

class Canvas2D;
struct UICameraView;

class TextMesh : public Component {
  TB_COMPONENT(TextMesh, Component)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  Color color = Color::White();
  float characterSize = 1;
  int fontSize = 0;
  TextAnchor anchor = TextAnchor::UpperLeft;
  int alignment = 0;
  float lineSpacing = 1;
  bool faceCamera = true;

  // Height of the em square in metres.
  float emHeight() const { return characterSize * float(fontSize > 0 ? fontSize : 13) * 0.1f; }

  void Draw(Canvas2D& canvas, const UICameraView& camera, const Matrix4& clipFromWorld) const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<TextMesh*>& enabledTextMeshes();

 private:
  std::string text_;
};

}  // namespace tb
