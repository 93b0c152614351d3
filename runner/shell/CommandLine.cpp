// Command-line word splitting and option parsing.
#include "runner/shell/CommandLine.h"

#include <cstdlib>
#include <cstring>

// Splits a command-line text into words and turns them into start-up switches. Parse walks the
// text from left to right through NextWord, which records each word it reads in the parameter
// list, and compares the word with the known switches; a switch that takes a value calls NextWord
// again from the new position. JoinArguments goes the other way and builds such a text from
// program arguments. ParseDecimal reads the numeric values and gives 0 when the word has no
// leading number.
int32_t ParseDecimal(const std::string& s) {
  return int32_t(std::strtol(s.c_str(), nullptr, 10));
}

// A double quote only toggles quoting and is dropped, so quotes may open and close inside a word:
// a"b c"d is read as the single word ab cd.
size_t CommandLine::NextWord(const std::string& text, size_t pos, std::string& word) {
  word.clear();
  if (pos >= text.size()) return pos;
  while (pos < text.size() && uint8_t(text[pos]) >= 1 && uint8_t(text[pos]) <= 32) ++pos;
  // Nothing but blanks was left, so no empty word is recorded. An explicit "" does get past this
  // point and is recorded as an empty parameter.
  if (pos >= text.size()) return pos;
  bool quoted = false;
  while (pos < text.size()) {
    unsigned char c = uint8_t(text[pos]);
    if (c == 0) break;
    if (c == '"') {
      quoted = !quoted;
      ++pos;
      continue;
    }
    if (!quoted && c <= 32) break;
    // The word buffer holds 4095 bytes; longer words are cut.
    if (word.size() < kWordBuffer - 1) word.push_back(char(c));
    // The position moves on even when the character was not stored, so the tail of a cut word is
    // not taken for a new one.
    ++pos;
  }
  // Past the limit the word still goes back to the caller, so later switches keep working although
  // they are no longer listed.
  if (int(parameters.size()) < kMaxParameters) parameters.push_back(word);
  return pos;
}

void CommandLine::Parse(const std::string& text, bool textPresent) {
  sw.extCallsOff = false;
  sw.recordInput = false;
  sw.playbackInput = false;
  sw.codeExecution = true;
  sw.noAudio = false;
  sw.inAWindow = false;
  sw.debugFlags = 0;
  // Without a text the previous parameter list stays, while the switches above are already back at
  // their defaults.
  if (!textPresent) return;
  parameters.clear();
  if (text.empty()) return;
  size_t pos = 0;
  std::string w, arg;
  // The body runs before the end is tested, because NextWord itself copes with a position at the
  // end. A zero byte ends the text early.
  do {
    pos = NextWord(text, pos, w);
    if (w == "-debug") {
      // Has no effect once a game path is known, whether from an earlier -game in this text or
      // from an earlier pass.
      if (!gamePathSet) {
        sw.debugFlags = 2;
        sw.physicsAssertHook = true;
      }
    } else if (w == "-trace") {
      sw.trace = true;
    } else if (w == "-listcode") {
      sw.listCode = true;
    } else if (w == "-vmtrace") {
      sw.vmTrace = true;
    } else if (w == "-ext") {
      sw.extCallsOff = true;
    } else if (w == "-noerrors") {
      sw.showErrorsCleared = true;
    } else if (w == "-oldexec") {
      sw.codeExecution = false;
    } else if (w == "-noaudio") {
      sw.noAudio = true;
    } else if (w == "-inawindow") {
      sw.inAWindow = true;
    } else if (w == "-game") {
      // The value is read as an ordinary word, so it also lands in the parameter list. If -game is
      // the last word, the value is empty but the path still counts as set.
      pos = NextWord(text, pos, arg);
      gamePath = arg;
      gamePathSet = true;
    } else if (w == "-exit") {
      pos = NextWord(text, pos, arg);
      sw.exitGame = arg;
    } else if (w == "-dir") {
      pos = NextWord(text, pos, arg);
      sw.dir = arg;
    } else if (w == "-record") {
      pos = NextWord(text, pos, arg);
      sw.inputFile = arg;
      sw.recordInput = true;
    } else if (w == "-steam") {
      sw.steam = true;
    } else if (w == "-software") {
      sw.software = true;
    } else if (w == "-intel") {
      sw.intel = true;
    } else if (w == "-audiodebug") {
      // Adds its bit to what is there: after -debug the flags become 2 | 16 = 18.
      sw.debugFlags |= 16;
    } else if (w == "-networkdebug") {
      sw.networkDebug = true;
    } else if (w == "-vanillaGFX") {
      sw.vanillaGfx = true;
    } else if (w == "-playback") {
      pos = NextWord(text, pos, arg);
      sw.inputFile = arg;
      sw.playbackInput = true;
    } else if (w == "-output") {
      pos = NextWord(text, pos, arg);
      sw.outputFile = arg;
    } else if (w == "-debugoutput") {
      pos = NextWord(text, pos, arg);
      sw.debugOutputFile = arg;
    } else if (w == "-headless") {
      sw.headless = true;
    } else if (w == "-profiledump") {
      pos = NextWord(text, pos, arg);
      sw.profileDumpFile = arg;
      // Takes a second value, the count; when it is missing the word is empty and the count
      // becomes 0.
      pos = NextWord(text, pos, arg);
      sw.profileDumpCount = ParseDecimal(arg);
    } else if (w.compare(0, 9, "zbplayer:") == 0) {
      std::string rest = w.compare(0, 11, "zbplayer://") == 0 ? w.substr(11) : w.substr(9);
      if (!rest.empty() && rest.back() == '/') rest.pop_back();
      sw.launchArgs = rest;
    } else if (w == "-sleepmargin") {
      pos = NextWord(text, pos, arg);
      sw.sleepMargin = ParseDecimal(arg);
      sw.sleepMarginGiven = true;
    } else if (w == "-multivb") {
      sw.vertexBufferMethod = 1;
      sw.vertexBufferMethodGiven = true;
    } else if (w == "-novb") {
      sw.noVertexBuffers = true;
      sw.vertexBufferMethodGiven = true;
    } else if (w == "-compresstextures") {
      sw.compressTextures = true;
    } else if (w == "-manualvsync") {
      sw.manualVSync = true;
      sw.manualVSyncGiven = true;
    } else if (w == "-nodirectinput") {
      sw.noDirectInput = true;
    } else if (w == "-testframes") {
      pos = NextWord(text, pos, arg);
      sw.testFrames = ParseDecimal(arg);
    } else if (w == "-testnowait") {
      sw.testNoWait = true;
    } else if (w == "-testpixels") {
      sw.testPixels = true;
    } else if (w == "-testseed") {
      pos = NextWord(text, pos, arg);
      sw.testSeed = ParseDecimal(arg);
      sw.testSeedGiven = true;
    } else if (w == "-testshot") {
      pos = NextWord(text, pos, arg);
      sw.testShot = arg;
    }
  } while (pos < text.size() && text[pos] != 0);
}

std::string JoinArguments(int argc, char** argv) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    // An empty argument needs quotes or it would vanish between the blanks. The arguments a, b c
    // and an empty one become a "b c" "".
    bool needQuotes = a.empty();
    for (char c : a)
      if (uint8_t(c) <= 32) needQuotes = true;
    if (i) out += ' ';
    if (needQuotes) out += '"';
    out += a;
    if (needQuotes) out += '"';
  }
  return out;
}
