#include "app/CommandLine.h"

#include <CLI/CLI.hpp>


namespace tb {

Result<Options> ParseCommandLine(int argc, const char* const* argv, bool& helpRequested) {
  helpRequested = false;
  Options o;
  CLI::App app("Tank Battle: a single-player 3D tank battle", "tank-battle");
  app.add_flag("--headless", o.headless, "no window, no sound; frames step with a fixed frame time");
  app.add_flag("--draw-counters", o.drawCounters, "headless: build the draw lists and count draw calls as a window would");
  app.add_flag("--demo", o.demo, "play a headless demo battle and print its progress");
  app.add_option("--scene", o.scene, "scene to start with, by name or build index (default: index 0)");
  double seconds = 0;
  long long frames = 0;
  auto* secondsOpt = app.add_option("--seconds", seconds, "stop after S seconds of unscaled time")->check(CLI::PositiveNumber);
  auto* framesOpt = app.add_option("--frames", frames, "stop after N frames")->check(CLI::PositiveNumber);
  secondsOpt->excludes(framesOpt);
  app.add_option("--frame-dt", o.frameDt, "headless frame time in seconds (default 0.025)")->check(CLI::Range(0.001, 1.0));
  app.add_option("--script", o.script, "input script (JSON) to play");
  app.add_option("--trace", o.trace, "write a JSON Lines trace of the battle to FILE");
  app.add_option("--trace-every", o.traceEvery, "frames between trace frame records (default 40)")->check(CLI::Range(1, 1000000));
  app.add_option("--profile", o.profile, "write per-frame costs of phases, systems and component classes to FILE (.csv: CSV, else JSON Lines)");
  app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame to FILE");
  app.add_option("--seed", o.seed, "seed of the random generator (default 1)");
  app.add_option("--data-dir", o.dataDir, "folder for saves (default $XDG_DATA_HOME/tank-battle)");
  app.add_option("--date", o.date, "the local date as YYYY-MM-DD (default: the clock)");
  app.add_option("--system-language", o.systemLanguage, "the device language, e.g. English or Russian");
  app.add_option("--width", o.width, "window or virtual screen width in pixels")->check(CLI::Range(160, 16384));
  app.add_option("--height", o.height, "window or virtual screen height in pixels")->check(CLI::Range(120, 16384));
  app.add_option("--log-level", o.logLevel, "error, warning, info or debug")
      ->check(CLI::IsMember({"error", "warning", "info", "debug"}));
  app.add_option("--replay", o.replay, "play the replay FILE (a battle recorded in replays/ of the data folder)");
  app.add_flag("--return-to-game", o.returnToGame, "after the replay, start the game")->group("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    helpRequested = true;
    return Failure{app.help()};
  } catch (const CLI::ParseError& e) {
    return Fail("{}\nRun with --help to see the options.", e.what());
  }
  if (!o.replay.empty()) {
    // The replay fixes how the session starts and how long it runs.
    for (const char* fixed : {"--script", "--scene", "--seed", "--date", "--system-language", "--seconds", "--frames",
                              "--frame-dt", "--demo", "--width", "--height"}) {
      if (app.count(fixed) > 0) return Fail("--replay cannot be combined with {}: the replay fixes it", fixed);
    }
  }
  if (*secondsOpt) o.seconds = seconds;
  if (*framesOpt) o.frames = frames;
  if (o.demo) o.headless = true;
  return o;
}

}  // namespace tb
