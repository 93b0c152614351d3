// Reads tune sources: voices, sections of note lines over chords, and the order of sections.
#include "tools/builder/synth/TuneScore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace zbb {
namespace {

// Reads the text of a tune into voices and timed notes. Reader takes the source line by line:
// settings go straight into the score, while note and chord lines are kept as raw tokens under the
// current section. Finish runs once the whole text is in; it works out each section's length,
// spreads its chords over the steps and has Emit turn the tokens into notes, section by section in
// playing order. Because of this delay, the order, the bar length or the tempo may be given after
// the sections, but a voice must be declared before its first note line.
struct Chord {
  int root = -1;  // pitch class; -1 no chord
  std::vector<int> intervals;
};

// The tokens stay unparsed until Finish. Further lines for the same voice or for the chords append
// to what is there, so a long part can be written over several lines.
struct Section {
  std::vector<Chord> chords;  // one per step (filled when the section ends)
  std::vector<std::string> chordTokens;
  std::map<int, std::vector<std::string>> lines;  // voice index -> step tokens
  std::map<int, std::vector<int>> sourceLines;    // voice index -> the source line of each token
};

std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  // Bar lines are only for the reader's eye and are dropped when they stand alone between spaces.
  for (std::string w; in >> w;)
    if (w != "|") out.push_back(w);
  return out;
}

// A letter with an optional sharp or flat. In a note the flat needs the octave after it ("bb4");
// in a chord name ("Db", "Bbm") a "b" after the letter is always a flat.
std::optional<int> PitchClass(const std::string& s, size_t& at, bool chord = false) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (at >= s.size()) return std::nullopt;
  char c = char(std::tolower(static_cast<unsigned char>(s[at])));
  if (c < 'a' || c > 'g') return std::nullopt;
  int pc = base[c - 'a'];
  ++at;
  if (at < s.size() && s[at] == '#') { ++pc; ++at; }
  else if (at < s.size() && s[at] == 'b' && (chord || at + 1 < s.size())) { --pc; ++at; }
  // Adding 12 keeps the result in 0..11 when a flat goes below c: 0 - 1 becomes 11, and b sharp,
  // 12, becomes 0.
  return (pc + 12) % 12;
}

std::optional<Chord> ParseChord(const std::string& s) {
  static const std::map<std::string, std::vector<int>> kinds = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},   {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},      {"dim7", {0, 3, 6, 9}}, {"aug", {0, 4, 8}},
      {"sus4", {0, 5, 7}},    {"sus2", {0, 2, 7}},     {"5", {0, 7}},          {"m6", {0, 3, 7, 9}},
      {"6", {0, 4, 7, 9}}};
  size_t at = 0;
  // A chord root is upper case; "Bb" is B flat, "Bm" B minor.
  if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return std::nullopt;
  std::string low = s;
  low[0] = char(std::tolower(static_cast<unsigned char>(low[0])));
  auto pc = PitchClass(low, at, true);
  if (!pc) return std::nullopt;
  // Whatever follows the root must match a chord kind as a whole. "Bbm7" gives root 11 - 1 = 10
  // and the rest "m7"; a plain "C" leaves the empty rest, which is the major triad.
  auto k = kinds.find(s.substr(at));
  if (k == kinds.end()) return std::nullopt;
  return Chord{*pc, k->second};
}

// "c5", "f#3", "bb4": MIDI key; nullopt when not a note.
std::optional<int> ParseNote(const std::string& s) {
  size_t at = 0;
  auto pc = PitchClass(s, at);
  // Exactly one octave digit must follow the pitch and end the token.
  if (!pc || at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) || at + 1 != s.size())
    return std::nullopt;
  // Octave 4 holds middle c at key 60, so "c5" is (5 + 1) * 12 + 0 = 72 and "bb4" is 5 * 12 + 10 =
  // 70.
  return (s[at] - '0' + 1) * 12 + *pc;
}

// A chord-relative note: R 2 3 4 5 6 7 8 9 with ' (up) or , (down) octave marks.
std::optional<int> ParseDegree(const std::string& s, const Chord& chord, int octave) {
  if (s.empty() || chord.root < 0) return std::nullopt;
  const auto& iv = chord.intervals;
  // A chord of two intervals, such as "C5", has no third of its own and takes the major one, with
  // its last interval as the fifth. Triads likewise take a minor seventh, 10.
  int third = iv.size() > 2 ? iv[1] : 4, fifth = iv.size() > 2 ? iv[2] : iv.back();
  int seventh = iv.size() > 3 ? iv[3] : 10;
  int off;
  switch (s[0]) {
    case 'R': off = 0; break;
    case '2': off = 2; break;
    case '3': off = third; break;
    case '4': off = 5; break;
    case '5': off = fifth; break;
    case '6': off = 9; break;
    case '7': off = seventh; break;
    case '8': off = 12; break;
    case '9': off = 14; break;
    default: return std::nullopt;
  }
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\'') off += 12;
    else if (s[i] == ',') off -= 12;
    else return std::nullopt;
  }
  // Over "Am" with octave 3 the root is 4 * 12 + 9 = 57, so "3'" adds 3 + 12 and gives key 72.
  return (octave + 1) * 12 + chord.root + off;
}

