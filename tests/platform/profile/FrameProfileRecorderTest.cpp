#include "platform/profile/FrameProfileRecorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {

class Ticker : public Component {
  TB_COMPONENT(Ticker, Component)
 public:
  void Update() override { updates++; }
  void FixedUpdate() override { fixedUpdates++; }
  int updates = 0;
  int fixedUpdates = 0;
};
TB_DEFINE_COMPONENT(Ticker)

class Stepper : public WorldSystem {
 public:
  std::string_view profileName() const override { return "stepper"; }
  void OnPhysicsStep(float) override { steps++; }
  int steps = 0;
};

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::unique_ptr<FrameProfileRecorder> OpenOrDie(const FrameProfileSettings& settings) {
  auto opened = FrameProfileRecorder::Open(settings);
  EXPECT_TRUE(opened.ok()) << opened.error();
  return opened.ok() ? std::move(*opened) : nullptr;
}

using ProfileWorldTest = WorldFixture;

// A world with a profiler set reports its phases, its systems by their profile names and its
// component classes; every frame is one JSON line, the summary follows.
TEST_F(ProfileWorldTest, RecordsPhasesSystemsAndClassesOfEveryFrame) {
  TempDir dir;
  auto profiler = OpenOrDie({.path = (dir / "p.jsonl").string()});
  ASSERT_TRUE(profiler);
  auto* stepper = world().AddSystem(std::make_unique<Stepper>());
  MakeWith<Ticker>("a");
  MakeWith<Ticker>("b");
  world().SetProfiler(profiler.get());
  Step(10);  // one physics step per 0.025 s frame
  world().SetProfiler(nullptr);
  Step(3);   // not recorded
  profiler->WriteSummary();
  EXPECT_EQ(stepper->steps, 13);
  EXPECT_EQ(profiler->frameCount(), 10);

  const std::vector<std::string> lines = Lines(dir / "p.jsonl");
  ASSERT_GE(lines.size(), 10u);
  long long lastFrame = 0;
  for (int i = 0; i < 10; ++i) {
    const nlohmann::json r = nlohmann::json::parse(lines[size_t(i)]);
    EXPECT_EQ(r["type"], "frame");
    EXPECT_GT(r["frame"].get<long long>(), lastFrame);
    lastFrame = r["frame"].get<long long>();
    for (const char* section : {"start", "fixedUpdate", "update", "routines", "lateUpdate", "removal", "stepper"})
      EXPECT_TRUE(r["sections"].contains(section)) << section << " in " << lines[size_t(i)];
    ASSERT_TRUE(r["classes"].contains("Ticker")) << lines[size_t(i)];
    double sum = 0;
    for (auto& [name, ms] : r["sections"].items()) {
      EXPECT_GE(ms.get<double>(), 0.0) << name;
      sum += ms.get<double>();
    }
    // Sections do not overlap, so together they fit in the frame (rounding to 0.1 µs aside).
    EXPECT_LE(sum, r["ms"].get<double>() + 0.001);
    EXPECT_LE(r["classes"]["Ticker"].get<double>(), r["sections"]["update"].get<double>() +
                                                        r["sections"]["fixedUpdate"].get<double>() + 0.001);
  }
  std::vector<std::string> summarised;
  for (size_t i = 10; i < lines.size(); ++i) {
    const nlohmann::json r = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(r["type"], "summary");
    EXPECT_EQ(r["frames"], 10);
    summarised.push_back(r["kind"].get<std::string>() + ":" + r["name"].get<std::string>());
  }
  ASSERT_FALSE(summarised.empty());
  EXPECT_EQ(summarised.front(), "frame:frame");
  EXPECT_NE(std::find(summarised.begin(), summarised.end(), "section:stepper"), summarised.end());
  EXPECT_NE(std::find(summarised.begin(), summarised.end(), "class:Ticker"), summarised.end());
}

// Statistics from known costs: a section summed over its calls within a frame, zeros for frames
// before a name first appeared, median of an even count, nearest-rank p99, shares of the total.
TEST(FrameProfileRecorderTest, StatisticsOfKnownCosts) {
  auto p = OpenOrDie({});
  ASSERT_TRUE(p);
  for (int f = 1; f <= 100; ++f) {
    p->BeginFrame(f);
    p->AddSection("work", 0.001 * f * 0.5);
    p->AddSection("work", 0.001 * f * 0.5);  // two calls: one cost of f ms
    if (f > 50) p->AddSection("late", 0.002);
    p->EndFrame(0.001 * f + 0.004);
  }
  const auto work = p->Find("section", "work");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->frames, 100);
  EXPECT_NEAR(work->medianSeconds, 0.0505, 1e-6);  // (50 + 51) / 2 ms
  EXPECT_NEAR(work->p99Seconds, 0.099, 1e-6);      // the 99th of 100 sorted
  EXPECT_NEAR(work->maxSeconds, 0.100, 1e-6);
  EXPECT_NEAR(work->totalSeconds, 5.050, 1e-4);
  const auto late = p->Find("section", "late");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->frames, 100);
  EXPECT_NEAR(late->medianSeconds, 0.001, 1e-6);  // half the frames 0, half 2 ms
  EXPECT_NEAR(late->totalSeconds, 0.100, 1e-5);
  const auto frame = p->Find("frame", "frame");
  ASSERT_TRUE(frame);
  EXPECT_NEAR(frame->totalSeconds, 5.450, 1e-4);
  EXPECT_NEAR(work->share, 5.050 / 5.450, 1e-4);
  EXPECT_FALSE(p->Find("section", "never"));
  EXPECT_FALSE(p->Find("class", "work"));

  // Costs outside BeginFrame/EndFrame are ignored; Reset forgets the frames.
  p->AddSection("work", 1.0);
  p->Reset();
  EXPECT_EQ(p->frameCount(), 0);
  EXPECT_EQ(p->Find("section", "work")->frames, 0);
}

// A ".csv" path writes long-form rows a spreadsheet can pivot, names with commas quoted.
TEST(FrameProfileRecorderTest, CsvRowsPerFrameAndSummary) {
  TempDir dir;
  auto p = OpenOrDie({.path = (dir / "p.csv").string()});
  ASSERT_TRUE(p);
  p->BeginFrame(7);
  p->AddSection("a,b", 0.0015);
  p->EndFrame(0.002);
  p->WriteSummary();
  const std::vector<std::string> lines = Lines(dir / "p.csv");
  const std::vector<std::string> expected = {
      "frame,kind,name,ms",
      "7,frame,frame,2.0000",
      "7,section,\"a,b\",1.5000",
      "1,median:frame,frame,2.0000",
      "1,p99:frame,frame,2.0000",
      "1,median:section,\"a,b\",1.5000",
      "1,p99:section,\"a,b\",1.5000",
  };
  EXPECT_EQ(lines, expected);
}

TEST(FrameProfileRecorderTest, UnwritablePathIsAnErrorNamingIt) {
  TempDir dir;
  const std::string path = (dir / "missing" / "p.jsonl").string();
  auto opened = FrameProfileRecorder::Open({.path = path});
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find(path), std::string::npos) << opened.error();
}

}  // namespace tb::test
