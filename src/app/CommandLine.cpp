/*
 * Turns argv into an Options value or a failure with the text to print. Each option is bound to
 * the variable it fills, and CLI11 runs the attached checks on the raw text before converting it.
 * After the parse come the rules that span several options: what --replay rules out, the optional
 * run lengths, and --demo switching to headless. Whether a scene, a date or a file exists is not
 * looked at here; that comes out when the game starts.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

namespace tb {
namespace {

// CLI11 alone reads "-1" into an unsigned seed as its largest value, a number too large for its
// type as that type's limit, "0x10" as 16 and "nan" as a frame time that never ends a run; these
// checks take only what the help text promises.

// A decimal whole number that fits T.
template <class T>
CLI::Validator Whole() {
  // from_chars skips no blanks, takes no plus sign and reads a minus only for signed types, so
  // "-1" fails for the seed. Leftover text fails too: in "0x10" it stops after the 0, and ptr is
  // not end.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        T value{};
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec == std::errc::result_out_of_range) return "Value " + text + " is out of range";
        if (ec != std::errc{} || ptr != end) return "Value " + text + " is not a decimal whole number";
        return {};
      },
      "", "whole number");
}

// A decimal number other than NaN and the infinities.
const CLI::Validator kFiniteNumber(
    [](std::string& text) -> std::string {
      double value = 0;
      const char* end = text.data() + text.size();
      const auto [ptr, ec] = std::from_chars(text.data(), end, value);
      // from_chars itself accepts "nan" and "inf", hence isfinite; "1e999" already fails through
      // ec.
      if (ec != std::errc{} || ptr != end || !std::isfinite(value))
        return "Value " + text + " is not a finite decimal number";
      return {};
    },
    "", "finite number");

// A run length; checked after the kinds above, so the text is a number.
const CLI::Validator kAboveZero(
    [](std::string& text) -> std::string {
      double value = 0;
      // The result needs no check: if nothing could be read, value stays 0 and is refused.
      std::from_chars(text.data(), text.data() + text.size(), value);
      return value > 0 ? std::string() : "Value " + text + " is not above zero";
    },
    "", "above zero");

// Text options name something; an empty value would silently mean the default.
const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "an empty value is not allowed" : std::string(); }, "",
    "not empty");

}  // namespace

Result<Options> ParseCommandLine(int argc, const char* const* argv, bool& helpRequested) {
  helpRequested = false;
  Options o;
  CLI::App app("Tank Battle: a single-player 3D tank battle", "tank-battle");
  auto text = [&](const char* name, std::string& value, const char* description) {
    return app.add_option(name, value, description)->check(kNotEmpty);
  };
  app.add_flag("--headless", o.headless, "no window, no sound; frames step with a fixed frame time");
  app.add_flag("--draw-counters", o.drawCounters, "headless: build the draw lists and count draw calls as a window would");
  app.add_flag("--demo", o.demo, "play a headless demo battle and print its progress");
  text("--scene", o.scene, "scene to start with, by name or build index (default: index 0)");
  // The run lengths are parsed into locals because their Options fields are optionals, which must
  // stay empty when the option is absent; a 0 there would read as a run length.
  double seconds = 0;
  long long frames = 0;
  auto* secondsOpt = app.add_option("--seconds", seconds, "stop after S seconds of unscaled time")
                         ->check(kFiniteNumber)
                         ->check(kAboveZero);
  auto* framesOpt =
      app.add_option("--frames", frames, "stop after N frames")->check(Whole<long long>())->check(kAboveZero);
  secondsOpt->excludes(framesOpt);
  auto* frameDtOpt = app.add_option("--frame-dt", o.frameDt,
                                    "frame time in seconds of a headless run (default 0.025); given, of a window's too")
                         ->check(kFiniteNumber)
                         ->check(CLI::Range(0.001, 1.0));
  text("--script", o.script, "input script (JSON) to play");
  text("--trace", o.trace, "write a JSON Lines trace of the battle to FILE");
  app.add_option("--trace-every", o.traceEvery, "frames between trace frame records (default 40)")
      ->check(Whole<int>())
      ->check(CLI::Range(1, 1000000));
  text("--profile", o.profile,
       "write per-frame costs of phases, systems and component classes to FILE (.csv: CSV, else JSON Lines)");
  text("--screenshot", o.screenshot, "write a PNG of the last frame to FILE");
  app.add_option("--seed", o.seed, "seed of the random generator, 0 to 18446744073709551615 (default 1)")
      ->check(Whole<unsigned long long>());
  text("--data-dir", o.dataDir, "folder for saves (default $XDG_DATA_HOME/tank-battle)");
  // Only an empty text is caught here; one that is no real date, or for the next option no known
  // language, is refused when the session starts.
  text("--date", o.date, "the local date as YYYY-MM-DD (default: the clock)");
  text("--system-language", o.systemLanguage, "the device language, e.g. English or Russian");
  app.add_option("--width", o.width, "window or virtual screen width in pixels")
      ->check(Whole<int>())
      ->check(CLI::Range(160, 16384));
  app.add_option("--height", o.height, "window or virtual screen height in pixels")
      ->check(Whole<int>())
      ->check(CLI::Range(120, 16384));
  // IsMember compares exactly, so "Debug" is refused.
  app.add_option("--log-level", o.logLevel, "error, warning, info or debug")
      ->check(CLI::IsMember({"error", "warning", "info", "debug"}));
  text("--replay", o.replay, "play the replay FILE (a battle recorded in replays/ of the data folder)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would end as an ordinary error with helpRequested still false.
    helpRequested = true;
    return Failure{app.help()};
  } catch (const CLI::ParseError& e) {
    return Fail("{}\nRun with --help to see the options.", e.what());
  }
  if (!o.replay.empty()) {
    // The replay fixes how the session starts and how long it runs.
    for (const char* fixed : {"--script", "--scene", "--seed", "--date", "--system-language", "--seconds", "--frames",
                              "--frame-dt", "--demo", "--width", "--height"}) {
      // count tells whether the option was typed, not whether its value differs, so "--seed 1" is
      // refused although 1 is the default. Options outside the list, such as --trace or
      // --headless, still combine with a replay.
      if (app.count(fixed) > 0) return Fail("--replay cannot be combined with {}: the replay fixes it", fixed);
    }
  }
  // An option object tests true when it was given; the excludes above leaves at most one of the
  // two lengths set.
  if (*secondsOpt) o.seconds = seconds;
  if (*framesOpt) o.frames = frames;
  o.fixedFrameDt = bool(*frameDtOpt);
  // Applied after the parse, so the order of the flags does not matter.
  if (o.demo) o.headless = true;
  return o;
}

}  // namespace tb
