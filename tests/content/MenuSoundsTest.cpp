// The menu sounds like a game: its music plays from the start, and a tap on any of its buttons
// (windows' buttons and tiles made at run time too) clicks.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "platform/audio/AudioSource.h"

namespace tb::test {
namespace {

class MenuSounds : public ContentFixture {
 protected:
  AudioSource* Source(const char* object) {
    GameObject* go = world().FindObject(object);
    EXPECT_NE(go, nullptr) << object;
    return go ? go->GetComponent<AudioSource>() : nullptr;
  }
};

TEST_F(MenuSounds, TheMusicPlaysAndEveryButtonClicks) {
  Start();
  Step();
  AudioSource* music = Source("Menu_Music");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  ASSERT_NE(music->clip(), nullptr);
  EXPECT_EQ(music->clip()->name(), "bgm_menu");
  AudioSource* click = Source("Button_Sounds");
  ASSERT_NE(click, nullptr);
  EXPECT_FALSE(click->isPlaying());
  // A tile of the calendar, made when the scene started, the calendar's close button and a menu
  // button.
  for (const char* button : {"Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim",
                             "Menu_Canvas/Daily_Window/Frame/Button_Close", "Menu_Canvas/Button_Options"}) {
    SCOPED_TRACE(button);
    click->Stop();
    ASSERT_FALSE(click->isPlaying());
    Tap(button);
    EXPECT_TRUE(click->isPlaying());
  }
}

}  // namespace
}  // namespace tb::test
