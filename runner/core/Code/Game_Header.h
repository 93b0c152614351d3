// The game data's header ("GEN8") as read by the loader; its version-2 flag is the runtime's one switch.
#pragma once

#include <cstdint>
#include <string>

// Header fields of the game data ("GEN8").
struct GameHeader {
  uint8_t* chunk = nullptr;
  uint8_t debugFlag = 0;
  uint8_t bytecodeVersion = 0;
  std::string fileName;      // word 1
  std::string configName;
  std::string gameName;
  std::string displayName;  // word 25 (version 10 and later); game_display_name
  int32_t lastInstanceId = 0;  // word 3: the instance ids the data uses lie at or below it
  int32_t lastTileId = 0;      // word 4: the same for tile ids
  uint32_t gameId = 0;
  uint32_t words6to9[4] = {0, 0, 0, 0};
  uint32_t majorVersion = 0;
  int32_t defaultWidth = -1;
  int32_t defaultHeight = -1;
  uint32_t infoFlags = 0;
  uint32_t words18to24[7] = {0, 0, 0, 0, 0, 0, 0};
  uint64_t word26 = 0;
  uint64_t featureFlags = ~0ull;
  uint32_t word30 = 0;  // the Steam application id (0: the game does not use Steam)
  uint32_t word31 = 0;
  bool headerRead = false;
  // Major version >= 2: the version-2 runtime (layers, cameras, the new room system). Every layer reads
  // this flag; nothing keeps a copy of it.
  bool version2 = false;
  bool scriptObjectModel = false;  // info flag bit 15
  bool dllCallsOff = false;        // info flag bit 12 or a game switch
  bool bytecode15 = false;
  int32_t headerGeneration = 800;
  float gameSpeed = 0;
  uint32_t versionWords[4] = {0, 0, 0, 0};  // words 11 to 14
  // The usage-statistics block after the game speed (enable word, then the 16-byte game id 4 bytes later);
  // null when the header has none.
  const uint8_t* usageBlock = nullptr;
  bool bytecodePresent = false;
};
extern GameHeader g_Header;
