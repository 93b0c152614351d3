// Tune sources: notes, chord tones, holds, repeats and the order of sections, and the errors a writer meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/builder/synth/TuneScore.h"

namespace {

using zbb::ParseTune;
using zbb::TuneScore;

const char* kHead = "tempo 120\nsteps 2\nbar 4\nvoice v program=5 octave=3\nvoice d drums\n";

// A parse error is recorded as a test failure but does not stop the caller, which then goes on
// with whatever the score holds.
TuneScore Parse(const std::string& body) {
  TuneScore s;
  std::string err;
  EXPECT_TRUE(ParseTune(kHead + body, s, err)) << err;
  return s;
}

std::vector<int> Keys(const TuneScore& s) {
  std::vector<int> k;
  for (const auto& n : s.notes) k.push_back(n.key);
  return k;
}

// The numbers are MIDI keys with c4 at 60, and chord tones count from the root in the voice's
// octave 3. For G7 the root is 55, so 7 gives 65, R' an octave up gives 67, R, an octave down
// gives 43, and 9 gives 69. In "C,G" two chords share one bar, two steps each.
TEST(TuneScore, NotesAndChordTonesGiveTheirKeys) {
  struct Case { const char* line; std::vector<int> keys; };
  const Case cases[] = {
      {"chords: C\nv: c4 f#3 bb4 e5", {60, 54, 70, 76}},
      {"chords: Am\nv: R 3 5 8", {57, 60, 64, 69}},
      {"chords: G7\nv: 7 R' R, 9", {65, 67, 43, 69}},
      {"chords: Bb\nv: R 3 5 .", {58, 62, 65}},
      {"chords: Dbm\nv: R 3 . .", {49, 52}},
      {"chords: C,G\nv: R R R R", {48, 48, 55, 55}},
      {"chords: Cmaj7\nv: * . . .", {48, 52, 55, 59}},
      {"chords: C\nv: c4+e4+g4 . . .", {60, 64, 67}},
  };
  for (const Case& c : cases) {
    TuneScore s = Parse(std::string("section A\n") + c.line + "\norder A\n");
    EXPECT_EQ(Keys(s), c.keys) << c.line;
  }
}

TEST(TuneScore, HoldsLengthenRestsEndAndShortLinesRepeat) {
  TuneScore s = Parse("section A\nchords: C C\nv: c4 - - . | e4 - g4 -\nd: k h\norder A\n");
  ASSERT_EQ(s.totalSteps, 8);
  std::vector<std::pair<int, int>> pitched, drums;
  // Pairs are start step and length. "c4 - - ." starts at 0 and lasts 3, and the bar sign takes no
  // step, so e4 starts at 4.
  for (const auto& n : s.notes) (n.voice == 0 ? pitched : drums).push_back({n.step, n.length});
  EXPECT_EQ(pitched, (std::vector<std::pair<int, int>>{{0, 3}, {4, 2}, {6, 2}}));
  // The two-step drum line fills the eight steps: kick and hat four times.
  ASSERT_EQ(drums.size(), 8u);
  EXPECT_EQ(s.notes.back().key, 42);
}

TEST(TuneScore, TheOrderPlacesSectionsOneAfterAnother) {
  TuneScore s = Parse("section A\nv: c4 . . .\nsection B\nv: d4 . . . e4 . . .\norder A B A\n");
  // Section A has four steps and B has eight, so A B A makes 4 + 8 + 4 = 16 and the second A
  // starts at step 12.
  EXPECT_EQ(s.totalSteps, 16);
  std::vector<int> steps;
  for (const auto& n : s.notes) steps.push_back(n.step);
  EXPECT_EQ(steps, (std::vector<int>{0, 4, 8, 12}));
  EXPECT_EQ(Keys(s), (std::vector<int>{60, 62, 64, 60}));
}

TEST(TuneScore, AccentsAndDrumCapitalsAreLouder) {
  TuneScore s = Parse("section A\nv: c4! c4 c4? .\nd: K k . .\norder A\n");
  ASSERT_EQ(s.notes.size(), 5u);
  EXPECT_GT(s.notes[0].velocity, s.notes[1].velocity);
  EXPECT_LT(s.notes[2].velocity, s.notes[1].velocity);
  // The drum notes follow the three pitched ones in the list, although K also starts at step 0.
  EXPECT_GT(s.notes[3].velocity, s.notes[4].velocity);
  // Channels count from zero, so 9 is General MIDI's percussion channel 10.
  EXPECT_EQ(s.voices[1].channel, 9);
}

// A leading number counts the five header lines: an error in the second body line is reported as
// 7. Mistakes about the order as a whole are matched without a number.
TEST(TuneScore, MistakesAreReportedWithTheirLine) {
  struct Case { const char* body; const char* says; };
  const Case cases[] = {
      {"section A\nv: h4 . . .\norder A\n", "7: \"h4\" is neither a note"},
      {"section A\nchords: Cx\norder A\n", "7: unknown chord \"Cx\""},
      {"section A\nv: R . . .\norder A\n", "7: \"R\" is neither a note nor a chord tone (no chord here)"},
      {"section A\nw: c4\norder A\n", "7: no voice named w"},
      {"section A\nd: kz\norder A\n", "7: unknown drum \"z\""},
      {"section A\nchords: C\nv: c4 . . . c4\norder A\n", "8: voice v runs past the end of its section"},
      {"section A\nv: c4\norder A B\n", "unknown section B"},
      {"section A\nv: c4\n", "needs an order"},
      {"speed 3\n", "6: unknown setting speed"},
      {"tempo 900\n", "6: \"900\" is not a number from 30 to 300"},
      {"section A\nsection A\n", "7: section A is given twice"},
      {"v: c4\n", "6: v: note lines belong to a section"},
      {"voice v program=1\n", "6: voice v is given twice"},
  };
  for (const Case& c : cases) {
    TuneScore s;
    std::string err;
    EXPECT_FALSE(ParseTune(kHead + std::string(c.body), s, err)) << c.body;
    EXPECT_NE(err.find(c.says), std::string::npos) << "for:\n" << c.body << "got: " << err;
  }
}

TEST(TuneScore, CommentsStartAtAHashAfterASpace) {
  // The hash in f#4 follows a letter and stays part of the note, giving 60 + 6 = 66.
  TuneScore s = Parse("# a tune\nsection A  # the only one\nv: f#4 . . .   # sharp, not a comment\norder A\n");
  EXPECT_EQ(Keys(s), (std::vector<int>{66}));
}

}  // namespace
