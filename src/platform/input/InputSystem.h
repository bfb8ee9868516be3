#pragma once
// The input phase of the frame. Each frame, before anything else runs, it ages the touch list
// (lifted fingers leave, the others turn stationary), forgets last frame's key-down and key-up
// marks, then reads what happened since: window events (windowed runs: mouse as finger 0, touch
// fingers, keys, gamepads, resizes, closing), the input script's actions that are due, and
// events queued by hand. Keys, mouse buttons and gamepad inputs named in the bindings press and
// release on-screen controls by name (Input::controlEvents); the UI system, which runs its input
// phase after this one, turns those and the touches into pointer events on widgets.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputBindings.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputScript.h"
#include "platform/json/Result.h"
#include "platform/math/Types.h"
#include "platform/object/World.h"

namespace tb {

class Window;

struct InputSystemSettings {
  // Windowed runs: pump the SDL event queue (and open gamepads) every frame.
  bool readWindowEvents = false;
  // The game's window: its resizes set the screen size; closing it quits.
  Window* window = nullptr;
  // The data asset with the bindings (assets/resources/<name>.json); empty = no bindings.
  std::string bindingsAsset = "InputBindings";
};

class InputSystem final : public WorldSystem {
 public:
  explicit InputSystem(const InputSystemSettings& settings = {});
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void OnInput() override;

  // The script to play from now on (replaces any other). Load errors name the file, the action
  // index and the field.
  Result<void> LoadScript(const std::string& path);
  void SetScript(InputScript script);
  // True once every action of the script has been played (and when there is none).
  bool scriptFinished() const;

  void SetBindings(InputBindings bindings);
  const InputBindings& bindings() const { return bindings_; }
  // The bindings as the data asset gives them (empty without one); SetBindings leaves them.
  const InputBindings& assetBindings() const { return assetBindings_; }

  // Rebinding: while a capture is open, the next key that goes down, gamepad button that goes
  // down or gamepad axis pushed past the threshold is taken by the capture instead of reaching
  // the game and the bindings (its release is swallowed as well), and the capture closes. Pointers
  // and mouse buttons pass as usual. Opening a capture drops one taken but not collected.
  void BeginCapture();
  void CancelCapture();
  bool capturing() const { return captureOpen_; }
  // What the capture took (a Key, GamepadButton or GamepadAxis source, with its file name in
  // sourceName), handed out once.
  std::optional<InputBinding> TakeCaptured();

  // Finds where a script's widget is: the centre of its rectangle in screen pixels, or nothing
  // when no active widget has that name or path. The UI system installs one.
  using WidgetLocator = std::function<std::optional<Vector2>(std::string_view nameOrPath)>;
  void SetWidgetLocator(WidgetLocator locator) { locator_ = std::move(locator); }
  // Takes the script's screenshots (the program connects the renderer); without one a
  // screenshot action logs an error.
  void SetScreenshotHandler(std::function<void(const std::string& path)> handler) { screenshot_ = std::move(handler); }

  // Input fed by hand (tests and tools), in the order given; it takes effect in the next input
  // phase, as window events do. Positions in pixels, y up.
  void QueuePointerDown(int fingerId, const Vector2& position);
  void QueuePointerMove(int fingerId, const Vector2& position);
  void QueuePointerUp(int fingerId);
  void QueueKey(int keyCode, bool down);
  void QueueKey(std::string_view name, bool down);
  // Mouse buttons 0 left (which is also finger 0), 1 right, 2 middle.
  void QueueMouseButton(int button, bool down, const Vector2& position);
  void QueueMouseMove(const Vector2& position);
  void QueueGamepadButton(int button, bool down);
  // value -1..1 (triggers 0..1).
  void QueueGamepadAxis(int axis, float value);

  // What entered this frame's input phase, in the order it was applied: window events, queued
  // events, the script's actions (with widgets resolved to positions). Valid until the next input
  // phase. Applied again by Play, it gives a frame the same input state.
  std::span<const InputEvent> frameInput() const { return captured_; }

