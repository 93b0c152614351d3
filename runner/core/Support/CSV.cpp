// CSV field counting and parsing into a grid, and the load_csv file reading.
#include "runner/core/Support/CSV.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"


namespace {

// The quote rules of a line, one character at a time.
struct CsvScanner {
  bool atFieldStart = true;
  bool inQuotes = false;
  bool quotePending = false;

  enum Action { WRITE, WRITE_QUOTE, END_FIELD, NOTHING };

  Action Step(const char* p) {
    const char c = *p;
    if (c == ',' && !inQuotes) {
      atFieldStart = true;
      return END_FIELD;
    }
    if (c == '"') {
      Action a = NOTHING;
      if (inQuotes && (p[1] == ',' || p[1] == 0)) {
        inQuotes = false;
      } else if (atFieldStart) {
        inQuotes = true;
      } else if (quotePending) {
        quotePending = false;
        a = WRITE_QUOTE;
      } else {
        quotePending = true;
      }
      atFieldStart = false;
      return a;
    }
    atFieldStart = false;
    return WRITE;
  }
};

// The most cells a text of that many bytes may ask for; the grid costs 16 bytes a cell. A full-width
// file has no more cells than bytes (each cell ends in a separator or a line end), so it loads at any
// size. Short lines under a wide first line leave cells that no byte pays for: up to 64 cells a byte
// (a grid of 1 KiB a byte of file), at least 65,536 and at most 2^24 (256 MiB), which every file such
// tools write stays far inside, while a few kilobytes of commas and line ends cannot ask for hundreds
// of megabytes.
uint64_t CellLimit(uint64_t textBytes) {
  constexpr uint64_t kCellsPerByte = 64;
  constexpr uint64_t kFloor = uint64_t(1) << 16;
  constexpr uint64_t kCeiling = uint64_t(1) << 24;
  const uint64_t sparse = std::clamp(textBytes * kCellsPerByte, kFloor, kCeiling);
  return std::max(textBytes, sparse);
}

bool GridSize(int32_t index, int32_t* width, int32_t* height) {
  return g_CoreServices.csvGrid.getSize != nullptr && g_CoreServices.csvGrid.getSize(index, width, height);
}

}  // namespace

void Grid_SetTextCell(int32_t gridIndex, int32_t x, int32_t y, const char* text) {
  int32_t width = 0, height = 0;
  if (text == nullptr || !GridSize(gridIndex, &width, &height)) return;
  if (x < 0 || x >= width || y < 0 || y >= height || g_CoreServices.csvGrid.setCell == nullptr) return;
  RValue v;
  RValue::InitString(&v, text);
  g_CoreServices.csvGrid.setCell(gridIndex, x, y, &v);
  RValue_Clear(&v);
}

uint32_t CSV_CountFields(const char* line) {
  uint32_t n = 1;
  if (line == nullptr) return n;
  CsvScanner scan;
  for (const char* p = line; *p; ++p)
    if (scan.Step(p) == CsvScanner::END_FIELD) ++n;
  return n;
}

bool CSV_ParseIntoGrid(char** lines, int32_t lineCount, uint32_t /*width*/, int32_t gridIndex) {
  int32_t gridWidth = 0, gridHeight = 0;
  if (!GridSize(gridIndex, &gridWidth, &gridHeight)) return false;
  for (int32_t y = 0; y < lineCount; ++y) {
    const char* line = (lines != nullptr && lines[y] != nullptr) ? lines[y] : "";
    const size_t length = std::strlen(line);
    char* field = static_cast<char*>(MemoryManager::Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
    size_t out = 0;
    int32_t x = 0;
    CsvScanner scan;
    for (const char* p = line; *p; ++p) {
      switch (scan.Step(p)) {
        case CsvScanner::END_FIELD:
          field[out] = 0;
          Grid_SetTextCell(gridIndex, x++, y, field);
          out = 0;
          break;
        case CsvScanner::WRITE: field[out++] = *p; break;
        case CsvScanner::WRITE_QUOTE: field[out++] = '"'; break;
        case CsvScanner::NOTHING: break;
      }
    }
    field[out] = 0;
    Grid_SetTextCell(gridIndex, x, y, field);
    MemoryManager::Free(field);
  }
  return true;
}

int32_t CSV_Load(const char* fileName) {
  if (fileName == nullptr) return -1;
  std::vector<uint8_t> file;
  bool read = false;
  if (LoadSave_SaveFileExists(fileName)) read = LoadSave_ReadSaveFile(fileName, file);
  else if (LoadSave_BundleFileExists(fileName)) read = LoadSave_ReadBundleFile(fileName, file);
  if (!read || file.size() > 0x7FFFFFFEu) return -1;
  // The file's bytes become a terminated text.
  char* text = static_cast<char*>(MemoryManager::Alloc(uint32_t(file.size()) + 1, __FILE__, __LINE__, false));
  if (!file.empty()) std::memcpy(text, file.data(), file.size());
  text[file.size()] = 0;

  const uint32_t lineCount = String_CountLineBreaks(text);
  char** lines = String_SplitLines(text, lineCount);
  if (lines == nullptr && lineCount > 0 && g_CoreServices.showErrorTrace) {
    char message[1024];
    std::snprintf(message, sizeof message, "load_csv - %s: %" PRIu32 " lines are more than can be held; not loaded",
                  fileName, lineCount);
    g_CoreServices.showErrorTrace(message, 0);
  }
  if (lines == nullptr || g_CoreServices.csvGrid.newGrid == nullptr) {
    MemoryManager::Free(lines);
    MemoryManager::Free(text);
    return -1;
  }
  const uint32_t width = CSV_CountFields(lines[0]);
  // A wide first line over many empty lines would ask for far more memory than the file holds.
  const uint64_t limit = CellLimit(file.size());
  if (uint64_t(width) * lineCount > limit) {
    char message[1024];
    std::snprintf(message, sizeof message,
                  "load_csv - %s: a grid of %" PRIu32 " x %" PRIu32 " cells is more than the %" PRIu64
                  " cells allowed; not loaded",
                  fileName, width, lineCount, limit);
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(message, 0);
    MemoryManager::Free(lines);
    MemoryManager::Free(text);
    return -1;
  }
  const int32_t grid = g_CoreServices.csvGrid.newGrid(int32_t(width), int32_t(lineCount));
  const bool ok = CSV_ParseIntoGrid(lines, int32_t(lineCount), width, grid);
  MemoryManager::Free(lines);
  MemoryManager::Free(text);
  if (!ok) {
    if (g_CoreServices.csvGrid.destroyGrid && grid >= 0) g_CoreServices.csvGrid.destroyGrid(grid);
    return -1;
  }
  return grid;
}
