// Process entry, restart loop and the first start-up steps.
#include "runner/shell/Runner.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/StackTrace.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/StartUp.h"
#include "platform/sys/LoadSave.h"
#include "runner/shell/RunState.h"
#include "platform/sys/FileHelpers.h"
#include "runner/shell/Unflatten.h"
#include "runner/shell/WindowInput.h"
#include "runner/shell/Shell_Services.h"

#include <cstdio>
#include <exception>

std::string g_CommandLineText;
CommandLine g_CommandLine;
void (*g_ShellApplySwitches)(const CommandLine& cl) = nullptr;

namespace {
std::string FolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return zb::sys::CurrentDirectory();
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

bool g_PassStarted = false;

// A C++ exception nobody caught (or another call of std::terminate) in a headless run: its text and
// exit code 1 through the fatal-error report, where the default would abort.
[[noreturn]] void OnTerminate() {
  std::string what = "terminate called without an active exception";
  int type = 2;
  if (std::exception_ptr e = std::current_exception()) {
    type = 1;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      what = x.what();
    } catch (...) {
      what = "an exception of unknown type";
    }
  }
  FatalErrorHandler(type, what.c_str(), 0, zb::sys::ExecutablePath().c_str());
}

// A regular file that opens for reading. The kind is checked first: opening a FIFO would block.
bool ReadableFile(const std::string& path) {
  if (!zb::sys::FileExists(path)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A game that cannot load ends the process with code 1; in a run started by a game switch the end of the game is
// requested as well, and the restart loop returns to the launching game. Loading stops either way.
bool GameNotLoaded(int& code) {
  code = 1;
  if (g_GameSwitchFlag && g_CoreServices.gameEnd) g_CoreServices.gameEnd();
  return false;
}

// The first half of a pass: command line, subsystem initialisers, start-up and the first room.
// Returns false (with the exit code in `code`) when the pass ends before any frame.
bool OpenPass(int& code) {
  g_RestartFlag = 0;
  CommandLine& cl = g_CommandLine;
  cl.gamePath = Shell_DefaultGamePath();
  cl.gamePathSet = !cl.gamePath.empty();
  cl.Parse(g_CommandLineText);
  if (g_ShellApplySwitches) g_ShellApplySwitches(cl);
  if (cl.sw.headless) {
    zb::sys::InstallCrashHandlers(true, Shell_PrintCrashContext, Shell_ReportCrash);
    std::set_terminate(OnTerminate);
  }
  if (cl.sw.testNoWait) zb::sys::SetVirtualClock(true, 0);
  if (cl.gamePathSet && !cl.gamePath.empty()) cl.gamePath = zb::sys::AbsolutePath(cl.gamePath);
  Console_Configure(cl.sw.outputFile, cl.sw.debugOutputFile, cl.sw.headless);
  g_ErrorReport.noDialog = cl.sw.headless;
  if (cl.sw.showErrorsCleared) g_ErrorReport.showErrors = false;
  // The subsystem initialisers of the shell.
  zb::window::Init(cl.sw.headless);
  Temp_InitDirectory();
  Window_InitViewSlots();
  if (g_ShellServices.startUp.initSubsystems) g_ShellServices.startUp.initSubsystems();
  g_RunningFlag = 0;
  g_QuitReceived = 0;
  ProcessMessages();

  bool embedded = g_ShellServices.startUp.hasGameData && g_ShellServices.startUp.hasGameData();
  if ((!cl.gamePathSet || cl.gamePath.empty()) && !embedded && !cl.sw.headless) {
    std::string chosen = OS_ChooseGameFile();
    if (!chosen.empty()) {
      cl.gamePath = zb::sys::AbsolutePath(chosen);
      cl.gamePathSet = true;
    }
  }
  if (!cl.gamePathSet || cl.gamePath.empty()) {
    if (!embedded) {
      Shell_PrintBanner();
      ErrorConsole("No game data: there is no data.win beside the program, no -game file was given, "
                   "and this program carries no game data of its own.\n");
      return GameNotLoaded(code);
    }
  } else {
    if (!ReadableFile(cl.gamePath)) {
      Shell_PrintBanner();
      ErrorConsole("No game data: cannot open the game file '%s' (it must be a readable regular file).\n",
                   cl.gamePath.c_str());
      return GameNotLoaded(code);
    }
    LoadSave_SetGamePath(cl.gamePath);
  }
  g_PassStarted = StartUp(cl);
  return true;
}

// The second half of a pass: the end of the game and the shutdown; returns the exit code.
int ClosePass() {
  if (g_ShellServices.startUp.endGame) g_ShellServices.startUp.endGame();
  IO_End();
  if (g_ShellServices.startUp.runEnd) g_ShellServices.startUp.runEnd();
  Window_PostQuit();
  if (g_ShellServices.startUp.shutDown) g_ShellServices.startUp.shutDown();
  // A failed start or an abort ends the process with an error code.
  return (!g_PassStarted || g_ErrorReport.abortFlag) ? 1 : 0;
}

// One pass of the restart loop; returns the exit code when the process must end.
int RunPass() {
  int code = 0;
  if (!OpenPass(code)) return code;
  RunMainLoop(g_ShellServices.startUp.frame, g_CommandLine.sw.testFrames);
  return ClosePass();
}
}  // namespace

std::string Shell_DefaultGamePath() {
  std::string exe = zb::sys::ExecutablePath();
  if (exe.empty()) return std::string();
  std::string path = FolderOf(exe) + "/data.win";
  return ReadableFile(path) ? path : std::string();
}

std::string Shell_GameFolder(const std::string& commandLineText) {
  CommandLine probe;
  probe.Parse(commandLineText);
  if (probe.gamePathSet && !probe.gamePath.empty()) return FolderOf(zb::sys::AbsolutePath(probe.gamePath));
  std::string exe = zb::sys::ExecutablePath();
  return exe.empty() ? std::string() : FolderOf(exe);
}


int Shell_Main(int argc, char** argv) {
  g_CommandLineText = JoinArguments(argc, argv);
  std::string folder = Shell_GameFolder(g_CommandLineText);
  if (!folder.empty()) UnflattenIncludedFiles(folder);
  int code = 0;
  do {
    code = RunPass();
    zb::window::Shutdown();
    PrepareGameSwitch(g_CommandLineText, g_CommandLine.sw.exitGame);
    LoadSave_ResetGlobals();
    if (g_ShellServices.startUp.resetGlobals) g_ShellServices.startUp.resetGlobals();
    g_FirstRunFlag = 0;
  } while (g_RestartFlag);
  return code;
}

bool Shell_Open(int argc, char** argv) {
  g_CommandLineText = JoinArguments(argc, argv);
  int code = 0;
  if (!OpenPass(code)) return false;
  return g_PassStarted;
}

int64_t Shell_RunFrames(int32_t frames) { return RunMainLoop(g_ShellServices.startUp.frame, frames, false); }

int Shell_Close() {
  int code = ClosePass();
  // No pass follows here: a game switch the game asked for is dropped.
  g_GameSwitch = GameSwitchState();
  zb::window::Shutdown();
  LoadSave_ResetGlobals();
  if (g_ShellServices.startUp.resetGlobals) g_ShellServices.startUp.resetGlobals();
  g_FirstRunFlag = 0;
  return code;
}

std::string OS_ChooseGameFile() {
  // This platform offers no open-file dialog for the game file: the answer is that of a cancelled one.
  return std::string();
}
