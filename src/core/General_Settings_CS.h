#pragma once
// Class-wide defaults of the battle: frame rate, physics step, the instant-quit switch, input
// sensibilities and the camera's obstacle avoidance. Application-wide values, initialised once;
// nothing in the game writes them while it runs (tests may).
namespace tb {

struct General_Settings_CS {
  // Read when the game controller is created: fix the frame rate to targetFrameRateMobile
  // (vertical sync off) and use fixedTimestepMobile as the physics step.
  static inline bool fixFrameRate = true;
  static inline int targetFrameRateMobile = 40;      // frames per second
  static inline float fixedTimestepMobile = 0.025f;  // seconds per physics step
  // The quit key (Key_Bindings_CS.quitKeyCode) quits the application at once. Not in a browser
  // tab, which has no application to quit: there the key pauses the battle (and the page leaves
  // fullscreen on it).
#ifdef __EMSCRIPTEN__
  static inline bool allowInstantQuit = false;
#else
  static inline bool allowInstantQuit = true;
#endif

  // Input sensibilities of the touch variants (per pixel of finger movement).
  static inline float cameraRotationSensibilityMobile = 0.3f;  // degrees
  static inline float cameraZoomSensibilityMobile = 0.005f;    // relative field-of-view change
  static inline float gunCameraZoomSensibilityMobile = 0.05f;  // relative change per frame of drag
  static inline float aimingSensibilityMobile = 0.02f;         // degrees

  // Camera obstacle avoidance.
  static inline float cameraAvoidMoveSpeed = 30;  // m/s of boom length change
  static inline float cameraAvoidMinDist = 2;     // shortest boom when pulled in, metres
  static inline float cameraAvoidMaxDist = 30;    // longest boom when pulled in, metres
  static inline float cameraAvoidLag = 0.1f;      // seconds an obstacle must be seen first
};

}  // namespace tb
