/*
 * Connects three sliders and three mixer parameters in both directions. Start copies the mixer's
 * levels into the sliders. Slider events come back as messages named after the parameters, pass
 * through InvokeSetter to the matching setter, and reach the mixer in Write.
 */
#include "battle/Option_Manager_CS.h"

#include "platform/audio/AudioMixer.h"
#include "platform/ui/Slider.h"

namespace tb {
namespace {

// Each name serves both as mixer parameter and as message name, so changing one also breaks the
// slider events bound to it.
constexpr std::string_view kMaster = "Master_Volume";
constexpr std::string_view kSE = "SE_Volume";
constexpr std::string_view kBGM = "BGM_Volume";

float Read(std::string_view parameter) {
  // The result stays 0 dB unless GetFloat writes a level.
  float level = 0;
  AudioMixer::Main().GetFloat(parameter, level);
  return level;
}

void Write(std::string_view parameter, const Slider* slider, float value) {
  // Only the exact minimum counts as silence: on a slider from -40 to 0, -40 writes kSilentDb
  // while -39.5 is written as it is. Without a slider the value passes unchanged.
  AudioMixer::Main().SetFloat(parameter, slider && value == slider->minValue() ? AudioMixer::kSilentDb : value);
}

// The messages carry the slider's new value (a float).
template <void (Option_Manager_CS::*Set)(float)>
bool InvokeSetter(Component& target, const MessageArg& arg) {
  // The cast is unchecked and holds because these entries stand only in this component's own
  // message table.
  auto& self = static_cast<Option_Manager_CS&>(target);
  return detail::WithArg<float>(arg, [&](float v) { (self.*Set)(v); });
}

}  // namespace

// The entries are spelled out because message and method names differ: "Master_Volume" must reach
// SetMaster_Volume, while the method called Master_Volume is the getter.
TB_DEFINE_COMPONENT(Option_Manager_CS,
                    .messages = {MessageEntry{kMaster, &InvokeSetter<&Option_Manager_CS::SetMaster_Volume>},
                                 MessageEntry{kSE, &InvokeSetter<&Option_Manager_CS::SetSE_Volume>},
                                 MessageEntry{kBGM, &InvokeSetter<&Option_Manager_CS::SetBGM_Volume>}})

void Option_Manager_CS::VisitFields(FieldVisitor& v) {
  v.Field("masterVolumeSlider", masterVolumeSlider);
  v.Field("seVolumeSlider", seVolumeSlider);
  v.Field("bgmVolumeSlider", bgmVolumeSlider);
}

void Option_Manager_CS::Start() {
  // Reads all three first: setting a slider notifies its change event, which writes the mixer.
  const float master = Master_Volume(), se = SE_Volume(), bgm = BGM_Volume();
  if (Slider* s = masterVolumeSlider.get()) s->SetValue(master);
  if (Slider* s = seVolumeSlider.get()) s->SetValue(se);
  if (Slider* s = bgmVolumeSlider.get()) s->SetValue(bgm);
}

float Option_Manager_CS::Master_Volume() const { return Read(kMaster); }
float Option_Manager_CS::SE_Volume() const { return Read(kSE); }
float Option_Manager_CS::BGM_Volume() const { return Read(kBGM); }

void Option_Manager_CS::SetMaster_Volume(float value) { Write(kMaster, masterVolumeSlider.get(), value); }
void Option_Manager_CS::SetSE_Volume(float value) { Write(kSE, seVolumeSlider.get(), value); }
void Option_Manager_CS::SetBGM_Volume(float value) { Write(kBGM, bgmVolumeSlider.get(), value); }

}  // namespace tb
