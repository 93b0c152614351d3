// Grids: cell operations, clipping of regions and disks, grid-to-grid copies, aggregates, searches, sort and resize.
#include "runner/core/Code/Random.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// The helpers reach the grid through the named built-ins, except that Dump takes the two sizes
// straight from the grid object. An argument list therefore has the same order here as in a script
// call, with the grid id first.
class GridTest : public DsTest {
 protected:
  // The returned id is cut from a real to an int. Dump uses the same number as an index into
  // g_DsGrids.slots.
  int Create(int w, int h) { return int(Real("ds_grid_create", {Num(w), Num(h)})); }
  RValue Get(int g, int x, int y) { return Call("ds_grid_get", {Num(g), Num(x), Num(y)}); }
  void Set(int g, int x, int y, RValue v) { Call("ds_grid_set", {Num(g), Num(x), Num(y), v}); }
  // Rows top to bottom, cells as numbers, "|" between rows.
  std::string Dump(int g) {
    std::string out;
    // The slot is dereferenced with no null test, so the id must be that of a live grid.
    CDS_Grid* grid = g_DsGrids.slots[g];
    for (int y = 0; y < grid->height; ++y) {
      if (y) out += "|";
      for (int x = 0; x < grid->width; ++x) {
        RValue v = Get(g, x, y);
        // Numbers are cut to int, so 1.75 would print as 1; a fractional result has to be compared
        // through Real. The number 5 and the string "5" print alike.
        out += v.Kind() == VALUE_STRING ? Text(v) : std::to_string(int(v.real));
        if (x + 1 < grid->width) out += ",";
      }
    }
    return out;
  }
};

