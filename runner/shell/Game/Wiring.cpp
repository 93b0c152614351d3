// The one place where the runner's subsystems are joined: every services table and upward hook is filled here.
#include "runner/shell/Game/Game_Run.h"

#include "platform/sys/Clock.h"
#include "platform/sys/StackTrace.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Async_Events.h"
#include "runner/assets/Code_Constant.h"
#include "runner/assets/Code_Link.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Extension_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/assets/Room_Layers.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_RegExp.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/GC.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Platform/Timer.h"
#include "runner/graphics_api/Adapter_Info.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/Game/Game_Dialogs.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Gesture.h"
#include "runner/shell/Game/Game_Save.h"
#include "runner/shell/Game/Game_Splash.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "platform/sys/LoadSave.h"
#include "runner/shell/MainWindow.h"
#include "runner/shell/Runner.h"
#include "runner/shell/RunState.h"
#include "runner/shell/StartUp.h"
#include "runner/shell/WindowInput.h"

#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Graphics_AssetServices.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/graphics/Particles/Particle_Effects.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/shell/DebugOverlay.h"
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/core/Support/CSV.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Resource/Function_Resource.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/External/External_Library.h"
#include "runner/function/Input/Gamepad_Class.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/Layer/Layer_Hooks.h"
#include "runner/function/Input/Gamepad_Devices.h"
#include "platform/window/Gamepads.h"
#include "platform/window/KeyLocks.h"
#include "runner/shell/Url.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/Machine_Hash.h"
#include "runner/function/Http/Function_Http.h"
#include "runner/function/Http/Http_Requests.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Convert.h"
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
#include "runner/physics/Physics_Install.h"
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Table.h"
#include "runner/networking/Usage_Ping.h"
#endif
#ifdef ZB_SHELL_HAS_SOUND
#include "runner/sound/AudioHost.h"
#include "runner/sound/Sound_Main.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Audio_Ogg.h"
#include "runner/shell/Shell_Services.h"
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <variant>

