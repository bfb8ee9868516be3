#pragma once
// The mouse pointer's visibility and lock. Windowed runs apply changes in the next input phase;
// headless runs only keep the state.
namespace tb {

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
 public:
  static bool visible();
  static void SetVisible(bool visible);
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);
};

}  // namespace tb
