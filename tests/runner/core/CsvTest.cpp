// Tests of CSV field counting, parsing into a grid and load_csv's file handling.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/CSV.h"
#include "platform/sys/LoadSave.h"
#include "tests/platform/sys/TempDir.h"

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

// The game's folder (the current folder) and its save area, made for each test.
std::string g_GameFolder, g_SaveArea;

void Bundle(const std::string& name, const std::string& text) { WriteText(g_GameFolder + "/" + name, text); }
void Save(const std::string& name, const std::string& text) {
  zb::sys::MakeDirectories(g_SaveArea);
  WriteText(g_SaveArea + name, text);
}

class Csv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Grids.clear();
    g_NextGrid = 0;
    g_NonStringCells = 0;
    g_CoreServices.csvGrid = {NewGrid, GetSize, SetCell, DestroyGrid};
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    cwd = std::make_unique<ScopedCwd>(game.path);
    g_GameFolder = game.path;
    g_SaveArea = data.path + "/Csv/";
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("Csv");
  }
  void TearDown() override {
    g_CoreServices.csvGrid = {nullptr, nullptr, nullptr, nullptr};
    LoadSave_Reset();
    cwd.reset();
    xdg.reset();
  }
  TempDir data, game;
  std::unique_ptr<ScopedEnv> xdg;
  std::unique_ptr<ScopedCwd> cwd;
  // The cells of a loaded file, row by row.
  static std::vector<std::string> Load(const std::string& content, int32_t* w, int32_t* h) {
    Bundle("t.csv", content);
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
  Bundle("one.csv", "a,b,c");  // no line break at all
  EXPECT_EQ(CSV_Load("one.csv"), -1);
  Bundle("empty.csv", "");
  EXPECT_EQ(CSV_Load("empty.csv"), -1);
  EXPECT_EQ(CSV_Load("missing.csv"), -1);
  EXPECT_EQ(CSV_Load(nullptr), -1);
  EXPECT_TRUE(g_Grids.empty());
}

// A wide first line over many line ends asks for a grid far larger than the text: refused with a
// message naming the file and the sizes, and no grid is made.
TEST_F(Csv, AGridTheTextCannotFillIsRefused) {
  static std::string traces;
  traces.clear();
  const ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* text, int kind) {
    traces += text;
    traces += kind == 0 ? " (not fatal)\n" : " (fatal)\n";
  };
  Bundle("wide.csv", std::string(20000, ',') + std::string(20000, '\n'));
  EXPECT_EQ(CSV_Load("wide.csv"), -1);
  g_CoreServices.showErrorTrace = saved;
  EXPECT_EQ(traces,
            "load_csv - wide.csv: a grid of 20001 x 20000 cells is more than the 2560000 cells allowed; not loaded"
            " (not fatal)\n");
  EXPECT_TRUE(g_Grids.empty());
}

// The cells a file may ask for are bounded by its bytes: a full-width file, whose cells never outnumber
// its bytes, loads at any size; short lines under a wide first line load up to 64 cells a byte (never
// fewer than 65,536 nor more than 2^24 cells); a file of commas and line ends asking for more is refused.
TEST_F(Csv, CellsAreBoundedByTheBytesAFullWidthFileNeeds) {
  const ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char*, int) {};
  auto fullWidth = [](int32_t width, int32_t height, const char* end) {
    std::string line = std::string(size_t(width - 1), ',') + end, text;
    for (int32_t y = 0; y < height; ++y) text += line;
    return text;
  };
  // A first line of `width` names over `lines` lines of two fields each `fieldBytes` long.
  auto shortRows = [](int32_t width, int32_t lines, size_t fieldBytes) {
    std::string text = "c0";
    for (int32_t x = 1; x < width; ++x) text += ",c" + std::to_string(x);
    text += "\n";
    for (int32_t y = 0; y < lines; ++y) text += std::string(fieldBytes, 'a') + "," + std::string(fieldBytes, 'b') + "\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    int32_t width, height;  // 0 x 0: refused
  };
  const Case cases[] = {
      {"8 KB asking for 2^24 cells", std::string(4095, ',') + std::string(4096, '\n'), 0, 0},
      {"more cells than bytes", std::string(299, ',') + std::string(300, '\n'), 0, 0},
      {"full width past the floor", fullWidth(400, 400, "\n"), 400, 400},
      {"full width with CR LF", fullWidth(300, 300, "\r\n"), 300, 300},
      {"short lines under a wide first line", std::string(99, ',') + "\n" + std::string(200, '\n'), 100, 201},
      {"16 KB: 100 columns over 1,000 lines of two fields", shortRows(100, 1000, 7), 100, 1001},
      {"short lines past 2^24 cells, fewer than 64 a byte", shortRows(1000, 17000, 7), 0, 0},
  };
  for (const Case& c : cases) {
    g_Grids.clear();
    Bundle("c.csv", c.text);
    int32_t grid = CSV_Load("c.csv");
    if (c.width == 0) {
      EXPECT_EQ(grid, -1) << c.name;
      EXPECT_TRUE(g_Grids.empty()) << c.name;
      continue;
    }
    ASSERT_GE(grid, 0) << c.name;
    EXPECT_EQ(g_Grids.at(grid).width, c.width) << c.name;
    EXPECT_EQ(g_Grids.at(grid).height, c.height) << c.name;
  }
  g_Grids.clear();
  g_CoreServices.showErrorTrace = saved;
}

TEST_F(Csv, SaveAreaComesFirst) {
  Save("s.csv", "saved\n");
  Bundle("s.csv", "bundled\n");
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
  g_CoreServices.csvGrid = {nullptr, nullptr, nullptr, nullptr};
  Bundle("n.csv", "a\n");
  EXPECT_EQ(CSV_Load("n.csv"), -1);
}
