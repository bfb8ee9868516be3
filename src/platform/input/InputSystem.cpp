#include "platform/input/InputSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/input/CursorState.h"
#include "platform/input/InputState.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Window.h"
#include "platform/time/Time.h"

namespace tb {

using EventKind = InputEventKind;

// A scripted drag in progress. `applied` is the part of `total` already handed out, so each frame
// sends just the difference.
struct InputSystem::ActiveMove {
  int finger;
  Vector2 total;
  Vector2 applied{0, 0};
  double start;
  double over;
};

// SDL's side: opened game controllers and the mapping of SDL touch fingers to finger ids.
struct InputSystem::Sdl {
  // These remember which SDL subsystems really started, so the destructor quits those and no
  // others.
  bool eventsReady = false;
  bool controllersReady = false;
  std::vector<SDL_GameController*> controllers;
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
  };
  std::vector<Finger> fingers;
  // The cursor settings last passed to SDL. OnInput compares the wanted state with them and calls
  // SDL only on a difference.
  bool cursorVisible = true;
  CursorLockMode cursorLock = CursorLockMode::None;
  bool rumbleWarned = false;

  // A new finger takes the lowest id that neither a finger on the glass nor a touch in the list
  // or on its way there holds (`inList`): a finger lifted within this frame stays in the list
  // until the next, and a second tap in the same frame must not land on its id.
  template <class InList> int FingerId(SDL_TouchID t, SDL_FingerID f, bool create, InList inList) {
    for (const Finger& x : fingers)
      if (x.touch == t && x.finger == f) return x.id;
    if (!create) return -1;
    int id = 1;
    while (inList(id) || std::any_of(fingers.begin(), fingers.end(), [&](const Finger& x) { return x.id == id; })) ++id;
    fingers.push_back({t, f, id});
    return id;
  }
  void ForgetFinger(int id) {
    std::erase_if(fingers, [&](const Finger& x) { return x.id == id; });
  }
};

namespace {

using detail::S;

// Finished touches are skipped, so a finger id can go down again while its ended slot still waits
// to be removed. The pointer is good until the slot list next changes.
detail::TouchSlot* FindSlot(int fingerId) {
  for (detail::TouchSlot& s : S().slots)
    if (s.touch.fingerId == fingerId && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled)
      return &s;
  return nullptr;
}

void AddUnique(std::vector<int>& list, int code) {
  if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
}
void Remove(std::vector<int>& list, int code) { std::erase(list, code); }

// Adds a zero entry for a key not seen before. The reference points into the vector, so it must
// not be used after another new key has been added to the same list.
int& CountFor(std::vector<std::pair<int, int>>& list, int key) {
  for (auto& [k, n] : list)
    if (k == key) return n;
  list.emplace_back(key, 0);
  return list.back().second;
}

}  // namespace

// Starts from an empty shared state. A failure to start events, gamepads or bindings is logged and
// construction goes on, leaving that part of the input out.
InputSystem::InputSystem(const InputSystemSettings& settings) : settings_(settings), sdl_(std::make_unique<Sdl>()) {
  S().Reset();
  queue_.reserve(64);
  applying_.reserve(64);
  captured_.reserve(64);
  played_.reserve(64);
  if (settings_.window) Screen::SetSize(settings_.window->width(), settings_.window->height());
  if (settings_.readWindowEvents) {
    // Touches stay touches and the mouse stays the mouse: no synthesized copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    sdl_->eventsReady = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (!sdl_->eventsReady) log::Error("input: cannot read window events: {}", SDL_GetError());
    sdl_->controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!sdl_->controllersReady) log::Warning("input: gamepads are not available: {}", SDL_GetError());
  }
  if (!settings_.bindingsAsset.empty()) {
    Result<InputBindings> loaded = InputBindings::Load(settings_.bindingsAsset);
    if (loaded) {
      // The copy is taken before the move below empties the loaded result.
      assetBindings_ = *loaded;
      SetBindings(std::move(*loaded));
    } else log::Error("input: no key bindings: {}", loaded.error());
  }
}