// Case is ignored here because DrumStep reads it as the accent. The keys are those of the General
// MIDI percussion map.
int DrumKey(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'k': return 36;  // bass drum
    case 's': return 38;  // snare
    case 'x': return 37;  // side stick
    case 'p': return 39;  // clap
    case 'h': return 42;  // closed hat
    case 'o': return 46;  // open hat
    case 'c': return 49;  // crash
    case 'r': return 51;  // ride
    case 't': return 45;  // low tom
    case 'm': return 48;  // mid tom
    case 'i': return 50;  // high tom
    case 'b': return 56;  // cowbell
    case 'n': return 54;  // tambourine
    case 'g': return 81;  // triangle
    default: return -1;
  }
}

// Holds the state of one parse. The score and the error text belong to the caller and must outlive
// it.
struct Reader {
  Reader(TuneScore& s, std::string& e) : score(s), err(e) {}
  TuneScore& score;
  std::string& err;
  // Source line for error messages, where 0 leaves the number out. Emit sets it back to the line a
  // token came from.
  int line = 0;
  std::map<std::string, int> voiceIndex;
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
  std::string current;

  // Returns false in every case, so a caller can report and leave in one statement.
  bool Fail(const std::string& what) {
    err = line > 0 ? std::to_string(line) + ": " + what : what;
    return false;
  }