namespace {
const CommandLine& Cl() { return g_CommandLine; }

// ---------------------------------------------------------------- consoles and errors

char* CaptureNativeTrace() {
  std::string text;
  for (const auto& name : zb::sys::CaptureStackNames(2, 32)) text += name + "\n";
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// What the game was doing: the event being performed on which object, the code that runs and its callers.
bool FillErrorContext(ErrorContext& ctx) {
#ifdef ZB_SHELL_HAS_GRAPHICS
  // A shader's compile error is reported outside any event, headed with the shader.
  if (const ShaderRecord* shader = Shader_FailureReported()) {
    ctx.shaderName = shader->name;
    ctx.fragmentShaderFailed = shader->failingStage == 1;
    return true;
  }
#endif
  const EventContext& e = g_CurrentEvent;
  if (e.type >= 0) {
    ctx.eventType = e.type;
    ctx.eventSubtype = e.subtype;
    const char* eventName = Event_GetName(e.type, e.subtype);
    ctx.eventName = eventName ? eventName : "";
    ctx.objectName = Object_Name(e.object);
  } else if (g_RoomCodeRunning >= 0) {
    const char* room = Room_Name(g_RoomCodeRunning);
    ctx.roomCode = room && *room ? room : "<undefined>";
  }
  // Outside any event and room code (an instance's creation code, the game-start code) the heading names
  // nothing, but the code that runs and its callers are given all the same.
  StackTraceFrame* head = StackTrace_Head();
  for (StackTraceFrame* f = head; f; f = f->previous) ctx.stack.emplace_back(f->name ? f->name : "", f->line);
  if (const VMExec* f = g_CurrentVMFrame) {
    // Bytecode: the code the interpreter runs, not the built-in it called (whose frame heads the list).
    ctx.codeRunning = true;
    ctx.codeName = f->codeName ? f->codeName : "";
    // With debug information: its line, the script a "#line" names, and that line of its source.
    if (f->debugInfo && f->sourceText) {
      const CodeDebugEntry* entry = CodeDebug_FindScript(f->debugInfo, f->current);
      char* section = nullptr;
      ctx.hasDebugInfo = true;
      ctx.line = CodeDebug_GetLineNumber(entry, f->sourceText, &section);
      if (section) ctx.scriptName = section;
      std::free(section);
      ctx.sourceLine = CodeDebug_GetSourceLine(entry, f->sourceText);
    }
  } else if (head) {
    // Linked game code: the innermost generated function.
    ctx.codeRunning = true;
    ctx.codeName = head->name ? head->name : "";
  }
  return true;
}

// A box of the given kind titled with the game's name; headless, a line on the release console.
void ShowBox(zb::window::MessageBoxKind kind, const char* text) {
  if (Cl().sw.headless) {
    ReleaseConsole("%s\n", text ? text : "");
    return;
  }
  zb::window::ShowMessageBox(kind, g_Header.gameName, text ? text : "", {"OK"});
}

void ShowMessageBox(const char* text) { ShowBox(zb::window::MessageBoxKind::Info, text); }

void OutOfMemoryBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  if (!Cl().sw.headless)
    zb::window::ShowMessageBox(zb::window::MessageBoxKind::Error, caption ? caption : "", text ? text : "", {"OK"});
}

// ---------------------------------------------------------------- input for the built-in variables

int32_t InputGet(InputValue which) {
  switch (which) {
    case InputValue::MouseButton: return IO_GetMouseButton(0);
    case InputValue::MouseLastButton: return IO_GetMouseLastButton(0);
    case InputValue::KeyboardKey: return IO_GetCurrentKey();
    case InputValue::KeyboardLastKey: return IO_GetLastKey();
    case InputValue::LastChar: return IO_GetLastChar();
  }
  return 0;
}

void InputSet(InputValue which, int32_t value) {
  switch (which) {
    case InputValue::MouseButton: IO_SetMouseButton(value, 0); break;
    case InputValue::MouseLastButton: IO_SetMouseLastButton(value, 0); break;
    case InputValue::KeyboardKey: IO_SetCurrentKey(value); break;
    case InputValue::KeyboardLastKey: IO_SetLastKey(value); break;
    case InputValue::LastChar: IO_SetLastChar(uint8_t(value)); break;
  }
}

int32_t MouseRoomX() {
  GameGfx_UpdateWindowMapping();
  return Window_GetMouseX(0);
}
int32_t MouseRoomY() {
  GameGfx_UpdateWindowMapping();
  return Window_GetMouseY(0);
}

// fps_real: the rate the game could run at without waiting, from the last frame's work.
double FpsReal() {
  int64_t work = g_FrameTiming.elapsed;
  return work > 0 ? 1000000.0 / double(work) : double(g_FrameTiming.target);
}

// ---------------------------------------------------------------- the tables

void WireCore() {
  g_CoreServices.showErrorTrace = Shell_ErrorTraceHook;
  g_CoreServices.captureNativeTrace = CaptureNativeTrace;
  g_CoreServices.showError = ShowError;
  g_CoreServices.showMessageBox = ShowMessageBox;
#ifdef ZB_SHELL_HAS_FUNCTION
  g_CoreServices.gameEnd = Game_End_Direct;
#else
  g_CoreServices.gameEnd = [] { g_NewRoom = kRoomChangeEndGame; };
#endif
  g_CoreServices.outOfMemoryBox = OutOfMemoryBox;
  g_CoreServices.runEnd.profilerWriteReport = Profiler::FinalDump;
  g_CoreServices.profiler.push = Profiler::Push;
  g_CoreServices.profiler.pop = Profiler::Pop;
#ifdef ZB_SHELL_HAS_SOUND
  g_CoreServices.runEnd.soundHardwareEnd = SoundHardware_Quit;
  g_CoreServices.runEnd.legacySoundStop = Sound_StopAll;
#endif
  g_ShellServices.errorReport.getContext = FillErrorContext;
  VM_Install();
  g_CoreServices.toPrimitiveNumber = JS_ToPrimitiveNumber;
  g_CoreServices.objectToText = JS_ObjectToText;
  // The script object model: "dispose" of freed plain objects, accessor pairs of the global scope chain,
  // and its prototypes and roots forgotten once every object is gone.
  g_CoreServices.disposeHook = JS_DisposeObject;
  g_AccessorGetHook = JS_ScopeAccessorGet;
  g_AccessorSetHook = JS_ScopeAccessorSet;
  g_CoreServices.gcClearRoots = JS_ResetModel;
#ifdef ZB_SHELL_HAS_NETWORKING
  g_CoreServices.debugUpdate = Debug_Update;
  g_CoreServices.debugWaitWhilePaused = Debug_WaitWhilePaused;
  g_CoreServices.debugEvaluateCondition = Debug_EvaluateCondition;
  g_CoreServices.debugVersion2 = [] { return g_Header.version2; };
  // What the consoles write reaches a connected debugger through the link's console capture.
  g_CoreServices.debugConsoleAppend = [](const char* text) {
    if (g_DebugLink.consoleCapture && Debug_IsConnected()) Debug_ConsoleAppend(text);
  };
  g_CoreServices.debugWantGlobalName = Debug_MarkNameSent;
  g_CoreServices.debugString = Debug_WatchString;
  // With a debugger connected an error pauses the game with its text instead of showing a dialog.
  g_ShellServices.errorReport.debuggerTakesError = [](const std::string& text) {
    if (!Debug_IsConnected()) return false;
    g_DebugLink.pendingMessage = text;
    Debug_WaitWhilePaused();
    return true;
  };
#endif
  g_CoreServices.regexFree = JS_RegExp_Free;
}

// The data structures: what the collector marks through them, and the grids the CSV reader fills.
void WireDataStructures() {
#ifdef ZB_SHELL_HAS_FUNCTION
  g_CoreServices.gcMarkStructures = DataStructures_MarkObjects;
  g_AssetServices.async.destroyMap = DsMap_Destroy;
  // The asynchronous stage holds the data-structure lock while it builds and posts event maps.
  g_AssetServices.async.lockDataStructures = DsMutex_Lock;
  g_AssetServices.async.unlockDataStructures = DsMutex_Unlock;
  g_AssetServices.async.progressMap = [](int32_t id, const char* url, int64_t contentLength, int64_t received) {
    int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", id);
    DsMap_AddReal(map, "status", 1);
    DsMap_AddString(map, "url", url ? url : "");
    DsMap_AddReal(map, "contentLength", double(contentLength));
    DsMap_AddReal(map, "sizeDownloaded", double(received));
    return map;
  };
  g_CoreServices.csvGrid.newGrid = DsGrid_New;
  g_CoreServices.csvGrid.getSize = DsGrid_GetSize;
  g_CoreServices.csvGrid.setCell = DsGrid_SetCell;
  g_CoreServices.csvGrid.destroyGrid = DsGrid_Destroy;
  g_AssetServices.async.reapHttpThreads = Http_ReapThreads;
  g_AssetServices.imageRequest = Http_ImageRequest;
  g_GRServices.skeletonEventMap = [](const char* name, int32_t track, int32_t integer, double real, const char* text) {
    return DsMap_CreateFromPairs(5, "name", 0.0, name, "track", double(track), nullptr, "integer", double(integer),
                                 nullptr, "float", real, nullptr, "string", 0.0, text);
  };
  g_GRServices.skeletonEventMapFree = DsMap_Destroy;
#endif
}

#if defined(ZB_SHELL_HAS_FUNCTION) && defined(ZB_SHELL_HAS_SOUND)
int CreateAudioMap(const AudioMap& entries) {
  int32_t map = DsMap_Create();
  for (const auto& [key, value] : entries) {
    if (const double* d = std::get_if<double>(&value)) DsMap_AddReal(map, key.c_str(), *d);
    else DsMap_AddString(map, key.c_str(), std::get<std::string>(value).c_str());
  }
  return map;
}

// An audio result that becomes an asynchronous event in the next step; its map is made then, on the main thread.
// A data buffer (recorded audio) travels with the event: it lives until the event has run, then it is deleted.
struct AudioAsyncRequest : HTTP_REQ_CONTEXT {
  int32_t subtype = 0;
  AudioMap entries;
  int32_t buffer = -1;
  uint64_t bufferSerial = 0;  // so a buffer the event's code made in that slot is left alone
};

void PostAudioAsyncEvent(int subtype, const AudioMap& entries, int bufferIndex) {
  auto* r = new AudioAsyncRequest;
  r->subtype = subtype;
  r->entries = entries;
  r->buffer = bufferIndex;
  r->bufferSerial = bufferIndex >= 0 ? Buffer_Serial(bufferIndex) : 0;
  r->status = 7;
  r->process = [](HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
    auto* a = static_cast<AudioAsyncRequest*>(request);
    *mapId = CreateAudioMap(a->entries);
    return a->subtype;
  };
  r->cleanup = [](HTTP_REQ_CONTEXT* request) {
    auto* a = static_cast<AudioAsyncRequest*>(request);
    if (a->bufferSerial != 0 && Buffer_Serial(a->buffer) == a->bufferSerial) Buffer_Delete(a->buffer);
  };
  Async_LinkRequest(r, true);
}
#endif

// The world built-ins: the input module, the clock, the consoles and the message pump.
void WireFunctions() {
#ifdef ZB_SHELL_HAS_FUNCTION
  FunctionServices& f = g_FunctionServices;
  f.outputConsole = [](const char* text) { ReleaseConsole("%s", text ? text : ""); };
  f.recordDebugEvent = [](const char* text) {
    if (IO_IsRecording()) DebugConsole("%s\n", text ? text : "");
  };
  f.calendarSeconds = zb::sys::CalendarSeconds;
  f.keyState = [](int32_t table, int32_t key) {
    return table == 0 ? IO_Key_Check(key) : table == 1 ? IO_Key_CheckPressed(key) : IO_Key_CheckReleased(key);
  };
  f.clearKey = IO_Key_Clear;
  f.buttonState = [](int32_t table, int32_t button, int32_t device) {
    return table == 0   ? IO_Button_Check(button, device)
           : table == 1 ? IO_Button_CheckPressed(button, device)
                        : IO_Button_CheckReleased(button, device);
  };
  f.clearButton = IO_Button_Clear;
  f.wheel = [](bool up, int32_t device) { return up ? IO_Wheel_Up(device) : IO_Wheel_Down(device); };
  f.clearAll = IO_Clear;
  f.processMessages = ProcessMessages;
  f.getKeyMap = IO_GetKeyMap;
  f.setKeyMap = IO_SetKeyMap;
  f.resetKeyMap = IO_ResetKeyMap;
  // Keys the game injects reach only its own input state, never the desktop.
  f.injectKey = [](int32_t key, bool down) {
    if (down) IO_OnKeyDown(key, IO_Key_Check(key));
    else IO_OnKeyUp(key);
  };
  f.keyHeldNow = [](int32_t key) { return zb::window::IsKeyHeld(key); };
  f.clearLastKey = [] {
    g_IOState.lastKey = 0;
    g_IOPending.lastKey = 0;
  };
  f.pendingLastKey = [] { return g_IOPending.lastKey; };
  f.clearLastButton = [] {
    g_IOState.lastButton[0] = 0;
    g_IOPending.lastButton = 0;
  };
  f.pendingLastButton = [] { return g_IOPending.lastButton; };
  f.sleepMicros = Timing_Wait;
  f.testSeed = [](uint32_t* seed) {
    if (!g_CommandLine.sw.testSeedGiven) return false;
    *seed = uint32_t(g_CommandLine.sw.testSeed);
    return true;
  };
  f.parameterCount = [] { return int32_t(g_CommandLine.parameters.size()); };
  f.parameterString = [](int32_t index) {
    const auto& p = g_CommandLine.parameters;
    return index >= 0 && size_t(index) < p.size() ? p[size_t(index)].c_str() : nullptr;
  };
  f.numLock = [] { return zb::window::NumLockOn() && !zb::window::IsKeyHeld(144); };
  // The press and release of Num Lock reach only the game's own input state.
  f.setNumLock = [](bool on) {
    g_FunctionServices.injectKey(144, true);
    g_FunctionServices.injectKey(144, false);
    zb::window::SetNumLock(on);
  };
  f.padStart = zb::window::Pads_Start;
  f.padStop = zb::window::Pads_Stop;
  f.padRefresh = zb::window::Pads_DevicesChanged;
  f.padRead = [](int32_t user, PadInput* out) {
    zb::window::PadReading p;
    if (!zb::window::Pads_Read(user, p)) return false;
    *out = PadInput{p.buttons, p.leftTrigger, p.rightTrigger, p.thumbLX, p.thumbLY, p.thumbRX, p.thumbRY};
    return true;
  };
  f.padSubType = zb::window::Pads_SubType;
  f.padVibrate = zb::window::Pads_Vibrate;
  f.padWindowActive = [] { return Cl().sw.headless || Window_HasFocus(); };
  f.noDirectInput = [] { return Cl().sw.noDirectInput; };
  f.joystickInfo = [](int32_t which, JoystickInfo* out) {
    zb::window::JoystickCaps caps;
    if (!zb::window::Joystick_Caps(which, caps)) return false;
    std::snprintf(out->name, sizeof out->name, "%s", caps.name.c_str());
    out->axes = caps.axes;
    out->buttons = caps.buttons;
    out->flags = caps.flags;
    return true;
  };
  f.joystickState = [](int32_t which, JoystickState* out) {
    zb::window::JoystickPos pos;
    if (!zb::window::Joystick_Read(which, pos)) return false;
    std::copy(std::begin(pos.axis), std::end(pos.axis), out->axis);
    out->buttons = pos.buttons;
    out->pov = pos.pov;
    return true;
  };
  g_ShellServices.io.gamepadUpdate = Gamepad_Update;
  g_ShellServices.io.gamepadShutdown = Gamepad_Shutdown;
  g_ShellServices.io.windowDeactivated = Maker_RequestPauseEvent;
  // The maker's functions: virtual keys, pointers by device, URLs, message boxes, displays and game switches.
  f.virtualKeyAdd = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t key) {
    int index = IO_VirtualKey_FindFree();
    if (index < 0) return -1;
    VirtualKeyRecord& k = IO_VirtualKeys()[index];
    k = VirtualKeyRecord{};
    k.x1 = x, k.y1 = y, k.w = w, k.h = h, k.x2 = x + w, k.y2 = y + h, k.key = key;
    k.flags = 1;
    return index;
  };
  f.virtualKeyChange = [](int32_t index, int32_t change) {
    VirtualKeyRecord* keys = IO_VirtualKeys();
    if (!keys) return;
    if (change == 0) IO_VirtualKey_Delete(index);
    else if (change == 1) keys[index].flags = int16_t(keys[index].flags | 2);
    else keys[index].flags = int16_t(keys[index].flags & ~2);
  };
  f.deviceMouse = [](int32_t device, int32_t which) {
    if (which < 2) {
      GameGfx_UpdateWindowMapping();
      return which == 0 ? Window_GetMouseX(device) : Window_GetMouseY(device);
    }
    return which == 2 ? g_IOState.mouseX[device] : g_IOState.mouseY[device];
  };
  f.openUrl = [](const char* text) { Url_Open(text ? text : ""); };
  f.dialogBox = [](const char* text, bool question) {
    if (question) return Question_Show(Window_GetCaption().c_str(), text ? text : "");
    if (Cl().sw.headless || !zb::window::HasWindow()) return -1;
    std::vector<std::string> buttons = question ? std::vector<std::string>{"Yes", "No"} : std::vector<std::string>{"OK"};
    int pressed = zb::window::ShowMessageBox(zb::window::MessageBoxKind::Info, Window_GetCaption(), text ? text : "", buttons);
    return pressed < 0 ? -1 : pressed == 0 ? 1 : 0;
  };
  f.displayAdapters = [] {
    std::vector<DisplayAdapter> out;
    for (const auto& a : zb::window::EnumerateAdapters()) {
      uint32_t memory = 0;
      Adapter_GetVideoMemoryViaWMI(a.ordinal, &memory);
      out.push_back({a.description, a.desktopW, a.desktopH, a.refresh, a.depth, memory});
    }
    return out;
  };
  f.displayDpi = zb::window::GetDisplayDpi;
  f.launchArgs = [] { return Cl().sw.launchArgs; };
  f.restarted = [] { return g_FirstRunFlag == 0; };
  // A game switch is only recorded here: the frame loop ends this game after the frame is presented and the
  // restart loop starts the other one.
  f.runGame = [](const char* game, const char* saveFolder) {
    std::string name = game ? game : "";
    g_GameSwitch.otherGame = LoadSave_SaveFileExists(name)     ? LoadSave_SaveFileName(name)
                             : LoadSave_BundleFileExists(name) ? LoadSave_BundleFileName(name)
                                                               : LoadSave_SaveFileName(name);
    g_GameSwitch.launcherSaveFolder = LoadSave_SaveFileName(saveFolder ? saveFolder : "");
    LoadSave_SetParentFolder(GetSavePrePend());
    g_GameSwitch.returnPath = Cl().gamePath;
    g_GameSwitch.requested = true;
    DebugConsole("Launching game from qbt_player_run..\n");
  };
  g_AssetServices.refreshInstanceBBoxes = Sprite_RefreshInstanceBBoxes;
  f.gameQuitting = [] {
    return g_RunningFlag == 0 || g_NewRoom == kRoomChangeEndGame || g_NewRoom == kRoomChangeAbort ||
           g_GameSwitch.requested;
  };
  f.urlOpen = [](const char* text) { return int32_t(Url_Open(text ? text : "")); };
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
  g_FunctionServices.layerIdByName = Layer_IdByName;
  // Save games: written at once, restored at the start of the next step.
  g_FunctionServices.gameSaveToFile = Game_SaveToFile;
  g_FunctionServices.gameLoadFromFile = [](const char* name) { Game_LoadFromFile(name); };
  g_FunctionServices.gameSaveToBuffer = [](int32_t buffer) { Game_SaveToBuffer(buffer); };
  g_FunctionServices.gameQueueLoadBuffer = [](int32_t buffer) { Game_QueueLoad(buffer); };
#endif
#if defined(ZB_SHELL_HAS_FUNCTION) && defined(ZB_SHELL_HAS_GRAPHICS)
  // show_debug_overlay shows or hides the frame rate and the timing bars.
  g_FunctionServices.setDebugOverlay = [](bool show) {
    g_DebugOverlayFlags = show ? (g_DebugOverlayFlags | kOverlayFps) : (g_DebugOverlayFlags & ~uint32_t(kOverlayFps));
  };
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
  // Dialogs: the asynchronous ones in windows of their own, pumped with the main window's events; the
  // modal prompt and question in a loop of their own.
  g_FunctionServices.showDialog = GameDialogs_ShowQueued;
  g_FunctionServices.inputQuery = InputQuery_Show;
  g_FunctionServices.questionBox = Question_Show;
  // The joysticks that are not XInput pads (gamepad slots 4-11).
  g_FunctionServices.joyList = [] {
    std::vector<DInputDeviceInfo> list;
    for (const zb::window::JoystickDevice& j : zb::window::Joysticks_List())
      list.push_back(DInputDeviceInfo{j.id, j.vendor, j.product, j.name, j.productName});
    return list;
  };
  g_FunctionServices.joyXInputType = zb::window::Joysticks_IsXInputType;
  g_FunctionServices.joyOpen = [](int32_t id, int32_t* axes, int32_t* buttons, int32_t* hats) {
    zb::window::JoystickObjects o;
    if (!zb::window::Joysticks_Open(id, o)) return false;
    *axes = o.axes, *buttons = o.buttons, *hats = o.hats;
    return true;
  };
  g_FunctionServices.joyClose = zb::window::Joysticks_Close;
  g_FunctionServices.joyRead = [](int32_t id, DInputState* out) {
    zb::window::JoystickReading r;
    if (!zb::window::Joysticks_Read(id, r)) return false;
    std::copy(std::begin(r.axis), std::end(r.axis), out->axis);
    std::copy(std::begin(r.pov), std::end(r.pov), out->pov);
    std::copy(std::begin(r.buttons), std::end(r.buttons), out->buttons);
    return true;
  };
#endif
}

