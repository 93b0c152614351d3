// The ten-place high-score table: places 1 to 10 best first, the empty-place name and the changed mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Adds an entry below every place whose score is higher or equal; nothing when all ten are.
// Gives the place taken (1..10), or 0.
int32_t HighScore_Add(const char* name, int32_t score);
// Every place gets the empty-place name and 0; the changed mark is kept.
void HighScore_Clear();
void HighScore_Set(int32_t place, const char* name, int32_t score);
// 0 and the empty text outside 1..10.
int32_t HighScore_GetValue(int32_t place);
std::string HighScore_GetName(int32_t place);
void HighScore_SetDefaultName(const char* name);
bool HighScore_Changed();
void HighScore_SetChanged(bool changed);
// Start-up: the empty-place name is "<nobody>" again and every place is cleared.
void HighScore_InitTable();

// The table's file in the save area.
constexpr const char* kHighScoreFile = "hiscore.dat";
// The file's image: "HISC", its size, then the ten places (length, name, 0xF0 padding to 4, score).
std::vector<uint8_t> HighScore_Encode();
// Fills the table from an image; an image that is not one, or whose size field runs past the bytes
// given, changes nothing. Reading stops at the end of the bytes; places not reached keep their values.
// The changed mark is cleared either way.
void HighScore_Decode(const uint8_t* data, size_t size);
// Reads the file from the save area when it is there.
void HighScore_LoadFile();
// Writes the file into the save area when an entry was added since the last load or save.
void HighScore_SaveIfChanged();

// The high-score window does not exist on this platform.
void HighScore_Show(int32_t background);

// The rows draw_highscore draws in the box (x1, y1, x2, y2): names at x1, scores right-aligned at x2,
// one row of (y2 - y1) / 10 per place.
struct HighScoreRow {
  std::string name, score;
  int32_t nameX, scoreX, y;
};
std::vector<HighScoreRow> HighScore_Layout(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                           int32_t (*textWidth)(const char* text));
