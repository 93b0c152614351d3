// The runner's start-up, frame and shutdown glue: loader, graphics, rooms, the game step and the test switches.
#include "runner/shell/Game/Game_Run.h"

#include "platform/sys/Clock.h"
#include "runner/assets/Async_Events.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Extension_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/GC.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/CommandLine.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Splash.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/IO_Main.h"
#include "platform/sys/LoadSave.h"
#include "runner/shell/MainWindow.h"
#include "runner/shell/Runner.h"
#include "runner/shell/RunState.h"
#include "runner/shell/StartUp.h"

#include <cstdlib>

namespace {
bool s_GraphicsUp = false;

const CommandLine& Cl() { return g_CommandLine; }

void LoaderLine(int console, const char* text) {
  if (console == 1) ErrorConsole("%s", text);
  else if (console == 2) ReleaseConsole("%s", text);
  else DebugConsole("%s", text);
}

void InitZBLFunctions() {
  DebugConsole("HighScore..\n");
  DebugConsole("Game..\n");
  DebugConsole("Math..\n");
  DebugConsole("Graphic..\n");
  GameGfx_RegisterBuiltins();
  for (const char* family : {"Action..\n", "File..\n", "Resource..\n", "Interaction..\n", "3D..\n", "Particle..\n"})
    DebugConsole("%s", family);
  DebugConsole("Misc..\n");
  StackTrace_RegisterBuiltins();
  DebugConsole("DS..\n");
  DebugConsole("Sound..\n");
  GameAudio_RegisterBuiltins();
  for (const char* family : {"Physics..\n", "Gamepad..\n", "Buffers..\n", "Networking..\n",
                             "Shaders..\n", "Tamsil..\n", "Fini\n"})
    DebugConsole("%s", family);
}

// The data built into the program, kept so each pass can choose again.
const uint8_t* s_EmbeddedData = nullptr;
uint64_t s_EmbeddedSize = 0;

// A game file (data.win beside the program or -game) is read before the built-in data.
bool LoadGame(const std::string& path) {
  g_LoaderLink.data = path.empty() ? s_EmbeddedData : nullptr;
  g_LoaderLink.size = path.empty() ? s_EmbeddedSize : 0;
  return RunnerLoadGame(path.empty() ? nullptr : path.c_str());
}

void HeaderPass() {
  if (!GetHeaderInformation()) return;
  // The save area is named after the game.
  LoadSave_SetGameName(g_Header.gameName);
  InitZBLFunctions();
}

bool CreateWindow() {
  int w = g_Header.defaultWidth > 0 ? g_Header.defaultWidth : 640;
  int h = g_Header.defaultHeight > 0 ? g_Header.defaultHeight : 480;
  uint32_t flags = kOptionShowCursor;
  return Window_Create(w, h, g_Header.gameName, flags, Cl().sw.headless);
}

bool InitGraphics() {
  s_GraphicsUp = GameGfx_Init(Cl());
  return s_GraphicsUp;
}

int64_t Now() { return zb::sys::ClockNowUs(); }

int32_t* RoomSpeed() {
  CRoom* room = g_CurrentRoom;
  if (!room) return nullptr;
  return &room->speed;
}

void BeginFrame() {
  if (s_GraphicsUp) GameGfx_BeginFrame();
}
void EndFrame(bool present) {
  if (s_GraphicsUp) GameGfx_EndFrame(present);
}
void DrawFrame() {
  if (s_GraphicsUp) GameGfx_DrawFrame();
}
void RestoreStates() {
  if (s_GraphicsUp) GameGfx_RestoreStates();
}

void RecordSwitch(const char* name) {
  if (IO_IsRecording()) DebugConsole("SwitchRoom to %s\n", name ? name : "");
}

// With -headless a room's creation code ends the process, unless a test switch sets the run's length.
void HeadlessAfterRoomCode() {
  if (Cl().sw.headless && Cl().sw.testFrames < 0) std::exit(0);
}

void WriteShotAtEnd() {
  const std::string& file = Cl().sw.testShot;
  if (file.empty()) return;
  if (!GameGfx_WriteShot(file)) ErrorConsole("Cannot write the test shot '%s'.\n", file.c_str());
}

void ShutDownAll() {
  WriteShotAtEnd();
  FreeCarriedInstances();
  CInstance_DeleteAll();
  Function_Free();
  UnloadGameData();
  if (s_GraphicsUp) GameGfx_Shutdown();
  s_GraphicsUp = false;
  GameAudio_Shutdown();
  Window_Destroy();
}

// The execution core takes its switches after each parse; -testseed fixes the seeds.
void ApplySwitches(const CommandLine& cl) {
  GameAudio_Install(cl);
  g_StartUpHooks.frame.audioOff = cl.sw.noAudio;
  g_HeadlessFlag = cl.sw.headless;
  g_TraceSwitch = cl.sw.trace;
  g_VMTraceSwitch = cl.sw.vmTrace;
  if (cl.sw.testSeedGiven) {
    Random_SetSeed(uint32_t(cl.sw.testSeed));
    std::srand(unsigned(cl.sw.testSeed));
  }
}

void EndTheGame() {
  if (g_CurrentRoom || g_RoomList.length > 0) EndGame();
}
}  // namespace

