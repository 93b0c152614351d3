// Motion planning grids: slots, cells, rectangles, instances, breadth-first routes into paths.
#include "WorldFixture.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/assets/Path_Main.h"

using namespace roomtest;
using namespace worldtest;

namespace {

class GridTest : public WorldFixture {
 protected:
  int32_t path = -1;
  double grid = -1;
  void SetUp() override {
    WorldFixture::SetUp();
    // Routes are written into an existing path, so one is made for each test along with the grid.
    path = Path_New();
    grid = Num("mp_grid_create", {R(0), R(0), R(10), R(10), R(16), R(16)});  // 160 x 160
  }
  // Grids and paths live in global tables. Emptying them lets the next test's grid take slot 0
  // again, which SlotsAreReused checks.
  void TearDown() override {
    Grid_FreeAll();
    Path_FreeTable();
    WorldFixture::TearDown();
  }
  // Answers -1 for a blocked cell and 0 for a free one.
  double Cell(int c, int r) { return Num("mp_grid_get_cell", {R(grid), R(c), R(r)}); }
  // Takes room positions in pixels, not cells. Answers 1 when a route was written into the path
  // and 0 when there is none.
  double Route(double xs, double ys, double xg, double yg, bool diag) {
    return Num("mp_grid_path", {R(grid), R(path), R(xs), R(ys), R(xg), R(yg), R(diag)});
  }
};

TEST_F(GridTest, SlotsAreReused) {
  double b = Num("mp_grid_create", {R(0), R(0), R(2), R(2), R(8), R(8)});
  double c = Num("mp_grid_create", {R(0), R(0), R(2), R(2), R(8), R(8)});
  EXPECT_EQ(grid, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  // Frees the middle slot while 0 and 2 are in use, so the next grid has to take 1 and not 3.
  Call("mp_grid_destroy", {R(b)});
  EXPECT_EQ(Num("mp_grid_create", {R(0), R(0), R(2), R(2), R(8), R(8)}), 1);
  EXPECT_EQ(Num("mp_grid_get_cell", {R(7), R(0), R(0)}), -1);  // no such grid
}

TEST_F(GridTest, CellsAndRectangles) {
  Call("mp_grid_add_cell", {R(grid), R(3), R(4)});
  EXPECT_EQ(Cell(3, 4), -1);
  // The same answer as for a blocked cell, so -1 alone doesn't tell the two apart.
  EXPECT_EQ(Cell(10, 0), -1);  // outside
  Call("mp_grid_clear_cell", {R(grid), R(3), R(4)});
  EXPECT_EQ(Cell(3, 4), 0);
  // The x corners come in reverse order and are sorted. Pixels -30..20 and -40..17 are then
  // clipped to the grid, which leaves columns 0..1 and rows 0..1, since 20 / 16 and 17 / 16 both
  // fall in cell 1.
  Call("mp_grid_add_rectangle", {R(grid), R(20), R(-40), R(-30), R(17)});  // partly left of and above the grid
  EXPECT_EQ(Cell(0, 0), -1);
  EXPECT_EQ(Cell(1, 1), -1);
  EXPECT_EQ(Cell(2, 0), 0);
  EXPECT_EQ(Cell(0, 2), 0);
  // Both ends are included: pixel 16 is the first of column 1, so columns 0 and 1 are cleared, in
  // row 0 only.
  Call("mp_grid_clear_rectangle", {R(grid), R(0), R(0), R(16), R(0)});
  EXPECT_EQ(Cell(0, 0), 0);
  EXPECT_EQ(Cell(1, 0), 0);
  EXPECT_EQ(Cell(1, 1), -1);
  Call("mp_grid_clear_all", {R(grid)});
  EXPECT_EQ(Cell(1, 1), 0);
}

TEST_F(GridTest, InstancesBlockTheirCellsPreciseOrNot) {
  ObjectRecord* solid = AddObject(0);
  ObjectRecord* ghost = AddObject(1);  // precise: only its left 8 columns
  Place(solid->index, 40, 40);         // box 40..55: columns 2..3, rows 2..3
  Place(ghost->index, 104, 8);         // box 104..119: columns 6..7, rows 0..1; mask 104..111: column 6 only
  // The last argument chooses between the bounding box (0) and the precise mask (1).
  Call("mp_grid_add_instances", {R(grid), R(solid->index), R(0)});
  EXPECT_EQ(Cell(2, 2), -1);
  EXPECT_EQ(Cell(3, 3), -1);
  EXPECT_EQ(Cell(4, 3), 0);
  Call("mp_grid_add_instances", {R(grid), R(ghost->index), R(1)});
  EXPECT_EQ(Cell(6, 0), -1);
  EXPECT_EQ(Cell(7, 0), 0);
  // The same instance now blocks by its box, which reaches into column 7.
  Call("mp_grid_add_instances", {R(grid), R(ghost->index), R(0)});
  EXPECT_EQ(Cell(7, 0), -1);
}

TEST_F(GridTest, RoutesGoAroundAWallAndLeaveNoDistances) {
  Call("mp_grid_add_rectangle", {R(grid), R(64), R(0), R(79), R(127)});  // column 4, rows 0..7
  ASSERT_EQ(Route(8, 8, 152, 8, false), 1);
  CPath* p = Path_Data(path);
  ASSERT_GE(p->GetNumber(), 3);
  EXPECT_EQ(p->GetPoint(0).x, 8);
  EXPECT_EQ(p->GetPoint(p->GetNumber() - 1).x, 152);
  bool wentBelow = false;
  // The wall ends at pixel 127, so a crossing has to use rows 8 or 9, where y is at least 128.
  for (int i = 0; i < p->GetNumber(); ++i) wentBelow |= p->GetPoint(i).y >= 128;
  EXPECT_TRUE(wentBelow);
  // The search numbers cells in the grid itself. A positive value left behind would be a distance
  // that was not cleared.
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) EXPECT_LE(Cell(c, r), 0) << c << "," << r;
  // Kept before the second route, which overwrites the same path.
  int orthogonal = p->GetNumber();
  ASSERT_EQ(Route(8, 8, 152, 8, true), 1);
  EXPECT_LT(p->GetNumber(), orthogonal);  // diagonal moves shorten it
}

TEST_F(GridTest, DiagonalsNeedBothSidesOpen) {
  Call("mp_grid_add_cell", {R(grid), R(1), R(0)});
  Call("mp_grid_add_cell", {R(grid), R(0), R(1)});
  // The route is from cell 0,0 to 1,1. With 1,0 and 0,1 both blocked, only the diagonal step is
  // left, and it is refused.
  EXPECT_EQ(Route(8, 8, 24, 24, true), 0);  // the corner between two blocks is shut
}

// Searches number cells in 32 bits: a grid of more cells than that is refused with a message, and
// no grid is made. Room positions of far cells are worked out in 64 bits.
TEST_F(GridTest, SizesPastThirtyTwoBitCellNumbersAreRefused) {
  // 46341 is the smallest square that fails: 46341 x 46341 is 2147488281, while 46340 x 46340 is
  // 2147395600 and would fit. 65536 x 65536 is 2 to the 32nd, which would wrap to 0 in 32 bits and
  // pass a careless check.
  struct Case {
    double columns, rows;
    const char* trace;
  } cases[] = {
      {65536, 65536, "mp_grid_create :: 65536 x 65536 cells is more than a grid can hold (2147483647)"},
      {46341, 46341, "mp_grid_create :: 46341 x 46341 cells is more than a grid can hold (2147483647)"},
      {2147483647, 2, "mp_grid_create :: 2147483647 x 2 cells is more than a grid can hold (2147483647)"},
  };
  for (auto& c : cases) {
    Traces().clear();
    EXPECT_EQ(Num("mp_grid_create", {R(0), R(0), R(c.columns), R(c.rows), R(1), R(1)}), -1) << c.trace;
    EXPECT_EQ(Traces(), std::vector<std::string>{c.trace});
  }
  // Three cells 1e9 pixels wide from x = -2e9: the grid's width, 3e9, is past 32 bits.
  double wide = Num("mp_grid_create", {R(-2e9), R(0), R(3), R(1), R(1e9), R(16)});
  // The refused grids took no slots, so this one comes right after the fixture's slot 0.
  ASSERT_EQ(wide, 1);
  // The offset from the left edge is 2999999999, too large for a signed 32-bit number. Divided by
  // 1e9 it gives column 2.
  Call("mp_grid_add_rectangle", {R(wide), R(999999999), R(0), R(999999999), R(0)});
  EXPECT_EQ(Num("mp_grid_get_cell", {R(wide), R(2), R(0)}), -1);
  EXPECT_EQ(Num("mp_grid_get_cell", {R(wide), R(1), R(0)}), 0);
  Call("mp_grid_clear_all", {R(wide)});
  ASSERT_EQ(Num("mp_grid_path", {R(wide), R(path), R(-2e9 + 5), R(3), R(999999999), R(3), R(0)}), 1);
  CPath* p = Path_Data(path);
  // The start in column 0, the centre of column 1 and the goal in column 2. The ends keep the
  // exact positions asked for.
  ASSERT_EQ(p->GetNumber(), 3);
  EXPECT_EQ(p->GetPoint(1).x, -5e8f);  // the centre of the middle cell
  EXPECT_EQ(p->GetPoint(2).x, 999999999.0f);
  // The one trace is from the last refused size, as each pass of the loop clears the list first.
  // The wide grid added none.
  EXPECT_EQ(Traces().size(), 1u);
}

TEST_F(GridTest, SameCellBlockedGoalAndMissingPath) {
  // Both positions lie in cell 0,0, which covers pixels 0..15, so the path holds just the two
  // ends.
  ASSERT_EQ(Route(3, 3, 12, 12, false), 1);
  CPath* p = Path_Data(path);
  EXPECT_EQ(p->GetNumber(), 2);
  EXPECT_EQ(p->GetPoint(0).x, 3);
  EXPECT_EQ(p->GetPoint(1).x, 12);
  Call("mp_grid_add_cell", {R(grid), R(9), R(9)});
  // 150 / 16 falls in cell 9, the one just blocked.
  EXPECT_EQ(Route(3, 3, 150, 150, false), 0);
  EXPECT_EQ(p->GetNumber(), 2);  // untouched
  EXPECT_EQ(Route(3, 3, 170, 3, false), 0);  // outside
  // A missing path leaves the result undefined and writes a trace, unlike a route that can't be
  // found, which answers 0.
  RValue r = Call("mp_grid_path", {R(grid), R(42), R(3), R(3), R(12), R(12), R(0)});
  EXPECT_EQ(r.Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(Traces(), std::vector<std::string>{"Trying to assign to a non-existing path."});
}

}  // namespace

namespace {

TEST_F(GridTest, CellsCopyIntoADsGridOfTheSameSize) {
  Call("mp_grid_add_cell", {R(grid), R(3), R(4)});
  int32_t ds = DsGrid_New(10, 10);
  Call("mp_grid_to_ds_grid", {R(grid), R(ds)});
  EXPECT_TRUE(Traces().empty());
  int32_t count = 0;
  CDS_Grid* copy = DsGrid_GetTable(&count)[ds];
  EXPECT_EQ(copy->Cell(3, 4)->real, -1);
  EXPECT_EQ(copy->Cell(4, 3)->real, 0);
  // A grid of another size, or none, is reported and nothing is copied.
  int32_t small = DsGrid_New(2, 2);
  // Two failures with separate messages: a 2 x 2 target for a 10 x 10 grid, then an id with no ds
  // grid behind it.
  Call("mp_grid_to_ds_grid", {R(grid), R(small)});
  Call("mp_grid_to_ds_grid", {R(grid), R(999)});
  EXPECT_EQ(Traces(), (std::vector<std::string>{"Error, grid sizes do not match (mp_grid_to_ds_grid) ",
                                                "Invalid source or destination grid"}));
  // GridTest's TearDown names only motion grids and paths, so the ds grids are freed here.
  DataStructures_FreeAll();
}

}  // namespace
