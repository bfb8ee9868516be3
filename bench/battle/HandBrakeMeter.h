#pragma once
// What the AI tanks' hands (AI_Hand_Control_CS, the bumper triggers) do to their tanks over a
// battle, sampled once per frame. A tank is braked while its hand isWorking; the brake time is
// split by what holds it:
//   - contact: the hand isTouching, and the collider it touched still reaches into the hand's box
//     (a check of the shapes' boxes of its own, not the trigger's contact state);
//   - phantom: the hand isTouching, but the touched collider is gone or out of its reach for a
//     second frame running (the physics step that reports an exit runs in the frame after the
//     hand let go): braked on a contact that no longer exists;
//   - release: the contact is over and the brake counts down (as long as the contact lasted, at
//     most the hand's touch time).
// A jam is two tanks held by each other's contact at once (each touching the other); hand to
// hand when both touch the other's hand. Spells are unbroken runs of frames; a tank removed
// mid-spell ends it.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace tb {

class World;

struct HandBrakeFigures {
  double tankSeconds = 0;     // AI tanks alive, summed over tanks
  double contactSeconds = 0;  // braked by a contact the hand has
  double phantomSeconds = 0;  // braked by a contact the hand no longer has
  double releaseSeconds = 0;  // braked after the contact, counting down
  double longestBrake = 0;    // longest braked spell of one tank, any cause
  double longestContact = 0;
  double longestPhantom = 0;
  double longestRelease = 0;
  int brakesOver8 = 0;        // braked spells longer than 8 s, by what the hand last touched:
  int over8AiTank = 0;        //   a computer-driven tank
  int over8Standing = 0;      //   a tank without AI (a wreck waiting for its respawn, the parked player)
  double jamSeconds = 0;      // summed over pairs of tanks
  double longestJam = 0;
  double longestHandJam = 0;  // hands touching each other
  int jamsOver8 = 0;
  int handJamsOver8 = 0;
  int escapes = 0;            // calls of the AI's stuck escape seen (a contact's touch count wrapping)

  void Add(const HandBrakeFigures& o);
};

class HandBrakeMeter {
 public:
  // Samples every AI hand of the world after a frame of dt seconds.
  void Sample(World& world, double dt);
  // Ends the open spells and returns the figures.
  HandBrakeFigures Finish();

 private:
  struct Spell {
    double brake = 0, contact = 0, phantom = 0, release = 0;
    float touchCount = 0;
    int touchedKind = 0;  // of the last contact: 0 anything, 1 an AI tank, 2 a tank without AI
    bool apart = false;  // the touched collider was out of the hand's reach at the last sample
    bool seen = false;
  };
  struct JamSpell {
    double seconds = 0, handSeconds = 0;
    bool seen = false;
  };
  void EndSpell(const Spell& s);
  void EndJam(const JamSpell& j);

  HandBrakeFigures figures_;
  std::unordered_map<uint64_t, Spell> tanks_;  // by hand handle
  std::map<std::pair<uint64_t, uint64_t>, JamSpell> jams_;  // by the two tanks' handles, lower first
};

}  // namespace tb
