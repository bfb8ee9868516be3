/*
 * Shows or hides a warning text by comparing the player hull's distance to the battlefield
 * boundary with a limit. Awake settles which text to use and hides it, Start looks up the terrain
 * once, and Update measures each frame but acts only when the answer changes.
 */
#include "battle/BoundaryWarning.h"

#include "core/Game_Controller_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "mobility/Battlefield_Terrain_CS.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/object/World.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(BoundaryWarning)

namespace {
Transform* PlayerHull() {
  Game_Controller_CS* controller = Game_Controller_CS::instance.get();
  if (!controller) return nullptr;
  for (const Ref<ID_Control_CS>& ref : controller->idScriptsList) {
    ID_Control_CS* hub = ref.get();
    // A hub without a hull does not end the search; a later player hub may have one.
    if (!hub || !hub->isPlayer || hub->gameObject().CompareTag(tags::Finish)) continue;
    if (Transform* hull = hub->bodyTransform.get()) return hull;
  }
  return nullptr;
}
}  // namespace

void BoundaryWarning::VisitFields(FieldVisitor& v) {
  v.Field("warningDistance", warningDistance);
  v.Field("thisText", thisText);
}

void BoundaryWarning::Awake() {
  if (!thisText) thisText = GetComponent<Text>();
  if (!thisText) {
    log::Error("{}: BoundaryWarning has no Text to show the warning in", gameObject().path());
    Destroy(this);
    return;
  }
  // Hidden to match isWarning's initial false, since Update touches the text only on a change.
  thisText->SetEnabled(false);
}

void BoundaryWarning::Start() {
  const std::vector<Battlefield_Terrain_CS*> found = World::Current().FindObjectsOfType<Battlefield_Terrain_CS>();
  if (!found.empty()) ground = found.front();
}

void BoundaryWarning::Update() {
  const Battlefield_Terrain_CS* terrain = ground.get();
  const Transform* hull = terrain ? PlayerHull() : nullptr;
  // At the default 25, a distance of 24.9 warns and 25 does not. Without a terrain or hull the
  // result is false, which takes down a warning still showing.
  const bool near = hull && terrain->BoundaryDistance(hull->position()) < warningDistance;
  if (near == isWarning) return;
  isWarning = near;
  trace::Emit("boundary_warning", {{"shown", near}});
  if (Text* text = thisText.get()) text->SetEnabled(near);
}

}  // namespace tb
