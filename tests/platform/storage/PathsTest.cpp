/*
 * Checks how the program finds its folders and works out the system's language and date.
 * Environment variables are replaced through test::ScopedEnv, which puts the old value back at the
 * end of its scope, so an inner scope can override an outer one for a few lines. Paths and
 * SystemInfo also keep overrides in process-wide state that no scope restores, so a test that sets
 * one clears it before it ends.
 */
#include "platform/storage/Paths.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "platform/log/Log.h"

#include "platform/storage/StorageTestUtil.h"
#include "platform/storage/SystemInfo.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

TEST(Paths, DataDirPrefersTheCommandLineThenXdgThenHome) {
  test::TempDir dir;
  // HOME points into the temporary folder so that the fallback creates its folders there and not
  // in the user's real home.
  test::ScopedEnv home("HOME", (dir / "home").string());
  {
    test::ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
    Paths::SetDataDir(dir / "given");
    EXPECT_EQ(Paths::DataDir(), dir / "given");
    EXPECT_TRUE(fs::is_directory(dir / "given"));  // created on first use
    Paths::SetDataDir({});
    EXPECT_EQ(Paths::DataDir(), dir / "xdg" / "tank-battle");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "tank-battle"));
  }
  {
    // No SetDataDir call comes between this change and the next DataDir, so the answer has to
    // follow the environment and not a remembered result. A relative XDG_DATA_HOME counts as
    // unset.
    test::ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(Paths::DataDir(), dir / "home" / ".local" / "share" / "tank-battle");
  }
  test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(Paths::DataDir(), dir / "home" / ".local" / "share" / "tank-battle");
  EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "tank-battle"));
}

TEST(Paths, DataDirThatCannotBeCreatedIsLoggedOnce) {
  test::TempDir dir;
  std::ofstream(dir / "file") << "in the way";
  log::SetEchoToStderr(false);
  log::Capture capture;
  // A regular file stands where a parent folder is needed, so creation fails. DataDir returns the
  // path all the same, and the second call must not log again.
  Paths::SetDataDir(dir / "file" / "data");
  EXPECT_EQ(Paths::DataDir(), dir / "file" / "data");
  EXPECT_EQ(Paths::DataDir(), dir / "file" / "data");
  Paths::SetDataDir({});
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  EXPECT_TRUE(capture.Contains("cannot create the data folder " + (dir / "file" / "data").string()));
}

TEST(Paths, RelativeFoldersAreMadeAbsolute) {
  Paths::SetDataDir("some/where/../data");
  // "where/.." is folded away, leaving some/data below the working directory. Unfolded, the parent
  // would end in some/where/.. and the comparison, which goes element by element, would fail.
  EXPECT_EQ(Paths::DataDir().parent_path(), fs::current_path() / "some");
  fs::remove_all(fs::current_path() / "some");
  Paths::SetDataDir({});
}

TEST(Paths, AssetsFolders) {
  EXPECT_EQ(Paths::AssetsDir(), fs::path(TB_SOURCE_DIR) / "assets");
  Paths::SetAssetsDir("/opt/tb/assets");
  EXPECT_EQ(Paths::StreamingAssetsDir(), fs::path("/opt/tb/assets/streaming"));
  EXPECT_EQ(Paths::ResourcesDir(), fs::path("/opt/tb/assets/resources"));
  EXPECT_EQ(*Paths::DataAssetPath("Active Languages"), fs::path("/opt/tb/assets/resources/Active Languages.json"));
  EXPECT_FALSE(Paths::DataAssetPath("../scenes/index"));
  EXPECT_FALSE(Paths::DataAssetPath(""));
  Paths::SetAssetsDir({});
  EXPECT_EQ(Paths::AssetsDir(), fs::path(TB_SOURCE_DIR) / "assets");
}

TEST(SystemInfo, ProductName) { EXPECT_EQ(SystemInfo::ProductName(), "TankBattle"); }

