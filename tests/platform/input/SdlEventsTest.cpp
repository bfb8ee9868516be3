#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// The windowed path without a window: events pushed into SDL's queue as a window would post them.
class SdlEvents : public WorldFixture {
 protected:
  SdlEvents() {
    // Finger events carry fractions of the screen, and this size turns them into pixels: 0.25 of
    // 800 gives x 200, and 0.25 down from the top of 600 gives y 450.
    Screen::SetSize(800, 600);
    InputSystemSettings s;
    s.readWindowEvents = true;
    s.bindingsAsset.clear();
    input_ = world().AddSystem(std::make_unique<InputSystem>(s));
  }
  // A fatal assertion only leaves the function it sits in, so a failed push is reported but the
  // calling test runs on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    Push(e);
  }
  static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  static void Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  InputSystem* input_;
};

TEST_F(SdlEvents, KeysFingersAndTheMouseBecomeInput) {
  Key(SDLK_TAB, true);
  Finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f);
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
  Step();
  EXPECT_TRUE(Input::GetKeyDown("tab"));
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);  // the first touch-screen finger
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));  // y up from the bottom
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // the mouse
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(100, 500));

  Key(SDLK_TAB, true, true);  // auto-repeat is no new press
  Finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 43, 0.9f, 0.9f);
  Step();
  EXPECT_FALSE(Input::GetKeyDown("tab"));
  EXPECT_TRUE(Input::GetKey("tab"));
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(200, 0));
  // Finger 42 still holds id 1, so finger 43 gets the next one.
  EXPECT_EQ(Input::GetTouch(2).fingerId, 2);

  Finger(SDL_FINGERUP, 42, 0.5f, 0.25f);
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
  Finger(SDL_FINGERDOWN, 44, 0.1f, 0.1f);  // the freed id 1 is handed out again
  Step();
  // Ended touches are listed for the step that released them and dropped in the next, which leaves
  // fingers 43 and 44.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Step();
  EXPECT_TRUE(world().quitRequested());
}

// Two quick taps whose downs and ups all arrive within one frame are two fingers, each seen down
// for a frame and lifted in the next: the second does not land on the first one's id.
TEST_F(SdlEvents, TwoTapsWithinOneFrameAreTwoTouches) {
  Finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f);
  Finger(SDL_FINGERUP, 42, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 43, 0.25f, 0.25f);
  Finger(SDL_FINGERUP, 43, 0.25f, 0.25f);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
}  // namespace tb::test
