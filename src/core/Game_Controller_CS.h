#pragma once
// The one controller of a battle scene. When it is created it applies the layer collision
// matrix, the frame rate and the physics step, creates the on-screen touch controls, removes the
// objects not wanted on phones and hides the pause screens. It keeps the registry of the scene's
// tank hubs, toggles pause from the on-screen pause button and quits on the quit key. Its
// per-frame step keeps running while the time scale is 0, which is how the game resumes.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Canvas;
class ID_Control_CS;

class Game_Controller_CS : public Component {
  TB_COMPONENT(Game_Controller_CS, Component)
 public:
  // Per-scene values.
  std::vector<Ref<Canvas>> pauseCanvases;  // the pause screens: shown exactly while paused
  Prefab touchControlsPrefab;              // the on-screen touch controls, created once at creation if set
  std::vector<Ref<GameObject>> uselessObjectsOnMobiles;  // removed at creation
  bool allowPause = true;  // the pause button is honoured (the battle flow clears and sets it)

  // Run-time state.
  bool isPaused = false;
  // Hubs of every tank that started while this controller existed, in registration order. The
  // registry owns nothing; entries of removed hubs read as absent until they are unregistered.
  std::vector<Ref<ID_Control_CS>> idScriptsList;
  bool isPauseButtonDown = false;  // edge latch of the pause button

  // The controller of the running scene: set when a controller is created, never cleared
  // (absent once that controller is removed).
  static inline Ref<Game_Controller_CS> instance;

  // Creation steps, in order (see the class comment).
  void Awake() override;
  // Instant quit, then the pause button's latch.
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

  // Appends the hub to the registry (no duplicate check).
  void Receive_ID_Script(ID_Control_CS* idScript);
  // Removes the first occurrence of the hub; nothing happens when it is not there.
  void Remove_ID(ID_Control_CS* idScript);
  // Toggles pause: time scale 0 or 1, pause screens shown or hidden, "Pause" with the new state
  // to every live registered tank, then to the camera rig. Called by the per-frame step only.
  void Pause();
  // Shows the mouse cursor (free) or hides it (locked). Offered for binding to UI buttons.
  void Switch_Cursor(bool isVisible);

 private:
  void ShowPauseCanvases(bool show);
};

}  // namespace tb