TEST_F(GridTest, NewCellsAreZeroAndBoundsAreReported) {
  int g = Create(3, 2);
  EXPECT_EQ(Dump(g), "0,0,0|0,0,0");
  EXPECT_EQ(Real("ds_grid_width", {Num(g)}), 3);
  EXPECT_EQ(Real("ds_grid_height", {Num(g)}), 2);
  // In a grid 3 wide, x = 3 is one past the last column. The read gives undefined and one console
  // line, and it raises no error, as the empty Errors() at the end shows.
  EXPECT_EQ(Get(g, 3, 0).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(console.text, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
  // Console text accumulates, and the comparisons are with the whole text, so it is emptied before
  // the next expected line.
  console.text.clear();
  Set(g, -1, 1, Num(5));
  EXPECT_EQ(console.text, "Grid 0, index out of bounds writing [-1,1] - size is [3,2]\n");
  EXPECT_EQ(Dump(g), "0,0,0|0,0,0");
  EXPECT_EQ(Errors(), "");
}

TEST_F(GridTest, SetPreAndPost) {
  int g = Create(1, 1);
  // The post form returns what the cell held before the write, 0 in a new grid. The pre form
  // returns the value just stored, so it gives 6 and not the 4 left by the first call.
  EXPECT_EQ(Real("ds_grid_set_post", {Num(g), Num(0), Num(0), Num(4)}), 0);
  EXPECT_EQ(Real("ds_grid_set_pre", {Num(g), Num(0), Num(0), Num(6)}), 6);
  EXPECT_EQ(Real("ds_grid_get", {Num(g), Num(0), Num(0)}), 6);
}

// The kinds of cell and value choose the operation: two strings are joined, two numbers are added,
// and a mixed pair replaces the cell by the value. Multiplying a string cell by a number leaves it
// as it was.
TEST_F(GridTest, AddAndMultiplyByKind) {
  struct Case {
    const char* name;
    const char* op;
    RValue cell, value;
    const char* expected;
  };
  const Case cases[] = {
      {"strings join", "ds_grid_add", Str("ab"), Str("cd"), "abcd"},
      {"string cell takes a number", "ds_grid_add", Str("ab"), Num(5), "5"},
      {"number cell takes a string", "ds_grid_add", Num(2), Str("x"), "x"},
      {"numbers add", "ds_grid_add", Num(2), Num(3), "5"},
      {"int32 adds as a number", "ds_grid_add", Num(2), RValue_Int32(3), "5"},
      {"string is not multiplied", "ds_grid_multiply", Str("ab"), Num(3), "ab"},
      {"numbers multiply", "ds_grid_multiply", Num(2), Num(3), "6"},
  };
  int g = Create(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One grid serves all the cases, so the cell is written anew each time and no result carries
    // over.
    Set(g, 0, 0, c.cell);
    Call(c.op, {Num(g), Num(0), Num(0), c.value});
    EXPECT_EQ(Dump(g), c.expected);
  }
}

TEST_F(GridTest, RegionsClipAndAcceptCornersInAnyOrder) {
  int g = Create(4, 4);
  // The corners arrive in descending order and outside the grid. Put in order and clipped, -2..5
  // becomes 0..3 on both axes, which is all 16 cells.
  Call("ds_grid_set_region", {Num(g), Num(5), Num(5), Num(-2), Num(-2), Num(1)});
  EXPECT_EQ(Dump(g), "1,1,1,1|1,1,1,1|1,1,1,1|1,1,1,1");
  // This region misses the grid altogether and must write nothing. Were its corners clamped to the
  // edge instead, cell (3,3) would turn into 7 and the sum would be 22.
  Call("ds_grid_set_region", {Num(g), Num(10), Num(10), Num(12), Num(12), Num(7)});
  EXPECT_EQ(Real("ds_grid_get_sum", {Num(g), Num(0), Num(0), Num(3), Num(3)}), 16);
  // Only x is descending here, so each axis has to be ordered by itself. The four middle cells go
  // from 1 to 3, then column 0 is multiplied by 5.
  Call("ds_grid_add_region", {Num(g), Num(2), Num(1), Num(1), Num(2), Num(2)});
  Call("ds_grid_multiply_region", {Num(g), Num(0), Num(0), Num(0), Num(3), Num(5)});
  EXPECT_EQ(Dump(g), "5,1,1,1|5,3,3,1|5,3,3,1|5,1,1,1");
}

TEST_F(GridTest, DiskIncludesItsEdge) {
  int g = Create(4, 4);
  // The centre lies between cells. Cell (1,1) is about 0.71 away and inside, while (0,1) is about
  // 1.58 away and outside, which leaves the middle 2x2 block.
  Call("ds_grid_set_disk", {Num(g), Num(1.5), Num(1.5), Num(1), Num(1)});
  EXPECT_EQ(Dump(g), "0,0,0,0|0,1,1,0|0,1,1,0|0,0,0,0");
  // Cells (1,0) and (0,1) are exactly 1 from the centre and are included; (1,1), at about 1.41,
  // keeps its 1.
  Call("ds_grid_add_disk", {Num(g), Num(0), Num(0), Num(1), Num(2)});
  EXPECT_EQ(Dump(g), "2,2,0,0|2,1,1,0|0,1,1,0|0,0,0,0");
  // A radius of 0 covers just the centre cell, which holds 0 and stays 0. The disk at 100,100
  // reaches no cell, so neither call alters the sums below.
  Call("ds_grid_multiply_disk", {Num(g), Num(3), Num(3), Num(0), Num(9)});
  Call("ds_grid_set_disk", {Num(g), Num(100), Num(100), Num(2), Num(9)});
  // The centre cell gives 1 and its four neighbours 2, 2, 1 and 1, so the sum is 7.
  EXPECT_EQ(Real("ds_grid_get_disk_sum", {Num(g), Num(1), Num(1), Num(1)}), 7);
  // All four cells of the top left block are about 0.71 away: (2 + 2 + 2 + 1) / 4 = 1.75.
  EXPECT_EQ(Real("ds_grid_get_disk_mean", {Num(g), Num(0.5), Num(0.5), Num(0.75)}), 1.75);
}

TEST_F(GridTest, GridRegionCopiesSafelyOntoItself) {
  int g = Create(4, 1);
  for (int x = 0; x < 4; ++x) Set(g, x, 0, Num(x + 1));
  // Source 0..2 goes to 1..3 of the same grid. Copying in place from left to right would read
  // cells already overwritten and give 1,1,1,1.
  Call("ds_grid_set_grid_region", {Num(g), Num(g), Num(0), Num(0), Num(2), Num(0), Num(1), Num(0)});
  EXPECT_EQ(Dump(g), "1,1,2,3");
  // Now the overlap runs the other way, so copying in place from right to left would fail as well:
  // it would spread the 3 over the whole row.
  Call("ds_grid_set_grid_region", {Num(g), Num(g), Num(1), Num(0), Num(3), Num(0), Num(0), Num(0)});
  EXPECT_EQ(Dump(g), "1,2,3,3");
  // Source 0..1 aimed at x = -1 leaves one cell to add: source x = 1, holding 2, goes onto cell 0,
  // holding 1.
  Call("ds_grid_add_grid_region", {Num(g), Num(g), Num(0), Num(0), Num(1), Num(0), Num(-1), Num(0)});
  EXPECT_EQ(Dump(g), "3,2,3,3");  // a negative target moves the source start
}

TEST_F(GridTest, GridRegionClipsToTheDestination) {
  int src = Create(3, 5);
  int dst = Create(60, 10);
  Call("ds_grid_set_region", {Num(src), Num(0), Num(0), Num(2), Num(4), Num(1)});
  // The target columns 50..52 lie beyond the source's width of 3 but inside the destination's 60,
  // so clipping the target against the source would lose the row.
  Call("ds_grid_set_grid_region", {Num(dst), Num(src), Num(0), Num(0), Num(2), Num(0), Num(50), Num(0)});
  EXPECT_EQ(Real("ds_grid_get_sum", {Num(dst), Num(0), Num(0), Num(59), Num(9)}), 3);
  EXPECT_EQ(Real("ds_grid_get_sum", {Num(dst), Num(50), Num(0), Num(52), Num(0)}), 3);
  // Of the 3x5 block only columns 58..59 and rows 8..9 fit, so four ones join the three already
  // there.
  Call("ds_grid_set_grid_region", {Num(dst), Num(src), Num(0), Num(0), Num(2), Num(4), Num(58), Num(8)});
  EXPECT_EQ(Real("ds_grid_get_sum", {Num(dst), Num(0), Num(0), Num(59), Num(9)}), 7);
  // Only src and dst exist, so 9 names no grid and the call reports the missing one.
  Call("ds_grid_set_grid_region", {Num(dst), Num(9), Num(0), Num(0), Num(2), Num(4), Num(0), Num(0)});
  EXPECT_EQ(Errors(), kMissing);
}

TEST_F(GridTest, AggregatesByKind) {
  int g = Create(3, 1);
  Set(g, 0, 0, Num(1));
  Set(g, 1, 0, Num(2));
  Set(g, 2, 0, Str("7"));
  // The mean leaves the string out of both the total and the count: (1 + 2) / 2. The sum does take
  // "7" as a number, hence 10.
  EXPECT_EQ(Real("ds_grid_get_mean", {Num(g), Num(0), Num(0), Num(2), Num(0)}), 1.5);
  EXPECT_EQ(Real("ds_grid_get_sum", {Num(g), Num(0), Num(0), Num(2), Num(0)}), 10);
  // With no cell in the region the mean is 0, with no division by a zero count, while the maximum
  // has no value to give and is undefined.
  EXPECT_EQ(Real("ds_grid_get_mean", {Num(g), Num(5), Num(5), Num(6), Num(6)}), 0);
  EXPECT_EQ(Call("ds_grid_get_max", {Num(g), Num(5), Num(5), Num(6), Num(6)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(GridTest, MaxAndMinWarnOfMixedKindsWhileChecking) {
  int g = Create(3, 1);
  // The kind changes twice along this row, yet the exact comparisons below allow one warning per
  // call.
  Set(g, 0, 0, Num(3));
  Set(g, 1, 0, Str("z"));
  Set(g, 2, 0, Num(3));
  EXPECT_EQ(Text(Call("ds_grid_get_max", {Num(g), Num(0), Num(0), Num(2), Num(0)})), "z");
  EXPECT_EQ(console.text, "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
  console.text.clear();
  EXPECT_EQ(Real("ds_grid_get_min", {Num(g), Num(0), Num(0), Num(2), Num(0)}), 3);
  EXPECT_EQ(console.text, "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n");
  console.text.clear();
  // Radius 1 around (1,0) takes in all three cells, so the mix is seen again. The warning carries
  // the name of the built-in that was called.
  Call("ds_grid_get_disk_min", {Num(g), Num(1), Num(0), Num(1)});
  EXPECT_EQ(console.text, "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
  console.text.clear();
  // The same mixed row gives no text once the debug checks are off.
  g_DsDebugChecks = false;
  Call("ds_grid_get_max", {Num(g), Num(0), Num(0), Num(2), Num(0)});
  EXPECT_EQ(console.text, "");
}

TEST_F(GridTest, SearchesVisitColumnByColumn) {
  int g = Create(3, 2);
  Set(g, 2, 0, Num(8));
  Set(g, 0, 1, Num(8));
  // The value 8 is at (2,0) and at (0,1). Going down column 0 first finds (0,1); a search row by
  // row would have met (2,0) first and returned 2.
  EXPECT_EQ(Real("ds_grid_value_x", {Num(g), Num(0), Num(0), Num(2), Num(1), Num(8)}), 0);
  EXPECT_EQ(Real("ds_grid_value_y", {Num(g), Num(0), Num(0), Num(2), Num(1), Num(8)}), 1);
  EXPECT_EQ(Real("ds_grid_value_exists", {Num(g), Num(1), Num(0), Num(2), Num(0), Num(8)}), 1);
  // A miss gives -1, since 0 is a valid column; the exists form gives 0.
  EXPECT_EQ(Real("ds_grid_value_x", {Num(g), Num(0), Num(0), Num(2), Num(1), Num(9)}), -1);
  EXPECT_EQ(Real("ds_grid_value_exists", {Num(g), Num(0), Num(0), Num(2), Num(1), Num(9)}), 0);
  EXPECT_EQ(Real("ds_grid_value_disk_x", {Num(g), Num(2), Num(0), Num(1), Num(8)}), 2);
  EXPECT_EQ(Real("ds_grid_value_disk_y", {Num(g), Num(0), Num(0), Num(1), Num(8)}), 1);
  // A radius of 0.5 covers only the cell (1,1), which holds 0.
  EXPECT_EQ(Real("ds_grid_value_disk_exists", {Num(g), Num(1), Num(1), Num(0.5), Num(8)}), 0);
}

TEST_F(GridTest, SortMovesWholeRows) {
  int g = Create(2, 3);
  const double column0[] = {3, 1, 2};
  for (int y = 0; y < 3; ++y) {
    Set(g, 0, y, Num(column0[y]));
    // The second column is ten times the first, so a row torn apart by the sort would show in the
    // dump.
    Set(g, 1, y, Num(10 * column0[y]));
  }
  // The arguments after the grid are the key column and the direction: 1 ascending, 0 descending.
  Call("ds_grid_sort", {Num(g), Num(0), Num(1)});
  EXPECT_EQ(Dump(g), "1,10|2,20|3,30");
  Call("ds_grid_sort", {Num(g), Num(1), Num(0)});
  EXPECT_EQ(Dump(g), "3,30|2,20|1,10");
  // Column 2 is outside a grid 2 wide, so the order must stay as it was.
  Call("ds_grid_sort", {Num(g), Num(2), Num(1)});
  EXPECT_EQ(Dump(g), "3,30|2,20|1,10");
}

TEST_F(GridTest, ResizeKeepsTheOverlap) {
  int g = Create(2, 2);
  Call("ds_grid_clear", {Num(g), Num(4)});
  // Shrinking to 1x1 drops three of the fours. Growing back gives new zero cells, not the old
  // values, so only (0,0) is still 4.
  Call("ds_grid_resize", {Num(g), Num(1), Num(1)});
  Call("ds_grid_resize", {Num(g), Num(2), Num(2)});
  EXPECT_EQ(Dump(g), "4,0|0,0");
  // A negative width is taken as 0.
  Call("ds_grid_resize", {Num(g), Num(-3), Num(2)});
  EXPECT_EQ(Real("ds_grid_width", {Num(g)}), 0);
}

TEST_F(GridTest, EmptyGridsKeepTheirSizes) {
  struct Case { int w, h, width, height; };
  // Each size is raised to 0 by itself: -2 by 4 becomes 0 by 4, not 0 by 0.
  const Case cases[] = {{0, 5, 0, 5}, {3, 0, 3, 0}, {-2, 4, 0, 4}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    int g = Create(c.w, c.h);
    EXPECT_EQ(Real("ds_grid_width", {Num(g)}), c.width) << c.w << " " << c.h;
    EXPECT_EQ(Real("ds_grid_height", {Num(g)}), c.height) << c.w << " " << c.h;
    // Nothing touches a cell of an empty grid.
    Call("ds_grid_set_region", {Num(g), Num(0), Num(0), Num(9), Num(9), Num(1)});
    Call("ds_grid_add_disk", {Num(g), Num(1), Num(1), Num(3), Num(1)});
    Call("ds_grid_shuffle", {Num(g)});
    Call("ds_grid_sort", {Num(g), Num(0), Num(1)});
    EXPECT_EQ(Real("ds_grid_get_sum", {Num(g), Num(0), Num(0), Num(9), Num(9)}), 0);
    // Its text keeps the sizes too.
    int copy = Create(1, 1);
    // The copy starts as 1x1, so a height equal to the expected one can only have come from the
    // written text.
    Call("ds_grid_read", {Num(copy), Str(Text(Call("ds_grid_write", {Num(g)})).c_str())});
    EXPECT_EQ(Real("ds_grid_height", {Num(copy)}), c.height) << c.w << " " << c.h;
  }
  int g = Create(0, 2);
  // A grid without columns can still grow, and its new cells are zero.
  Call("ds_grid_resize", {Num(g), Num(2), Num(2)});
  EXPECT_EQ(Dump(g), "0,0|0,0");
}

TEST_F(GridTest, ShuffleDrawsFourNumbersPerStep) {
  int g = Create(1, 1);
  Set(g, 0, 0, Num(5));
  Random_SetSeed(9);
  Call("ds_grid_shuffle", {Num(g)});
  // This draw has to come straight after the shuffle, because it shows how far the generator
  // moved. With the same seed, 32 draws must lead to the same next number, so even a single cell
  // costs 32.
  uint32_t after = Random_Next();
  Random_SetSeed(9);
  for (int i = 0; i < 32; ++i) Random_Next();
  EXPECT_EQ(after, Random_Next());
  EXPECT_EQ(Dump(g), "5");
}

TEST_F(GridTest, CopyAndDestroy) {
  int a = Create(2, 1);
  int b = Create(5, 5);
  Set(a, 1, 0, Str("s"));
  Call("ds_grid_copy", {Num(b), Num(a)});
  // Copying a grid onto itself must not empty it, as clearing the target before reading the source
  // would.
  Call("ds_grid_copy", {Num(b), Num(b)});
  EXPECT_EQ(Dump(b), "0,s");
  Call("ds_grid_destroy", {Num(a)});
  EXPECT_EQ(Real("ds_exists", {Num(a), Num(DS_KIND_GRID)}), 0);
  // The freed slot is used again by the next create, so an id kept after a destroy can come to
  // name a different grid.
  EXPECT_EQ(Create(1, 1), a);
}

TEST_F(GridTest, BareAccessorsSkipTheChecks) {
  int g = Create(1, 1);
  // The choice of accessors holds until it is changed again, so the test itself selects the
  // checked ones before its last read.
  DsGrid_SelectAccessors(false);
  Set(g, 4, 4, Num(1));
  // No grid has id 7. This write and the one outside the grid are dropped without a message, and
  // reads outside still give undefined.
  Set(7, 0, 0, Num(1));
  EXPECT_EQ(Get(g, 4, 4).Kind(), VALUE_UNDEFINED);
  Set(g, 0, 0, Num(3));
  EXPECT_EQ(Get(g, 0, 0).real, 3);
  DsGrid_SelectAccessors(true);
  EXPECT_EQ(console.text, "");
  EXPECT_EQ(Errors(), "");
  Get(g, 4, 4);
  EXPECT_NE(console.text, "");
}

}  // namespace