void Game_InstallRunner() {
  g_ShellApplySwitches = ApplySwitches;
  g_LoaderLog = LoaderLine;
  s_EmbeddedData = g_LoaderLink.data;
  s_EmbeddedSize = g_LoaderLink.size;
  Room_InstallServices();
  g_DispatchEnv.roomChangePending = [] { return g_NewRoom != kRoomChangeNone; };
  g_BuiltinHooks.setRoomChange = [](int32_t code) { g_NewRoom = code; };
  g_BuiltinHooks.timeNowMicros = Now;
  g_BuiltinHooks.performEventAll = PerformEventAll;
  g_StageRoom = [] { return g_CurrentRoom; };

  g_StepHooks.nowMicros = Now;
  g_StepHooks.collectGarbage = [] { GC_Collect(nullptr); };
  g_StepHooks.restoreRenderStates = RestoreStates;
  g_StepHooks.ioStartStep = IO_StartStep;
  g_StepHooks.drawFrame = DrawFrame;
  g_StepHooks.asyncEvents = ProcessAsyncEvents;
  g_StepHooks.freezeWhenInactive = [] {
    return g_Options.freezeWhenInactive && !Cl().sw.headless && !Window_HasFocus();
  };

  g_RoomHooks.clearInput = IO_Clear;
  g_RoomHooks.sizeWindowForRoom = [](CRoom* room) {
    if (s_GraphicsUp) GameGfx_SizeWindowForRoom(room);
  };
  g_RoomHooks.extensionsInit = Extension_RunInitFunctions;
  g_RoomHooks.extensionsFinal = [] {
    Extension_RunFinalFunctions();
    return true;
  };
  g_RoomHooks.defaultCursor = [] { Window_SetCursor(g_Options.showCursor ? 0 : -1); };
  g_RoomHooks.resetTextureInterpolation = [] {
    if (s_GraphicsUp) GR_Texture_SetInterpolation(g_Display.linearInterpolation);
  };
  g_RoomHooks.memoryReport = [] {
    uint32_t total = MemoryManager::TotalBytes();
    ReleaseConsole("Total memory used = %d(0x%08lx) bytes\n", int(total), static_cast<unsigned long>(total));
  };
  g_RoomHooks.clearVirtualKeys = IO_VirtualKey_ClearAll;
  g_RoomHooks.rebuildEventLists = BuildObjectEventLists;
  g_RoomHooks.recordSwitch = RecordSwitch;
  g_RoomHooks.headlessAfterRoomCode = HeadlessAfterRoomCode;
  g_RoomHooks.collectGarbage = [] { GC_Collect(nullptr); };
  g_RoomHooks.stopAllSounds = GameAudio_StopAll;

  StartUpHooks& h = g_StartUpHooks;
  h.hasGameData = [] { return s_EmbeddedData != nullptr; };
  h.runnerLoadGame = LoadGame;
  h.getHeaderInformation = HeaderPass;
  h.createWindow = CreateWindow;
  h.initGraphics = InitGraphics;
  h.beginFrame = BeginFrame;
  h.showSplash = [] {
    if (s_GraphicsUp) ShowSplash(Cl().sw.headless, g_Header.infoFlags);
  };
  h.initSubsystems = [] {
    InitCaptions();
    Variable_BuiltIn_RegisterAll();
    ClearInstanceChanges();
  };
  h.resetGlobals = Runner_ResetGlobals;
  h.loadGameData = LoadGameData;
  h.prepareGame = PrepareGame;
  h.restartGame = RestartGame;
  h.setLastStepTime = [] { g_LastStepTime = Now(); };
  h.debugFlag = [] { return g_Header.debugFlag != 0; };
  h.endGame = EndTheGame;
  h.shutDown = ShutDownAll;

  FrameHooks& f = h.frame;
  f.roomSpeed = RoomSpeed;
  f.audioUpdate = GameAudio_Tick;
  f.beginGraphicsFrame = BeginFrame;
  f.doStep = DoStep;
  f.endGraphicsFrame = EndFrame;
  f.endGame = EndTheGame;
  f.restartGame = RestartGame;
  f.switchRoom = SwitchRoom;
}
