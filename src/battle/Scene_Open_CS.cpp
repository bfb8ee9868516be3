/*
 * Leaves the scene in two stages: Button_Push disables the buttons and starts Open_Scene, which
 * freezes game time, waits out the fade and requests the load. With game time stopped, the wait
 * has to be counted in real time.
 */
#include "battle/Scene_Open_CS.h"

#include "battle/Fade_Control_CS.h"
#include "core/Game_Controller_CS.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"

namespace tb {

TB_DEFINE_COMPONENT(Scene_Open_CS, .messages = {TB_MESSAGE(Scene_Open_CS, Button_Push)},
                    .routines = {TB_ROUTINE(Scene_Open_CS, Open_Scene)})

void Scene_Open_CS::VisitFields(FieldVisitor& v) { v.Field("sceneName", sceneName); }

void Scene_Open_CS::Button_Push() {
  Button* own = GetComponent<Button>();
  if (own) own->SetEnabled(false);
  // Every other button goes dead but keeps its look: the whole picture fades out evenly, with no
  // button losing its face or its label halfway.
  for (Button* button : World::Current().FindObjectsOfType<Button>())
    if (button != own) button->SetEnabled(false);
  // Started after the buttons are disabled, so that a second click does not begin another
  // transition.
  StartRoutine(Open_Scene());
}

Routine Scene_Open_CS::Open_Scene() {
  Time::SetTimeScale(0);
  if (Game_Controller_CS* controller = Game_Controller_CS::instance.get()) controller->allowPause = false;
  if (Fade_Control_CS* fade = Fade_Control_CS::instance.get()) {
    // Copied before the wait, so the loop does not touch the fade object again after a frame has
    // passed.
    const float fadeTime = fade->fadeTime;
    // The fade runs as its own routine on the fade object; the loop below merely waits alongside
    // it for the same length.
    fade->StartRoutine(fade->Fade_Out());
    float t = 0;
    while (t < fadeTime) {
      t += Time::unscaledDeltaTime();
      co_await NextFrame();
    }
  }
  SceneManager* scenes = SceneManager::Instance();
  if (!scenes) {
    log::Error("{}: Scene_Open_CS cannot open a scene: there is no scene manager", gameObject().path());
  } else {
    const std::string name = sceneName.empty() ? scenes->activeScene().name : sceneName;
    scenes->LoadScene(name);
  }
  // Reached on both branches, so game time runs again even when there was no scene manager to load
  // with.
  Time::SetTimeScale(1);
}

}  // namespace tb
