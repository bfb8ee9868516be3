/*
 * A contact tagged "Player" hands SceneName to the scene manager; other contacts are ignored, and
 * without a manager the entry only logs an error with this object's path.
 */
#include "economy/OnTriggerSceneLoader.h"

#include "economy/ContactTag.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scenes/SceneManager.h"

namespace tb {

TB_DEFINE_COMPONENT(OnTriggerSceneLoader)

void OnTriggerSceneLoader::VisitFields(FieldVisitor& v) { v.Field("SceneName", SceneName); }

void OnTriggerSceneLoader::OnTriggerEnter(Collider& other) {
  if (!TaggedContact(other, "Player")) return;
  if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(SceneName);
  else log::Error("OnTriggerSceneLoader on {}: no scene manager", gameObject().path());
}

}  // namespace tb
