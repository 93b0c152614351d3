// Room and game control built-ins: room changes, game end and restart, save and load requests, snapshots.
#include <cstring>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"

using namespace world;

namespace {

// Turns script calls and direct commands for room changes, game end and restart into one pending
// code, and passes save, load and snapshot requests on. Nothing here switches rooms at once:
// SetRoomChange hands the code to the builtins hook when there is one, and otherwise stores it in
// g_BuiltinState. Room indexes and the special kRoomChange codes share that one number, so they
// must not overlap, and in the stored field a later request replaces an earlier one. Saving and
// loading go through optional service hooks, with a console message when a hook is not set.
void SetRoomChange(int32_t code) {
  if (g_RoomModuleServices.builtins.setRoomChange)
    g_RoomModuleServices.builtins.setRoomChange(code);
  else
    g_BuiltinState.pendingRoomChange = code;
}

void FatalRoomError(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 1);
  SetRoomChange(kRoomChangeAbort);
}

void NotAvailable(const char* name) { g_DebugConsole->Output("%s: not available\n", name); }

}  // namespace

void Command_GotoRoom(int32_t room, int32_t) {
  // The room is requested before it is checked, so for a room that does not exist the abort code
  // from FatalRoomError comes second and replaces it.
  SetRoomChange(room);
  g_RunnerState.transitionKind = 0;
  if (!Room_Exists(room)) {
    char text[64];
    // The text needs at most 36 bytes: 24 for the words, 11 for the longest int and the closing
    // zero.
    std::snprintf(text, sizeof text, "Unexisting room number: %d", room);
    FatalRoomError(text);
  }
}

void Command_GotoPreviousRoom(int32_t transition) {
  // Unlike the room_previous built-in, which just answers -1, moving back from the first room
  // reports an error and requests an abort.
  if (g_CurrentRoomIndex == Room_First()) return FatalRoomError("Moving to previous room before the first room.");
  Command_GotoRoom(Room_Previous(g_CurrentRoomIndex), transition);
}

void Command_GotoNextRoom(int32_t transition) {
  if (g_CurrentRoomIndex == Room_Last()) return FatalRoomError("Moving to next room after the last room.");
  Command_GotoRoom(Room_Next(g_CurrentRoomIndex), transition);
}

// A restart is a change to the current room, so it passes through the same existence check.
void Command_RestartRoom(int32_t transition) { Command_GotoRoom(g_CurrentRoomIndex, transition); }
void RequestGameEnd() { SetRoomChange(kRoomChangeEndGame); }
void Game_End_Direct() { RequestGameEnd(); }
void Command_RestartGame() {
  SetRoomChange(kRoomChangeRestart);
  if (g_GRServices.debugTag) g_GRServices.debugTag(kDebugTagFlow, "Game restarted");
}

void Command_SaveScreen(const char* filename) {
  if (!filename || !*filename) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Trying to save screen to empty image file name.", 0);
    return;
  }
  int w = g_Display.screenW, h = g_Display.screenH;
  // The size goes in by value and comes back through the pointers, so the steps below must use w
  // and h as the call leaves them. Without a block no file is written.
  uint32_t* block = GR_D3D_ReadScreenPixels(w, h, 0, 0, &w, &h);
  if (!block) return;
  // The swap works in place and has to come before the write, or red and blue would trade places
  // in the image.
  Pixels_SwapRedBlue(block, w, h);
  write_png_file(filename, reinterpret_cast<const uint8_t*>(block), w, h);
  GR_FreePixelBlock(block);
}

namespace {

int32_t Transition() { return g_RunnerState.transitionKind; }

void F_RoomGoto(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Command_GotoRoom(Arg_GetInt32(a, argc, 0), Transition());
  SetReal(r, 0);
}
void F_RoomGotoPrevious(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  Command_GotoPreviousRoom(Transition());
  SetReal(r, 0);
}
void F_RoomGotoNext(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  Command_GotoNextRoom(Transition());
  SetReal(r, 0);
}
void F_RoomPrevious(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t room = Arg_GetInt32(a, argc, 0);
  // An unknown room gives -1 as well, and is tested first so that Room_Previous is only asked
  // about a room that exists and has one before it.
  SetReal(r, !Room_Exists(room) || room == Room_First() ? -1 : Room_Previous(room));
}
void F_RoomNext(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t room = Arg_GetInt32(a, argc, 0);
  // The mirror of room_previous: -1 for the last room or an unknown one, with no error and no room
  // change.
  SetReal(r, !Room_Exists(room) || room == Room_Last() ? -1 : Room_Next(room));
}
void F_RoomRestart(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  Command_RestartRoom(Transition());
  SetReal(r, 0);
}
void F_GameEnd(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RequestGameEnd();
  SetReal(r, 0);
}
void F_GameRestart(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  Command_RestartGame();
  SetReal(r, 0);
}
void F_GameSave(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* name = Arg_GetString(a, argc, 0);
  // The result is left untouched whether or not the hook is set; the other save and load functions
  // work the same way.
  if (g_FunctionServices.gameSaveToFile) g_FunctionServices.gameSaveToFile(name);
  else NotAvailable("game_save");
}
void F_GameLoad(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* name = Arg_GetString(a, argc, 0);
  if (g_FunctionServices.gameLoadFromFile) g_FunctionServices.gameLoadFromFile(name);
  else NotAvailable("game_load");
}
void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t buffer = Arg_GetInt32(a, argc, 0);
  if (g_FunctionServices.gameSaveToBuffer) g_FunctionServices.gameSaveToBuffer(buffer);
  else NotAvailable("game_save_buffer");
}
void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t buffer = Arg_GetInt32(a, argc, 0);
  if (g_FunctionServices.gameQueueLoadBuffer) g_FunctionServices.gameQueueLoadBuffer(buffer);
  else NotAvailable("game_load_buffer");
}
void F_MinusOne(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, -1); }
void F_Sleep(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  // Widened before the multiplication, because a wait of 3,000,000 would become 3,000,000,000,
  // which is more than an int32_t holds.
  Timing_Wait(int64_t(Arg_GetInt32(a, argc, 0)) * 1000);
  SetReal(r, 0);
}

}  // namespace

void Function_Room_Init() {
  Function_Add("room_goto", F_RoomGoto, 1, 1);
  Function_Add("room_goto_previous", F_RoomGotoPrevious, 0, 1);
  Function_Add("room_goto_next", F_RoomGotoNext, 0, 1);
  Function_Add("room_previous", F_RoomPrevious, 1, 1);
  Function_Add("room_next", F_RoomNext, 1, 1);
  Function_Add("room_restart", F_RoomRestart, 0, 1);
  Function_Add("game_end", F_GameEnd, 0, 1);
  Function_Add("game_restart", F_GameRestart, 0, 1);
  Function_Add("game_save", F_GameSave, 1, 1);
  Function_Add("game_load", F_GameLoad, 1, 1);
  Function_Add("game_save_buffer", F_GameSaveBuffer, 1, 1);
  Function_Add("game_load_buffer", F_GameLoadBuffer, 1, 1);
  // Both transition names share one function that ignores its arguments and answers -1.
  Function_Add("transition_define", F_MinusOne, 2, 1);
  Function_Add("transition_exists", F_MinusOne, 1, 1);
  Function_Add("sleep", F_Sleep, 1, 1);
}
