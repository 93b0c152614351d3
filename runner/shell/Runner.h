// Process entry of the runner: the restart loop around one pass of start-up and frames.
#pragma once

#include "runner/shell/CommandLine.h"

#include <string>

// The command line kept across passes (replaced before a restart).
extern std::string g_CommandLineText;
extern CommandLine g_CommandLine;

// Called after each parse so the execution core can take its switches (null: none).
extern void (*g_ShellApplySwitches)(const CommandLine& cl);

// "data.win" beside the program when it opens for reading; else empty.
std::string Shell_DefaultGamePath();
// The game's folder: beside the -game file when one is given, else beside the program.
std::string Shell_GameFolder(const std::string& commandLineText);
// The open-file dialog the loader offers when no game file was found: the chosen path, or empty when cancelled.
std::string OS_ChooseGameFile();
// Runs the process: returns the exit code.
int Shell_Main(int argc, char** argv);

// One pass under the caller's control (the game's test harness): Shell_Open starts the game on the
// arguments (false when it did not start; call Shell_Close anyway), Shell_RunFrames runs up to that
// many frames while the game runs and returns how many ran, Shell_Close ends the game and shuts the
// pass down, returning the exit code. No restart loop: a restart request ends the pass.
bool Shell_Open(int argc, char** argv);
int64_t Shell_RunFrames(int32_t frames);
int Shell_Close();
