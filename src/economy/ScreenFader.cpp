/*
 * Moves one number, fadeBalance, and draws a black texture with it as alpha. Awake builds the
 * texture and takes the start value from the virtual StartingBalance, the one point where
 * ScreenFader1 differs. Update copies the balance to the alpha, pins it at the ends and steps it
 * by fadeState; OnGUI draws the result.
 */
#include "economy/ScreenFader.h"

#include "platform/input/Screen.h"
#include "platform/render/Texture.h"
#include "platform/time/Time.h"
#include "platform/ui/Overlay.h"

namespace tb {

TB_DEFINE_COMPONENT(ScreenFader)
TB_DEFINE_COMPONENT(ScreenFader1)

ScreenFader::ScreenFader() = default;
// Defined here because the header only declares Texture, and unique_ptr needs the complete type to
// delete it.
ScreenFader::~ScreenFader() = default;

void ScreenFader::VisitFields(FieldVisitor& v) {
  v.Field("fadeColor", fadeColor);
  v.Field("fadeState", fadeState);
  v.Field("fadeSpeed", fadeSpeed);
  v.Field("fromInDelay", fromInDelay);
  v.Field("fromOutDelay", fromOutDelay);
}

void ScreenFader::Awake() {
  colorTexture_ = std::make_unique<Texture>("ScreenFader", TextureSettings{.filter = TextureFilter::Nearest});
  colorTexture_->Fill(Color::Black());
  fadeBalance = StartingBalance();
}

void ScreenFader::Update() {
  // The alpha shows the balance as it was before this frame's change.
  fadeColor.a = fadeBalance;
  // An earlier step may overshoot the limit and is cut back here: with fromInDelay 0.5, a balance
  // of 1.52 becomes 1.5 and the state InEnd.
  if (fadeBalance > 1 + fromInDelay) {
    fadeBalance = 1 + fromInDelay;
    fadeState = FadeState::InEnd;
  }
  if (fadeBalance < -fromOutDelay) {
    fadeState = FadeState::OutEnd;
    fadeBalance = -fromOutDelay;
    return;
  }
  switch (fadeState) {
    case FadeState::In: fadeBalance += Time::deltaTime() * fadeSpeed; break;
    case FadeState::Out: fadeBalance -= Time::deltaTime() * fadeSpeed; break;
    case FadeState::Stop: break;
    // The end states rewrite the balance each frame, so it follows a delay changed meanwhile.
    case FadeState::InEnd: fadeBalance = 1 + fromInDelay; break;
    case FadeState::OutEnd: fadeBalance = -fromOutDelay; break;
  }
}

void ScreenFader::OnGUI() {
  // The overlay clamps the alpha: above 1 draws opaque, below 0 clear.
  Overlay::DrawTexture(Rect(0, 0, float(Screen::width()), float(Screen::height())), colorTexture_.get(), fadeColor,
                       -2);
}

}  // namespace tb
