// The once-per-run usage ping: its text, the compressed and encoded query and the validation value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The usage-statistics block of a game data header: an enable word and a 16-byte game identifier.
struct UsageBlock {
  uint32_t enable = 0;
  uint8_t gameId[16] = {};
};

struct UsagePad {
  bool connected = false;
  int32_t buttons = 0;
  int32_t axes = 0;
};

// What the ping describes; the shell fills it from the machine, the header and the devices.
struct UsagePingInfo {
  std::string machineHash;  // the machine's hash (Machine_UsageHash), written as given; never its raw identifier
  uint8_t headerId[16] = {};
  std::string gameName;
  int32_t version[4] = {};  // header words 11, 12, 14 and 13
  int32_t osType = 0;
  double osVersion = 0;
  std::string osLanguage, osRegion;
  std::string systemDescription;  // appended as given
  int32_t guiWidth = 0, guiHeight = 0;
  double dpiX = 0, dpiY = 0;
  bool audioOn = false;
  int32_t recorders = 0;
  std::string audioDevice;
  std::vector<UsagePad> pads;  // one per gamepad slot
};

// Starts an asynchronous GET of the address; the reply is ignored.
using UsageHttpGetFn = void (*)(const std::string& url);
// How the game step's ping is sent: the HTTP facility's GET, set by the wiring.
extern UsageHttpGetFn g_UsageHttpGet;

// Reads the block as the header holds it: the enable word, then the game identifier 4 bytes after it.
UsageBlock UsageBlock_Read(const uint8_t* raw);

std::string UrlPercentEncode(const std::string& text);
// "%d,0x%08x,%s": slots, the connection mask and the "(buttons,axes)," list of connected pads.
std::string UsagePing_Pads(const std::vector<UsagePad>& pads);
std::string UsagePing_Text(const UsagePingInfo& info, const UsageBlock& block);
// The query of a ping text: zlib (level 9, with the terminator), Base64, percent-encoding, and the four
// validation digits taken at 2 * r of the digest (r from 0 to 11). Empty when compression failed.
std::string UsagePing_Address(const std::string& text, int32_t r);
// Builds and sends the ping when the block is enabled; false when nothing was sent.
bool SendUsagePing(const UsageBlock* block, const UsagePingInfo& info, UsageHttpGetFn httpGet);