void WireLoader() {
  g_AssetServices.loaderLog = [](int console, const char* text) {
    if (console == 1) ErrorConsole("%s", text);
    else if (console == 2) ReleaseConsole("%s", text);
    else DebugConsole("%s", text);
  };
  g_AssetServices.stageRoom = [] { return g_CurrentRoom; };
  // Reading the game data's options shows errors again: -noerrors holds only until then.
  g_OptionShowErrorsReset = [] { g_ErrorReport.showErrors = true; };
  // A failed step of the game's preparation ends the start-up: the player sees why in an error box (headless:
  // on the console, as every box).
  g_AssetServices.prepare.messageBox = [](const char* text) { ShowBox(zb::window::MessageBoxKind::Error, text); };
  g_CoreServices.gameData = Assets_GameDataServices();
  g_CoreServices.extensionFind = Extension_FindFunction;
  // A failed script's report text is the execution core's pending error text.
  g_AssetServices.scriptErrorText = {Code_PendingError, Code_SetPendingError};
#ifdef ZB_SHELL_HAS_FUNCTION
  // Extension packages call their native functions through the external-call layer.
  g_AssetServices.nativeCalls.define = External_NativeDefine;
  g_AssetServices.nativeCalls.call = External_NativeCall;
#endif
  g_AssetServices.dispatch.roomChangePending = [] { return g_NewRoom != kRoomChangeNone; };
  // The script model's "resource" object: names of every resource kind, in its kind order.
  g_CoreServices.gameData.resourceCount = [](int32_t kind) -> int32_t {
    switch (kind) {
      case 0: return Object_Number();
      case 1: return Sprite_Number();
#ifdef ZB_SHELL_HAS_SOUND
      case 2: return Sound_Count();
      case 3: return Audio_GetNameCount();
#endif
      case 4: return Background_Number();
      case 5: return Path_Number();
      case 6: return Font_Number();
      case 7: return TimeLine_Count();
      case 8: return Script_Count();
      case 9: return Room_Number();
#ifdef ZB_SHELL_HAS_GRAPHICS
      case 10: return Shader_Count();
#endif
      default: return 0;
    }
  };
  g_CoreServices.gameData.resourceName = [](int32_t kind, int32_t i) -> const char* {
    switch (kind) {
      case 0: { ObjectRecord* o = Object_Data(i); return o ? o->name : nullptr; }
      case 1: return Sprite_Exists(i) ? Sprite_Name(i) : nullptr;
#ifdef ZB_SHELL_HAS_SOUND
      case 2: { static std::string name; if (!Sound_Get(i)) return nullptr; name = Sound_GetName(i); return name.c_str(); }
      case 3: return Audio_GetNameAt(i);
#endif
      case 4: return Background_Exists(i) ? Background_Name(i) : nullptr;
      case 5: return Path_Exists(i) ? Path_Name(i) : nullptr;
      case 6: return Font_Exists(i) ? Font_Name(i) : nullptr;
      case 7: return TimeLine_Exists(i) ? TimeLine_GetName(i) : nullptr;
      case 8: return Script_Exists(i) ? Script_Name(i) : nullptr;
      case 9: return Room_Exists(i) ? Room_Name(i) : nullptr;
#ifdef ZB_SHELL_HAS_GRAPHICS
      case 10: { ShaderRecord* sh = Shader_Exists(i) ? Shader_Data(i) : nullptr; return sh ? sh->name.c_str() : nullptr; }
#endif
      default: return nullptr;
    }
  };
  // The script library's engine namespace copies the named constants.
  g_CoreServices.gameData.objectHandles = [](int32_t object, int32_t type, int32_t subtype) {
    int32_t owner;
    return FindEventWithParents(object, type, subtype, &owner) != nullptr;
  };
  g_CoreServices.gameData.objectsHandling = [](int32_t type, int32_t subtype, int32_t* count) {
    const std::vector<int32_t>& objects = Event_ObjectsHandling(type, subtype);
    *count = int32_t(objects.size());
    return objects.data();
  };
  g_CoreServices.gameData.constantCount = Code_Constant_Count;
  g_CoreServices.gameData.constantAt = Code_Constant_At;
  // Virtual keys of the game's ini name their keys and buttons by constant ("VK_LEFT", "MB_RIGHT").
  g_ShellServices.io.findConstant = [](const char* name, double& value) {
    const RValue* v = Code_Constant_Find(name);
    if (!v) return false;
    value = RValue_ToReal(v);
    return true;
  };
}

