// Switching to another game and returning to the launching one between passes.
#pragma once

#include <string>

struct GameSwitchState {
  bool requested = false;         // set by the game-launch built-in
  std::string otherGame;          // the game to start
  std::string returnPath;         // the game to come back to (may be empty)
  std::string launcherSaveFolder; // the save folder recorded for the game to start
};
extern GameSwitchState g_GameSwitch;

// After ShutDown: builds the next pass's command line into `commandLine` and
// sets the restart flag when another pass must run. A pass that runs a game started by another is marked
// by g_GameSwitchFlag, which the loader reads. `exitPath` is the -exit of this
// pass; it is used once and cleared, so the game returned to ends the process.
void PrepareGameSwitch(std::string& commandLine, std::string& exitPath);
