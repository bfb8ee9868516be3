#pragma once
// Shows the frame rate as "{0} FPS" (whole frames per second, rounded down), refreshed at most
// every half second of real time. The text shows only while the options' frame-rate counter is
// on (FpsCounterOption), asked at each refresh.
#include <string_view>

#include "platform/object/Component.h"

namespace tb {

class Text;

class FPS_Counter_CS : public Component {
  TB_COMPONENT(FPS_Counter_CS, Component)
 public:
  static constexpr std::string_view textFormat = "{0} FPS";

  // Per-scene value: the display; the Text on this object when left empty.
  Ref<Text> thisText;

  // Run-time state.
  int ignoredFrames = 0;     // frames counted since the last display
  float previousTime = 0;    // real time of the last display, seconds
  float deltaTime = 0;       // real time since the last display, seconds

  void Awake() override;
  // Counts the frame; once half a second of real time has passed since the last display, shows
  // ignoredFrames / deltaTime and starts counting again.
  void Update() override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
