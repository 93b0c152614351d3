// Save games: the whole running game written to a file or buffer, and a queued restore at the next step.
#pragma once

#include <cstdint>

struct IBuffer;

// The format mark that opens a save and its virtual-key block.
constexpr int32_t kSaveGameMark = 851;

// Writes the save into a new buffer and that into the save area under the name.
void Game_SaveToFile(const char* name);
// Writes the save at the buffer's position; false when the index names no buffer.
bool Game_SaveToBuffer(int32_t buffer);
// Writes the save through any buffer (the file and buffer forms use it).
void Game_SaveTo(IBuffer* buffer);
// Reads the file (save area first, then the bundle) into a buffer and queues it; false when not queued.
bool Game_LoadFromFile(const char* name);
// Queues a buffer for the next step; false when refused.
bool Game_QueueLoad(int32_t buffer);
// Restores the queued buffer, if any; true only when a whole save was read and put in place.
bool Game_ProcessQueuedLoad();
// Reads a whole save from the buffer's position into temporary state and, only when every block is
// valid, replaces the running game with it; false leaves the running game as it was. A whole file is a
// save and nothing more; other bytes may follow a save in a game's buffer.
bool Game_RestoreFrom(IBuffer* buffer, bool wholeFile);
// Forgets a queued load and frees a file's buffer (end of the game).
void Game_ForgetQueuedLoad();
