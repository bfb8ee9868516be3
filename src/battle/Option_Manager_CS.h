#pragma once
// Three volume sliders on the audio mixer's exposed parameters "Master_Volume", "SE_Volume"
// and "BGM_Volume" (levels in decibels). A slider moved to its minimum silences its group
// completely (-80 dB) whatever its range. At its start the component sets each slider from the
// mixer, so the sliders show the current levels. Bind each slider's change event to the
// operation of the same name as the parameter ("Master_Volume", ...) with the event's value.
// The levels live in the process-wide mixer (AudioMixer::Main) while the program runs; nothing
// here stores them between runs.
#include "platform/object/Component.h"

namespace tb {

class Slider;

class Option_Manager_CS : public Component {
  TB_COMPONENT(Option_Manager_CS, Component)
 public:
  // Per-scene values; each slider may be absent.
  Ref<Slider> masterVolumeSlider;
  Ref<Slider> seVolumeSlider;
  Ref<Slider> bgmVolumeSlider;

  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // The parameter's current level, decibels.
  float Master_Volume() const;
  float SE_Volume() const;
  float BGM_Volume() const;
  // Sets the parameter to value, or to -80 when value equals its slider's minimum.
  void SetMaster_Volume(float value);
  void SetSE_Volume(float value);
  void SetBGM_Volume(float value);
};

}  // namespace tb
