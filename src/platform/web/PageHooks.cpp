// Functions the page calls in the running program, read-only: where a widget is on the screen
// (so tests and tools touch it as a finger would), where the main camera looks and what the
// store holds.
#include <emscripten.h>

#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/UISystem.h"

extern "C" {

// The centre of the active widget named `nameOrPath`, in the drawable's pixels with y up;
// 0 when no widget has that name (or no user interface runs).
EMSCRIPTEN_KEEPALIVE int tb_locate_widget(const char* nameOrPath, float* outXY) {
  tb::UISystem* ui = tb::World::Current().GetSystem<tb::UISystem>();
  if (!ui || !nameOrPath) return 0;
  const std::optional<tb::Vector2> at = ui->LocateWidget(nameOrPath);
  if (!at) return 0;
  outXY[0] = at->x;
  outXY[1] = at->y;
  return 1;
}

// The main camera's world Euler angles in degrees; 0 when no camera is the main one.
EMSCRIPTEN_KEEPALIVE int tb_camera_euler(float* outXYZ) {
  const tb::Camera* camera = tb::Camera::main();
  if (!camera) return 0;
  const tb::Vector3 e = camera->transform().eulerAngles();
  outXYZ[0] = e.x;
  outXYZ[1] = e.y;
  outXYZ[2] = e.z;
  return 1;
}

// The store's int under `key`, or `defaultValue`.
EMSCRIPTEN_KEEPALIVE int tb_store_int(const char* key, int defaultValue) {
  return key ? tb::KeyValueStore::Instance().GetInt(key, defaultValue) : defaultValue;
}

}  // extern "C"