void WireRooms() {
  g_CoreServices.room = Room_Services();
  // Roots of the script-object collector: the instances that run layer scripts and camera scripts.
  g_CoreServices.room.layerScriptInstance = [] { return g_LayerScriptInstance; };
#ifdef ZB_SHELL_HAS_GRAPHICS
  g_CoreServices.room.scriptInstance = [] { return g_CameraManager.Placeholder(); };
#endif
  g_CoreServices.roomDelete = CRoom_Destroy;
  g_AssetServices.dispatch.currentRoomPersistent = Room_CurrentPersistent;
  BuiltinHooks& b = g_RoomModuleServices.builtins;
  b.setRoomChange = [](int32_t code) { g_NewRoom = code; };
  b.performEventAll = PerformEventAll;
  b.mouseRoomX = MouseRoomX;
  b.mouseRoomY = MouseRoomY;
  b.inputGet = InputGet;
  b.inputSet = InputSet;
  b.typedText = IO_GetTypedText;
  b.setTypedText = IO_SetTypedText;
  b.fps = [] { return double(g_FrameTiming.measuredFps); };
  b.fpsReal = FpsReal;
  b.viewCurrent = GameGfx_ViewCurrent;
  b.applicationSurface = GameGfx_ApplicationSurface;
  b.errorOccurred = [] { return g_ErrorReport.errorOccurred; };
  b.setErrorOccurred = [](bool flag) { g_ErrorReport.errorOccurred = flag; };
  b.errorLast = [] { return g_ErrorReport.lastError; };
  b.setErrorLast = [](const char* text) { g_ErrorReport.lastError = text ? text : ""; };
#ifdef ZB_SHELL_HAS_FUNCTION
  b.currentTm = Date_CurrentTm;
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
  b.invalidateCullArea = GR_InvalidateCullArea;
#endif

  RoomTransitionHooks& r = g_ShellServices.rooms;
  r.clearInput = IO_Clear;
  r.sizeWindowForRoom = [](CRoom* room) {
    if (Game_GraphicsUp()) GameGfx_SizeWindowForRoom(room);
  };
  r.extensionsInit = Extension_RunInitFunctions;
  // A final function that fails or is missing stops the rest of the game's clean-up.
  r.extensionsFinal = Extension_RunFinalFunctions;
  r.defaultCursor = [] { Window_SetCursor(g_Options.showCursor ? 0 : -1); };
  r.resetTextureInterpolation = [] {
#ifdef ZB_SHELL_HAS_GRAPHICS
    if (Game_GraphicsUp()) GR_Texture_SetInterpolation(g_Display.linearInterpolation);
#endif
  };
  r.memoryReport = MemoryManager::PrintTotal;
  r.clearVirtualKeys = IO_VirtualKey_ClearAll;
  r.rebuildEventLists = BuildObjectEventLists;
  r.recordSwitch = Game_RecordSwitch;
  r.headlessAfterRoomCode = Game_HeadlessAfterRoomCode;
  r.collectGarbage = [] { GC_Collect(nullptr); };
  // With the script object model a room's creation code runs on the global object.
  r.gcEnabled = [] { return g_ScriptModelMode; };
  r.globalObject = [] { return Instance_ObjectAsSelf(g_GlobalObject); };
  r.stopAllSounds = GameAudio_StopAll;
#ifdef ZB_SHELL_HAS_FUNCTION
  // Keys the game pressed itself are let go when its room ends.
  r.clearVirtualKeys = [] {
    IO_VirtualKey_ClearAll();
    Input_ReleaseInjectedKeys();
  };
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  g_CoreServices.physics = Physics_CoreServices();
  g_RoomModuleServices.physicsBody = Physics_BodyServices();
  g_RoomModuleServices.physicsWorldCopy = Physics_CopyWorld;
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
  r.clearEffects = Effect_Clear;
  r.particlesRoomEnd = ParticleSystem_RoomEnd;
  // The end of a game: no font, left and top alignment, black, opaque; every render state at its default.
  r.resetDrawState = [] {
    if (Game_GraphicsUp()) GameGfx_EndGame();
  };
  r.resetRenderStates = [] {
    if (Game_GraphicsUp()) GameGfx_ResetRenderStates();
  };
  r.resetDrawColour = GameGfx_ResetDrawColour;
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
  // The layer manager keeps instances on their layers, and deactivated ones at their layer's end.
  g_RoomModuleServices.layers = Layer_RoomHooks();
  g_CoreServices.room.layerSetInstanceActive = Layer_InstanceActiveChanged;
#endif
}

