#pragma once
// The enabled cameras, renderers, lights and render settings (internal to the render module).
// Components register from OnEnable to OnDisable and at destruction at the latest, so the
// lists never hold a removed component. The lists are never destroyed: a component removed
// during exit must still find them.
#include <vector>

#include "platform/object/Object.h"

namespace tb {

class Camera;
class MeshRenderer;
class Light;
class RenderSettings;

namespace render_registry {

std::vector<Camera*>& Cameras();
std::vector<MeshRenderer*>& Renderers();
std::vector<Light*>& Lights();
std::vector<RenderSettings*>& Settings();
// Objects whose renderer stopped while it was seen: they get OnBecameInvisible at the next
// visibility pass (if they still exist).
std::vector<ObjectHandle>& PendingInvisible();

template <class T> void Add(std::vector<T*>& list, T* item) {
  for (T* x : list)
    if (x == item) return;
  list.push_back(item);
}
template <class T> void Remove(std::vector<T*>& list, T* item) { std::erase(list, item); }

}  // namespace render_registry
}  // namespace tb
