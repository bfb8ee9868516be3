#pragma once
// Looping tunes from small scores in code: a few voices, each an instrument playing a line of
// notes. Rendering is deterministic, and notes ringing past the loop's end wrap to its start, so
// the clip loops without a seam.
//
// Score notation, tokens separated by spaces ('|' bar lines are ignored):
//   NOTE[:BEATS]     a note: letter A..G, optional '#' or 'b', octave (C4 = middle C, A4 = 440 Hz)
//   [N1,N2,..][:BEATS]  a chord
//   x[:BEATS]        a hit (drums; pitched instruments play middle C)
//   r[:BEATS]        a rest
//   a leading '>' accents the token. BEATS is a decimal ("1", ".5") or a fraction ("1/3"); when
//   left out, the previous token's length is used (1 for the first).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tb {

enum class Instrument { Brass, Flute, Strings, Bass, Timpani, Kick, Snare };

struct TuneVoice {
  std::string name;
  Instrument instrument = Instrument::Brass;
  float gain = 1;
  std::string score;
};

struct Tune {
  std::string name;
  float bpm = 120;
  // Loop length in beats; every voice's score should add up to it.
  float beats = 32;
  int sampleRate = AudioClip::kDefaultSampleRate;
  std::vector<TuneVoice> voices;
};

struct ScoreNote {
  float beat = 0;    // start, beats from the loop's start
  float beats = 1;   // written length
  int midi = 60;     // MIDI note number
  float velocity = 0.8f;
};

struct Score {
  std::vector<ScoreNote> notes;  // in written order; a chord's notes share their start
  float beats = 0;               // written length, rests included
};

class TuneSynth {
 public:
  // One pass of the loop, exactly beats × 60 / bpm seconds long (rounded to whole samples).
  // A score error logs one line naming the tune, the voice and the token; the token is skipped
  // and the rest still plays. Null only for a tune that cannot be rendered at all (no tempo or
  // length, or a bad sample rate), with an error naming it.
  static AudioClipPtr Render(const Tune& tune);

  // Parses one voice's score. False with outError naming the first token at fault; the bad
  // tokens are skipped and the rest is still in outScore.
  static bool ParseScore(std::string_view text, Score& outScore, std::string& outError);
  // Frequency of a MIDI note, Hz (A4 = 69 = 440 Hz).
  static float MidiToHz(int midi);

  // The game's three tunes, all looping: a march for battle (D minor), a brass fanfare for a won
  // mission (C major) and a slow lament for a lost one (A minor).
  static Tune BattleMarch();
  static Tune VictoryFanfare();
  static Tune DefeatLament();
  static Tune MenuTheme();
};

// A tune rendered a few notes at a time, for a thread that must keep drawing frames meanwhile.
// Render runs one to its end; the samples are the same however the work was sliced.
class TuneRender {
 public:
  // Checks the tune (errors as Render logs them) and readies the first voice.
  explicit TuneRender(const Tune& tune);
  ~TuneRender();
  TuneRender(TuneRender&&) noexcept;
  TuneRender& operator=(TuneRender&&) noexcept;

  // Renders notes, voice after voice, until this call has made `budget` samples of notes or
  // none is left; at least one note when any is left (a note of a few seconds is the most one
  // call can overrun by). Returns whether notes are left.
  bool Step(std::int64_t budget);
  // Samples of notes the last Step made.
  std::int64_t lastStepWork() const;
  // Renders whatever is left and returns the clip; null for a tune that cannot be rendered.
  // Once only.
  AudioClipPtr Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tb
