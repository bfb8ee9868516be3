/*
 * Feeds scripted touch lists, one call per frame, to a drag that starts when a button goes down
 * and then follows a single finger. A small struct keeps the latch, finger id and last position
 * between calls, so the order of calls in a test is the gesture itself: press, hold, release,
 * idle. Most tests pass their touches by hand. The last two run a world with an input system,
 * where queued pointer events become the frame's touches and a static flag says whether the button
 * is down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ButtonAnchoredDrag.h"
#include "core/Key_Bindings_CS.h"
#include "core/Touch_Pad_Event_Listener_CS.h"
#include "platform/input/InputSystem.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

using Phase = ButtonDragStep::Phase;

// The default height suits tests where only x matters; a test passes another y to show that
// vertical movement adds nothing.
Touch At(int finger, float x, float y = 100) {
  Touch t;
  t.fingerId = finger;
  t.position = {x, y};
  return t;
}

// The state a variant owns.
struct Drag {
  bool latch = false;
  int fingerID = 0;
  Vector2 previousTouchPos{0, 0};
  // Update changes the three fields in place, so each call continues from the one before.
  ButtonDragStep Frame(bool pressing, const std::vector<Touch>& touches) {
    return ButtonAnchoredDrag::Update(pressing, latch, fingerID, previousTouchPos, touches);
  }
};

TEST(ButtonAnchoredDrag, PressRecordsTheNewestTouchAndWritesNothing) {
  Drag d;
  // The newest touch is the last in the list, so finger 2 is taken although finger 1 is there too.
  ButtonDragStep s = d.Frame(true, {At(1, 10), At(2, 300, 40)});
  EXPECT_EQ(s.phase, Phase::Pressed);
  EXPECT_FALSE(s.writesInput());
  EXPECT_TRUE(d.latch);
  EXPECT_EQ(d.fingerID, 2);
  EXPECT_EQ(d.previousTouchPos, Vector2(300, 40));
}

TEST(ButtonAnchoredDrag, HoldMeasuresTheAnchoredFingerAndReleaseZeroes) {
  Drag d;
  d.Frame(true, {At(3, 100)});
  ButtonDragStep s = d.Frame(true, {At(3, 140, 170)});
  EXPECT_EQ(s.phase, Phase::Held);
  EXPECT_TRUE(s.touchFound);
  EXPECT_FLOAT_EQ(s.deltaX, 40);  // only horizontal movement counts
  EXPECT_FLOAT_EQ(s.Scaled(0.3f), 12);
  EXPECT_EQ(d.previousTouchPos, Vector2(140, 170));
  // The reference point moved to 140 in the last frame, so this gives 130 - 140 = -10, not +30
  // from where the press began.
  s = d.Frame(true, {At(3, 130)});
  EXPECT_FLOAT_EQ(s.deltaX, -10);
  s = d.Frame(false, {At(3, 130)});
  EXPECT_EQ(s.phase, Phase::Released);
  // Release still writes, with a zero; Idle comes only in the frame after it.
  EXPECT_TRUE(s.writesInput());
  EXPECT_FLOAT_EQ(s.Scaled(0.3f), 0);
  EXPECT_FALSE(d.latch);
  EXPECT_EQ(d.Frame(false, {}).phase, Phase::Idle);
}

TEST(ButtonAnchoredDrag, PressWithNoTouchKeepsThePreviousFingerAndPosition) {
  Drag d;
  EXPECT_EQ(d.Frame(true, {}).phase, Phase::Pressed);
  EXPECT_TRUE(d.latch);
  EXPECT_EQ(d.fingerID, 0);  // values before the first press
  EXPECT_EQ(d.previousTouchPos, Vector2(0, 0));
  // The release clears the latch; without it the next call would be a hold and would not record
  // finger 4.
  d.Frame(false, {});
  d.Frame(true, {At(4, 250, 60)});
  d.Frame(false, {});
  d.Frame(true, {});  // no touch this time: the last press's finger and place stay
  EXPECT_EQ(d.fingerID, 4);
  EXPECT_EQ(d.previousTouchPos, Vector2(250, 60));
}

TEST(ButtonAnchoredDrag, ASecondFingerDoesNotDisturbTheDrag) {
  Drag d;
  d.Frame(true, {At(1, 100)});
  // A second finger lands later and moves far; it is newer, but the drag keeps finger 1.
  ButtonDragStep s = d.Frame(true, {At(1, 105), At(2, 600)});
  EXPECT_FLOAT_EQ(s.deltaX, 5);
  s = d.Frame(true, {At(1, 105), At(2, 900)});
  EXPECT_FLOAT_EQ(s.deltaX, 0);
  EXPECT_EQ(d.fingerID, 1);
}

TEST(ButtonAnchoredDrag, WhenSeveralTouchesCarryTheFingerIdTheLastOneWins) {
  Drag d;
  d.Frame(true, {At(1, 100)});
  // Measured from 100 to the last entry of finger 1: 180 - 100 = 80. The entry at 120 does not
  // count.
  ButtonDragStep s = d.Frame(true, {At(1, 120), At(2, 0), At(1, 180)});
  EXPECT_FLOAT_EQ(s.deltaX, 80);
  EXPECT_EQ(d.previousTouchPos.x, 180);
}

TEST(ButtonAnchoredDrag, HoldWithoutTheAnchoredFingerMovesNothing) {
  Drag d;
  d.Frame(true, {At(1, 100)});
  // Finger 2 is not adopted in the middle of a hold, and the stored position stays at finger 1's
  // last place.
  ButtonDragStep s = d.Frame(true, {At(2, 400)});
  EXPECT_EQ(s.phase, Phase::Held);
  EXPECT_FALSE(s.touchFound);
  EXPECT_FLOAT_EQ(s.Scaled(1), 0);
  EXPECT_EQ(d.previousTouchPos, Vector2(100, 100));
}

TEST(ButtonAnchoredDrag, SignScaledUsesOnlyTheDirection) {
  struct Case {
    float from, to, expected;
  };
  // One pixel and 300 pixels to the right both give 0.05, and no movement gives 0, even though y
  // goes from 100 to 300 in every case.
  for (Case c : {Case{100, 101, 0.05f}, Case{100, 400, 0.05f}, Case{100, 40, -0.05f}, Case{100, 100, 0}}) {
    Drag d;
    d.Frame(true, {At(1, c.from)});
    EXPECT_FLOAT_EQ(d.Frame(true, {At(1, c.to, 300)}).SignScaled(0.05f), c.expected) << c.from << " -> " << c.to;
  }
  Drag d;
  d.Frame(true, {At(1, 0)});
  EXPECT_FLOAT_EQ(d.Frame(false, {At(1, 50)}).SignScaled(0.05f), 0);  // release
}

// Through the real frame: the button's press and release both arrive before the variant reads
// the flag, so the variant never sees the press.
class DragInWorld : public WorldFixture {
 protected:
  DragInWorld() {
    input_ = world().AddSystem(std::make_unique<InputSystem>(InputSystemSettings{.bindingsAsset = ""}));
    pad_ = Make("TouchControls")->AddComponent<Touch_Pad_Event_Listener_CS>();
    // The flag is static and outlives the fixture, so it is cleared before and after each test.
    Key_Bindings_CS::IsCameraButtonPressing = false;
  }
  ~DragInWorld() override { Key_Bindings_CS::IsCameraButtonPressing = false; }
  InputSystem* input_;
  Touch_Pad_Event_Listener_CS* pad_;
  Drag d_;
  // Call this once per frame: it advances the drag, so a second call would measure from the
  // position just stored.
  ButtonDragStep Read() {
    return ButtonAnchoredDrag::Update(Key_Bindings_CS::IsCameraButtonPressing, d_.latch, d_.fingerID,
                                      d_.previousTouchPos);
  }
};

TEST_F(DragInWorld, PressAndReleaseWithinOneFrameWriteNothing) {
  // Finger 1 differs from the initial id 0, so an unchanged id proves that nothing was recorded.
  input_->QueuePointerDown(1, {200, 100});
  Step();
  pad_->CameraButtonDown();
  pad_->CameraButtonUp();
  EXPECT_EQ(Read().phase, Phase::Idle);
  EXPECT_FALSE(d_.latch);
  EXPECT_EQ(d_.fingerID, 0);
}

TEST_F(DragInWorld, FollowsTheFrameTouchList) {
  input_->QueuePointerDown(0, {200, 100});
  Step();
  pad_->CameraButtonDown();
  EXPECT_EQ(Read().phase, Phase::Pressed);
  input_->QueuePointerMove(0, {260, 90});
  Step();
  EXPECT_FLOAT_EQ(Read().deltaX, 60);
  Step();  // the finger rests
  EXPECT_FLOAT_EQ(Read().deltaX, 0);
}

}  // namespace
}  // namespace tb::test