#if defined(ZB_SHELL_HAS_NETWORKING) && defined(ZB_SHELL_HAS_FUNCTION)
// ---------------------------------------------------------------- usage ping

// The result of a built-in called with real arguments; undefined when it is not registered.
RValue UsageQuery(const char* name, std::vector<double> args = {}) {
  RValue result = RValue_Undefined();
  int32_t index = -1;
  if (!Function_Find(name, &index)) return result;
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  std::vector<RValue*> pointers;
  for (RValue& v : values) pointers.push_back(&v);
  CallBuiltinByIndex(nullptr, nullptr, &result, int32_t(values.size()), index, pointers.data());
  return result;
}

double UsageReal(const char* name, std::vector<double> args = {}) {
  RValue r = UsageQuery(name, std::move(args));
  double d = r.Kind() == VALUE_UNDEFINED ? 0 : RValue_ToReal(&r);
  RValue_Clear(&r);
  return d;
}

std::string UsageText(const char* name) {
  RValue r = UsageQuery(name);
  const char* text = RValue_GetText(&r);
  std::string out = text ? text : "";
  RValue_Clear(&r);
  return out;
}

// What the ping describes, from the header, the machine, the display, audio and the gamepads.
UsagePingInfo UsagePingInfoNow() {
  UsagePingInfo info;
  info.machineHash = Machine_UsageHash();
  std::memcpy(info.headerId, &g_Header.words18to24[1], 16);
  info.gameName = g_Header.gameName;
  const uint32_t* w = g_Header.versionWords;
  info.version[0] = int32_t(w[0]), info.version[1] = int32_t(w[1]);
  info.version[2] = int32_t(w[3]), info.version[3] = int32_t(w[2]);
  info.osType = 0;  // os_type
  info.osVersion = g_BuiltinState.osVersion;
  info.osLanguage = UsageText("os_get_language");
  info.osRegion = UsageText("os_get_region");
  info.systemDescription = OS_GetSystemSummary();
  info.guiWidth = int32_t(UsageReal("display_get_gui_width"));
  info.guiHeight = int32_t(UsageReal("display_get_gui_height"));
  info.dpiX = UsageReal("display_get_dpi_x");
  info.dpiY = UsageReal("display_get_dpi_y");
#ifdef ZB_SHELL_HAS_SOUND
  info.audioOn = !Audio_State().noAudio;
  if (info.audioOn) {
    info.recorders = int32_t(UsageReal("audio_get_recorder_count"));
    const char* device = Audio_GetDeviceName();
    info.audioDevice = device ? device : "unknown";
  }
#endif
  int32_t slots = int32_t(UsageReal("gamepad_get_device_count"));
  for (int32_t i = 0; i < slots; ++i) {
    UsagePad pad;
    pad.connected = UsageReal("gamepad_is_connected", {double(i)}) != 0;
    if (pad.connected) {
      pad.buttons = int32_t(UsageReal("gamepad_button_count", {double(i)}));
      pad.axes = int32_t(UsageReal("gamepad_axis_count", {double(i)}));
    }
    info.pads.push_back(pad);
  }
  return info;
}

