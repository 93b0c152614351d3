// The runner's start-up, frame and shutdown steps that join the loader, graphics, rooms, the step and the test switches.
#include "runner/shell/Game/Game_Run.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "runner/assets/Code_Constant.h"
#include "runner/core/Code/GC.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/javascript/JS_Builtins.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Profiler.h"
#include "runner/assets/Extension_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Room_Layers.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/shell/Game/Game_Dialogs.h"
#include "runner/shell/Game/Game_Gesture.h"
#include "runner/shell/Game/Game_Ids.h"
#include "runner/shell/Game/Game_Save.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/function/Action/Function_Action.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/General/Function_General.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/External/External_Library.h"
#include "runner/function/External/Function_External.h"
#include "runner/function/File/Function_File.h"
#include "runner/function/Json/Function_Ini.h"
#include "runner/function/Input/Function_Gamepad.h"
#include "runner/function/Json/Function_Json.h"
#include "runner/function/Resource/Function_Resource.h"
#include "runner/function/Skeleton/Function_Skeleton.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/Layer/Layer_Hooks.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/HighScore_Table.h"
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Particles/Particle_Builtins.h"
#include "runner/shell/DebugOverlay.h"
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
#include "runner/physics/Physics_Install.h"
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Rely.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/networking/Steam/Function_Steam.h"
#include "runner/networking/Steam/Steam_Main.h"
#endif
#include "runner/room/Room_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/CommandLine.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/IO_Main.h"
#include "runner/core/Support/IniFile.h"
#include "runner/shell/WindowsIni.h"
#include "platform/sys/LoadSave.h"
#include "platform/sys/FileHelpers.h"
#include "runner/shell/MainWindow.h"
#include "runner/shell/Runner.h"
#include "runner/shell/RunState.h"
#include "runner/shell/StartUp.h"
#include "runner/shell/WindowInput.h"
#include "runner/core/Platform/Timer.h"
#include "runner/shell/Shell_Services.h"

#include <cstdlib>
#include <memory>

namespace {
bool s_GraphicsUp = false;
bool s_ConstantsFilled = false;
// The data built into the program, kept so each pass can choose again.
const uint8_t* s_EmbeddedData = nullptr;
uint64_t s_EmbeddedSize = 0;
// "options.ini" of the pass (beside the game file, or beside the program for the built-in data).
std::unique_ptr<IniFile> s_OptionsIni;

const CommandLine& Cl() { return g_CommandLine; }

std::string WithSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

std::string FolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The folders the built-in variables read: the game's, the program's, the temporary and the save area.
void SetFolders(const std::string& gamePath) {
  std::string program = FolderOf(zb::sys::ExecutablePath());
  std::string game = gamePath.empty() ? program : FolderOf(gamePath);
  g_BuiltinState.workingDirectory = WithSeparator(game);
  g_BuiltinState.programDirectory = WithSeparator(program);
  g_BuiltinState.tempDirectory = WithSeparator(Temp_GetDirectory());
  if (!game.empty()) LoadSave_SetWorkingDirectory(WithSeparator(game));
}

// "options.ini" beside the game file: the "DEFAULT" keys and the "Windows" section (its virtual keys are read once
// the input module and the constants are up, Game_LoadGameData).
void ReadOptionsIni(const std::string& iniPath) {
  s_OptionsIni.reset();
  IniLookupFn lookup = nullptr;
  if (LoadSave_BundleFileExists("options.ini")) {
    DebugConsole("INIFile %s Exists, loading....\n",
                 (iniPath.empty() ? LoadSave_BundleFileName("options.ini") : iniPath).c_str());
    s_OptionsIni = std::make_unique<IniFile>("options.ini", true);
    lookup = [](const char* section, const char* key) -> const char* {
      const IniKey* k = s_OptionsIni ? s_OptionsIni->FindKey(section, key) : nullptr;
      return k ? k->value.c_str() : nullptr;
    };
  }
  WindowsIniOptions windows;
  windows.sleepMargin = Cl().sw.sleepMargin;
  windows.alternateSync = Cl().sw.manualVSync;
  windows.noVertexBuffers = Cl().sw.noVertexBuffers;
  windows.singleVertexBuffer = Cl().sw.vertexBufferMethod != 1;
  Options_ReadWindowsIni(s_OptionsIni.get(), Cl().sw, windows);
  // The batcher's method, handed on by GR_D3D_Init: no vertex buffers wins over several.
  g_GROptions.vertexBufferMethod = windows.noVertexBuffers ? 2 : windows.singleVertexBuffer ? 0 : 1;
  g_SleepMargin = windows.sleepMargin;
  g_FrameTiming.alternateSync = windows.alternateSync;
  g_GROptions.manualVsync = windows.alternateSync;
  g_GROptions.texturesOnDemand = windows.createTexturesOnDemand;
  Options_ReadIni(lookup);
}
}  // namespace