// Controllers are closed while their subsystem is still running, and the shared state is cleared
// last so that queries read as nothing pressed.
InputSystem::~InputSystem() {
  for (SDL_GameController* c : sdl_->controllers) SDL_GameControllerClose(c);
  if (sdl_->controllersReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sdl_->eventsReady) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  S().Reset();
}

Result<void> InputSystem::LoadScript(const std::string& path) {
  Result<InputScript> loaded = InputScript::Load(path);
  if (!loaded) return Failure{loaded.error()};
  SetScript(std::move(*loaded));
  return {};
}

void InputSystem::SetScript(InputScript script) {
  script_ = std::move(script);
  nextAction_ = 0;
  moves_.clear();
}

// A move started by the last action may still be running, so having no actions left is not enough.
bool InputSystem::scriptFinished() const { return !script_ || (nextAction_ >= script_->actions.size() && moves_.empty()); }

// The release must run against the old bindings: the hold counts are indexed by them, and
// PrepareBindings sets those counts to zero without reporting any release.
void InputSystem::SetBindings(InputBindings bindings) {
  ReleaseEverything();
  PublishPendingReleases();
  bindings_ = std::move(bindings);
  PrepareBindings();
}

// Gives all bindings that name the same control one shared entry. If "w" and "lefty-" both press
// Button_Forward, both get index 0 in bindingControl_; a binding without a control keeps -1.
// Indices are stored rather than pointers because controls_ may move as it grows.
void InputSystem::PrepareBindings() {
  controls_.clear();
  keyTargets_.clear();
  bindingHeld_.assign(bindings_.bindings.size(), 0);
  bindingControl_.assign(bindings_.bindings.size(), -1);
  for (size_t i = 0; i < bindings_.bindings.size(); ++i) {
    const std::string& name = bindings_.bindings[i].control;
    if (name.empty()) continue;
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.name == name; });
    if (it == controls_.end()) {
      controls_.push_back({name, 0});
      it = controls_.end() - 1;
    }
    bindingControl_[i] = static_cast<int>(it - controls_.begin());
  }
  S().controlEvents.reserve(controls_.size() * 2 + 4);
}

// Arms the capture of one input: the next key, gamepad button or axis push is stored instead of
// being applied. Mouse buttons do not take part. Arming again drops a result that was not
// collected.
void InputSystem::BeginCapture() {
  captureOpen_ = true;
  capturedInput_.reset();
}

void InputSystem::CancelCapture() {
  captureOpen_ = false;
  capturedInput_.reset();
}

// Hands the result over once; a second call gets nothing until another input has been captured.
std::optional<InputBinding> InputSystem::TakeCaptured() { return std::exchange(capturedInput_, std::nullopt); }

// True tells the caller that the press was taken and must not go on to the bindings. Capture
// closes itself here, so one BeginCapture takes at most one input.
bool InputSystem::Capture(BindingSource source, int code, int sign) {
  if (!captureOpen_) return false;
  InputBinding b;
  b.source = source;
  b.code = code;
  b.axisSign = sign;
  b.sourceName = SourceFileName(b);
  captureOpen_ = false;
  capturedInput_ = std::move(b);
  return true;
}

// ---- queued input ----

void InputSystem::QueuePointerDown(int fingerId, const Vector2& p) { queue_.push_back({EventKind::PointerDown, fingerId, true, 0, p}); }
void InputSystem::QueuePointerMove(int fingerId, const Vector2& p) { queue_.push_back({EventKind::PointerMove, fingerId, false, 0, p}); }
void InputSystem::QueuePointerUp(int fingerId) { queue_.push_back({EventKind::PointerUp, fingerId}); }
void InputSystem::QueueKey(int keyCode, bool down) { queue_.push_back({EventKind::Key, keyCode, down}); }
void InputSystem::QueueKey(std::string_view name, bool down) {
  const int code = KeyCodeFromName(name);
  if (code == KeyCode::None) {
    log::Warning("input: \"{}\" is not a key name", name);
    return;
  }
  QueueKey(code, down);
}
void InputSystem::QueueMouseButton(int button, bool down, const Vector2& p) {
  queue_.push_back({EventKind::MouseButton, button, down, 0, p});
}
void InputSystem::QueueMouseMove(const Vector2& p) { queue_.push_back({EventKind::MouseMove, 0, false, 0, p}); }
void InputSystem::QueueGamepadButton(int button, bool down) { queue_.push_back({EventKind::GamepadButton, button, down}); }
void InputSystem::QueueGamepadAxis(int axis, float value) { queue_.push_back({EventKind::GamepadAxis, axis, false, value}); }