void SendHeaderUsagePing() {
  UsageBlock block = UsageBlock_Read(g_Header.usageBlock);
  SendUsagePing(&block, UsagePingInfoNow(), g_UsageHttpGet);
}
#endif

void WireStep() {
  StepHooks& s = g_ShellServices.step;
  s.collectGarbage = [] { GC_Collect(nullptr); };
  s.restoreRenderStates = Game_RestoreStates;
  s.ioStartStep = [] {
    GameGfx_UpdateWindowMapping();
    IO_StartStep();
#ifdef ZB_SHELL_HAS_FUNCTION
    Maker_Tick();
#endif
  };
  s.drawFrame = Game_DrawFrame;
  s.asyncEvents = ProcessAsyncEvents;
  s.freezeWhenInactive = [] { return g_Options.freezeWhenInactive && !Cl().sw.headless && !Window_HasFocus(); };
#ifdef ZB_SHELL_HAS_GRAPHICS
  s.drawEventEnabled = [] { return g_DrawEventsEnabled; };
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
  s.joystickEvents = [] { HandleJoystickEvents(IO_PerformMouseEvent); };
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  s.stepPhysicsWorld = Physics_StepRoom;
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
  s.networkWork = Network_Update;
#ifdef ZB_SHELL_HAS_FUNCTION
  // The ping goes out as a background GET whose reply and failure are ignored.
  g_UsageHttpGet = [](const std::string& url) {
    Http_Start(url, HttpSend{}, kHttpGetWaiting, nullptr, nullptr, nullptr);
  };
  s.usagePing = SendHeaderUsagePing;
#endif
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
  s.particles = ParticleSystem_UpdateAll;
#endif
  s.processQueuedLoad = [] { Game_ProcessQueuedLoad(); };
#ifdef ZB_SHELL_HAS_FUNCTION
  // Gestures are recognised only in the version-2 runtime.
  s.gestures = [] {
    if (g_Header.version2) Gesture_ProcessStep();
  };
#endif
}

