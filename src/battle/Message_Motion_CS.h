#pragma once
// A message text that slides across the screen: in from the left edge and out past the right
// one, its horizontal place following motionCurve over the display time. A message shown while
// another one is moving replaces it within one frame. The score manager names the display it
// uses in its messageScript.
#include <string>

#include "battle/MotionCurve.h"
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Outline;
class Shadow;
class Text;

class Message_Motion_CS : public Component {
  TB_COMPONENT(Message_Motion_CS, Component)
 public:
  // Per-scene value: curve over 0..1 of the elapsed share of the display time; 0 places the text
  // just off the left edge, 1 just off the right edge.
  MotionCurve motionCurve;

  // Found at creation on this object.
  Ref<Text> thisText;
  Ref<Transform> textTransform;
  Ref<Shadow> shadowScript;    // optional: a Shadow that is not an Outline
  Ref<Outline> outlineScript;  // optional
  // Run-time state.
  Vector3 initialPos{0.0f};  // world position at start (screen pixels on an overlay canvas)
  bool isWorking = false;    // a motion is running

  void Awake() override;
  // Hides the text and remembers its position.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Shows message with the shadow and outline in color. displayingTime +infinity keeps it still
  // at its initial position; otherwise it slides across the screen for displayingTime seconds
  // of game time and then hides.
  void Show_Message(const std::string& message, float displayingTime, const Color& color);
  // Timed routine: the slide (see Show_Message).
  Routine Motion(float displayingTime);

 private:
  int motionGeneration_ = 0;
};

}  // namespace tb
