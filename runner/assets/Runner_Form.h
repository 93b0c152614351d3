// Game-data container: the header, the chunk walk, textures, link binding and unloading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/assets/Asset_Services.h"

struct StackTraceFrame;

// Set by the shell when the runner was told to run in a window (clears info flag bit 0).
extern bool g_RunInWindow;

// The link record the generated code hands to the runner (Link_FillRecord fills it);
// a load binds it (Code_Link.h). Present only while g_LoaderLinkPresent is set.
struct LinkRecord {
  const uint8_t* data = nullptr;  // embedded game data, or null
  uint64_t size = 0;
  int32_t globalCount = 0;
  int32_t instanceCount = 0;
  int32_t codeCount = 0;
  LinkVariablePair** variables = nullptr;
  LinkFunctionPair** functions = nullptr;
  const LinkCodeEntry* codes = nullptr;  // codeCount entries, in code-index order
  StackTraceFrame** stackTraceHead = nullptr;  // the generated code's frame list head
};
extern LinkRecord g_LoaderLink;
extern bool g_LoaderLinkPresent;
// Set by each load: the record is present and was made from this load's data (Link_MadeFor). The
// loader binds the record only while it is set; other data runs its own bytecode.
extern bool g_LoaderLinkActive;

void Loader_Log(int console, const char* format, ...) __attribute__((format(printf, 2, 3)));


// One "TXTR" record as read.
struct TextureRecord {
  uint32_t flags;
  uint32_t extra;  // version-2 runtime only
  const uint8_t* png;
  uint64_t pngSize;  // bytes from the image to the end of the chunk
  int32_t textureId;
};
int32_t Texture_RecordCount();
const TextureRecord* Texture_Record(int32_t position);

// Texture-page items ("TPAG"), read in place: eleven 16-bit fields.
struct TPageEntry {
  int16_t x, y, w, h, xOffset, yOffset, cropWidth, cropHeight, oWidth, oHeight, tp;
};
static_assert(sizeof(TPageEntry) == 22, "TPageEntry is 22 bytes");
int32_t TPage_Count();
TPageEntry* TPage_Entry(int32_t i);

// Where the game data comes from: a copy of it is made for every load.
void GameData_SetSource(const uint8_t* data, uint64_t size, const char* name);
// Reads a file as the source; false (and GameData_LastError) when it cannot be read.
bool GameData_LoadFile(const char* path);
const std::string& GameData_LastError();

// Finds the game data: the embedded data of the link record (its game path is `programPath`), else the file at
// gamePath (already mapped by the shell); `readIni` reads the "options.ini" beside the game path once that path is
// chosen (given its path, empty when the game path names no folder); reads the ".qbdebug" companion beside it.
// False without data.
bool RunnerLoadGame(const char* gamePath, const char* programPath = nullptr,
                    void (*readIni)(const std::string& iniPath) = nullptr);
// Pre-scan of the header of the current source.
bool GetHeaderInformation();
// Pre-scan of the header before the window exists; false when the container is bad.
bool GetHeaderInformation(const uint8_t* data, uint64_t size);
// Header fields during the walk; true.
bool ReadHeaderChunk(FormView& form, uint64_t chunk, uint32_t length);
// The chunk walk over a fresh copy of the data; false with a message for bad data.
bool ProcessChunks(uint8_t* data, uint64_t size);
// "LoadGameData()": a fresh writable copy of the source, then the chunk walk.
bool LoadGameData();
// Frees the tables of one load and forgets the data.
void UnloadGameData();

bool Texture_Load(FormView& form, uint64_t chunk, uint32_t length);
bool Room_Prepare();

// Address range of the loaded game data (ends included).
bool Wad_ContainsPointer(const void* p);
