#pragma once
// Pointer events on widgets. The UI system raycasts each finger (and the mouse while it hovers)
// against the widgets in the input phase and sends:
//   enter / exit     as the pointer comes over or leaves an object (and its parents)
//   down             to the first object from the hit upwards that handles it
//   up               to the object that got the down, wherever the pointer is lifted
//   click            after the up, when lifted over the same object that got the down
//   initializePotentialDrag, beginDrag, drag, endDrag, drop
//                    to the first object from the pressed hit upwards that handles drag; dragging
//                    begins when the pointer has moved dragThreshold pixels (unless the handler
//                    clears useDragThreshold, as sliders do)
// Each finger is its own pointer; a key or gamepad binding presses its named widget with a
// pointer of its own. Components receive the events by deriving from PointerHandler and
// listing the events they handle; only enabled components on active objects receive them.
#include "platform/math/Types.h"
#include "platform/object/Object.h"

namespace tb {

class GameObject;

enum PointerEventBits : unsigned {
  kPointerEnter = 1u << 0,
  kPointerExit = 1u << 1,
  kPointerDown = 1u << 2,
  kPointerUp = 1u << 3,
  kPointerClick = 1u << 4,
  kInitializePotentialDrag = 1u << 5,
  kBeginDrag = 1u << 6,
  kDrag = 1u << 7,
  kEndDrag = 1u << 8,
  kDrop = 1u << 9,
  kAllPointerEvents = (1u << 10) - 1,
};

struct PointerEventData {
  int pointerId = 0;             // finger id; bindings use ids below -1000
  Vector2 position{0, 0};        // pixels, y up
  Vector2 delta{0, 0};           // since the last event to this pointer
  Vector2 pressPosition{0, 0};
  bool dragging = false;
  bool useDragThreshold = true;  // a handler of initializePotentialDrag may clear it
  bool eligibleForClick = false;
  Ref<GameObject> pointerEnter;  // the object under the pointer
  Ref<GameObject> pointerPress;  // the object that got the down (or would get the click)
  Ref<GameObject> pointerDrag;   // the object that gets the drags
  Ref<GameObject> pointerCurrentRaycast;  // what the last raycast hit
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Which events this component handles (PointerEventBits).
  virtual unsigned pointerEvents() const = 0;

  virtual void OnPointerEnter(PointerEventData& e) {}
  virtual void OnPointerExit(PointerEventData& e) {}
  virtual void OnPointerDown(PointerEventData& e) {}
  virtual void OnPointerUp(PointerEventData& e) {}
  virtual void OnPointerClick(PointerEventData& e) {}
  virtual void OnInitializePotentialDrag(PointerEventData& e) {}
  virtual void OnBeginDrag(PointerEventData& e) {}
  virtual void OnDrag(PointerEventData& e) {}
  virtual void OnEndDrag(PointerEventData& e) {}
  virtual void OnDrop(PointerEventData& e) {}
};

}  // namespace tb
