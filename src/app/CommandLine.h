#pragma once
// The program's command line.
#include <optional>
#include <string>

#include "platform/json/Result.h"

namespace tb {

struct Options {
  bool headless = false;
  bool drawCounters = false;       // headless: build the draw lists and count draws (a dearer frame)
  bool demo = false;               // headless demo battle for a machine without a display
  std::string scene;               // name or build index; empty = index 0
  std::optional<double> seconds;   // run length in unscaled seconds
  std::optional<long long> frames; // run length in frames
  double frameDt = 1.0 / 40.0;     // headless frame time
  bool fixedFrameDt = false;       // --frame-dt given: a window's frames take it too, unpaced
  std::string script;
  std::string trace;
  int traceEvery = 40;
  std::string profile;             // per-frame cost file (JSON Lines, or CSV for .csv)
  std::string screenshot;
  unsigned long long seed = 1;
  std::string dataDir;
  std::string date;                // YYYY-MM-DD
  std::string systemLanguage;
  int width = 1280;
  int height = 720;
  std::string logLevel = "info";
  std::string replay;              // replay file to play instead of taking input
};

// Parses argv; a failure carries the message to print (exit code 2). "--help" yields a failure
// whose message is the usage text and sets helpRequested.
Result<Options> ParseCommandLine(int argc, const char* const* argv, bool& helpRequested);

}  // namespace tb
