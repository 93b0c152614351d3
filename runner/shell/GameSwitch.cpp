// Command lines for a game switch and for the return to the launching game.
#include "runner/shell/GameSwitch.h"

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/RunState.h"

#include <cstdio>

// Turns a pending game switch, or else the return path of the current pass, into the command line
// and flags for the next pass. A pending switch goes first and returns early, leaving exitPath as
// it was; with neither present nothing changes, so the restart flag keeps its value.
GameSwitchState g_GameSwitch;

void PrepareGameSwitch(std::string& commandLine, std::string& exitPath) {
  if (g_GameSwitch.requested) {
    std::string text = "-game \"" + g_GameSwitch.otherGame + "\"";
    if (!g_GameSwitch.returnPath.empty()) text += " -exit \"" + g_GameSwitch.returnPath + "\"";
    if (text.size() > 4095) text.resize(4095);
    if (!g_GameSwitch.returnPath.empty()) {
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
    }
    commandLine = text;
    g_GameSwitchFlag = true;
    g_RestartFlag = 1;
    // The request is used up here, so a later call can reach the exitPath branch. The launcher
    // folder stays, since the prefix call below reads it.
    g_GameSwitch.requested = false;
    g_GameSwitch.otherGame.clear();
    g_GameSwitch.returnPath.clear();
    LoadSave_SetSavePrefix(g_GameSwitch.launcherSaveFolder);
    return;
  }
  if (!exitPath.empty()) {
    g_ErrorReport.abortFlag = false;
    commandLine = "-game \"" + exitPath + "\"";
    if (commandLine.size() > 4095) commandLine.resize(4095);
    g_GameSwitchFlag = false;
    // The launching game's folder is no longer open for writing.
    LoadSave_SetParentFolder(std::string());
    g_RestartFlag = 1;
    exitPath.clear();
    LoadSave_SetSavePrefix(std::string());
    LoadSave_SetGameName(std::string());
  }
}
