// The runner's command line: words, the parameter list and the start-up switches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommandLineSwitches {
  // Reset at the start of every parse.
  bool extCallsOff = false;        // -ext
  bool recordInput = false;        // -record
  bool playbackInput = false;      // -playback
  bool codeExecution = true;       // cleared by -oldexec
  bool noAudio = false;            // -noaudio
  bool inAWindow = false;          // -inawindow
  int32_t debugFlags = 0;          // -debug: 2; -audiodebug: bit 4
  // Kept from one pass to the next unless given again.
  bool trace = false;              // -trace
  bool listCode = false;           // -listcode: each code's bytecode listed before it runs
  bool vmTrace = false;            // -vmtrace
  bool showErrorsCleared = false;  // -noerrors
  bool physicsAssertHook = false;  // -debug
  bool steam = false;              // -steam
  bool software = false;           // -software
  bool intel = false;              // -intel
  bool networkDebug = false;       // -networkdebug
  bool vanillaGfx = false;         // -vanillaGFX
  bool headless = false;           // -headless
  bool compressTextures = false;   // -compresstextures
  bool noDirectInput = false;      // -nodirectinput
  int32_t sleepMargin = 10;        // -sleepmargin (ms)
  bool sleepMarginGiven = false;
  int32_t vertexBufferMethod = 0;  // -multivb 1
  bool noVertexBuffers = false;    // -novb
  bool vertexBufferMethodGiven = false;
  bool manualVSync = false;        // -manualvsync
  bool manualVSyncGiven = false;
  std::string exitGame;            // -exit
  std::string dir;                 // -dir
  std::string inputFile;           // -record / -playback (one name shared)
  std::string outputFile;          // -output
  std::string debugOutputFile;     // -debugoutput
  std::string profileDumpFile;     // -profiledump
  int32_t profileDumpCount = 0;
  std::string launchArgs;          // zbplayer:, zbplayer://
  // Test switches: deterministic runs for the test suite.
  int32_t testFrames = -1;         // -testframes N: stop after N frames
  bool testNoWait = false;         // -testnowait: virtual clock, no sleeping
  bool testPixels = false;         // -testpixels: draw with the software device even without a window
  bool testSeedGiven = false;      // -testseed N: seed of randomize
  int32_t testSeed = 0;
  std::string testShot;            // -testshot FILE: last frame written as an image
};

struct CommandLine {
  static constexpr int kMaxParameters = 100;
  static constexpr size_t kWordBuffer = 4096;

  CommandLineSwitches sw;
  std::vector<std::string> parameters;  // parameter_count / parameter_string
  // Game file path: set by -game; unset when empty and not given.
  std::string gamePath;
  bool gamePathSet = false;

  // Reads one word from `text` at `pos` into `word` (recorded in the parameter
  // list); returns the position after it.
  size_t NextWord(const std::string& text, size_t pos, std::string& word);
  void Parse(const std::string& text, bool textPresent = true);
};

// Joins program arguments into one command-line text: words holding blanks
// (or empty) are put in double quotes.
std::string JoinArguments(int argc, char** argv);
// Decimal integer as the C library's conversion reads it (leading blanks, sign, digits).
int32_t ParseDecimal(const std::string& s);
