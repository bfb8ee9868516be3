/*
 * Each accessor builds its vector at the first call and returns the same one by reference from
 * then on, so components can register before a render system exists or during static
 * initialisation.
 */
#include "platform/render/RenderRegistry.h"

namespace tb::render_registry {

std::vector<Camera*>& Cameras() {
  static auto* list = new std::vector<Camera*>();
  return *list;
}
std::vector<MeshRenderer*>& Renderers() {
  static auto* list = new std::vector<MeshRenderer*>();
  return *list;
}
std::vector<Light*>& Lights() {
  static auto* list = new std::vector<Light*>();
  return *list;
}
std::vector<RenderSettings*>& Settings() {
  static auto* list = new std::vector<RenderSettings*>();
  return *list;
}
std::vector<ObjectHandle>& PendingInvisible() {
  static auto* list = new std::vector<ObjectHandle>();
  return *list;
}

}  // namespace tb::render_registry
