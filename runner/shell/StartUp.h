// The start-up sequence of a pass, loading and starting the game, and its progress lines.
#pragma once

#include "runner/shell/MainLoop.h"

#include <string>

struct CommandLine;

// What start-up needs from the loader, the graphics and the game; null entries are skipped,
// except loadGameData: without it the game cannot load.
struct StartUpHooks {
  bool (*hasGameData)() = nullptr;              // game data built into the program
  void (*initSubsystems)() = nullptr;           // the other subsystems' initialisers of a pass
  void (*resetGlobals)() = nullptr;             // end of a pass, after the switch is prepared
  void (*createErrorForm)() = nullptr;
  void (*pooledAllocation)() = nullptr;
  bool (*runnerLoadGame)(const std::string& gamePath) = nullptr;  // result not looked at
  bool (*getHeaderInformation)() = nullptr;       // false: the program cannot start (the reason is shown)
  bool (*createWindow)() = nullptr;
  bool (*initGraphics)() = nullptr;
  void (*showSplash)() = nullptr;                // not called with -headless
  void (*beginFrame)() = nullptr;
  void (*partCreateTextures)() = nullptr;
  void (*vmInit)() = nullptr;
  bool (*loadGameData)() = nullptr;
  void (*allocateGlobals)() = nullptr;
  bool (*prepareGame)() = nullptr;
  void (*restartGame)() = nullptr;               // starts the first room
  void (*setLastStepTime)() = nullptr;
  void (*profilerStart)(const std::string& file, int count) = nullptr;
  bool (*debugFlag)() = nullptr;                 // the game header's debug byte
  bool (*debuggerWantsWait)() = nullptr;
  // The debugger-paused flag that the frame reads (frame.debuggerPaused): no step runs while it is set.
  void (*setDebuggerPaused)(bool paused) = nullptr;
  void (*seedRandom)() = nullptr;
  void (*endGame)() = nullptr;
  void (*runEnd)() = nullptr;                    // besides IO_End
  void (*shutDown)() = nullptr;
  FrameHooks frame;
};

// "Tamsil Runner v1.0(999)[r32908]".
std::string Shell_Banner();
// Writes the start-up banner.
void Shell_PrintBanner();
// The sequence from "Create Error Form" to "Do The Work"; false when it stopped early
// or the game did not start.
bool StartUp(const CommandLine& cl);
bool Run_Start(const CommandLine& cl);
void Run_StartGame(const CommandLine& cl);
void Run_EnterMainLoop();
