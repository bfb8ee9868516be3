#pragma once
// Between the result screen and the program: the replay file of the last battle this program
// recorded, and a request to play it. The program sets the file and takes the request after the
// frame in which a button made it; nothing here plays anything.
#include <string>

namespace tb {

class ReplayRequests {
 public:
  // The program records battles (false while it plays a replay: a replay asks for no replays).
  static void SetRecording(bool recording);
  // The last battle's replay file; empty while there is none.
  static void SetLastBattle(std::string file);
  static const std::string& lastBattle();
  // Asks for the last battle to be played after this frame; false (with a warning) when there is
  // no battle to play or the program is playing a replay itself.
  static bool RequestLastBattle();
  // The pending request's file, cleared; empty when there is none.
  static std::string TakeRequest();
};

}  // namespace tb
