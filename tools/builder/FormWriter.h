// Writes a game model as a chunked "FORM" game-data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/GameModel.h"

namespace zbb {

// Encodes RGBA pixels as a PNG file in memory; false on failure.
bool EncodePng(const Image& img, std::vector<uint8_t>& out);

// Lays out every chunk in file order; false (with a message) when the model
// holds something the format cannot carry.
bool WriteGameData(const Game& game, std::vector<uint8_t>& out, std::string& err);

// Writes the bytes to a file (through a temporary name renamed over it).
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& err);

}  // namespace zbb
