/*
 * Checks how decibel levels become linear gain, how the named volume parameters are stored and
 * read back, and how the master level scales the child groups. The fixture tests work on the one
 * shared mixer from AudioMixer::Main(), reset before and after each of them so that a level set in
 * one test cannot leak into the next. The remaining tests call static functions and need no reset.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tb {
namespace {

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioMixer::Main().Reset(); }
  void TearDown() override { AudioMixer::Main().Reset(); }
  AudioMixer& mixer = AudioMixer::Main();
};

TEST(AudioMixerDecibels, MapsLevelsToLinearGain) {
  struct Case { float db; float gain; };
  const Case cases[] = {{0, 1},       {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f},
                        {-60, 0.001f}, {-79.9f, 1.0116e-4f}, {6.0206f, 2}, {20, 10}};
  for (const Case& c : cases) {
    // The tolerance is relative, so tiny gains are held as tightly as large ones: -79.9 dB must
    // land within about 1e-7 of 1.0116e-4, while 20 dB may be off by 0.01.
    EXPECT_NEAR(AudioMixer::DecibelsToGain(c.db), c.gain, c.gain * 1e-3f) << c.db << " dB";
  }
}

TEST(AudioMixerDecibels, MinusEightyAndBelowIsExactSilence) {
  const float silent[] = {-80.0f, -80.0001f, -100.0f, -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float db : silent) EXPECT_EQ(AudioMixer::DecibelsToGain(db), 0.0f) << db << " dB";
  // Just above the floor the gain is still positive, so the cut to zero happens at -80 and not
  // earlier.
  EXPECT_GT(AudioMixer::DecibelsToGain(-79.99f), 0.0f);
}

TEST_F(AudioMixerTest, ParametersReadBackClamped) {
  struct Case { const char* name; float set; float read; };
  // Levels are kept within -80 to 20. An out-of-range value is still accepted: setting -120
  // returns true and reads back as -80.
  const Case cases[] = {{"Master_Volume", -10, -10}, {"SE_Volume", -120, -80}, {"BGM_Volume", 40, 20},
                        {"BGM_Volume", -80, -80},     {"SE_Volume", 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(mixer.SetFloat(c.name, c.set)) << c.name;
    float read = 12345;
    ASSERT_TRUE(mixer.GetFloat(c.name, read)) << c.name;
    EXPECT_EQ(read, c.read) << c.name << " set to " << c.set;
  }
}

TEST_F(AudioMixerTest, UnknownParametersAndNonNumbersChangeNothing) {
  // A level other than the default goes in first, so a rejected call that reset the parameter
  // would show up below.
  ASSERT_TRUE(mixer.SetFloat("SE_Volume", -12));
  for (const char* name : {"Music_Volume", "se_volume", "SE", "", "SE_Volume "}) {
    EXPECT_FALSE(mixer.SetFloat(name, -30)) << "'" << name << "'";
    float out = 7;
    EXPECT_FALSE(mixer.GetFloat(name, out)) << "'" << name << "'";
    EXPECT_EQ(out, 7) << "out must stay untouched for '" << name << "'";
  }
  EXPECT_FALSE(mixer.SetFloat("SE_Volume", std::numeric_limits<float>::quiet_NaN()));
  float se = 0;
  ASSERT_TRUE(mixer.GetFloat("SE_Volume", se));
  EXPECT_EQ(se, -12);
  EXPECT_EQ(mixer.level(AudioGroup::Master), 0);
  EXPECT_EQ(mixer.level(AudioGroup::BGM), 0);
}

TEST_F(AudioMixerTest, ChildGroupsAreScaledByMaster) {
  mixer.SetFloat("Master_Volume", -6.0206f);
  mixer.SetFloat("SE_Volume", -20);
  mixer.SetFloat("BGM_Volume", -80);
  EXPECT_NEAR(mixer.gain(AudioGroup::Master), 0.5f, 1e-4f);
  // -6.0206 dB is a gain of 0.5 and -20 dB is 0.1, so the SE group ends up at 0.5 * 0.1 = 0.05.
  EXPECT_NEAR(mixer.gain(AudioGroup::SE), 0.05f, 1e-5f);
  EXPECT_EQ(mixer.gain(AudioGroup::BGM), 0.0f);

  // A silent master silences everything below it, whatever the children say.
  mixer.SetFloat("Master_Volume", -80);
  mixer.SetFloat("BGM_Volume", 0);
  for (AudioGroup g : {AudioGroup::Master, AudioGroup::SE, AudioGroup::BGM}) EXPECT_EQ(mixer.gain(g), 0.0f);

  mixer.Reset();
  for (AudioGroup g : {AudioGroup::Master, AudioGroup::SE, AudioGroup::BGM}) EXPECT_EQ(mixer.gain(g), 1.0f);
}

TEST(AudioMixerGroups, NamesParseBothWays) {
  for (AudioGroup g : {AudioGroup::Master, AudioGroup::SE, AudioGroup::BGM}) {
    AudioGroup parsed = AudioGroup::Master;
    ASSERT_TRUE(AudioMixer::ParseGroup(AudioMixer::GroupName(g), parsed));
    EXPECT_EQ(parsed, g);
  }
  AudioGroup g = AudioGroup::BGM;
  // The empty name stands for Master. g starts as BGM so that the write is visible.
  EXPECT_TRUE(AudioMixer::ParseGroup("", g));
  EXPECT_EQ(g, AudioGroup::Master);
  EXPECT_FALSE(AudioMixer::ParseGroup("se", g));
  EXPECT_FALSE(AudioMixer::ParseGroup("Music", g));
  EXPECT_EQ(AudioMixer::ParameterName(AudioGroup::BGM), "BGM_Volume");
}

}  // namespace
}  // namespace tb
