/*
 * Turns per-frame readings of the AI hands into totals, longest runs and counts of long spells.
 * Sample classifies each live hand, extends that hand's open Spell and notes which tank it
 * touches; once all hands are read, it pairs tanks that touch each other and extends their
 * JamSpell. Totals grow at every sample, while the longest runs and long-spell counts are settled
 * only when a spell ends. Finish must therefore be called after the last Sample, or spells still
 * open are missing from those figures.
 */
#include "HandBrakeMeter.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "ai/AI_Hand_Control_CS.h"
#include "core/ID_Control_CS.h"
#include "platform/object/World.h"
#include "platform/physics/BoxCollider.h"

namespace tb {
namespace {

// The Over8 counters carry this limit in their names, so changing it means renaming them.
constexpr double kLongSpell = 8;  // seconds: what the figures call a long spell
constexpr float kMargin = 0.25f;  // metres around the touched collider's box

// The generation fills the high 32 bits and the index the low 32, so an index reused under a new
// generation gets a different key.
uint64_t Key(const Object& o) { return (uint64_t(o.handle().generation) << 32) | o.handle().index; }

// Whether `other` reaches into the hand's box: the other's world box (grown by kMargin) against
// the hand's box, along the world's axes and along the hand's own. Either test failing means the
// two shapes are apart.
bool Reaches(const BoxCollider& hand, const Collider& other) {
  Vector3 lo, hi;
  other.GetBounds(lo, hi);
  lo -= Vector3(kMargin);
  hi += Vector3(kMargin);
  const Transform& node = hand.transform();
  const Vector3 half = hand.size() * 0.5f, centre = hand.center();
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector3 handLo(inf), handHi(-inf), otherLo(inf), otherHi(-inf);
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the side on each axis: i = 5 (binary 101) gives +x, -y, +z.
    const Vector3 corner = centre + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    const Vector3 world = node.TransformPoint(corner);
    handLo = glm::min(handLo, world);
    handHi = glm::max(handHi, world);
    const Vector3 local = node.InverseTransformPoint(Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
    otherLo = glm::min(otherLo, local);
    otherHi = glm::max(otherHi, local);
  }
  auto apart = [](const Vector3& aLo, const Vector3& aHi, const Vector3& bLo, const Vector3& bHi) {
    return glm::any(glm::lessThan(aHi, bLo)) || glm::any(glm::greaterThan(aLo, bHi));
  };
  // The comparisons are strict, so boxes that just meet still count as reaching.
  return !apart(handLo, handHi, lo, hi) && !apart(otherLo, otherHi, centre - half, centre + half);
}

void Longest(double& longest, double seconds) { longest = std::max(longest, seconds); }

}  // namespace

// Durations and counts are summed, longest spells take the maximum: longestBrake 5 and 9 merge to
// 9, not 14.
void HandBrakeFigures::Add(const HandBrakeFigures& o) {
  tankSeconds += o.tankSeconds;
  contactSeconds += o.contactSeconds;
  phantomSeconds += o.phantomSeconds;
  releaseSeconds += o.releaseSeconds;
  Longest(longestBrake, o.longestBrake);
  Longest(longestContact, o.longestContact);
  Longest(longestPhantom, o.longestPhantom);
  Longest(longestRelease, o.longestRelease);
  brakesOver8 += o.brakesOver8;
  over8AiTank += o.over8AiTank;
  over8Standing += o.over8Standing;
  jamSeconds += o.jamSeconds;
  Longest(longestJam, o.longestJam);
  Longest(longestHandJam, o.longestHandJam);
  jamsOver8 += o.jamsOver8;
  handJamsOver8 += o.handJamsOver8;
  escapes += o.escapes;
}

void HandBrakeMeter::Sample(World& world, double dt) {
  enum class State { Free, Contact, Phantom, Release };
  struct Held {
    uint64_t touched = 0;  // the other tank's handle
    bool touchedHand = false;
  };
  // Filled anew at each sample, and complete only after the hand loop, which is why jams are
  // looked for below it.
  std::unordered_map<uint64_t, Held> held;  // tanks braked by a contact with another tank, by tank
  for (AI_Hand_Control_CS* hand : world.FindObjectsOfType<AI_Hand_Control_CS>()) {
    if (hand->isDestroyed() || !hand->isActiveAndEnabled() || !hand->aiScript) continue;
    const ID_Control_CS* tank = hand->GetComponentInParent<ID_Control_CS>();
    if (!tank) continue;
    figures_.tankSeconds += dt;
    State state = hand->isWorking && !hand->isTouching ? State::Release : State::Free;
    const Collider* touched = hand->touchCollider.get();
    Spell& s = tanks_[Key(*hand)];
    s.seen = true;
    if (hand->isWorking && hand->isTouching) {
      // The hand changes its length after the physics step, so the step that ends a contact
      // it has just let go of runs in the next frame: the first frame apart still counts.
      const BoxCollider* box = hand->GetComponent<BoxCollider>();
      const bool apart = !touched || (box && !Reaches(*box, *touched));
      // Reads s.apart from the previous sample before the next line overwrites it. The first
      // sample apart is still Contact, the second in a row is Phantom.
      state = apart && s.apart ? State::Phantom : State::Contact;
      s.apart = apart;
    } else {
      s.apart = false;
    }
    // A count falling from above 1.5 to below 0.5 while the hand still touches is a wrap, not a
    // contact ending. s.touchCount must still hold the previous sample's value here.
    if (hand->isWorking && hand->isTouching && s.touchCount > 1.5f && hand->touchCount < 0.5f) ++figures_.escapes;
    s.touchCount = hand->touchCount;
    auto run = [dt](bool on, double& spell, double& total, double& longest) {
      if (on) {
        spell += dt;
        total += dt;
        return;
      }
      Longest(longest, spell);
      spell = 0;
    };
    // At most one of the three states is on, so a change from contact to phantom closes the
    // contact run in the same sample that opens the phantom one.
    run(state == State::Contact, s.contact, figures_.contactSeconds, figures_.longestContact);
    run(state == State::Phantom, s.phantom, figures_.phantomSeconds, figures_.longestPhantom);
    run(state == State::Release, s.release, figures_.releaseSeconds, figures_.longestRelease);
    if (state == State::Contact && touched) {
      const ID_Control_CS* other = touched->GetComponentInParent<ID_Control_CS>();
      s.touchedKind = !other ? 0 : other->aiScript ? 1 : 2;
      if (other && other != tank)
        held[Key(*tank)] = {Key(*other), touched->GetComponent<AI_Hand_Control_CS>() != nullptr};
    }
    if (hand->isWorking) {
      s.brake += dt;
    } else {
      // Only the brake time is passed on, because run has already recorded the other three. For a
      // hand that was not braking, brake is 0 and this changes nothing.
      EndSpell(Spell{.brake = s.brake, .touchedKind = s.touchedKind});
      s.brake = 0;
    }
  }
  for (auto it = tanks_.begin(); it != tanks_.end();) {
    if (it->second.seen) {
      it->second.seen = false;
      ++it;
      continue;
    }
    // A hand not seen in this sample was destroyed, disabled or lost its AI, so its open spell
    // ends here.
    EndSpell(it->second);
    it = tanks_.erase(it);
  }

  for (const auto& [tank, h] : held) {
    auto back = held.find(h.touched);
    // Both tanks of a pair are in held, so the pair comes up twice. With keys 3 and 7 it is
    // counted from 3 and skipped from 7, which also keeps the lower key first in jams_.
    if (back == held.end() || back->second.touched != tank || tank > h.touched) continue;
    JamSpell& j = jams_[{tank, h.touched}];
    j.seen = true;
    j.seconds += dt;
    figures_.jamSeconds += dt;
    if (h.touchedHand && back->second.touchedHand) j.handSeconds += dt;
  }
  for (auto it = jams_.begin(); it != jams_.end();) {
    if (it->second.seen) {
      it->second.seen = false;
      ++it;
      continue;
    }
    EndJam(it->second);
    it = jams_.erase(it);
  }
}

void HandBrakeMeter::EndSpell(const Spell& s) {
  Longest(figures_.longestBrake, s.brake);
  // A spell of exactly 8 s is not long. One of 8.5 s with touchedKind 2 raises brakesOver8 and
  // over8Standing; with touchedKind 0 it raises brakesOver8 alone.
  if (s.brake > kLongSpell) {
    ++figures_.brakesOver8;
    if (s.touchedKind == 1) ++figures_.over8AiTank;
    if (s.touchedKind == 2) ++figures_.over8Standing;
  }
  Longest(figures_.longestContact, s.contact);
  Longest(figures_.longestPhantom, s.phantom);
  Longest(figures_.longestRelease, s.release);
}

void HandBrakeMeter::EndJam(const JamSpell& j) {
  Longest(figures_.longestJam, j.seconds);
  Longest(figures_.longestHandJam, j.handSeconds);
  // A 10 s jam with 5 s of hand-to-hand contact counts here but not on the next line.
  if (j.seconds > kLongSpell) ++figures_.jamsOver8;
  if (j.handSeconds > kLongSpell) ++figures_.handJamsOver8;
}

HandBrakeFigures HandBrakeMeter::Finish() {
  for (const auto& [key, s] : tanks_) EndSpell(s);
  for (const auto& [key, j] : jams_) EndJam(j);
  // Clearing the maps keeps a second Finish from counting the same spells again; figures_ itself
  // is kept.
  tanks_.clear();
  jams_.clear();
  return figures_;
}

}  // namespace tb
