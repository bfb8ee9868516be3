#pragma once
// The quit key and the class-wide flags of the on-screen buttons. Each flag is true from the
// press of its button to its release; only Touch_Pad_Event_Listener_CS sets and clears them, and
// they keep their values across scene changes; a new game session starts with every button released.
namespace tb {

struct Key_Bindings_CS {
  // Key code of the instant-quit key (27: Escape).
  static inline int quitKeyCode = 27;

  static inline bool IsForwardButtonPressing = false;
  static inline bool IsBackwardButtonPressing = false;
  static inline bool IsLeftButtonPressing = false;
  static inline bool IsRightButtonPressing = false;
  static inline bool IsStopButtonPressing = false;
  static inline bool IsLockButtonPressing = false;
  static inline bool IsAimButtonPressing = false;
  static inline bool IsFireButtonPressing = false;
  static inline bool IsCameraButtonPressing = false;
  static inline bool IsZoomButtonPressing = false;
  static inline bool IsPauseButtonPressing = false;

  // True during the frame in which the key quitKeyCode went down.
  static bool IsQuitKeyDown();
  // Every button flag back to released (a new session, a test's fresh start).
  static void ReleaseAllButtons();
};

}  // namespace tb