  // Playback of recorded input: while on, the input phase applies only what Play gave it and
  // ignores the window's input, the queue and the script. Closing the window still quits and a
  // resize still reaches the window, but the screen keeps the size the recording gives it.
  // Turning it off goes on with the script from the current time: actions that came due while
  // the recorded input played are not run again.
  void SetPlayback(bool playback);
  bool playback() const { return playback_; }
  // The input of the next frame (in playback), in order.
  void Play(std::span<const InputEvent> events);
  // In playback: the player tapped the window (a finger or the left mouse button went up) or
  // pressed Escape in this frame's input phase, asking to leave what plays.
  bool leaveAsked() const { return leaveAsked_; }

  // Gamepad rumble: the low-frequency (heavy, left) and high-frequency (light, right) motors at
  // strengths 0..1 for milliseconds (at most 10 s), on every open controller; a new request
  // replaces a running one. Nothing rumbles without a controller or in headless runs, but the
  // request is still kept as lastRumble().
  void Rumble(float low, float high, int milliseconds);
  struct RumbleRequest {
    float low = 0;
    float high = 0;
    int milliseconds = 0;
    long long frame = 0;  // Time::frameCount() of the request
    bool operator==(const RumbleRequest&) const = default;
  };
  const std::optional<RumbleRequest>& lastRumble() const { return lastRumble_; }
  // Requests since the system was made.
  int rumbleCount() const { return rumbleCount_; }

 private:
  using Event = InputEvent;
  struct ActiveMove;
  struct Sdl;

  void BeginFrame();
  // Records e in this frame's input, then applies it.
  void Enter(const Event& e);
  void Apply(const Event& e);
  void PlayScript();
  void RunAction(const ScriptAction& a);
  void AdvanceMoves();
  void Publish();

  void PointerDown(int fingerId, const Vector2& position);
  void PointerMove(int fingerId, const Vector2& position);
  void PointerUp(int fingerId);
  // A touch with this finger id is in the list (not yet ended) or queued to touch down.
  bool TouchIdInUse(int fingerId) const;
  void KeyChanged(int keyCode, bool down);
  // True when the capture took this press.
  bool Capture(BindingSource source, int code, int sign);
  void SourceChanged(BindingSource source, int code, int sign, bool down);
  void ReleaseEverything();
  void PrepareBindings();

  InputSystemSettings settings_;
  InputBindings bindings_;
  InputBindings assetBindings_;
  std::vector<int> bindingHeld_;   // per binding: how many devices hold its source
  std::vector<int> bindingControl_;  // per binding: index into controls_, or -1
  struct Control {
    std::string name;
    int held = 0;
    bool pressedThisFrame = false;
    // Let go in the frame it was pressed: the release is published next frame, so the widget is
    // seen pressed for one frame, as a finger lifted within a frame is.
    bool releasePending = false;
  };
  // Publishes the releases held back from the frame before.
  void PublishPendingReleases();
  std::vector<Control> controls_;
  std::vector<std::pair<int, int>> keyTargets_;  // key code -> count of gamepad inputs holding it
  std::vector<std::pair<int, int>> axisState_;   // axis -> current direction (-1, 0, +1)
  bool captureOpen_ = false;
  std::optional<InputBinding> capturedInput_;

  std::vector<Event> queue_;
  std::vector<Event> applying_;
  std::vector<Event> captured_;
  std::vector<Event> played_;
  bool playback_ = false;
  bool leaveAsked_ = false;
  std::optional<RumbleRequest> lastRumble_;
  int rumbleCount_ = 0;
  std::optional<InputScript> script_;
  size_t nextAction_ = 0;
  std::vector<ActiveMove> moves_;
  WidgetLocator locator_;
  std::function<void(const std::string&)> screenshot_;
  std::unique_ptr<Sdl> sdl_;
};

}  // namespace tb
