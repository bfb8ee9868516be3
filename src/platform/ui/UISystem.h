#pragma once
// The user interface's part of the frame.
//   input phase (after the input system's): lays the root canvases out on the screen, then
//     turns each touch and the hovering mouse into pointer events on the top-most raycast
//     target under it (see PointerEvents.h), and each binding's control press or release into a
//     down or up on the widget of that name;
//   after Update: advances colour fades and re-checks the selectables' states;
//   drawing (Draw, called by the renderer's frame between the 3D cameras and the present):
//     world canvases, 3D texts and particles through the main camera, then camera canvases,
//     then overlay canvases, then the OnGUI overlay.
// Add the InputSystem to the world before the UISystem: the UISystem then finds the widgets
// the input script names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/World.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Canvas;
class Canvas2D;
class Graphic;
class RectTransform;
struct UICameraView;

struct UISystemSettings {
  float dragThreshold = 10;  // pixels a pointer moves before a drag begins
};

class UISystem final : public WorldSystem {
 public:
  explicit UISystem(const UISystemSettings& settings = {});
  ~UISystem() override;

  void OnInput() override;
  void OnAfterUpdate() override;

  // Fits every root canvas to the screen (and camera canvases to their camera) and applies
  // pending layout below them.
  void Layout();
  // Records the whole user interface on canvas (see the order above); calls OnGUI.
  void Draw(Canvas2D& canvas);

  // The top-most raycast target under a screen point (its object), or null.
  GameObject* Raycast(const Vector2& screen);
  // The centre of the active widget of that name or path on the screen.
  std::optional<Vector2> LocateWidget(std::string_view nameOrPath);
  // The state of a finger's pointer while it is down (null otherwise).
  const PointerEventData* pointer(int fingerId) const;
  // Graphics recorded by the last Draw.
  int drawnGraphics() const { return drawnGraphics_; }

 private:
  struct Entry {
    Graphic* graphic;
    RectTransform* rect;
    int root;  // index into roots_
    float alpha;
    bool blocksRaycasts;
  };
  struct PointerState {
    int id = 0;
    bool binding = false;
    bool active = false;  // a finger (or binding) is down
    bool seen = false;    // met this frame
    std::string control;  // bindings: the control name
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;
    std::vector<Ref<GameObject>> scratch;
  };

  void CollectRoots();
  void BuildList();
  void Collect(Transform& node, int root, float alpha, bool blocks);
  GameObject* RaycastList(const Vector2& screen) const;

  PointerState& StateFor(int id, bool binding);
  void Press(PointerState& s, GameObject* current);
  void Move(PointerState& s, GameObject* current);
  void Release(PointerState& s, GameObject* current);
  void EnterExit(PointerState& s, GameObject* newEnter);

  void DrawRoot(Canvas2D& canvas, int root, const UICameraView* camera);
  void DrawWorldItems(Canvas2D& canvas, const UICameraView& camera);
  void DrawOverlay(Canvas2D& canvas);

  UISystemSettings settings_;
  std::vector<Canvas*> roots_;
  std::vector<Entry> entries_;
  std::vector<PointerState> pointers_;
  int drawnGraphics_ = 0;
};

// Pointer event delivery (exposed for tools and tests): the first active object from start
// upwards with an enabled component that handles the event, and sending it to one object's
// handlers. Exceptions from handlers are logged, not passed on.
GameObject* FindPointerHandler(GameObject* start, unsigned eventBit);
bool SendPointerEvent(GameObject* target, unsigned eventBit, PointerEventData& data);

}  // namespace tb