TEST(SystemInfo, LanguageFromLocale) {
  struct Case { const char* locale; const char* language; };
  // The code before "_", "." or "@" has to match whole, so "eng" is not taken for "en". For
  // Chinese the region counts too: CN gives simplified, TW and HK traditional, and plain "zh" just
  // Chinese.
  const Case cases[] = {
      {"ru_RU.UTF-8", "Russian"}, {"en_US.UTF-8", "English"}, {"en", "English"},
      {"de_DE@euro", "German"},   {"pt_BR", "Portuguese"},    {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"}, {"zh", "Chinese"},
      {"nb_NO.UTF-8", "Norwegian"}, {"sr_RS@latin", "SerboCroatian"}, {"iw_IL", "Hebrew"},
      {"uk_UA", "Ukrainian"},     {"hi_IN", "Hindi"},         {"C", "Unknown"},
      {"C.UTF-8", "Unknown"},     {"POSIX", "Unknown"},       {"", "Unknown"},
      {"xx_YY", "Unknown"},       {"eng", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemInfo::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(SystemInfo, SystemLanguageFromOverrideThenLocale) {
  // LC_ALL outranks LC_MESSAGES, which outranks LANG. Their languages differ so that the answer
  // shows which one was used.
  test::ScopedEnv all("LC_ALL", "");
  test::ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
  test::ScopedEnv lang("LANG", "ru_RU.UTF-8");
  EXPECT_EQ(SystemInfo::SystemLanguage(), "German");  // empty LC_ALL does not count
  {
    test::ScopedEnv all2("LC_ALL", "fr_FR");
    EXPECT_EQ(SystemInfo::SystemLanguage(), "French");
  }
  {
    test::ScopedEnv messages2("LC_MESSAGES", std::nullopt);
    EXPECT_EQ(SystemInfo::SystemLanguage(), "Russian");
  }
  EXPECT_TRUE(SystemInfo::SetSystemLanguage("Japanese"));
  EXPECT_EQ(SystemInfo::SystemLanguage(), "Japanese");
  // Names must match exactly, including case, and a refused name leaves the earlier override in
  // force.
  EXPECT_FALSE(SystemInfo::SetSystemLanguage("Klingon"));
  EXPECT_FALSE(SystemInfo::SetSystemLanguage("japanese"));
  EXPECT_EQ(SystemInfo::SystemLanguage(), "Japanese");
  EXPECT_TRUE(SystemInfo::SetSystemLanguage(""));
  EXPECT_EQ(SystemInfo::SystemLanguage(), "German");

  // Positions are pinned as well as the count, so a name inserted in the middle breaks these
  // checks.
  const auto names = SystemInfo::LanguageNames();
  ASSERT_EQ(names.size(), 44u);
  EXPECT_EQ(names[10], "English");
  EXPECT_EQ(names[30], "Russian");
  EXPECT_EQ(names[43], "Unknown");
}

TEST(SystemInfo, DateFromOverrideOrClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const LocalDate today = SystemInfo::Today();
  // Around midnight the clock may turn between the two readings.
  EXPECT_TRUE(today == (LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) || local.tm_hour == 0);

  EXPECT_TRUE(SystemInfo::SetDate(2024, 2, 29));
  EXPECT_EQ(SystemInfo::Today(), (LocalDate{2024, 2, 29}));
  struct Case { int y, m, d; };
  // Neither 2023 nor 1900 is a leap year, the latter being divisible by 100 but not by 400. A
  // refused date must leave the override of 29 February 2024 in place.
  for (const Case& c : {Case{2023, 2, 29}, Case{1900, 2, 29}, Case{2024, 13, 1}, Case{2024, 4, 31}, Case{2024, 0, 1},
                        Case{2024, 1, 0}})
    EXPECT_FALSE(SystemInfo::SetDate(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(SystemInfo::Today(), (LocalDate{2024, 2, 29}));
  SystemInfo::ClearDate();
  EXPECT_TRUE(SystemInfo::Today() == today || local.tm_hour == 0);

  EXPECT_EQ(SystemInfo::ParseDate("2000-02-29"), (LocalDate{2000, 2, 29}));
  EXPECT_EQ(SystemInfo::ParseDate("2025-12-31"), (LocalDate{2025, 12, 31}));
  // The form is strictly four, two and two digits joined by dashes. "2024-+2-01" has the right
  // length and dashes, but a sign is no digit; "2023-02-29" has the right form but names no real
  // day.
  for (const char* bad : {"2023-02-29", "2024-2-29", "2024/02/29", "24-02-29", "2024-02-29x", "", "abcd-ef-gh",
                          "2024-+2-01"})
    EXPECT_EQ(SystemInfo::ParseDate(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tb
