/*
 * Checks when routines resume and what ends them. Most of Waiter's routines note the frame number
 * on resuming; the fixture creates one Waiter and runs a frame, so every test begins at frame 1. A
 * routine is started by registered name or by passing the Routine object, runs at once to its
 * first wait, and then moves on only as Step advances frames.
 */
#include <gtest/gtest.h>

#include "support/WorldFixture.h"

namespace tb::test {
namespace {

// Records the frame on which each routine resumed.
class Waiter : public Component {
  TB_COMPONENT(Waiter, Component)
 public:
  std::vector<std::string> events;
  void Note(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }

  Routine Frames() {
    Note("begin");
    co_await NextFrame();
    Note("next");
    co_await NextFrame();
    Note("next");
  }
  Routine Scaled(float seconds) {
    co_await WaitForSeconds(seconds);
    Note("scaled");
  }
  Routine Real(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    Note("real");
  }
  Routine Physics() {
    co_await WaitForPhysicsStep();
    Note("step" + std::to_string(stepsSeen));
  }
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    Note("until");
  }
  // Has no end of its own, so it lasts until something stops it. The count comes after the wait,
  // so starting it adds nothing and each later frame adds one.
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      ticks++;
    }
  }
  void FixedUpdate() override { stepsSeen++; }
  bool flag = false;
  int ticks = 0;
  int stepsSeen = 0;
};
// Real, Physics and Until are not listed, so the tests start those by passing the Routine object
// rather than a name.
TB_DEFINE_COMPONENT(Waiter, .routines = {TB_ROUTINE(Waiter, Frames), TB_ROUTINE(Waiter, Scaled), TB_ROUTINE(Waiter, Forever)})

class Routines : public WorldFixture {
 protected:
  Waiter* w = nullptr;
  Routines() {
    w = MakeWith<Waiter>("W");
    Step();  // frame 1: Start; the clock stands at 0.025 s
  }
};

TEST_F(Routines, RunsAtOnceUpToTheFirstWaitThenOncePerFrame) {
  ASSERT_TRUE(w->StartRoutine("Frames"));
  EXPECT_EQ(w->events, (std::vector<std::string>{"begin@1"}));
  Step();
  Step();
  EXPECT_EQ(w->events, (std::vector<std::string>{"begin@1", "next@2", "next@3"}));
  EXPECT_EQ(w->activeRoutineCount(), 0);
}

TEST_F(Routines, ScaledWaitsStandStillWhilePausedRealWaitsGoOn) {
  w->StartRoutine(w->Scaled(0.1f));
  w->StartRoutine(w->Real(0.1f));
  Time::SetTimeScale(0);
  Step(10);
  // 0.1 s is four frames of 0.025 s, so the real wait ends on frame 1 + 4 = 5 despite the pause.
  // The scaled one gains nothing up to frame 11 and needs four more, giving 15.
  EXPECT_EQ(w->events, (std::vector<std::string>{"real@5"}));
  EXPECT_EQ(w->stepsSeen, 1);  // no physics steps while paused
  Time::SetTimeScale(1);
  Step(4);
  EXPECT_EQ(w->events.back(), "scaled@15");
}

TEST_F(Routines, PhysicsStepWaitResumesAfterTheNextStep) {
  w->StartRoutine(w->Physics());
  Step();
  EXPECT_EQ(w->events, (std::vector<std::string>{"step2@2"}));
}

TEST_F(Routines, ConditionPolledOncePerFrame) {
  w->StartRoutine(w->Until());
  Step(3);
  EXPECT_TRUE(w->events.empty());
  w->flag = true;
  Step();
  EXPECT_EQ(w->events, (std::vector<std::string>{"until@5"}));
}

TEST_F(Routines, ByNameWithArgumentAndMismatchedArgumentRefused) {
  EXPECT_TRUE(w->StartRoutine("Scaled", 0.05f));
  log::SetEchoToStderr(false);
  log::Capture capture;
  EXPECT_FALSE(w->StartRoutine("Scaled", std::string("soon")));
  EXPECT_FALSE(w->StartRoutine("Missing"));
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Warning), 2);
  Step(2);
  EXPECT_EQ(w->events, (std::vector<std::string>{"scaled@3"}));
}

TEST_F(Routines, DisablingKeepsRoutinesDeactivatingOrRemovingEndsThem) {
  w->StartRoutine("Forever");
  w->SetEnabled(false);
  Step(2);
  EXPECT_EQ(w->ticks, 2);
  w->SetEnabled(true);
  w->gameObject().SetActive(false);
  EXPECT_EQ(w->activeRoutineCount(), 0);
  w->gameObject().SetActive(true);
  // Deactivation ended the first routine, so a new one is started to be running when the object is
  // destroyed.
  w->StartRoutine("Forever");
  Destroy(w->gameObject());
  Ref<Waiter> ref(w);
  Step();
  EXPECT_FALSE(ref);
}

TEST_F(Routines, StopAllRoutinesFromInsideARoutine) {
  w->StartRoutine("Forever");
  // A wait of one frame: it would have resumed on frame 2 had it not been stopped.
  w->StartRoutine(w->Scaled(0.025f));
  w->StopAllRoutines();
  Step(3);
  EXPECT_EQ(w->ticks, 0);
  EXPECT_TRUE(w->events.empty());
}

}  // namespace
}  // namespace tb::test
