// The running game: the one wiring of the runner's subsystems and the start-up, frame and shutdown steps it joins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommandLine;
class CRoom;

// Fills every services table and hook of the runner (Wiring.cpp); call once before Shell_Main. The wiring
// guard (tests/runner/shell/wiring) checks that it leaves no hook empty but those it lists.
void Game_InstallRunner();

// Start-up, frame and shutdown steps (Game_Run.cpp).
void Game_SetEmbeddedData(const uint8_t* data, uint64_t size);
bool Game_HasEmbeddedData();
// False, after an error line, when the registration is inconsistent (the program must not start).
bool Game_RegisterBuiltins();
bool Game_LoadGame(const std::string& path);
bool Game_HeaderPass();
bool Game_CreateWindow();
bool Game_InitGraphics();
bool Game_GraphicsUp();
bool Game_LoadGameData();
void Game_ApplyOptions();
int64_t Game_Now();
int32_t* Game_RoomSpeed();
void Game_BeginFrame();
void Game_EndFrame(bool present);
void Game_DrawFrame();
void Game_RestoreStates();
void Game_RecordSwitch(const char* name);
void Game_HeadlessAfterRoomCode();
void Game_ShutDownAll();
void Game_ApplySwitches(const CommandLine& cl);
void Game_EndTheGame();

// Drawing glue (the software or null device, frames, the room drawing); no-ops without graphics.
void GameGfx_Start();
bool GameGfx_Init(const CommandLine& cl);
void GameGfx_LoadShaders();
void GameGfx_RegisterBuiltins();
void GameGfx_BeginFrame();
void GameGfx_EndFrame(bool present);
void GameGfx_DrawFrame();
// The shown virtual keys over the finished frame, in window pixels (nothing when none is shown).
void GameGfx_DrawVirtualKeys();
void GameGfx_RestoreStates();
void GameGfx_SizeWindowForRoom(CRoom* room);
void GameGfx_Shutdown();
// The end of the game: the drawing layer forgets the text state and the draw colour and alpha.
void GameGfx_EndGame();
// The game data's draw colour, when it names one, becomes the draw colour and the game's default;
// otherwise the colour the runner starts with (white in the version-2 runtime) is the default.
void GameGfx_ApplyDrawColour(bool given, uint32_t colour);
// The window colour (the game options' and window_set_colour's): what the room clears to outside its views.
void GameGfx_ApplyWindowColour(uint32_t colour);
uint32_t GameGfx_WindowColour();  // its low 24 bits
// Back to the game's default draw colour (a version-2 restart).
void GameGfx_ResetDrawColour();
// The end of the game: every render and sampler state back to its default.
void GameGfx_ResetRenderStates();
// The view being drawn and the application surface, for the built-in variables.
int32_t GameGfx_ViewCurrent();
int32_t GameGfx_ApplicationSurface();
// The window-to-room mapping's view of the room, the back buffer and the application surface.
void GameGfx_UpdateWindowMapping();
// The display change driven by the frame loop's countdown: the window's new client size each frame,
// then the device reset; a change the drawing layer asked for (full screen) arms the countdown.
void GameGfx_DisplayUpdate();
void GameGfx_DisplayReset();
void GameGfx_TakeDisplayChange();
// Writes the last presented frame as a PNG file; false when there is none or it cannot be written.
bool GameGfx_WriteShot(const std::string& file);

// Audio glue (the loaded sound chunks, start-up, per-frame ticks, end); no-ops without the audio system.
void GameAudio_Install(const CommandLine& cl);
void GameAudio_RegisterBuiltins();
void GameAudio_Tick();
void GameAudio_StopAll();
void GameAudio_Shutdown();