  bool Number(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The range test is written as a negation so that "nan", which strtod accepts, fails it too.
    // The check on end refuses trailing text such as "12x".
    if (s.empty() || *end || !(v >= lo && v <= hi))
      return Fail("\"" + s + "\" is not a number from " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
    out = v;
    return true;
  }

  bool Voice(const std::vector<std::string>& w) {
    if (w.size() < 2) return Fail("a voice needs a name");
    if (voiceIndex.count(w[1])) return Fail("voice " + w[1] + " is given twice");
    TuneVoice v;
    v.name = w[1];
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "drums") { v.drums = true; continue; }
      size_t eq = w[i].find('=');
      if (eq == std::string::npos) return Fail("expected key=value, found \"" + w[i] + "\"");
      std::string key = w[i].substr(0, eq);
      double val;
      if (key == "program") { if (!Number(w[i].substr(eq + 1), 0, 127, val)) return false; v.program = int(val); }
      else if (key == "volume") { if (!Number(w[i].substr(eq + 1), 0, 127, val)) return false; v.volume = int(val); }
      else if (key == "pan") { if (!Number(w[i].substr(eq + 1), 0, 127, val)) return false; v.pan = int(val); }
      else if (key == "octave") { if (!Number(w[i].substr(eq + 1), 0, 8, val)) return false; v.octave = int(val); }
      else return Fail("unknown voice setting " + key);
    }
    int melodic = 0;
    for (const auto& o : score.voices) melodic += o.drums ? 0 : 1;
    if (!v.drums && melodic >= 15) return Fail("a tune has at most 15 pitched voices");
    // Channel 9, counted from 0, is the General MIDI drum channel, so pitched voices step over it:
    // the ninth gets channel 8, the tenth 10 and the fifteenth 15. Drum voices all share channel
    // 9.
    v.channel = v.drums ? 9 : (melodic >= 9 ? melodic + 1 : melodic);
    voiceIndex[v.name] = int(score.voices.size());
    score.voices.push_back(v);
    return true;
  }

  bool Setting(const std::vector<std::string>& w) {
    const std::string& k = w[0];
    if (k == "voice") return Voice(w);
    if (k == "section") {
      if (w.size() != 2) return Fail("a section takes one name");
      if (sections.count(w[1])) return Fail("section " + w[1] + " is given twice");
      current = w[1];
      // Creates the empty entry, so that a section without any lines is still seen and refused by
      // Finish.
      sections[current];
      return true;
    }
    if (k == "order") {
      if (w.size() < 2) return Fail("the order names at least one section");
      order.assign(w.begin() + 1, w.end());
      return true;
    }
    if (w.size() != 2) return Fail(k + " takes one value");
    double v;
    if (k == "tempo") { if (!Number(w[1], 30, 300, v)) return false; score.tempo = v; }
    else if (k == "steps") { if (!Number(w[1], 1, 12, v)) return false; score.stepsPerBeat = int(v); }
    else if (k == "bar") { if (!Number(w[1], 1, 64, v)) return false; score.stepsPerBar = int(v); }
    else if (k == "tail") { if (!Number(w[1], 0, 10, v)) return false; score.tail = v; }
    else if (k == "gain") { if (!Number(w[1], 0.05, 1, v)) return false; score.gain = v; }
    else if (k == "loop") {
      if (w[1] != "yes" && w[1] != "no") return Fail("loop is yes or no");
      score.loop = w[1] == "yes";
    } else return Fail("unknown setting " + k);
    return true;
  }

  bool SectionLine(const std::string& head, const std::string& rest) {
    if (current.empty()) return Fail(head + ": note lines belong to a section");
    Section& sec = sections[current];
    std::vector<std::string> toks = Split(rest);
    if (toks.empty()) return Fail(head + ": the line has no steps");
    if (head == "chords") {
      for (const auto& t : toks) {
        std::stringstream parts(t);
        // Checking every part of a split bar here, while the line number is known, is what lets
        // FillChords dereference ParseChord without a test.
        for (std::string c; std::getline(parts, c, ',');)
          if (c != "." && c != "-" && !ParseChord(c)) return Fail("unknown chord \"" + c + "\"");
      }
      sec.chordTokens.insert(sec.chordTokens.end(), toks.begin(), toks.end());
      return true;
    }
    auto v = voiceIndex.find(head);
    if (v == voiceIndex.end()) return Fail("no voice named " + head);
    auto& l = sec.lines[v->second];
    l.insert(l.end(), toks.begin(), toks.end());
    sec.sourceLines[v->second].resize(l.size(), line);
    return true;
  }

  // A comment starts with "#" at the start of a line or after a space; "f#4" is a note.
  static std::string StripComment(const std::string& raw) {
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) return raw.substr(0, i);
    return raw;
  }

  bool Line(const std::string& raw) {
    std::string body = StripComment(raw);
    // A colon marks a note or chord line; a line without one is a setting.
    size_t colon = body.find(':');
    if (colon != std::string::npos) {
      std::vector<std::string> head = Split(body.substr(0, colon));
      if (head.size() != 1) return Fail("expected NAME: steps");
      return SectionLine(head[0], body.substr(colon + 1));
    }
    std::vector<std::string> w = Split(body);
    return w.empty() || Setting(w);
  }

  // Each bar's chord token spread over the bar's steps; a comma splits a bar evenly.
  bool FillChords(Section& sec, int& length) {
    length = int(sec.chordTokens.size()) * score.stepsPerBar;
    sec.chords.assign(size_t(length), Chord{});
    // Carried from bar to bar, so "-" repeats the last chord, or the absence of one after "." and
    // at the start of the section.
    Chord prev;
    for (size_t b = 0; b < sec.chordTokens.size(); ++b) {
      std::vector<std::string> parts;
      std::stringstream ps(sec.chordTokens[b]);
      for (std::string c; std::getline(ps, c, ',');) parts.push_back(c);
      if (score.stepsPerBar % int(parts.size())) return Fail("a bar cannot be split in " + std::to_string(parts.size()));
      int each = score.stepsPerBar / int(parts.size());
      for (size_t p = 0; p < parts.size(); ++p) {
        Chord c = parts[p] == "-" ? prev : parts[p] == "." ? Chord{} : *ParseChord(parts[p]);
        // With 16 steps to a bar, "C,G" as the second bar gives 8 steps to each chord, and G
        // starts at step 1 * 16 + 1 * 8 = 24.
        for (int i = 0; i < each; ++i) sec.chords[b * size_t(score.stepsPerBar) + p * size_t(each) + size_t(i)] = c;
        prev = c;
      }
    }
    return true;
  }

  // Keys and velocity of one pitched step token; empty keys for a rest.
  bool PitchedStep(const std::string& tok, const TuneVoice& v, const Chord& chord, std::vector<int>& keys, int& vel) {
    std::string t = tok;
    vel = 96;
    // A final "!" accents the whole step and "?" softens it, so the mark has to come off before
    // the notes are read.
    if (!t.empty() && t.back() == '!') { vel = 120; t.pop_back(); }
    else if (!t.empty() && t.back() == '?') { vel = 68; t.pop_back(); }
    if (t == "*") {
      if (chord.root < 0) return Fail("\"*\" needs a chord");
      for (int iv : chord.intervals) keys.push_back((v.octave + 1) * 12 + chord.root + iv);
      return true;
    }
    std::stringstream parts(t);
    for (std::string p; std::getline(parts, p, '+');) {
      auto k = ParseNote(p);
      // The two spellings cannot clash: a note starts with a letter from a to g, a chord tone with
      // R or a digit.
      if (!k) k = ParseDegree(p, chord, v.octave);
      if (!k) return Fail("\"" + p + "\" is neither a note nor a chord tone" + (chord.root < 0 ? " (no chord here)" : ""));
      if (*k < 0 || *k > 127) return Fail("\"" + p + "\" is out of range");
      keys.push_back(*k);
    }
    return true;
  }

  bool DrumStep(const std::string& tok, std::vector<std::pair<int, int>>& hits) {
    // Each letter is a hit of its own on the same step, so "kH" strikes the bass drum at 90 and an
    // accented closed hat at 118.
    for (char c : tok) {
      int key = DrumKey(c);
      if (key < 0) return Fail(std::string("unknown drum \"") + c + "\"");
      bool accent = std::isupper(static_cast<unsigned char>(c));
      int vel = accent ? 118 : (key == 42 || key == 54 || key == 81 ? 62 : 90);
      hits.push_back({key, vel});
    }
    return true;
  }

  // Notes that a following "-" would lengthen, kept as indices because score.notes may move its
  // storage as it grows.
  struct Held { std::vector<size_t> notes; };

  bool Emit(const Section& sec, int length, int at, std::vector<Held>& held) {
    // A voice with no line in this section lets go of its notes, so a "-" in a later section
    // cannot stretch them across the gap.
    for (size_t vi = 0; vi < held.size(); ++vi)
      if (!sec.lines.count(int(vi))) held[vi].notes.clear();
    for (auto& [vi, toks] : sec.lines) {
      const TuneVoice& v = score.voices[size_t(vi)];
      // This can happen only in a section with chords, whose bars fix the length; otherwise the
      // longest line sets it.
      if (int(toks.size()) > length) {
        line = sec.sourceLines.at(vi).back();
        return Fail("voice " + v.name + " runs past the end of its section");
      }
      for (int s = 0; s < length; ++s) {
        // A shorter line repeats until the section is full: with 4 tokens in 16 steps, step 5
        // plays token 1 again.
        const std::string& tok = toks[size_t(s) % toks.size()];
        line = sec.sourceLines.at(vi)[size_t(s) % toks.size()];
        Held& h = held[size_t(vi)];
        // Lengthens the notes still held, even those begun in the section before, so "c5 - - ." is
        // one note of 3 steps. After a rest or a drum hit nothing is held and the step adds
        // nothing.
        if (tok == "-") {
          for (size_t n : h.notes) score.notes[n].length++;
          continue;
        }
        h.notes.clear();
        if (tok == ".") continue;
        if (v.drums) {
          std::vector<std::pair<int, int>> hits;
          if (!DrumStep(tok, hits)) return false;
          for (auto [k, vel] : hits) score.notes.push_back({at + s, 1, vi, k, vel});
          continue;
        }
        std::vector<int> keys;
        int vel;
        // Its root of -1 makes "*" and chord tones fail in a section without chords, while plain
        // notes still work.
        const Chord none;
        if (!PitchedStep(tok, v, sec.chords.empty() ? none : sec.chords[size_t(s)], keys, vel)) return false;
        for (int k : keys) {
          h.notes.push_back(score.notes.size());
          score.notes.push_back({at + s, 1, vi, k, vel});
        }
      }
    }
    return true;
  }

  bool Finish() {
    if (score.voices.empty()) return Fail("a tune needs at least one voice");
    if (order.empty()) return Fail("a tune needs an order of sections");
    std::map<std::string, int> lengths;
    for (auto& [name, sec] : sections) {
      int len = 0;
      if (!sec.chordTokens.empty() && !FillChords(sec, len)) return false;
      if (sec.chordTokens.empty())
        for (auto& [vi, toks] : sec.lines) len = std::max(len, int(toks.size()));
      if (len == 0) return Fail("section " + name + " is empty");
      lengths[name] = len;
    }
    // Lives across the whole order rather than one section, which is what allows ties over a
    // section boundary.
    std::vector<Held> held(score.voices.size());
    int at = 0;
    for (const auto& name : order) {
      auto s = sections.find(name);
      if (s == sections.end()) return Fail("the order names an unknown section " + name);
      if (!Emit(s->second, lengths[name], at, held)) return false;
      at += lengths[name];
    }
    score.totalSteps = at;
    return true;
  }
};

}  // namespace

bool ParseTune(const std::string& text, TuneScore& score, std::string& err) {
  Reader r(score, err);
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    ++r.line;
    if (!r.Line(raw)) return false;
  }
  // Errors about the tune as a whole, such as a missing order, belong to no line.
  r.line = 0;
  return r.Finish();
}

}  // namespace zbb
