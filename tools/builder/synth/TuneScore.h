// Tune sources: a readable note-sequence text read into timed note events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbb {

// One voice of a tune: a General MIDI program on its own channel, or the drum kit.
struct TuneVoice {
  std::string name;
  int program = 0;
  bool drums = false;
  int volume = 100;  // MIDI channel volume, 0..127
  int pan = 64;
  int octave = 3;    // octave of a chord's root for chord-relative notes
  int channel = 0;
};

// One note: start and length in steps, on a voice.
struct TuneNote {
  int step = 0;
  int length = 1;
  int voice = 0;
  int key = 60;
  int velocity = 100;
};

struct TuneScore {
  std::string name;
  double tempo = 120;     // beats per minute
  int stepsPerBeat = 4;
  int stepsPerBar = 16;
  bool loop = true;       // loops seamlessly; otherwise plays once and rings out
  double tail = 1.5;      // seconds of ring-out after a tune that does not loop
  double gain = 0.8;      // peak level of the rendered tune
  std::vector<TuneVoice> voices;
  std::vector<TuneNote> notes;
  int totalSteps = 0;
  double SecondsPerStep() const { return 60.0 / (tempo * stepsPerBeat); }
};

// Reads a tune source. On failure returns false with "LINE: what is wrong".
bool ParseTune(const std::string& text, TuneScore& score, std::string& err);

}  // namespace zbb
