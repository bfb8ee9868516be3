/*
 * Turns the scene's settings and the player's pause and quit input into global effects on time,
 * screens and tanks. Awake applies the settings once, then Update polls the input each frame and
 * calls Pause, which flips isPaused and passes the new state on to the clock, the pause screens,
 * the tanks and the camera rig. Hubs enter and leave the list that Pause walks through the
 * messages Receive_ID_Script and Remove_ID, so a tank that has not registered hears nothing of a
 * pause.
 */
#include "core/Game_Controller_CS.h"

#include "core/CameraRigLink.h"
#include "core/General_Settings_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Key_Bindings_CS.h"
#include "core/Layer_Settings_CS.h"
#include "platform/input/Cursor.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace tb {

TB_DEFINE_COMPONENT(Game_Controller_CS, .messages = {TB_MESSAGE(Game_Controller_CS, Receive_ID_Script),
                                                     TB_MESSAGE(Game_Controller_CS, Remove_ID),
                                                     TB_MESSAGE(Game_Controller_CS, Switch_Cursor)})

void Game_Controller_CS::VisitFields(FieldVisitor& v) {
  v.Field("pauseCanvases", pauseCanvases);
  v.Field("touchControlsPrefab", touchControlsPrefab);
  v.Field("uselessObjectsOnMobiles", uselessObjectsOnMobiles);
  v.Field("allowPause", allowPause);
}

void Game_Controller_CS::Awake() {
  instance = this;
  Layer_Settings_CS::Layers_Collision_Settings();
  if (General_Settings_CS::fixFrameRate) {
    Time::SetVSyncCount(0);
    Time::SetTargetFrameRate(General_Settings_CS::targetFrameRateMobile);
  }
  // Set even when the frame rate is not fixed. With the defaults, 40 frames per second last 0.025
  // s each, which equals this step, so about one physics step falls on each frame.
  Time::SetFixedDeltaTime(General_Settings_CS::fixedTimestepMobile);
  if (touchControlsPrefab) Instantiate(touchControlsPrefab);
  for (size_t i = 0; i < uselessObjectsOnMobiles.size(); ++i) {
    if (GameObject* useless = uselessObjectsOnMobiles[i].get())
      Destroy(useless);
    else
      log::Error("{}: Game_Controller_CS.uselessObjectsOnMobiles[{}] is empty", gameObject().path(), i);
  }
  ShowPauseCanvases(false);
}

void Game_Controller_CS::Update() {
  const bool quitKey = Key_Bindings_CS::IsQuitKeyDown();
  if (General_Settings_CS::allowInstantQuit && quitKey) {
    World::Current().Quit();
    return;
  }
  if (!allowPause) return;
  // Where the application does not quit on it (a browser tab) the quit key pauses and resumes.
  if (quitKey) Pause();
  // The flag stays true for as long as the button is held, so the latch lets a press toggle once:
  // held for 30 frames, it calls Pause in the first and not again until a release has been seen.
  if (!isPauseButtonDown && Key_Bindings_CS::IsPauseButtonPressing) {
    isPauseButtonDown = true;
    Pause();
  } else if (isPauseButtonDown && !Key_Bindings_CS::IsPauseButtonPressing) {
    isPauseButtonDown = false;
  }
}

void Game_Controller_CS::Receive_ID_Script(ID_Control_CS* idScript) { idScriptsList.emplace_back(idScript); }

void Game_Controller_CS::Remove_ID(ID_Control_CS* idScript) {
  if (!idScript) return;
  // By handle: the hub is being removed and may already read as absent through a Ref.
  const ObjectHandle h = idScript->handle();
  // Erasing invalidates the iterator, hence the return straight after it; a hub registered twice
  // keeps its second entry.
  for (auto it = idScriptsList.begin(); it != idScriptsList.end(); ++it) {
    if (it->handle() == h) {
      idScriptsList.erase(it);
      return;
    }
  }
}

void Game_Controller_CS::Pause() {
  isPaused = !isPaused;
  Time::SetTimeScale(isPaused ? 0.0f : 1.0f);
  ShowPauseCanvases(isPaused);
  // By index: a receiver may register or unregister hubs while the message runs.
  for (size_t i = 0; i < idScriptsList.size(); ++i) {
    if (ID_Control_CS* hub = idScriptsList[i].get()) hub->gameObject().BroadcastMessage(linkage::Pause, isPaused);
  }
  if (Component* rig = CameraRigLink::Rig()) rig->gameObject().BroadcastMessage(linkage::Pause, isPaused);
}

void Game_Controller_CS::Switch_Cursor(bool isVisible) {
  Cursor::SetVisible(isVisible);
  Cursor::SetLockState(isVisible ? CursorLockMode::None : CursorLockMode::Locked);
}

// Runs at creation and on every toggle, so an empty slot is logged each time while the remaining
// screens are still switched.
void Game_Controller_CS::ShowPauseCanvases(bool show) {
  for (size_t i = 0; i < pauseCanvases.size(); ++i) {
    if (Canvas* canvas = pauseCanvases[i].get())
      canvas->SetEnabled(show);
    else
      log::Error("{}: Game_Controller_CS.pauseCanvases[{}] is empty", gameObject().path(), i);
  }
}

}  // namespace tb