namespace {
// Debug mode and tracing: the command line's -debug and -trace, replaced by the "Debug" and "Trace" keys of
// "options.ini" when it gives them ("Debug" 0 also ends the debug mode -debug asked for). Debug mode shows the
// frame rate and installs the physics engine's assertion hook; -audiodebug's display is kept either way.
void ApplyDebugAndTrace() {
  bool debug = (Cl().sw.debugFlags & 2) != 0;
  if (g_IniSettings.debugGiven) debug = g_IniSettings.debug;
  g_TraceSwitch = g_IniSettings.traceGiven ? g_IniSettings.trace : Cl().sw.trace;
#ifdef ZB_SHELL_HAS_GRAPHICS
  g_DebugOverlayFlags = (uint32_t(Cl().sw.debugFlags) & ~2u) | (debug ? 2u : 0u);
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  if (debug) Physics_InstallAssertHandler();
  else Physics_RemoveAssertHandler();
#endif
}
}  // namespace

void Game_SetEmbeddedData(const uint8_t* data, uint64_t size) {
  s_EmbeddedData = data;
  s_EmbeddedSize = size;
}

bool Game_HasEmbeddedData() { return s_EmbeddedData != nullptr; }

bool Game_RegisterBuiltins() {
  GameDialogs_Init();
  DebugConsole("HighScore..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  HighScore_InitTable();
  HighScore_LoadFile();
#endif
  DebugConsole("Game..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_World_Init();
  Function_Layer_Init();
#endif
  DebugConsole("Math..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_Math_Init();
#endif
  DebugConsole("Graphic..\n");
  GameGfx_RegisterBuiltins();
  DebugConsole("Action..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_Action_Init();
#endif
  DebugConsole("File..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_File_Init();
  Function_Json_Init();
  Function_Ini_Init();
  Function_Resource_Register();
  Function_Skeleton_Init();
#endif
  for (const char* family : {"Resource..\n", "Interaction..\n", "3D..\n", "Particle..\n"}) DebugConsole("%s", family);
#ifdef ZB_SHELL_HAS_GRAPHICS
  Function_Particle_Init();
#endif
  DebugConsole("Misc..\n");
  StackTrace_RegisterBuiltins();
  Window_RegisterBuiltins();
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_External_Init(g_Header.dllCallsOff, Cl().sw.extCallsOff);
#endif
  DebugConsole("DS..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_Data_Structures_Init();
  if (g_Header.version2) Function_GPUState_Init();
#endif
  DebugConsole("Sound..\n");
  GameAudio_RegisterBuiltins();
  for (const char* family : {"Physics..\n", "Gamepad..\n"}) DebugConsole("%s", family);
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_Gamepad_Init();
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  Function_Physics_Init();
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
  Function_Network_Init(Cl().sw.networkDebug);
  Debug_InitRemoteInterface((Cl().sw.debugFlags & 2) != 0);
#endif
  DebugConsole("Buffers..\n");
#ifdef ZB_SHELL_HAS_FUNCTION
  Function_Buffer_Init();
  Function_System_Init();
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
  Function_Steam_Init(g_Header.word30);
#endif
  for (const char* family : {"Networking..\n", "Shaders..\n", "Tamsil..\n", "Fini\n"}) DebugConsole("%s", family);
  JS_RegisterBuiltins();
  std::string unknown = Function_TakeUnknownRequired();
  if (unknown.empty()) return true;
  ErrorConsole("INTERNAL ERROR: built-ins marked as needing an instance are not registered: %s\n", unknown.c_str());
  return false;
}

bool Game_LoadGame(const std::string& path) {
  g_LoaderLink.data = path.empty() ? s_EmbeddedData : nullptr;
  g_LoaderLink.size = path.empty() ? s_EmbeddedSize : 0;
  SetFolders(path);
  std::string program = zb::sys::ExecutablePath();
  bool ok = RunnerLoadGame(path.empty() ? nullptr : path.c_str(), program.c_str(), ReadOptionsIni);
  ApplyDebugAndTrace();
  return ok;
}

bool Game_HeaderPass() {
  // Data without a readable header is reported by the load that follows.
  if (!GetHeaderInformation()) return true;
  // A game started by the store client carries the header's mark: no library-call built-ins or constants.
  if (Cl().sw.steam) g_Header.dllCallsOff = true;
  // The renderer's switch follows the header: device resets and the kept 2D depth of the version-2 runtime.
  g_GROptions.versionTwoRuntime = g_Header.version2;
  // The save area is named after the game; a game started by a game switch keeps the folder its launcher
  // recorded for it (set when the switch was prepared).
  LoadSave_SetGameName(g_Header.gameName);
  if (g_GameSwitchFlag && !g_GameSwitch.launcherSaveFolder.empty())
    LoadSave_SetSavePrefix(g_GameSwitch.launcherSaveFolder);
  g_BuiltinState.gameSaveId = GetSavePrePend();
  // The built-in constants are filled once per run, after the header says which groups the game has.
  if (!s_ConstantsFilled) {
    Code_Constant_Init();
#ifdef ZB_SHELL_HAS_FUNCTION
    Maker_RegisterConstants(g_Header.version2);
#endif
    s_ConstantsFilled = true;
  }
  return Game_RegisterBuiltins();
}

bool Game_CreateWindow() {
  int w = g_Header.defaultWidth > 0 ? g_Header.defaultWidth : 640;
  int h = g_Header.defaultHeight > 0 ? g_Header.defaultHeight : 480;
  uint32_t flags = g_Header.infoFlags;
  if (g_RunInWindow) flags &= ~kOptionFullscreen;
  return Window_Create(w, h, g_Header.gameName, flags, Cl().sw.headless);
}

bool Game_InitGraphics() {
  s_GraphicsUp = GameGfx_Init(Cl());
  return s_GraphicsUp;
}

bool Game_GraphicsUp() { return s_GraphicsUp; }

// The game data is read whole; the id counters start from its header, the shaders come from its records.
bool Game_LoadGameData() {
  if (!LoadGameData()) return false;
  if (s_OptionsIni) IO_VirtualKey_LoadIni(*s_OptionsIni);
  GameIds_Start();
  GameGfx_LoadShaders();
  return true;
}

// The game data's options land where the code that acts on them reads: the frame wait, the draw and window
// colours, the error report's abort and the window's Alt+Enter.
void Game_ApplyOptions() {
  // A sleep margin in the game data's options replaces the command line's and the ini's.
  if (g_Options.sleepMargin >= 0) g_SleepMargin = g_Options.sleepMargin;
  GameGfx_ApplyDrawColour(g_Options.drawColourSet, g_Options.drawColour);
  GameGfx_ApplyWindowColour(g_Options.windowColour);
  g_ErrorReport.abortOnAllErrors = g_Options.errorsAlwaysAbort;
  g_AllowFullscreenSwitch = g_Options.altEnterFullScreen;
}

int64_t Game_Now() { return TimeNowMicros(); }

int32_t* Game_RoomSpeed() {
  CRoom* room = g_CurrentRoom;
  if (!room) return nullptr;
  return &room->speed;
}

void Game_BeginFrame() {
  MemoryManager::NextFrame();
  if (s_GraphicsUp) GameGfx_BeginFrame();
}
void Game_EndFrame(bool present) {
  if (s_GraphicsUp) GameGfx_EndFrame(present);
}
void Game_DrawFrame() {
  if (s_GraphicsUp) GameGfx_DrawFrame();
}
void Game_RestoreStates() {
  if (s_GraphicsUp) GameGfx_RestoreStates();
}

void Game_RecordSwitch(const char* name) {
  if (IO_IsRecording()) DebugConsole("SwitchRoom to %s\n", name ? name : "");
}

// With -headless a room's creation code ends the process, unless a test switch sets the run's length.
void Game_HeadlessAfterRoomCode() {
  if (Cl().sw.headless && Cl().sw.testFrames < 0) std::exit(0);
}

namespace {
void WriteShotAtEnd() {
  const std::string& file = Cl().sw.testShot;
  if (file.empty()) return;
  if (!GameGfx_WriteShot(file)) ErrorConsole("Cannot write the test shot '%s'.\n", file.c_str());
}
}  // namespace

void Game_ShutDownAll() {
#ifdef ZB_SHELL_HAS_GRAPHICS
  DebugOverlay_PrintFPSStats();
#endif
  WriteShotAtEnd();
  FreeCarriedInstances();
  CInstance_DeleteAll();
  // The next game hands out the ids a fresh process would.
  GameIds_Reset();
#ifdef ZB_SHELL_HAS_FUNCTION
  Game_ForgetQueuedLoad();
  Grid_FreeAll();
  Buffer_FreeAll();
  DataStructures_FreeAll();
  DLL_Reset();
  Maker_Shutdown();
  HighScore_SaveIfChanged();
#endif
  Profiler::Shutdown();
  GameDialogs_Shutdown();
#ifdef ZB_SHELL_HAS_NETWORKING
  Debug_Close();
  Network_DestroyAll();
  // Bytes answered as sent before the end still go out, for a bounded time.
  Network_FinishClosing(kNetworkClosingWaitAtEndMs);
  RelyReset();
  Steam_Shutdown();
#endif
  Code_Constant_Free();
  s_ConstantsFilled = false;
  // Options load keeps the collision switches; a next game in this process starts as a fresh one.
  g_Options = GameOptions{};
  Function_Free();
  Code_EmptyFinaliser();
  EmptyFinaliser();
  // Every script object goes before the game data that its code and names come from.
  VM_FreeObjectPools();
  VM_FreeAllObjects();
  UnloadGameData();
  Code_FreeAll();
  if (s_GraphicsUp) GameGfx_Shutdown();
  s_GraphicsUp = false;
  GameAudio_Shutdown();
  Window_Destroy();
  s_OptionsIni.reset();
#ifdef ZB_SHELL_HAS_FUNCTION
  Gesture_Shutdown();
#endif
  // The next game reads its own header: until then no runtime version is chosen, and its clock runs in real time.
  g_Header = GameHeader{};
  g_GROptions.versionTwoRuntime = false;
  g_GROptions.vertexBufferMethod = 0;
  g_TimingSource = TimingSource{};
}

// The execution core takes its switches after each parse; -testseed fixes the seeds.
void Game_ApplySwitches(const CommandLine& cl) {
  GameAudio_Install(cl);
  g_ShellServices.startUp.frame.audioOff = cl.sw.noAudio;
#ifdef ZB_SHELL_HAS_GRAPHICS
  // -audiodebug shows the audio display; -debug's frame rate waits for "options.ini" (ApplyDebugAndTrace).
  g_DebugOverlayFlags = uint32_t(cl.sw.debugFlags) & ~2u;
#endif
  g_HeadlessFlag = cl.sw.headless;
  g_VMListingSwitch = cl.sw.listCode;
  g_VMTraceSwitch = cl.sw.vmTrace;
  // -oldexec: running a code entry does nothing and reports success.
  g_CodeRunning = cl.sw.codeExecution;
  // The renderer's switches, read by the device start-up and the texture makers.
  g_GROptions.software = cl.sw.software;
  g_GROptions.intel = cl.sw.intel;
  g_GROptions.vanillaGFX = cl.sw.vanillaGfx;
  g_GROptions.compressTextures = cl.sw.compressTextures;
  g_RunInWindow = cl.sw.inAWindow;
  g_SleepMargin = cl.sw.sleepMargin;
  g_FrameTiming.alternateSync = cl.sw.manualVSync;
  g_GROptions.manualVsync = cl.sw.manualVSync;
  if (cl.sw.testSeedGiven) {
    Random_SetSeed(uint32_t(cl.sw.testSeed));
    std::srand(unsigned(cl.sw.testSeed));
  }
}

void Game_EndTheGame() {
  if (g_CurrentRoom || g_RoomList.length > 0) EndGame();
#ifdef ZB_SHELL_HAS_FUNCTION
  // An ini or file left open is written back, so its changes are not lost.
  Function_Ini_Shutdown();
  Function_File_Shutdown();
#endif
}