void WireGraphics() {
#ifdef ZB_SHELL_HAS_GRAPHICS
  // The device asks the window for its sizes, full screen, resizing and the clock.
  g_GRWindow.clientSize = [](int* w, int* h) { Window_GetClientSize(*w, *h); };
  g_GRWindow.profilerPush = [](int32_t kind, int32_t id) { Profiler_Push(kind, id); };
  g_GRWindow.profilerPop = [] { Profiler_Pop(); };
  g_GRWindow.desktopSize = [](int* w, int* h) {
    if (!zb::window::HasWindow()) return;
    *w = zb::window::GetScreenWidth();
    *h = zb::window::GetScreenHeight();
  };
  g_GRWindow.resizeClient = [](int w, int h, bool centre) {
    if (!zb::window::HasWindow()) {
      g_WindowEnv.clientW = w;
      g_WindowEnv.clientH = h;
      return;
    }
    zb::window::SetClientSize(w, h);
    if (centre) Window_Center();
  };
  g_GRWindow.setFullscreen = zb::window::SetFullscreen;
  g_GRWindow.showPendingWindow = [] {
    if (zb::window::HasWindow()) zb::window::ShowWindow();
    return zb::window::HasWindow();
  };
  g_GRWindow.messageBox = ShowMessageBox;
  // Message boxes and dialogs leave full screen through the device first.
  g_ShellServices.errorReport.leaveFullscreen = [] { GR_D3D_LeaveFullscreen(); };
  g_GRWindow.timeMicros = Game_Now;
  g_GRWindow.sleepMicros = [](int64_t us) { zb::sys::SleepUs(us); };
  g_GRWindow.clearTextureTable = GR_Texture_ClearTable;
  g_GRWindow.freeAllSurfaces = GR_Surface_FreeAll;
  // The renderer's console lines (its output console is the release console), its non-fatal error reports
  // (through the core hook, as every subsystem's), the frames it presents and the bounds of the loaded game data.
  g_GRWindow.log = [](GRConsole console, const char* text) {
    if (console == GRConsole::Debug) DebugConsole("%s", text);
    else ReleaseConsole("%s", text);
  };
  g_GRWindow.errorTrace = [](const char* text) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
  };
  g_GRWindow.present = [](const zb::gfx::FrameView& f) {
    if (zb::window::HasWindow()) Window_PresentBackBuffer(f.pixels, f.pitch, f.width, f.height);
  };
  g_GRWindow.wadContains = Wad_ContainsPointer;
  g_GRWindow.bestAdapter = [](int width, int height) -> uint32_t {
    std::vector<zb::window::AdapterInfo> adapters = zb::window::EnumerateAdapters();
    if (adapters.empty()) return 0;
    const zb::window::DisplayModeEntry* mode = zb::window::FindDisplayMode(adapters[0].modes, width, height);
    return mode ? mode->adapter : 0;
  };
  g_GRWindow.adapterDescription = [] {
    std::vector<zb::window::AdapterInfo> adapters = zb::window::EnumerateAdapters();
    return adapters.empty() ? std::string() : std::string(adapters[0].description);
  };
  g_AssetServices.textureCreate = GR_Texture_CreateFromPage;
  g_AssetServices.textureKeepWord = GR_Texture_KeepWord;
  // Sprites, backgrounds and fonts get their textures and files through the drawing layer and the save area.
  Asset_UseGraphicsServices();
  // Rooms give their views cameras, clone and free them, and the outside-view pass reads their corners.
  g_AssetServices.roomCameras.fromView = Camera_FromRoomView;
  g_AssetServices.roomCameras.clone = Camera_CloneId;
  g_AssetServices.roomCameras.destroy = [](int32_t id) { g_CameraManager.DestroyCamera(id); };
  g_AssetServices.roomCameras.corners = Camera_Corners;
  // Pictures that scripts save (surface_save, screen_save) go into the save area only.
  g_GRServices.mapSaveName = [](const char* name) { return LoadSave_SaveFileName(name ? name : ""); };
  g_GRServices.frame.stepCount = [] { return int64_t(g_StepCounter); };
  g_GRServices.frame.setViewPort = [](int view, int px, int py, int pw, int ph, float vx, float vy, float vw, float vh,
                                  float angle, int camera) {
    ViewSlot_Set(view, float(px), float(py), float(pw), float(ph), vx, vy, vw, vh, angle, 0, camera);
  };
  // Version-2 views map the mouse through their camera: normalised port positions through the inverse
  // view-projection, room positions through the view-projection (z = 0, w = 1).
  g_WindowEnv.cameraUnproject = [](int camera, float nx, float ny, float& x, float& y) {
    return Camera_Unproject(camera, nx, ny, x, y);
  };
  g_WindowEnv.device = [] { return static_cast<void*>(g_GfxDevice); };
  g_GRServices.frame.clearViewPort = ViewSlot_Clear;
  g_GRServices.frame.cursorSprite = [] { return g_RunnerState.cursorSprite; };
  g_GRServices.frame.mousePosition = [](int* x, int* y) {
    *x = Window_RawMouseX();
    *y = Window_RawMouseY();
  };
  g_AssetServices.prepare.deviceInit = [](int32_t w, int32_t h, uint32_t flags) { return GR_D3D_Init(nullptr, w, h, flags); };
  // Left empty on purpose: prepare.changeDisplayMode (display modes are not switched here; the display built-ins
  // succeed only for the current mode) and g_GRWindow.adapterMemory (SDL reports no video memory and the frame is
  // drawn in system memory: the adapter queries read 0, "unknown").

  // The window and display built-ins act on the shell's window.
  GRWindowServices& w = g_GRServices.window;
  w.setCaption = [](const char* text) { Window_SetCaption(text, false); };
  w.getCaption = Window_GetCaption;
  w.clientWidth = Window_GetClientWidth;
  w.clientHeight = Window_GetClientHeight;
  w.windowX = Window_GetX;
  w.windowY = Window_GetY;
  w.setPosition = Window_SetPosition;
  w.setSize = Window_SetSize;
  w.setRectangle = Window_SetRectangle;
  w.center = Window_Center;
  w.getFullscreen = Window_GetFullscreen;
  w.setCursor = Window_SetCursor;
  w.getCursor = Window_GetCursor;
  // The window colour is the one the room drawing clears with.
  w.setColour = GameGfx_ApplyWindowColour;
  w.getColour = GameGfx_WindowColour;
  w.setMinWidth = Window_SetMinWidth;
  w.setMaxWidth = Window_SetMaxWidth;
  w.setMinHeight = Window_SetMinHeight;
  w.setMaxHeight = Window_SetMaxHeight;
  w.hasFocus = Window_HasFocus;
  w.mouseX = Window_RawMouseX;
  w.mouseY = Window_RawMouseY;
  w.setMouse = Window_SetMousePosition;
  w.viewMouseX = Window_ViewMouseX;
  w.viewMouseY = Window_ViewMouseY;
  w.viewsMouseX = [] {
    GameGfx_UpdateWindowMapping();
    return Window_GetMouseX(0);
  };
  w.viewsMouseY = [] {
    GameGfx_UpdateWindowMapping();
    return Window_GetMouseY(0);
  };
  w.visibleRects = Window_GetVisibleRects;
  // The desktop mode of the primary display; -1 for what cannot be read, as in a headless run, which has no
  // display.
  w.displayFrequency = [] {
    int hz = zb::window::GetDisplayFrequency();
    return hz > 0 ? hz : -1;
  };
  w.displayColourDepth = zb::window::GetDisplayColourDepth;
  w.displayRect = Window_GetDisplayRect;
  w.getSleepMargin = [] { return int(g_SleepMargin); };
  w.setSleepMargin = [](int ms) { g_SleepMargin = ms; };
  // Virtual keys are hit in GUI coordinates: the window pointer through the GUI layer's inverse transform.
  g_ShellServices.io.windowToGui = [](int x, int y, int& gx, int& gy) {
    const float* m = g_Gui.inverse;
    gx = int(m[0] * float(x) + m[4] * float(y) + m[12]);
    gy = int(m[1] * float(x) + m[5] * float(y) + m[13]);
  };
  // Particle systems are drawn by depth among the instances, or as layer elements.
  g_GR_Particles = Particle_GraphicsServices();
  g_GR_Layers.drawParticleSystem = ParticleSystem_DrawElement;
  g_GRServices.frame.measuredFps = [] { return double(g_FrameTiming.measuredFps); };
  g_GRServices.frame.overlayMarkBegin = DebugOverlay_BeginMark;
  g_GRServices.frame.overlayMarkEnd = DebugOverlay_EndMark;
#ifdef ZB_SHELL_HAS_FUNCTION
  g_GRServices.byteBuffers.block = [](int32_t id, uint8_t** data, uint32_t* size, uint32_t* used, bool* wraps) {
    Buffer_Standard* b = Buffer_Get(id);
    if (!b || !b->m_Data || b->m_Size < 0) return false;
    *data = b->m_Data;
    *size = uint32_t(b->m_Size);
    *used = uint32_t(b->m_UsedSize < 0 ? 0 : b->m_UsedSize > b->m_Size ? b->m_Size : b->m_UsedSize);
    *wraps = b->m_Kind == eBufferKind_Wrap;
    return true;
  };
  g_GRServices.byteBuffers.writeString = [](int32_t id, const char* text) {
    Buffer_Standard* b = Buffer_Get(id);
    return b != nullptr && b->WriteString(text) >= 0;
  };
  g_GRServices.byteBuffers.seekStart = [](int32_t id) {
    if (Buffer_Standard* b = Buffer_Get(id)) b->Seek(0, 0);
  };
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
  // Tags of the drawing and built-in layers: kept by the debugger link (version-2 data whose debug byte is 0).
  g_GRServices.debugTag = [](int32_t kind, const char* text) { Debug_AddGameTag(uint32_t(kind), text); };
#endif
  Skeleton_FillCoreServices();
#ifdef ZB_SHELL_HAS_NETWORKING
  // No timing bars while the runner waits for the debugger to connect.
  g_DebugOverlayHooks.waitingForDebugger = [] { return g_DebugLink.waitForDebugger; };
#endif
#endif
}