// ---- the frame ----

void InputSystem::OnInput() {
  // This must come before any event is entered, since it clears the per-frame lists the events
  // write to.
  BeginFrame();
  // In playback the player's own input is ignored: only closing the window gets through.
  const bool live = !playback_;
  if (settings_.readWindowEvents && sdl_->eventsReady) {
    SDL_Event ev;
    const float w = float(Screen::width()), h = float(Screen::height());
    // Window points to drawable pixels (they differ on high-density displays).
    float sx = 1, sy = 1;
    SDL_Window* win = settings_.window ? static_cast<SDL_Window*>(settings_.window->nativeHandle()) : nullptr;
    if (win) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(win, &ww, &wh);
      // The scale stays at 1 if the window reports no size, which also avoids a division by zero.
      if (ww > 0 && wh > 0) sx = w / float(ww), sy = h / float(wh);
    }
    // SDL counts y down from the top, the game up from the bottom. With a window of 800x600 points
    // and 1600x1200 pixels the scale is 2, so the point (100, 100) becomes (200, 1000).
    auto mousePixel = [&](int x, int y) { return Vector2(float(x) * sx, h - float(y) * sy); };
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: Enter({EventKind::Quit}); break;
        case SDL_WINDOWEVENT:
          // Events meant for another window are ignored.
          if (settings_.window && ev.window.windowID != settings_.window->id()) break;
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
            if (settings_.window) {
              settings_.window->NotifyResized();
              if (live) Enter({EventKind::ScreenSize, settings_.window->width(), false, float(settings_.window->height())});
            }
          } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            Enter({EventKind::Quit});
          } else if (ev.window.event == SDL_WINDOWEVENT_LEAVE) {
            if (live) Enter({EventKind::MousePresence, 0, false});
          } else if (ev.window.event == SDL_WINDOWEVENT_ENTER) {
            if (live) Enter({EventKind::MousePresence, 0, true});
          } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while another window has the focus would stay held for ever.
            if (live) Enter({EventKind::ReleaseAll});
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // Repeats must be dropped here: a key taken by capture is not marked as held, so its
          // next repeat would pass for a fresh press.
          if (live && !ev.key.repeat) QueueKey(int(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
          // During playback an Escape press, a left button release or a lifted finger is noted as
          // a wish to leave and does not enter the input state.
          if (!live && ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE) leaveAsked_ = true;
          break;
        case SDL_MOUSEMOTION:
          // Mouse events that SDL makes up from touches are skipped, as the finger events already
          // report them.
          if (live && ev.motion.which != SDL_TOUCH_MOUSEID) QueueMouseMove(mousePixel(ev.motion.x, ev.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (ev.button.which == SDL_TOUCH_MOUSEID) break;
          if (!live) {
            if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) leaveAsked_ = true;
            break;
          }
          const int button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                             : ev.button.button == SDL_BUTTON_MIDDLE                                        ? 2
                                                                                                            : -1;
          if (button >= 0) QueueMouseButton(button, ev.type == SDL_MOUSEBUTTONDOWN, mousePixel(ev.button.x, ev.button.y));
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          if (!live) {
            if (ev.type == SDL_FINGERUP) leaveAsked_ = true;
            break;
          }
          // SDL gives finger positions as fractions of the window with y down. On a screen 1000
          // pixels high, y 0.25 becomes 750.
          const Vector2 p(ev.tfinger.x * w, (1.0f - ev.tfinger.y) * h);
          // Only a finger going down may get a new id. A motion or lift from an unknown finger,
          // such as one put down during playback, gives -1 and is dropped.
          const int id = sdl_->FingerId(ev.tfinger.touchId, ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN,
                                        [this](int finger) { return TouchIdInUse(finger); });
          if (id < 0) break;
          if (ev.type == SDL_FINGERDOWN) QueuePointerDown(id, p);
          else if (ev.type == SDL_FINGERMOTION) QueuePointerMove(id, p);
          else {
            // The up event carries no position, so a move to the lifting point goes first.
            QueuePointerMove(id, p);
            QueuePointerUp(id);
            // The SDL finger is forgotten at once, but TouchIdInUse still sees the queued press or
            // the live slot and keeps the id from being given out again too early.
            sdl_->ForgetFinger(id);
          }
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          if (sdl_->controllersReady && SDL_IsGameController(ev.cdevice.which)) {
            if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
              sdl_->controllers.push_back(c);
              log::Info("input: gamepad \"{}\" connected", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
            }
          }
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          for (auto it = sdl_->controllers.begin(); it != sdl_->controllers.end(); ++it) {
            // On removal `which` is a joystick instance id, whereas on addition it is a device
            // index, so the match goes through the joystick.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
              SDL_GameControllerClose(*it);
              sdl_->controllers.erase(it);
              if (live) Enter({EventKind::ReleaseAll});
              break;
            }
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (live) QueueGamepadButton(ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_CONTROLLERAXISMOTION:
          // Scales SDL's 16-bit range so that 32767 becomes 1. A reading of 16384 gives just over
          // 0.5, enough to pass the default threshold.
          if (live) QueueGamepadAxis(ev.caxis.axis, float(ev.caxis.value) / 32767.0f);
          break;
        default: break;
      }
    }
    const detail::CursorState& cursor = detail::CursorStateRef();
    if (cursor.visible != sdl_->cursorVisible) {
      SDL_ShowCursor(cursor.visible ? SDL_ENABLE : SDL_DISABLE);
      sdl_->cursorVisible = cursor.visible;
    }
    if (cursor.lock != sdl_->cursorLock) {
      // Locked uses relative mode and also grabs the window; Confined only grabs it, so the
      // pointer keeps moving visibly inside.
      SDL_SetRelativeMouseMode(cursor.lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
      if (win) SDL_SetWindowGrab(win, cursor.lock != CursorLockMode::None ? SDL_TRUE : SDL_FALSE);
      sdl_->cursorLock = cursor.lock;
    }
  }
  if (playback_) {
    // Live input queued from outside is thrown away, and returning early keeps the script and its
    // moves from adding to the played frame.
    queue_.clear();
    applying_.swap(played_);
    for (const Event& e : applying_) Enter(e);
    applying_.clear();
    Publish();
    return;
  }
  // Queued input first (it happened before this frame), then the script's actions that are due.
  applying_.swap(queue_);
  // Walking a separate vector lets anything queued meanwhile land in queue_ for the next frame,
  // without disturbing this loop.
  for (const Event& e : applying_) Enter(e);
  applying_.clear();
  PlayScript();
  // Running after the script lets a move that began this frame take its first step now, and one
  // with no duration finish at once.
  AdvanceMoves();
  Publish();
}

// On leaving playback, script actions whose time has already passed are skipped, otherwise they
// would all fire together in the next live frame. Switching either way discards events still
// waiting.
void InputSystem::SetPlayback(bool playback) {
  if (playback_ && !playback && script_) {
    const double now = Time::unscaledTime();
    while (nextAction_ < script_->actions.size() && script_->actions[nextAction_].at <= now + 1e-9) ++nextAction_;
  }
  playback_ = playback;
  played_.clear();
  queue_.clear();
}

// Appends, so several calls before the next frame add up in order. SetPlayback clears the list, so
// playback has to be switched on first.
void InputSystem::Play(std::span<const InputEvent> events) { played_.insert(played_.end(), events.begin(), events.end()); }

// Records the event before acting on it, so captured_ keeps the order of application. Effects
// derived from it, such as a binding pressing a key, are not recorded because replaying the event
// produces them again.
void InputSystem::Enter(const Event& e) {
  captured_.push_back(e);
  switch (e.kind) {
    case EventKind::ReleaseAll: ReleaseEverything(); break;
    case EventKind::ScreenSize: Screen::SetSize(e.id, int(e.value)); break;
    case EventKind::MousePresence: S().mousePresent = e.down; break;
    case EventKind::Quit: World::Current().Quit(); break;
    default: Apply(e); break;
  }
}

void InputSystem::Rumble(float low, float high, int milliseconds) {
  // The finite test is needed because clamp lets NaN through, and converting that to an integer is
  // undefined. A strength of 0.5 reaches SDL as 32767.
  low = std::clamp(std::isfinite(low) ? low : 0.0f, 0.0f, 1.0f);
  high = std::clamp(std::isfinite(high) ? high : 0.0f, 0.0f, 1.0f);
  milliseconds = std::clamp(milliseconds, 0, 10000);
  // The request is remembered even with no gamepad connected, with the frame it was made in.
  lastRumble_ = RumbleRequest{low, high, milliseconds, Time::frameCount()};
  ++rumbleCount_;
  for (SDL_GameController* c : sdl_->controllers) {
    if (SDL_GameControllerRumble(c, Uint16(low * 65535.0f), Uint16(high * 65535.0f), Uint32(milliseconds)) != 0 &&
        !sdl_->rumbleWarned) {
      log::Info("input: gamepad \"{}\" cannot rumble: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?",
                SDL_GetError());
      sdl_->rumbleWarned = true;
    }
  }
}

void InputSystem::BeginFrame() {
  captured_.clear();
  leaveAsked_ = false;
  detail::InputState& s = S();
  // Ended touches have been visible for one frame and go now. This must precede the loop below,
  // which turns pending lifts into Ended; the other way round they would vanish unseen.
  std::erase_if(s.slots, [](const detail::TouchSlot& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (detail::TouchSlot& t : s.slots) {
    t.frameStart = t.touch.position;
    t.touch.deltaPosition = {0, 0};
    // A tap within one frame thus reads as Began in that frame, Ended in the next, and is gone in
    // the one after.
    t.touch.phase = t.upPending ? TouchPhase::Ended : TouchPhase::Stationary;
    t.upPending = false;
  }
  s.keysDown.clear();
  s.keysUp.clear();
  s.mouseDown = s.mouseUp = 0;
  s.controlEvents.clear();
  // Has to follow the clearing of controlEvents, or the releases held back from last frame would
  // be lost.
  PublishPendingReleases();
  for (Control& c : controls_) c.pressedThisFrame = false;
}

void InputSystem::PublishPendingReleases() {
  for (Control& c : controls_) {
    if (!c.releasePending) continue;
    c.releasePending = false;
    S().controlEvents.push_back({c.name, false});
  }
}

void InputSystem::Apply(const Event& e) {
  detail::InputState& s = S();
  switch (e.kind) {
    case EventKind::PointerDown: PointerDown(e.id, e.position); break;
    case EventKind::PointerMove: PointerMove(e.id, e.position); break;
    case EventKind::PointerUp: PointerUp(e.id); break;
    case EventKind::Key: KeyChanged(e.id, e.down); break;
    case EventKind::MouseMove:
      s.mousePosition = e.position;
      s.mousePresent = true;
      // While the left button is held the mouse drags finger 0; otherwise moving it touches
      // nothing.
      if (s.mouseHeld & 1u) PointerMove(0, e.position);
      break;
    case EventKind::MouseButton: {
      // The held buttons are bits of a 32-bit value, so other numbers cannot be shifted into it.
      if (e.id < 0 || e.id >= 32) break;
      const uint32_t bit = 1u << e.id;
      s.mousePosition = e.position;
      s.mousePresent = true;
      // A repeat of the current state updates the position above but causes no second press or
      // release.
      if (e.down == bool(s.mouseHeld & bit)) break;
      if (e.down) {
        s.mouseHeld |= bit;
        s.mouseDown |= bit;
      } else {
        s.mouseHeld &= ~bit;
        s.mouseUp |= bit;
      }
      // The left button doubles as finger 0. On release the finger is moved first, so the touch
      // ends where the button was let go.
      if (e.id == 0) {
        if (e.down) PointerDown(0, e.position);
        else {
          PointerMove(0, e.position);
          PointerUp(0);
        }
      }
      SourceChanged(BindingSource::MouseButton, e.id, 1, e.down);
      break;
    }
    case EventKind::GamepadButton:
      // Only the press is captured. Its later release finds the hold counts at zero and changes
      // nothing.
      if (e.down && Capture(BindingSource::GamepadButton, e.id, 1)) break;
      SourceChanged(BindingSource::GamepadButton, e.id, 1, e.down);
      break;
    case EventKind::GamepadAxis: {
      const float t = bindings_.axisThreshold;
      // Reduces the axis to a direction. With a threshold of 0.5, a value of 0.7 gives 1, -0.6
      // gives -1, and 0.3 or exactly 0.5 gives 0.
      const int dir = e.value > t ? 1 : e.value < -t ? -1 : 0;
      int& current = CountFor(axisState_, e.id);
      if (dir == current) break;
      if (dir != 0 && captureOpen_) {
        // The push is taken: bindings of the old direction let go, the new one holds nothing.
        if (current != 0) SourceChanged(BindingSource::GamepadAxis, e.id, current, false);
        current = dir;
        Capture(BindingSource::GamepadAxis, e.id, dir);
        break;
      }
      // The old direction is let go before the new one is pressed, so a stick thrown from left to
      // right never holds both bindings.
      if (current != 0) SourceChanged(BindingSource::GamepadAxis, e.id, current, false);
      current = dir;
      if (dir != 0) SourceChanged(BindingSource::GamepadAxis, e.id, dir, true);
      break;
    }
    default: break;  // the kinds Enter handles itself
  }
}

// The queue is searched as well because a press polled earlier in this frame has no slot yet.
bool InputSystem::TouchIdInUse(int fingerId) const {
  return FindSlot(fingerId) || std::any_of(queue_.begin(), queue_.end(), [&](const Event& e) {
           return e.kind == EventKind::PointerDown && e.id == fingerId;
         });
}

void InputSystem::PointerDown(int fingerId, const Vector2& p) {
  if (FindSlot(fingerId)) {
    log::Warning("input: finger {} is already down; a second press is ignored", fingerId);
    return;
  }
  detail::TouchSlot slot;
  slot.touch.fingerId = fingerId;
  slot.touch.position = p;
  slot.touch.phase = TouchPhase::Began;
  slot.frameStart = p;
  S().slots.push_back(slot);
}

void InputSystem::PointerMove(int fingerId, const Vector2& p) {
  detail::TouchSlot* slot = FindSlot(fingerId);
  if (!slot || slot->upPending) return;
  slot->touch.position = p;
  // The delta is measured from the frame's start, not from the last event: moves from 10 to 14 and
  // then to 20 in one frame give 10. A finger that returns to its start reads as Stationary, and
  // one that just went down stays Began.
  slot->touch.deltaPosition = p - slot->frameStart;
  if (slot->touch.phase != TouchPhase::Began) {
    slot->touch.phase = slot->touch.deltaPosition == Vector2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
  }
}

void InputSystem::PointerUp(int fingerId) {
  detail::TouchSlot* slot = FindSlot(fingerId);
  if (!slot) return;
  // A finger that touched down this frame is seen down for one frame before it lifts.
  if (slot->touch.phase == TouchPhase::Began) slot->upPending = true;
  else slot->touch.phase = TouchPhase::Ended;
}

void InputSystem::KeyChanged(int keyCode, bool down) {
  if (keyCode == KeyCode::None) return;
  detail::InputState& s = S();
  const bool held = std::find(s.keysHeld.begin(), s.keysHeld.end(), keyCode) != s.keysHeld.end();
  // Makes repeats harmless. It also swallows the release of a captured key, which was never marked
  // as held.
  if (down == held) return;
  if (down && Capture(BindingSource::Key, keyCode, 1)) return;
  if (down) {
    s.keysHeld.push_back(keyCode);
    // A key pressed and released within one frame ends up in both keysDown and keysUp, so neither
    // change is missed.
    AddUnique(s.keysDown, keyCode);
  } else {
    Remove(s.keysHeld, keyCode);
    AddUnique(s.keysUp, keyCode);
  }
  SourceChanged(BindingSource::Key, keyCode, 1, down);
}

void InputSystem::SourceChanged(BindingSource source, int code, int sign, bool down) {
  detail::InputState& s = S();
  for (size_t i = 0; i < bindings_.bindings.size(); ++i) {
    const InputBinding& b = bindings_.bindings[i];
    if (b.source != source || b.code != code || (source == BindingSource::GamepadAxis && b.axisSign != sign)) continue;
    int& held = bindingHeld_[i];
    const bool wasHeld = held > 0;
    // One binding can be held more than once, as events do not say which gamepad they came from:
    // two pads holding "a" count 2. The floor at zero absorbs a release whose press was never
    // counted.
    held = down ? held + 1 : std::max(0, held - 1);
    if (wasHeld == (held > 0)) continue;
    if (bindingControl_[i] >= 0) {
      Control& c = controls_[size_t(bindingControl_[i])];
      const bool controlWas = c.held > 0;
      c.held = down ? c.held + 1 : std::max(0, c.held - 1);
      if (controlWas == (c.held > 0)) continue;
      if (c.held > 0 && c.releasePending) {
        c.releasePending = false;  // pressed again before its release was published: still held
      } else if (c.held == 0 && c.pressedThisFrame) {
        c.releasePending = true;
      } else {
        s.controlEvents.push_back({c.name, c.held > 0});
        if (c.held > 0) c.pressedThisFrame = true;
      }
    } else if (b.pressKey) {
      int& n = CountFor(keyTargets_, b.pressKey);
      const bool keyWas = n > 0;
      n = down ? n + 1 : std::max(0, n - 1);
      if (keyWas != (n > 0)) KeyChanged(b.pressKey, n > 0);
    }
  }
}

void InputSystem::ReleaseEverything() {
  detail::InputState& s = S();
  // Works on a copy because KeyChanged removes entries from keysHeld.
  const std::vector<int> keys = s.keysHeld;
  for (int k : keys) KeyChanged(k, false);
  // Goes through Apply so that finger 0 lifts with the left button, and not through Enter, as the
  // ReleaseAll event already stands for it in the record.
  for (int b = 0; b < 3; ++b)
    if (s.mouseHeld & (1u << b)) Apply({EventKind::MouseButton, b, false, 0, s.mousePosition});
  for (auto& [axis, dir] : axisState_) {
    if (dir != 0) SourceChanged(BindingSource::GamepadAxis, axis, dir, false);
    // With the direction back at zero, a stick that is still pushed counts as a new push at its
    // next event.
    dir = 0;
  }
  for (size_t i = 0; i < bindings_.bindings.size(); ++i) {
    const InputBinding& b = bindings_.bindings[i];
    if (b.source == BindingSource::GamepadButton)
      while (bindingHeld_[i] > 0) SourceChanged(b.source, b.code, b.axisSign, false);
  }
}

// ---- the script ----

void InputSystem::PlayScript() {
  if (!script_) return;
  const double now = Time::unscaledTime();
  // Runs all actions that are due, so a long frame catches up in file order. The small tolerance
  // keeps rounding in the clock from delaying an action by a frame.
  while (nextAction_ < script_->actions.size() && script_->actions[nextAction_].at <= now + 1e-9) {
    RunAction(script_->actions[nextAction_++]);
  }
}

void InputSystem::RunAction(const ScriptAction& a) {
  const std::string& file = script_->file;
  // Gives the literal point when no widget is named. Otherwise the widget is looked up at this
  // moment, and a failed lookup is logged and skips the action.
  auto where = [&](const Vector2& point, const std::string& widget) -> std::optional<Vector2> {
    if (widget.empty()) return point;
    if (!locator_) {
      log::Error("{}: action {}: no user interface runs to find \"{}\"", file, a.index, widget);
      return std::nullopt;
    }
    std::optional<Vector2> found = locator_(widget);
    if (!found) log::Error("{}: action {}: no active widget is named \"{}\"", file, a.index, widget);
    return found;
  };
  switch (a.verb) {
    case ScriptVerb::Down:
      if (auto p = where(a.point, a.widget)) Enter({EventKind::PointerDown, a.finger, true, 0, *p});
      break;
    case ScriptVerb::Tap:
      if (auto p = where(a.point, a.widget)) {
        Enter({EventKind::PointerDown, a.finger, true, 0, *p});
        // The lift in the same frame is only marked as pending, so the touch is seen as Began now
        // and Ended next frame.
        Enter({EventKind::PointerUp, a.finger});
      }
      break;
    case ScriptVerb::Move:
      if (!FindSlot(a.finger)) {
        log::Warning("{}: action {}: finger {} is not down; the move is ignored", file, a.index, a.finger);
        break;
      }
      // The start is the scripted time rather than the current one, so the move ends on time even
      // if this frame came late.
      moves_.push_back({a.finger, a.point, {0, 0}, a.at, a.over});
      break;
    case ScriptVerb::Up:
      if (!FindSlot(a.finger)) log::Warning("{}: action {}: finger {} is not down", file, a.index, a.finger);
      // Moves of this finger are dropped before it lifts, or they would go on to push a later
      // touch with the same id.
      std::erase_if(moves_, [&](const ActiveMove& m) { return m.finger == a.finger; });
      Enter({EventKind::PointerUp, a.finger});
      break;
    case ScriptVerb::KeyDown: Enter({EventKind::Key, a.keyCode, true}); break;
    case ScriptVerb::KeyUp: Enter({EventKind::Key, a.keyCode, false}); break;
    case ScriptVerb::Screenshot:
      if (screenshot_) screenshot_(a.text);
      else log::Error("{}: action {}: this run cannot take screenshots ({} not written)", file, a.index, a.text);
      break;
    case ScriptVerb::Quit: Enter({EventKind::Quit}); break;
  }
}

void InputSystem::AdvanceMoves() {
  const double now = Time::unscaledTime();
  for (ActiveMove& m : moves_) {
    // A move without duration is complete at once, which also avoids dividing by zero. One that
    // starts at 0.6 and lasts 0.5 is half done at 0.85.
    const double f = m.over <= 0 ? 1.0 : std::clamp((now - m.start) / m.over, 0.0, 1.0);
    const Vector2 target = m.total * float(f);
    // Adds just the new part to the finger's present position, so several moves on one finger add
    // up. With 20 pixels due and 12 already applied, it moves 8 further.
    if (detail::TouchSlot* slot = FindSlot(m.finger))
      Enter({EventKind::PointerMove, m.finger, false, 0, slot->touch.position + (target - m.applied)});
    m.applied = target;
  }
  // Finished moves leave after their last step has been sent, with the same tolerance for clock
  // rounding as the script.
  std::erase_if(moves_, [&](const ActiveMove& m) { return m.over <= 0 || now - m.start >= m.over - 1e-9; });
}

void InputSystem::Publish() {
  detail::InputState& s = S();
  // The list is rebuilt in place, so spans taken from touches() in the previous frame must not be
  // kept.
  s.touches.clear();
  for (const detail::TouchSlot& t : s.slots) s.touches.push_back(t.touch);
}

}  // namespace tb
