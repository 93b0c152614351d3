// The CSV reader behind load_csv: line fields, quoting, and filling a data-structure grid.
#pragma once

#include <cstdint>

struct RValue;

// The grid services of the data structures, installed by their owner. Null members: no grids.
struct CsvGridHooks {
  // A cleared width x height grid in a free slot; its index (DsGrid_New).
  int32_t (*newGrid)(int32_t width, int32_t height);
  // The grid's size; false when the index names no grid.
  bool (*getSize)(int32_t index, int32_t* width, int32_t* height);
  // Stores a value in cell (x, y), keeping its own reference (CDS_Grid::SetCell).
  void (*setCell)(int32_t index, int32_t x, int32_t y, const RValue* value);
  // Releases the grid's cells, frees it and clears its slot.
  void (*destroyGrid)(int32_t index);
};
extern CsvGridHooks g_CsvGrid;

// 1 + the commas outside quoted fields; an empty or null line gives 1.
uint32_t CSV_CountFields(const char* line);
// Fills the grid row by row from the lines (null lines are empty); false when the grid
// index names no grid.
bool CSV_ParseIntoGrid(char** lines, int32_t lineCount, uint32_t width, int32_t gridIndex);
// Reads the file from the save area, else beside the game; the new grid's index or -1.
int32_t CSV_Load(const char* fileName);
// Stores a string value of text in cell (x, y) when the grid exists, the text is not null and
// the cell is inside the grid; otherwise nothing.
void Grid_SetTextCell(int32_t gridIndex, int32_t x, int32_t y, const char* text);
