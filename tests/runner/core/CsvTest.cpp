// Tests of CSV field counting, parsing into a grid and load_csv's file handling.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/CSV.h"

namespace {

struct FakeGrid {
  int32_t width, height;
  std::vector<std::string> cells;  // "<default>" until set
};
std::map<int32_t, FakeGrid> g_Grids;
int32_t g_NextGrid = 0;
int32_t g_NonStringCells = 0;

int32_t NewGrid(int32_t w, int32_t h) {
  g_Grids[g_NextGrid] = FakeGrid{w, h, std::vector<std::string>(size_t(w * h), "<default>")};
  return g_NextGrid++;
}
bool GetSize(int32_t i, int32_t* w, int32_t* h) {
  auto it = g_Grids.find(i);
  if (it == g_Grids.end()) return false;
  *w = it->second.width;
  *h = it->second.height;
  return true;
}
void SetCell(int32_t i, int32_t x, int32_t y, const RValue* v) {
  if (v->Kind() != VALUE_STRING) {
    ++g_NonStringCells;
    return;
  }
  FakeGrid& g = g_Grids.at(i);
  g.cells.at(size_t(g.width * y + x)) = v->str->text;
}
void DestroyGrid(int32_t i) { g_Grids.erase(i); }

std::map<std::string, std::string> g_SaveFiles, g_BundleFiles;

char* Read(const std::map<std::string, std::string>& files, const char* name, int32_t* size) {
  const std::string& s = files.at(name);
  char* block = static_cast<char*>(MemoryManager::Alloc(uint32_t(s.size() ? s.size() : 1), __FILE__, __LINE__, false));
  std::memcpy(block, s.data(), s.size());  // not terminated
  *size = int32_t(s.size());
  return block;
}
bool SaveExists(const char* n) { return g_SaveFiles.count(n) != 0; }
char* ReadSave(const char* n, int32_t* size) { return Read(g_SaveFiles, n, size); }
bool BundleExists(const char* n) { return g_BundleFiles.count(n) != 0; }
char* ReadBundle(const char* n, int32_t* size) { return Read(g_BundleFiles, n, size); }

class Csv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Grids.clear();
    g_NextGrid = 0;
    g_NonStringCells = 0;
    g_SaveFiles.clear();
    g_BundleFiles.clear();
    g_CsvGrid = {NewGrid, GetSize, SetCell, DestroyGrid};
    g_CsvFiles = {SaveExists, ReadSave, BundleExists, ReadBundle};
  }
  void TearDown() override {
    g_CsvGrid = {nullptr, nullptr, nullptr, nullptr};
    g_CsvFiles = {nullptr, nullptr, nullptr, nullptr};
  }
  // The cells of a loaded file, row by row.
  static std::vector<std::string> Load(const std::string& content, int32_t* w, int32_t* h) {
    g_BundleFiles["t.csv"] = content;
    int32_t grid = CSV_Load("t.csv");
    if (grid < 0) return {};
    const FakeGrid& g = g_Grids.at(grid);
    *w = g.width;
    *h = g.height;
    return g.cells;
  }
};

using Cells = std::vector<std::string>;

}  // namespace

TEST_F(Csv, CountFieldsFollowsQuotes) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"", 1}, {nullptr, 1}, {"a", 1}, {"a,b,c", 3}, {",", 2}, {"\"a,b\",c", 2},
      {"\"a,\"\"b\"", 1}, {"a\"b,c", 2}, {"\"unclosed,x,y", 1},
  };
  for (auto& c : cases) EXPECT_EQ(CSV_CountFields(c.first), c.second) << (c.first ? c.first : "null");
}

TEST_F(Csv, LoadsLinesIntoStringCells) {
  int32_t w = 0, h = 0;
  EXPECT_EQ(Load("x,y\n1,2\n", &w, &h), (Cells{"x", "y", "1", "2"}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(g_NonStringCells, 0);

  // Without the final line break the last line is not read.
  EXPECT_EQ(Load("x,y\r\n1,2", &w, &h), (Cells{"x", "y"}));
  EXPECT_EQ(h, 1);
}

TEST_F(Csv, QuotesEmptyCellsAndWidth) {
  int32_t w = 0, h = 0;
  // Quoted comma and doubled quote; empty cells; a field past the width is dropped;
  // a short line leaves defaults; an empty line leaves a whole row of defaults.
  Cells cells = Load("\"a,\"\"b\",,c\n1,2,3,4\n\nz\n", &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(cells, (Cells{"a,\"b", "", "c",
                          "1", "2", "3",
                          "", "<default>", "<default>",
                          "z", "<default>", "<default>"}));
}

TEST_F(Csv, QuoteRulesInsideFields) {
  int32_t w = 0, h = 0;
  // A quote inside an unquoted field waits for a second one; "" then gives one quote.
  EXPECT_EQ(Load("a\"b,a\"\"b,\"x\"\n", &w, &h), (Cells{"ab", "a\"b", "x"}));
  // An unclosed quote runs to the end of the line.
  EXPECT_EQ(Load("\"a,b\n", &w, &h), (Cells{"a,b"}));
}

TEST_F(Csv, BadInputGivesMinusOne) {
  g_BundleFiles["one.csv"] = "a,b,c";  // no line break at all
  EXPECT_EQ(CSV_Load("one.csv"), -1);
  g_BundleFiles["empty.csv"] = "";
  EXPECT_EQ(CSV_Load("empty.csv"), -1);
  EXPECT_EQ(CSV_Load("missing.csv"), -1);
  EXPECT_EQ(CSV_Load(nullptr), -1);
  EXPECT_TRUE(g_Grids.empty());
}

TEST_F(Csv, SaveAreaComesFirst) {
  g_SaveFiles["s.csv"] = "saved\n";
  g_BundleFiles["s.csv"] = "bundled\n";
  int32_t grid = CSV_Load("s.csv");
  ASSERT_GE(grid, 0);
  EXPECT_EQ(g_Grids.at(grid).cells, (Cells{"saved"}));
}

TEST_F(Csv, ParseNeedsAGridAndSetCellChecksBounds) {
  char line[] = "a,b";
  char* lines[] = {line};
  EXPECT_FALSE(CSV_ParseIntoGrid(lines, 1, 2, 7));
  int32_t grid = NewGrid(1, 1);
  Grid_SetTextCell(grid, 1, 0, "x");
  Grid_SetTextCell(grid, 0, 1, "x");
  Grid_SetTextCell(grid, -1, 0, "x");
  Grid_SetTextCell(grid, 0, 0, nullptr);
  Grid_SetTextCell(99, 0, 0, "x");
  EXPECT_EQ(g_Grids.at(grid).cells, (Cells{"<default>"}));
  Grid_SetTextCell(grid, 0, 0, "ok");
  EXPECT_EQ(g_Grids.at(grid).cells, (Cells{"ok"}));
  // Without grid services nothing is loaded.
  g_CsvGrid = {nullptr, nullptr, nullptr, nullptr};
  g_BundleFiles["n.csv"] = "a\n";
  EXPECT_EQ(CSV_Load("n.csv"), -1);
}
