// Joins the shell's start-up, frame and shutdown hooks to the loader, the rooms, the step and the drawing.
#pragma once

#include <cstdint>
#include <string>

struct CommandLine;
class CRoom;

// Fills the shell's start-up and frame hooks; call once before Shell_Main.
void Game_InstallRunner();

// Drawing glue (the software or null device, frames, the room drawing); no-ops without graphics.
bool GameGfx_Init(const CommandLine& cl);
void GameGfx_RegisterBuiltins();
void GameGfx_BeginFrame();
void GameGfx_EndFrame(bool present);
void GameGfx_DrawFrame();
void GameGfx_RestoreStates();
void GameGfx_SizeWindowForRoom(CRoom* room);
void GameGfx_Shutdown();
// Writes the last presented frame as a PNG file; false when there is none or it cannot be written.
bool GameGfx_WriteShot(const std::string& file);

// Audio glue (the loaded sound chunks, start-up, per-frame ticks, end); no-ops without the audio system.
void GameAudio_Install(const CommandLine& cl);
void GameAudio_RegisterBuiltins();
void GameAudio_Tick();
void GameAudio_StopAll();
void GameAudio_Shutdown();
