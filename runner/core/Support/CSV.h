// The CSV reader behind load_csv: line fields, quoting, and filling a data-structure grid.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct RValue;


// 1 + the commas outside quoted fields; an empty or null line gives 1.
uint32_t CSV_CountFields(const char* line);
// Fills the grid row by row from the lines (null lines are empty); false when the grid
// index names no grid.
bool CSV_ParseIntoGrid(char** lines, int32_t lineCount, uint32_t width, int32_t gridIndex);
// Reads the file from the save area, else beside the game; the new grid's index or -1. A grid of
// more than 2^24 cells, or more cells than the file has bytes when that is larger, is refused
// with a message (-1): a text whose lines are all full holds at least one byte per cell.
int32_t CSV_Load(const char* fileName);
// Stores a string value of text in cell (x, y) when the grid exists, the text is not null and
// the cell is inside the grid; otherwise nothing.
void Grid_SetTextCell(int32_t gridIndex, int32_t x, int32_t y, const char* text);
