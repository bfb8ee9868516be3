/*
 * Runs the user interface through the frame: it fits the root canvases, flattens their trees into
 * one back-to-front list, and uses that list both for hit tests and for drawing. CollectRoots
 * fixes the canvas order and Collect appends graphics parent first, so drawing walks entries_
 * forwards and RaycastList walks it backwards. Layout has to run first, because both read the
 * fitted rectangles. Fingers, the mouse and bindings keep a PointerState between frames, which
 * Press, Move, Release and EnterExit update while they send events to handlers.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Canvas2D.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ClassCast.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenGeometry.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/UICameras.h"

namespace tb {

namespace {

constexpr int kHoverPointer = -1;
// Binding ids count down from here, which keeps them apart from the hover pointer's -1.
constexpr int kBindingPointerBase = -1000;

// Root canvases are drawn by group: world, then camera, then overlay.
int GroupOf(const Canvas& c, UICameraView* camera) {
  if (c.renderMode() == CanvasRenderMode::World) return 0;
  // A camera canvas without a usable view, or a caller that passes no camera, falls through to the
  // overlay group.
  if (c.renderMode() == CanvasRenderMode::Camera && camera && CameraViewForCanvas(c, *camera)) return 1;
  return 2;
}

// Compares the squared distance, so 1e-10 means that points within 0.00001 of each other count as
// equal.
bool Near(const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b) < 1e-10f; }
bool Near(const Vector2& a, const Vector2& b) { return glm::dot(a - b, a - b) < 1e-10f; }

// Drives a root canvas's node: its world placement, scale and size.
void Fit(RectTransform& rt, const Vector3& position, const Quaternion& rotation, float scale, const Vector2& size) {
  // Each setter runs only on a real difference, so a canvas that has not changed is not written to
  // every frame. Callers pass the centre as the position, which needs a centred pivot.
  if (!Near(rt.pivot(), {0.5f, 0.5f})) rt.SetPivot({0.5f, 0.5f});
  if (!Near(rt.sizeDelta(), size)) rt.SetSizeDelta(size);
  // A quaternion and its negative are the same rotation, hence the absolute value; a dot product
  // near 1 means equal.
  if (std::fabs(glm::dot(rt.rotation(), rotation)) < 1 - 1e-7f) rt.SetRotation(rotation);
  Vector3 parentScale(1, 1, 1);
  if (Transform* p = rt.parent()) parentScale = p->lossyScale();
  // Divides out the parent's scale so that the world scale comes out as asked: scale 2 under a
  // parent scaled by 4 gives 0.5. A parent axis of zero divides by 1 instead.
  const Vector3 local(scale / (parentScale.x != 0 ? parentScale.x : 1), scale / (parentScale.y != 0 ? parentScale.y : 1),
                      scale / (parentScale.z != 0 ? parentScale.z : 1));
  if (!Near(rt.localScale(), local)) rt.SetLocalScale(local);
  if (!Near(rt.position(), position)) rt.SetPosition(position);
}

// Visits parents before children, and goes on below nodes that have no RectTransform, since their
// children may have one.
void EnsureTree(Transform& node) {
  if (auto* rt = ClassCast<RectTransform>(&node)) rt->EnsureLayout();
  for (Transform* child : node.children()) EnsureTree(*child);
}

// Clip space of the whole screen from a camera's view of its viewport.
Matrix4 ScreenClipFromWorld(const UICameraView& cam, float screenW, float screenH) {
  Matrix4 t(1.0f);
  // Maps the viewport's own -1 to 1 range onto its share of the screen. A viewport at x 0 that is
  // 800 wide on a 1600 wide screen gives scale 0.5 and offset -0.5, so -1 to 1 becomes -1 to 0,
  // the left half.
  t[0][0] = cam.viewport.width / screenW;
  t[1][1] = cam.viewport.height / screenH;
  t[3][0] = (2 * cam.viewport.x + cam.viewport.width) / screenW - 1;
  t[3][1] = (2 * cam.viewport.y + cam.viewport.height) / screenH - 1;
  return t * cam.projection * cam.view;
}

// Screen pixels per unit of a node's x axis, seen through a camera (1 when it cannot tell).
float PixelsPerUnit(const Matrix4& model, const UICameraView& cam) {
  const Vector3 o(model[3]);
  const Vector3 x = o + Vector3(model[0]);
  const Vector3 a = WorldToScreenPoint(cam.view, cam.projection, cam.viewport, o);
  const Vector3 b = WorldToScreenPoint(cam.view, cam.projection, cam.viewport, x);
  // With either point at or behind the camera the projected distance means nothing.
  if (a.z <= 0 || b.z <= 0) return 1;
  const float d = glm::length(Vector2(b) - Vector2(a));
  // DrawRoot divides by this result, so zero and non-finite lengths must not get out. The cap of
  // 64 bounds how large a graphic is drawn close to the camera.
  return std::isfinite(d) && d > 1e-4f ? std::min(d, 64.0f) : 1;
}

// Confines an exception to the component that threw it, so the other handlers and the pointer
// bookkeeping carry on.
template <class F> void Guarded(Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log::Error("{} on {}: {} failed: {}", c.GetClass().name(), c.gameObject().path(), what, e.what());
  } catch (...) {
    log::Error("{} on {}: {} failed", c.GetClass().name(), c.gameObject().path(), what);
  }
}

const char* EventName(unsigned bit) {
  switch (bit) {
    case kPointerEnter: return "OnPointerEnter";
    case kPointerExit: return "OnPointerExit";
    case kPointerDown: return "OnPointerDown";
    case kPointerUp: return "OnPointerUp";
    case kPointerClick: return "OnPointerClick";
    case kInitializePotentialDrag: return "OnInitializePotentialDrag";
    case kBeginDrag: return "OnBeginDrag";
    case kDrag: return "OnDrag";
    case kEndDrag: return "OnEndDrag";
    case kDrop: return "OnDrop";
    default: return "a pointer event";
  }
}

void Call(PointerHandler& h, unsigned bit, PointerEventData& d) {
  switch (bit) {
    case kPointerEnter: h.OnPointerEnter(d); break;
    case kPointerExit: h.OnPointerExit(d); break;
    case kPointerDown: h.OnPointerDown(d); break;
    case kPointerUp: h.OnPointerUp(d); break;
    case kPointerClick: h.OnPointerClick(d); break;
    case kInitializePotentialDrag: h.OnInitializePotentialDrag(d); break;
    case kBeginDrag: h.OnBeginDrag(d); break;
    case kDrag: h.OnDrag(d); break;
    case kEndDrag: h.OnEndDrag(d); break;
    case kDrop: h.OnDrop(d); break;
    default: break;
  }
}

// The cast finds components that implement the handler interface, and the mask tells which events
// this one wants.
bool Handles(const Component& c, unsigned bit) {
  if (!c.enabled() || c.isDestroyed()) return false;
  auto* h = dynamic_cast<const PointerHandler*>(&c);
  return h && (h->pointerEvents() & bit);
}

}  // namespace

GameObject* FindPointerHandler(GameObject* start, unsigned bit) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    GameObject& go = t->gameObject();
    // An inactive object is passed over, but the climb goes on to its parents.
    if (!go.activeInHierarchy()) continue;
    for (const auto& c : go.components())
      if (Handles(*c, bit)) return &go;
  }
  return nullptr;
}

bool SendPointerEvent(GameObject* target, unsigned bit, PointerEventData& data) {
  if (!target || !target->activeInHierarchy()) return false;
  bool any = false;
  // By index: a handler may add components to its object.
  for (size_t i = 0; i < target->components().size(); ++i) {
    Component* c = target->components()[i].get();
    // Tested at each step, so a component that an earlier handler of this event disabled or
    // destroyed is skipped.
    if (!Handles(*c, bit)) continue;
    any = true;
    Guarded(*c, EventName(bit), [&] { Call(*dynamic_cast<PointerHandler*>(c), bit, data); });
  }
  return any;
}

UISystem::UISystem(const UISystemSettings& settings) : settings_(settings) {
  roots_.reserve(16);
  entries_.reserve(256);
  pointers_.reserve(16);
  // The locator captures this, so the destructor has to take it back. It is installed only if the
  // input system is already in the world.
  if (World* world = World::CurrentOrNull())
    if (InputSystem* input = world->GetSystem<InputSystem>())
      input->SetWidgetLocator([this](std::string_view name) { return LocateWidget(name); });
}

UISystem::~UISystem() {
  if (World* world = World::CurrentOrNull())
    if (InputSystem* input = world->GetSystem<InputSystem>()) input->SetWidgetLocator(nullptr);
}

// ---- layout ----

void UISystem::Layout() {
  const float w = float(Screen::width()), h = float(Screen::height());
  for (Canvas* c : Canvas::enabledCanvases()) {
    if (!c->isRootCanvas()) continue;
    auto* rt = ClassCast<RectTransform>(&c->transform());
    if (!rt) continue;
    const auto* scaler = c->GetComponent<CanvasScaler>();
    UICameraView cam;
    const int group = GroupOf(*c, &cam);
    // Overlay canvases are placed so that one world unit is one screen pixel. At 1920 by 1080 with
    // scale factor 2, the node sits at (960, 540), measures 960 by 540 units and is scaled by 2,
    // which covers the screen.
    if (group == 2) {
      if (scaler && scaler->enabled()) c->SetScaleFactor(scaler->ScaleFactorFor({w, h}));
      const float sf = c->scaleFactor();
      Fit(*rt, {w * 0.5f, h * 0.5f, 0}, kIdentity, sf, Vector2(w, h) / sf);
    } else if (group == 1) {
      const Vector2 view(cam.viewport.width, cam.viewport.height);
      if (scaler && scaler->enabled()) c->SetScaleFactor(scaler->ScaleFactorFor(view));
      const float sf = c->scaleFactor();
      const float d = c->planeDistance();
      const float worldHeight = ViewHeightAt(cam, d);
      // Makes the canvas fill the view at its plane distance. If a view 1080 pixels high spans
      // 10.8 world units there and the scale factor is 2, the scale is 0.02, and the canvas height
      // of 540 units times 0.02 gives 10.8 again.
      const float scale = view.y > 0 ? sf * worldHeight / view.y : 1;
      Fit(*rt, cam.position + cam.rotation * Vector3(0, 0, d), cam.rotation, scale, view / sf);
    } else if (scaler && scaler->enabled()) {
      // World canvases keep their own placement and size; only the scale factor comes from the
      // scaler.
      c->SetScaleFactor(scaler->ScaleFactorFor({w, h}));
    }
    EnsureTree(*rt);
  }
  // Groups come after the loop, when the roots have their sizes, and outermost first, so an outer
  // group settles before those inside it.
  for (LayoutGroup* group : LayoutGroup::ActiveGroupsOutermostFirst()) group->SetLayout();
}

void UISystem::CollectRoots() {
  roots_.clear();
  for (Canvas* c : Canvas::enabledCanvases())
    if (c->isRootCanvas() && ClassCast<RectTransform>(&c->transform())) roots_.push_back(c);
  struct Key {
    int group;
    float cameraDepth;
    int order;
    float plane;
    long long serial;
  };
  auto keyOf = [](const Canvas* c) {
    UICameraView cam;
    const int group = GroupOf(*c, &cam);
    // Keys compare from left to right and the lowest is drawn first. Plane distance is negated so
    // that a farther canvas comes earlier: 100 becomes -100 and sorts before -10. Depth and plane
    // count only for camera canvases, and the serial settles what is left.
    return Key{group, group == 1 ? cam.depth : 0.0f, c->sortingOrder(), group == 1 ? -c->planeDistance() : 0.0f,
               c->enableSerial()};
  };
  // Insertion sort: few canvases, stable, no allocation.
  for (size_t i = 1; i < roots_.size(); ++i) {
    Canvas* c = roots_[i];
    const Key k = keyOf(c);
    size_t j = i;
    for (; j > 0; --j) {
      const Key p = keyOf(roots_[j - 1]);
      const bool before = std::tie(k.group, k.cameraDepth, k.order, k.plane, k.serial) <
                          std::tie(p.group, p.cameraDepth, p.order, p.plane, p.serial);
      if (!before) break;
      roots_[j] = roots_[j - 1];
    }
    roots_[j] = c;
  }
}

void UISystem::Collect(Transform& node, int root, float alpha, bool blocks) {
  GameObject& go = node.gameObject();
  if (!go.activeInHierarchy()) return;
  const auto& comps = go.components();
  for (const auto& c : comps) {
    // A disabled canvas inside the tree hides everything below it. The root is left out of this
    // test, having come from the enabled canvases.
    if (auto* nested = ClassCast<Canvas>(c.get()); nested && nested != roots_[size_t(root)] && !nested->enabled())
      return;
  }
  for (const auto& c : comps) {
    auto* g = ClassCast<CanvasGroup>(c.get());
    if (!g || !g->enabled()) continue;
    const float a = std::clamp(g->alpha, 0.0f, 1.0f);
    // Groups combine down the tree: 0.5 inside 0.5 gives 0.25, and one group that does not block
    // raycasts turns blocking off below it. ignoreParentGroups starts afresh from this group's own
    // values. Both parameters are copies, so siblings are unaffected.
    if (g->ignoreParentGroups) {
      alpha = a;
      blocks = g->blocksRaycasts;
    } else {
      alpha *= a;
      blocks = blocks && g->blocksRaycasts;
    }
  }
  // A node without a RectTransform adds no entries itself, but its children are still visited.
  if (auto* rt = ClassCast<RectTransform>(&node)) {
    for (const auto& c : comps) {
      auto* g = ClassCast<Graphic>(c.get());
      if (g && g->enabled() && !g->isDestroyed()) entries_.push_back({g, rt, root, alpha, blocks});
    }
  }
  for (Transform* child : node.children()) Collect(*child, root, alpha, blocks);
}

// Entries store indices into roots_, so the two lists are always rebuilt together.
void UISystem::BuildList() {
  CollectRoots();
  entries_.clear();
  for (size_t i = 0; i < roots_.size(); ++i) Collect(roots_[i]->transform(), int(i), 1, true);
}

// ---- raycasts ----

GameObject* UISystem::RaycastList(const Vector2& screen) const {
  int viewRoot = -1;
  CanvasView view;
  // Goes backwards, so the graphic drawn last is met first and wins. The unsigned index is tested
  // before it is lowered, which ends the loop after entry 0 and skips an empty list.
  for (size_t i = entries_.size(); i-- > 0;) {
    const Entry& e = entries_[i];
    if (!e.graphic->raycastTarget() || !e.blocksRaycasts || !roots_[size_t(e.root)]->raycast()) continue;
    // Entries of one root lie next to each other, so the view is worked out once per root met.
    if (e.root != viewRoot) {
      view = ViewOf(roots_[size_t(e.root)]);
      viewRoot = e.root;
    }
    Vector2 local;
    if (ScreenPointToLocalPoint(*e.rect, view, screen, local) && e.rect->rect().Contains(local))
      return &e.graphic->gameObject();
  }
  return nullptr;
}

// Lays out and gathers the list afresh, so the answer fits the present scene whenever it is
// called.
GameObject* UISystem::Raycast(const Vector2& screen) {
  Layout();
  BuildList();
  return RaycastList(screen);
}

std::optional<Vector2> UISystem::LocateWidget(std::string_view nameOrPath) {
  GameObject* go = World::Current().FindObject(nameOrPath);
  if (!go) return std::nullopt;
  auto* rt = ClassCast<RectTransform>(&go->transform());
  if (!rt) return std::nullopt;
  // The rectangle may have changed since the last layout, so it is refreshed before the centre is
  // read.
  Layout();
  return ScreenCenterOf(*rt);
}

const PointerEventData* UISystem::pointer(int fingerId) const {
  for (const PointerState& s : pointers_)
    if (s.active && !s.binding && s.id == fingerId) return &s.data;
  return nullptr;
}

// ---- pointer dispatch ----

UISystem::PointerState& UISystem::StateFor(int id, bool binding) {
  for (PointerState& s : pointers_)
    if (s.id == id && s.binding == binding) return s;
  // States are kept for reuse and not removed. Appending can move the vector, so a reference from
  // an earlier call may no longer hold.
  PointerState& s = pointers_.emplace_back();
  s.id = id;
  s.binding = binding;
  s.hovered.reserve(16);
  s.scratch.reserve(16);
  return s;
}

void UISystem::EnterExit(PointerState& s, GameObject* newEnter) {
  s.scratch.clear();
  // The hovered set is the target and all its ancestors, so moving between two children of one
  // panel sends the panel neither exit nor enter. Exits go out before enters, both from the
  // innermost object upwards.
  for (Transform* t = newEnter ? &newEnter->transform() : nullptr; t; t = t->parent()) s.scratch.push_back(&t->gameObject());
  auto contains = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& x) {
    return std::find(list.begin(), list.end(), x) != list.end();
  };
  // Objects removed since they were entered leave empty references and get no exit.
  for (const Ref<GameObject>& old : s.hovered)
    if (old && !contains(s.scratch, old)) SendPointerEvent(old.get(), kPointerExit, s.data);
  for (const Ref<GameObject>& now : s.scratch)
    if (!contains(s.hovered, now)) SendPointerEvent(now.get(), kPointerEnter, s.data);
  // Swapping keeps the capacity of both buffers. pointerEnter changes only now, so the handlers
  // called above still see the previous object.
  s.hovered.swap(s.scratch);
  s.data.pointerEnter = newEnter;
}

void UISystem::Press(PointerState& s, GameObject* current) {
  PointerEventData& d = s.data;
  d.eligibleForClick = true;
  d.delta = {0, 0};
  d.dragging = false;
  // Set before any handler runs, so that one may clear it, for example in
  // kInitializePotentialDrag, and have the drag begin at the first movement.
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pointerCurrentRaycast = current;
  if (!s.binding) EnterExit(s, current);
  // Without a down handler, the nearest click handler counts as pressed, so a widget that handles
  // only clicks can still get one in Release.
  GameObject* pressed = FindPointerHandler(current, kPointerDown);
  if (pressed) SendPointerEvent(pressed, kPointerDown, d);
  else pressed = FindPointerHandler(current, kPointerClick);
  d.pointerPress = pressed;
  GameObject* drag = FindPointerHandler(current, kDrag);
  d.pointerDrag = drag;
  if (drag) SendPointerEvent(drag, kInitializePotentialDrag, d);
}

void UISystem::Move(PointerState& s, GameObject* current) {
  PointerEventData& d = s.data;
  if (!s.binding) EnterExit(s, current);
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  const bool moving = d.delta != Vector2(0, 0);
  if (moving && !d.dragging) {
    const Vector2 moved = d.position - d.pressPosition;
    // Compares squares, which needs no root. With the default threshold of 10, a move of (6, 8)
    // gives 36 + 64 = 100 and begins the drag.
    if (!d.useDragThreshold || glm::dot(moved, moved) >= settings_.dragThreshold * settings_.dragThreshold) {
      // Sent while dragging is still false; the first kDrag follows in the same call.
      SendPointerEvent(drag, kBeginDrag, d);
      d.dragging = true;
    }
  }
  if (d.dragging && moving) {
    // A drag takes the pointer over from the pressed object.
    if (GameObject* press = d.pointerPress.get(); press && press != drag) {
      // Skipped when the pressed object is itself the drag target, which therefore keeps its press
      // and can still be clicked.
      SendPointerEvent(press, kPointerUp, d);
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
    }
    SendPointerEvent(drag, kDrag, d);
  }
}

void UISystem::Release(PointerState& s, GameObject* current) {
  PointerEventData& d = s.data;
  GameObject* press = d.pointerPress.get();
  if (press) SendPointerEvent(press, kPointerUp, d);
  // A click needs the release to resolve to the same handler that was pressed. A null current,
  // used for lost fingers, gives neither click nor drop, but the up and the end of a drag are
  // still sent.
  GameObject* clickHandler = FindPointerHandler(current, kPointerClick);
  GameObject* drag = d.pointerDrag.get();
  // Click and drop exclude each other; the end of a drag follows in either case.
  if (press && press == clickHandler && d.eligibleForClick) SendPointerEvent(press, kPointerClick, d);
  else if (drag && d.dragging) {
    if (GameObject* dropTarget = FindPointerHandler(current, kDrop)) SendPointerEvent(dropTarget, kDrop, d);
  }
  if (drag && d.dragging) SendPointerEvent(drag, kEndDrag, d);
  // Cleared only after those events, so their handlers can still read what was pressed and
  // dragged.
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  if (!s.binding) EnterExit(s, nullptr);
}

void UISystem::OnInput() {
  Layout();
  // The raycast list is gathered only in a frame with a pointer to test: most frames of a
  // battle have none.
  bool listed = false;
  auto hitAt = [&](const Vector2& screen) {
    if (!listed) BuildList();
    listed = true;
    return RaycastList(screen);
  };

  // Marks the fingers unseen, so that those missing from this frame's touches can be found below.
  for (PointerState& s : pointers_)
    if (!s.binding) s.seen = false;
  for (const Touch& t : Input::touches()) {
    PointerState& s = StateFor(t.fingerId, false);
    s.seen = true;
    s.data.pointerId = t.fingerId;
    s.data.position = t.position;
    s.data.delta = t.deltaPosition;
    GameObject* hit = hitAt(t.position);
    s.data.pointerCurrentRaycast = hit;
    // A finger already down when this system came (or came back) counts as pressed now.
    if (t.phase == TouchPhase::Began || !s.active) {
      s.active = true;
      Press(s, hit);
      // A fresh touch is done for this frame. One taken over part-way goes on to Move and may even
      // be released at once.
      if (t.phase == TouchPhase::Began) continue;
    }
    Move(s, hit);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      Release(s, hit);
      s.active = false;
    }
  }
  // Fingers that vanished without an end (the input was reset) are lifted where they were.
  for (PointerState& s : pointers_) {
    // Bindings end by their own control events, and the mouse block below looks after the hover
    // pointer.
    if (s.binding || s.id == kHoverPointer || s.seen || !s.active) continue;
    Release(s, nullptr);
    s.active = false;
  }

  // The mouse highlights what it hovers over, pressed or not.
  if (Input::mousePresent()) {
    PointerState& h = StateFor(kHoverPointer, false);
    h.seen = h.active = true;
    h.data.pointerId = kHoverPointer;
    // Taken before the position is overwritten; afterwards the difference would be zero.
    h.data.delta = Input::mousePosition() - h.data.position;
    h.data.position = Input::mousePosition();
    EnterExit(h, hitAt(h.data.position));
  } else {
    for (PointerState& s : pointers_)
      if (s.id == kHoverPointer && s.active) {
        EnterExit(s, nullptr);
        s.active = false;
      }
  }

  // Key, mouse and gamepad bindings press their widgets by name, each control with a pointer
  // of its own.
  for (const ControlEvent& ev : Input::controlEvents()) {
    PointerState* state = nullptr;
    for (PointerState& s : pointers_)
      if (s.binding && s.control == ev.control) state = &s;
    if (ev.pressed) {
      // A repeated press while the control is held is ignored, so no second down goes out before
      // the up.
      if (state && state->active) continue;
      GameObject* go = World::Current().FindObject(ev.control);
      if (!go) {
        log::Debug("input: no active widget \"{}\" for its binding", ev.control);
        continue;
      }
      if (!state) {
        // Picks one below the lowest binding id in use: the first gets -1000, the next -1001.
        int id = kBindingPointerBase;
        for (const PointerState& s : pointers_)
          if (s.binding) id = std::min(id, s.id - 1);
        state = &StateFor(id, true);
        state->control.assign(ev.control);
      }
      state->active = true;
      state->data.pointerId = state->id;
      auto* rt = ClassCast<RectTransform>(&go->transform());
      state->data.position = rt ? ScreenCenterOf(*rt) : Vector2(0, 0);
      state->data.delta = {0, 0};
      Press(*state, go);
      // Kept as the target for the release. A binding never goes through Move, so its release
      // lands on the object it pressed and can complete a click there.
      state->data.pointerCurrentRaycast = go;
    } else if (state && state->active) {
      Release(*state, state->data.pointerCurrentRaycast.get());
      state->active = false;
    }
  }
}

void UISystem::OnAfterUpdate() {
  Graphic::StepFades(Time::deltaTime(), Time::unscaledDeltaTime());
  Selectable::RefreshAll();
}

// ---- drawing ----

void UISystem::DrawRoot(Canvas2D& canvas, int root, const UICameraView* camera) {
  const float w = float(canvas.width()), h = float(canvas.height());
  const bool world = roots_[size_t(root)]->renderMode() == CanvasRenderMode::World;
  Matrix4 clipFromWorld(1.0f);
  if (camera) clipFromWorld = ScreenClipFromWorld(*camera, w, h);
  for (const Entry& e : entries_) {
    if (e.root != root) continue;
    const Matrix4& m = e.rect->localToWorldMatrix();
    float s = 1;
    if (!camera) {
      const Vector2 ax(m[0][0], m[0][1]), ay(m[1][0], m[1][1]);
      // s is the root of the area spanned by the axes, here pixels per unit. The axes are divided
      // by it and the rectangle is multiplied by it, so the graphic keeps its place and size but
      // is drawn in pixels: at scale 2, a width of 100 becomes 200. The absolute value admits
      // mirrored nodes, whose flip stays in the axes.
      s = std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x));
      // A node scaled to nothing has nothing to show, and its axes could not be divided by s.
      if (s < 1e-6f) continue;
      Affine2D a;
      a.x = ax / s;
      a.y = ay / s;
      a.origin = Vector2(m[3][0], m[3][1]);
      canvas.ResetMatrix();
      canvas.SetTransform(a);
    } else {
      s = PixelsPerUnit(m, *camera);
      canvas.ResetTransform();
      // Shrinking by 1 / s cancels the rectangle's enlargement by s below. Of the 2D transform and
      // the matrix, one is set and the other reset, so that they do not combine.
      canvas.SetMatrix(clipFromWorld * m * glm::scale(Matrix4(1.0f), Vector3(1 / s, 1 / s, 1)), world);
    }
    const Rect r = e.rect->rect();
    e.graphic->Draw(canvas, {Rect(r.x * s, r.y * s, r.width * s, r.height * s), s, e.alpha});
    ++drawnGraphics_;
  }
  // Leaves neither behind for whatever is drawn next.
  canvas.ResetTransform();
  canvas.ResetMatrix();
}

void UISystem::DrawWorldItems(Canvas2D& canvas, const UICameraView& camera) {
  const Matrix4 clipFromWorld = ScreenClipFromWorld(camera, float(canvas.width()), float(canvas.height()));
  canvas.ResetTransform();
  for (const TextMesh* t : TextMesh::enabledTextMeshes()) t->Draw(canvas, camera, clipFromWorld);
  for (const ParticleEffect* p : ParticleEffect::enabledEffects()) p->Draw(canvas, camera, clipFromWorld);
  canvas.ResetMatrix();
}

void UISystem::DrawOverlay(Canvas2D& canvas) {
  auto& commands = detail::OverlayCommands();
  // The list is shared and outlives the frame, so the last frame's commands have to go before
  // CallOnGUI.
  commands.clear();
  World::Current().CallOnGUI();
  // Stable, highest depth first (drawn first, so the lowest depth ends on top).
  for (size_t i = 1; i < commands.size(); ++i)
    for (size_t j = i; j > 0 && commands[j - 1].depth < commands[j].depth; --j) std::swap(commands[j - 1], commands[j]);
  canvas.ResetMatrix();
  canvas.ResetTransform();
  for (const detail::OverlayCommand& c : commands) {
    if (c.isText) canvas.DrawText(c.rect, c.text, c.style);
    else canvas.DrawRect(c.rect, c.color, c.texture);
  }
}

void UISystem::Draw(Canvas2D& canvas) {
  Layout();
  BuildList();
  drawnGraphics_ = 0;
  UICameraView main;
  const bool hasMain = MainCameraView(main);
  for (size_t i = 0; i < roots_.size(); ++i) {
    UICameraView cam;
    // Without a camera to fill in, GroupOf gives 0 for world canvases and 2 for the rest, so this
    // pass picks the world canvases alone.
    if (GroupOf(*roots_[i], nullptr) == 0 && CameraViewForCanvas(*roots_[i], cam)) DrawRoot(canvas, int(i), &cam);
  }
  // Drawn between the two passes, so that texts and particles cover world canvases but lie under
  // camera and overlay canvases.
  if (hasMain) DrawWorldItems(canvas, main);
  for (size_t i = 0; i < roots_.size(); ++i) {
    UICameraView cam;
    const int group = GroupOf(*roots_[i], &cam);
    // World canvases are group 0 and match neither test, so they are not drawn twice.
    if (group == 1) DrawRoot(canvas, int(i), &cam);
    else if (group == 2) DrawRoot(canvas, int(i), nullptr);
  }
  DrawOverlay(canvas);
}

}  // namespace tb