void WireAudio() {
#ifdef ZB_SHELL_HAS_SOUND
  AudioHost& h = Audio_Host();
  // Fades count frames of the game's timing source in the version-2 runtime, else of the room's speed.
  h.framesPerSecond = [] {
    if (g_Header.version2) return int(g_TimingSource.GetWholeFPS());
    return g_CurrentRoom ? int(g_CurrentRoom->speed) : 30;
  };
  // Its reports take the core hooks, as every subsystem's do.
  h.showError = [](const std::string& text) {
    if (g_CoreServices.showError) g_CoreServices.showError(text.c_str(), false);
  };
  h.showErrorTrace = [](const std::string& text) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text.c_str(), 0);
  };
  h.log = [](const std::string& text) { DebugConsole("%s", text.c_str()); };
#ifdef ZB_SHELL_HAS_FUNCTION
  h.createDsMap = CreateAudioMap;
  h.postAsyncEvent = PostAudioAsyncEvent;
  // The data buffers of the buffer built-ins, as the audio system sees them (a view kept per index).
  h.getBuffer = [](int index) -> AudioDataBuffer* {
    static std::map<int, AudioDataBuffer> views;
    uint8_t* data = nullptr;
    size_t size = 0, used = 0;
    if (!Buffer_GetBlock(index, &data, &size, &used)) return nullptr;
    AudioDataBuffer& v = views[index];
    v.data = data;
    v.size = size;
    v.usedSize = used;
    return &v;
  };
  h.bufferInUse = [](int index, int delta) { Buffer_AddUse(index, delta); };
  h.createBuffer = [](size_t size) { return int(Buffer_CreateSized(size)); };
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
  // The audio debug displays draw with the overlay's helpers at its frame end; an audio built-in sets its word.
  h.setDebugOverlayFlags = [](uint32_t flags) { g_DebugOverlayFlags = flags; };
  h.drawTextOutlined = [](float x, float y, uint32_t outline, uint32_t colour, const std::string& text) {
    DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%s", text.c_str());
  };
  h.drawRect = DebugOverlay_DrawRect;
  h.textWidth = [](const std::string& text) { return float(DebugOverlay_TextWidth(text.c_str(), -1)); };
  h.lineHeight = [] { return float(DebugOverlay_LineHeight()); };
  g_DebugOverlayHooks.audioDisplay = AudioDebug_Draw;
  g_DebugOverlayHooks.audioSyncDisplay = Audio_DrawSyncDebug;
#endif
#endif
}

void WireShell() {
  g_ShellApplySwitches = Game_ApplySwitches;
  StartUpHooks& h = g_ShellServices.startUp;
  h.hasGameData = Game_HasEmbeddedData;
  h.initSubsystems = [] {
    MemoryManager::Init();
    Timer_Init();
    InitCaptions();
    Variable_BuiltIn_RegisterAll();
    ClearInstanceChanges();
    GameGfx_Start();
  };
  h.pooledAllocation = MemoryManager::Init;
  h.runnerLoadGame = Game_LoadGame;
  h.getHeaderInformation = Game_HeaderPass;
  h.createWindow = Game_CreateWindow;
  h.initGraphics = Game_InitGraphics;
  h.beginFrame = Game_BeginFrame;
  h.showSplash = [] {
    if (Game_GraphicsUp()) ShowSplash(Cl().sw.headless, g_Header.infoFlags);
  };
  h.resetGlobals = Runner_ResetGlobals;
  h.loadGameData = Game_LoadGameData;
  // The globals' defined-flags are made anew before each game is prepared.
  h.allocateGlobals = [] {
    Variable_Global_Init();
    Game_ApplyOptions();
  };
  h.prepareGame = PrepareGame;
  h.restartGame = RestartGame;
  h.setLastStepTime = [] { g_LastStepTime = Game_Now(); };
  h.debugFlag = [] { return g_Header.debugFlag != 0; };
  h.endGame = Game_EndTheGame;
  h.runEnd = Run_End;
  h.shutDown = Game_ShutDownAll;

  FrameHooks& f = h.frame;
  f.displayUpdate = GameGfx_DisplayUpdate;
  f.displayReset = GameGfx_DisplayReset;
  f.roomSpeed = Game_RoomSpeed;
  f.audioUpdate = GameAudio_Tick;
  f.beginGraphicsFrame = Game_BeginFrame;
  f.doStep = DoStep;
  f.profilerBegin = Profiler::BeginFrame;
  f.profilerEnd = Profiler::EndFrame;
  // The report heads with the game's path and the system the game sees (os_type).
  h.profilerStart = [](const std::string& file, int seconds) {
    Profiler::Init(file, seconds, g_Header.version2, Cl().gamePath, 0);
  };
  f.endGraphicsFrame = Game_EndFrame;
  f.endGame = Game_EndTheGame;
  f.restartGame = RestartGame;
  f.switchRoom = SwitchRoom;
  // A requested game switch ends this game at the end of the frame, whatever room change the step asked for.
  f.gameSwitchRequested = [] { return g_GameSwitch.requested; };
#ifdef ZB_SHELL_HAS_FUNCTION
  f.announceGamepads = Gamepad_AnnounceConnected;
#endif
#ifdef ZB_SHELL_HAS_GRAPHICS
  // Particle shape textures once the first frame is started; shutdown frees them with the types and systems.
  h.partCreateTextures = [] {
    if (Game_GraphicsUp()) ParticleShapes_CreateTextures();
  };
  // After the step: the shown virtual keys over the frame; the frame is presented only while draw events are on.
  f.drawVirtualKeys = [] {
    if (Game_GraphicsUp()) GameGfx_DrawVirtualKeys();
  };
  f.drawEventEnabled = [] { return g_DrawEventsEnabled; };
  f.overlayMarkBegin = DebugOverlay_BeginMark;
  f.overlayMarkEnd = DebugOverlay_EndMark;
  h.shutDown = [] {
    Game_ShutDownAll();
    Particle_Shutdown();
  };
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
  f.debuggerFrame = Debug_Update;
  f.debuggerPaused = Debug_IsPaused;
  // The link keeps the one paused flag; the start of the game clears it, or sets it to wait for a debugger.
  h.setDebuggerPaused = [](bool paused) {
    if (Debug_IsPaused() != paused) Debug_SetPaused(paused);
  };
  g_FunctionServices.debuggerConnected = Debug_IsConnected;
  g_FunctionServices.debugModal = [](bool begin) { begin ? Debug_BeginModal() : Debug_EndModal(); };
  h.vmInit = VM_DebugInit;
#endif
}
}  // namespace

void Game_InstallRunner() {
  Game_SetEmbeddedData(g_LoaderLink.data, g_LoaderLink.size);
  WireCore();
  WireDataStructures();
  WireFunctions();
  WireLoader();
  WireRooms();
  WireStep();
  WireGraphics();
  WireAudio();
  WireShell();
  // The audio system's prepare step is chosen with the switches of each pass (GameAudio_Install).
  GameAudio_Install(g_CommandLine);
}
