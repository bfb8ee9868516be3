#pragma once
// A full-screen curtain drawn on the overlay in front of the other overlay widgets (depth -2).
// Its opacity fadeBalance moves by fadeSpeed per second in the direction of fadeState and may
// overshoot 1 by fromInDelay and 0 by fromOutDelay, which holds the curtain fully black or fully
// clear for fromInDelay / fadeSpeed or fromOutDelay / fadeSpeed seconds before the end state.
// ScreenFader starts clear (at fromInDelay); ScreenFader1 starts fully black (fromInDelay + 1).
#include <memory>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Texture;

enum class FadeState { In = 0, Out = 1, Stop = 2, InEnd = 3, OutEnd = 4 };

class ScreenFader : public Component {
  TB_COMPONENT(ScreenFader, Component)
 public:
  ScreenFader();
  ~ScreenFader() override;

  // Per-scene values.
  Color fadeColor{0, 0, 0, 1};  // the curtain's tint; its alpha follows fadeBalance each frame
  FadeState fadeState = FadeState::In;
  float fadeSpeed = 1;          // opacity per second of game time
  float fromInDelay = 0;
  float fromOutDelay = 0;
  // Run-time state: the opacity before clamping.
  float fadeBalance = 0;

  const Texture* colorTexture() const { return colorTexture_.get(); }

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  // The opacity the curtain starts at.
  virtual float StartingBalance() const { return fromInDelay; }

 private:
  std::unique_ptr<Texture> colorTexture_;  // one opaque black pixel
};

class ScreenFader1 : public ScreenFader {
  TB_COMPONENT(ScreenFader1, ScreenFader)
 protected:
  float StartingBalance() const override { return fromInDelay + 1; }
};

}  // namespace tb
