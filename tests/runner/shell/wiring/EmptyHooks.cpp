// The one list of hooks that may stay empty after the program's wiring, each with why. "Empty" is null, or
// still the value its module gave it before the wiring ran. An entry whose hook gets filled must go (the
// guard says so), so the list only shrinks. Data fields (numbers, flags, texts) are not hooks and are
// never listed.
#include "tests/runner/shell/wiring/HookFields.h"

namespace hookguard {

const std::vector<EmptyHook>& EmptyHooks() {
  static const std::vector<EmptyHook> list = {
      // ---- Filled during start-up, not by the wiring: checked once the game runs.
      {"g_CoreServices.processMessages", Until::StartUp,
       "set by RunMainLoop (runner/shell/MainLoop.cpp) when the frame loop begins"},
      {"g_WindowEnv.viewEligible", Until::StartUp,
       "set by GameGfx_UpdateWindowMapping at the input start of every step"},

      // ---- Test seams, and hooks whose empty value has a working default.
      {"g_CoreServices.runtimeErrorHook", Until::Never, "test seam only: errors go through showErrorTrace"},
      {"zb::sys::g_ConsoleTap", Until::Never, "test seam only: tests read the console lines through it"},
      {"g_NetworkSendTo", Until::Never, "test seam: keeps its default, the platform's datagram send"},
      {"g_CoreServices.systemAlloc", Until::Never,
       "test seam: keeps its default, malloc under the memory manager's heap blocks; tests make memory short"},
      {"zb::sys::g_UrlOpener", Until::Never, "test seam: empty starts xdg-open, so tests launch no browser"},
      {"g_MCIInterpreter", Until::Never, "test seam: empty runs the built-in media-command interpreter"},
      {"Audio_Host().clock", Until::Never,
       "empty reads the monotonic clock, the runner's own outside the test switches; the mixer thread keeps real "
       "time under -testnowait, whose virtual clock moves only at frame waits"},
      {"g_GR_CurrentRoom", Until::Never, "drawing seam: keeps its default, the running room"},
      {"g_GR_TilesetLookup", Until::Never, "drawing seam: keeps its default, the loaded backgrounds"},
      {"g_GR_Layers.roomLayers", Until::Never, "drawing seam: keeps its default, the room's own layer list"},
      {"g_GR_Layers.elementById", Until::Never, "drawing seam: keeps its default, the room's own element look-up"},
      {"g_GR_Layers.performScript", Until::Never, "drawing seam: keeps its default, the plain script call"},
      {"g_GR_FontTexture", Until::Never, "drawing seam: keeps its default, the font table's fonts (FontTexture)"},
      {"g_DebugOverlayHooks.now", Until::Never, "test seam: empty reads the real clock (TimeNowMicros)"},
      {"g_AssetServices.eventCodeRunner", Until::Never, "test seam: empty runs handlers through the code table"},
      {"g_AssetServices.scriptRunner", Until::Never, "test seam: empty runs time-line scripts with Script_RunSimple"},
      {"g_AssetServices.constantMessage", Until::Never, "empty writes a bad constant's message to the error console"},
      {"g_ShellServices.errorReport.clearInput", Until::Never, "empty calls IO_Clear, the same thing"},
      {"g_ShellServices.errorReport.pumpMessages", Until::Never, "empty calls ProcessMessages, the same thing"},
      {"g_ShellServices.io.cursorScreenPosition", Until::Never, "empty asks the platform window for the cursor"},
      {"g_ShellServices.io.isKeyHeld", Until::Never, "empty asks the platform window for the key state"},
      {"g_ShellServices.rooms.runCode", Until::Never, "test seam: empty runs room code with Code_Execute"},
      {"g_ShellServices.startUp.seedRandom", Until::Never,
       "empty seeds the C library's generator (-testseed or the time); the engine's takes -testseed elsewhere"},

      // ---- Nothing to do in this program: the work is done elsewhere.
      {"g_CoreServices.backTraceCapture", Until::Never, "leak-trace fallback, used only while captureNativeTrace is empty"},
      {"g_CoreServices.backTraceSymbol", Until::Never, "leak-trace fallback, used only while captureNativeTrace is empty"},
      {"g_AssetServices.prepare.legacySoundStart", Until::Never, "soundPrepare (PrepareSounds) starts the legacy sound itself"},
      {"g_AssetServices.prepare.audioGroupsLoad", Until::Never, "soundPrepare (PrepareSounds) loads the audio groups itself"},
      {"g_AssetServices.fontTexture", Until::Never,
       "InitTexture makes a font texture only from an alpha map, and no font source fills one: data fonts draw "
       "from their texture page, file fonts from their glyph cache, sprite fonts from their sprite"},
      {"g_AssetServices.fontFreeTexture", Until::Never, "font objects free their own textures when deleted"},
      {"g_GRWindow.freeFrozenBuffers", Until::Never, "GR_D3D_Shutdown releases the frozen vertex buffers itself"},
      {"g_ShellServices.startUp.createErrorForm", Until::Never, "the error dialog is made when it is shown"},
      {"g_AssetServices.prepare.changeDisplayMode", Until::Never,
       "display modes are not switched here: the display built-ins succeed only for the current mode"},
      {"g_GRWindow.shaderMatrices", Until::Never,
       "no shader here has a zb_Matrices constant: HLSL is not compiled, and the native effects read the device's "
       "transforms themselves"},
      {"g_GRWindow.adapterMemory", Until::Never,
       "SDL reports no video memory and frames are drawn in system memory: the adapter queries read 0, unknown"},
      {"g_ShellServices.startUp.debuggerWantsWait", Until::Never,
       "nothing asks to wait for a debugger (DebugLinkState::waitForDebugger is never set)"},
      {"g_ShellServices.rooms.debuggerWantsWait", Until::Never,
       "nothing asks to wait for a debugger (DebugLinkState::waitForDebugger is never set)"},

      // ---- Script object model only (game data flag 0x8000, which this game's data does not set).
      {"g_ScriptModelInstanceInit", Until::Never,
       "script object model only: set by JS_InitModel when the header is read, cleared with the model"},

      // ---- Extension packages only (this game's data has none).
      {"g_AssetServices.async.pollExtensionCallbacks", Until::Never, "extension packages only: their callbacks"},
      {"g_AssetServices.nativeCalls.callScriptFunction", Until::Never, "extension packages only: kind-2 functions"},
  };
  return list;
}

}  // namespace hookguard
