// Motion planning grids: a lattice of free and blocked cells over the room and breadth-first routes through it.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "runner/assets/Object_Lists.h"
#include "runner/assets/Path_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/graphics/Graphics_Draw.h"

using namespace world;

// One grid: cells stored column by column; 0 free, -1 blocked, a search's distance + 1 while it runs.
class CGrid {
 public:
  // The counts must not be negative, as they are cast to size_t for the cell array; Grid_Create
  // clamps them first. Cell sizes are stored unchecked, so the built-ins test them before any
  // division.
  CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
      : left(left), top(top), cellWidth(cellWidth), cellHeight(cellHeight), columns(columns), rows(rows),
        cells(size_t(columns) * size_t(rows), 0) {}
  virtual ~CGrid() = default;

  bool Inside(int32_t c, int32_t r) const { return c >= 0 && c < columns && r >= 0 && r < rows; }
  // Does no bounds check, so callers test with Inside or stay within clamped ranges. With 3 rows,
  // cell (2,1) is element 2 * 3 + 1 = 7.
  int32_t& At(int32_t c, int32_t r) { return cells[size_t(c) * size_t(rows) + size_t(r)]; }
  void ClearAll() { std::fill(cells.begin(), cells.end(), 0); }
  void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
  void AddInstance(CInstance* inst, bool precise);
  bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
  void Draw();

  int32_t left, top, cellWidth, cellHeight, columns, rows;
  std::vector<int32_t> cells;

 private:
  // Turns an inclusive span of room coordinates into first and last cell numbers; size must not be
  // 0. The different clamps make a span past the far edge an empty loop: with 10 cells of 32 from
  // 0, the span 400 to 500 gives first 10 and last 9.
  void Range(int32_t lo, int32_t hi, int32_t origin, int32_t size, int32_t count, int32_t* first, int32_t* last) const {
    // Clamped in 64 bits on both sides: a cell far beyond the grid must not wrap when it becomes 32 bits.
    *first = int32_t(std::clamp<int64_t>((int64_t(lo) - origin) / size, 0, count));
    *last = int32_t(std::clamp<int64_t>((int64_t(hi) - origin) / size, -1, int64_t(count) - 1));
  }
  // Turns search distances back into free cells and leaves blocked ones at -1. The next search
  // takes 0 to mean "not yet visited", so leftovers would act as walls.
  void ResetDistances() {
    for (int32_t& v : cells)
      if (v > 0) v = 0;
  }
};

namespace {

// Owns the grids. The position is the id given to scripts, and a null entry is a destroyed grid
// whose id may be used again.
std::vector<CGrid*> s_Grids;

// The search queue shared by all grids: a ring of cell indices that doubles when full.
class CellQueue {
 public:
  // Keeps the storage, so later searches reuse the size already reached.
  void Reset() { head = count = 0; }
  bool Empty() const { return count == 0; }
  void Push(int32_t cell) {
    // Must come before the index is worked out: an empty ring has no slot and no usable mask.
    if (count == int32_t(ring.size())) Grow();
    ring[size_t((head + count) & (int32_t(ring.size()) - 1))] = cell;
    ++count;
  }
  // Must not be called on an empty queue; FindPath tests Empty first.
  int32_t Pop() {
    int32_t v = ring[size_t(head)];
    head = (head + 1) & (int32_t(ring.size()) - 1);
    --count;
    return v;
  }

 private:
  void Grow() {
    // The size starts at 4096 and doubles, so it stays a power of two. The masks that wrap
    // positions rely on that.
    std::vector<int32_t> bigger(ring.empty() ? 4096 : ring.size() * 2);
    // Copies in queue order from head, so a wrapped ring lies straight from 0 and head can restart
    // there.
    for (int32_t k = 0; k < count; ++k) bigger[size_t(k)] = ring[size_t((head + k) & (int32_t(ring.size()) - 1))];
    ring.swap(bigger);
    head = 0;
  }
  std::vector<int32_t> ring;
  int32_t head = 0, count = 0;
};
CellQueue s_Queue;

// Gives null for ids out of range and for destroyed grids alike, so callers need one test.
CGrid* GridAt(int32_t id) { return id >= 0 && id < int32_t(s_Grids.size()) ? s_Grids[size_t(id)] : nullptr; }

}  // namespace

// The corners may come in any order, and cells are overwritten whether free or blocked.
void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
  int32_t c0, c1, r0, r1;
  Range(std::min(x1, x2), std::max(x1, x2), left, cellWidth, columns, &c0, &c1);
  Range(std::min(y1, y2), std::max(y1, y2), top, cellHeight, rows, &r0, &r1);
  for (int32_t c = c0; c <= c1; ++c)
    for (int32_t r = r0; r <= r1; ++r) At(c, r) = value;
}

void CGrid::AddInstance(CInstance* inst, bool precise) {
  // The box is brought up to date first, since the cell range is read from it.
  inst->Compute_BoundingBox(true);
  int32_t c0, c1, r0, r1;
  Range(inst->bboxLeft, inst->bboxRight, left, cellWidth, columns, &c0, &c1);
  Range(inst->bboxTop, inst->bboxBottom, top, cellHeight, rows, &r0, &r1);
  for (int32_t c = c0; c <= c1; ++c) {
    for (int32_t r = r0; r <= r1; ++r) {
      if (!precise) {
        At(c, r) = -1;
        continue;
      }
      // A cell that is already blocked needs no collision test.
      if (At(c, r) < 0) continue;
      float x1 = float(left + int64_t(c) * cellWidth), y1 = float(top + int64_t(r) * cellHeight);
      // The far edges are one less than the cell size, so a cell of width 32 at 0 tests 0 to 31
      // and does not reach into its neighbour.
      if (inst->CollisionRectangle(x1, y1, x1 + float(cellWidth) - 1, y1 + float(cellHeight) - 1, true)) At(c, r) = -1;
    }
  }
}

// Breadth-first search: distances spread from the start cell until the goal comes out of the
// queue, then the route is walked back from goal to start along falling distances. Cell sizes must
// be positive, which F_Path checks. The cells serve as the distance store, so no other search may
// run on the grid meanwhile.
bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
  s_Queue.Reset();
  auto inGrid = [&](int32_t x, int32_t y) {
    return left <= x && x < left + int64_t(columns) * cellWidth && top <= y && y < top + int64_t(rows) * cellHeight;
  };
  if (!inGrid(xs, ys) || !inGrid(xg, yg)) return false;
  int32_t sc = int32_t((int64_t(xs) - left) / cellWidth), sr = int32_t((int64_t(ys) - top) / cellHeight);
  int32_t gc = int32_t((int64_t(xg) - left) / cellWidth), gr = int32_t((int64_t(yg) - top) / cellHeight);
  // Leaves before any cell is written, so there are no distances to reset on this way out.
  if (At(sc, sr) < 0 || At(gc, gr) < 0) return false;
  // The start gets 1, not 0, because 0 marks a cell that has not been visited.
  At(sc, sr) = 1;
  s_Queue.Push(sc * rows + sr);
  bool found = false;
  auto open = [&](int32_t c, int32_t r) { return Inside(c, r) && At(c, r) == 0; };
  while (!s_Queue.Empty() && !found) {
    // Undoes the packing c * rows + r: with 10 rows, 34 is column 3, row 4.
    int32_t index = s_Queue.Pop(), c = index / rows, r = index % rows;
    if (c == gc && r == gr) {
      found = true;
      break;
    }
    int32_t d = At(c, r) + 1;
    // All eight neighbours are tested before any is marked. Testing later would find L or D
    // already taken by give, and the diagonal between them would be refused.
    bool L = open(c - 1, r), R = open(c + 1, r), U = open(c, r - 1), D = open(c, r + 1);
    bool LD = open(c - 1, r + 1), LU = open(c - 1, r - 1), RD = open(c + 1, r + 1), RU = open(c + 1, r - 1);
    auto give = [&](bool ok, int32_t nc, int32_t nr) {
      if (!ok) return;
      // Marking a cell as it is queued keeps it from being queued a second time.
      At(nc, nr) = d;
      s_Queue.Push(nc * rows + nr);
    };
    give(L, c - 1, r);
    give(R, c + 1, r);
    give(U, c, r - 1);
    give(D, c, r + 1);
    if (diagonal) {
      // A diagonal step needs both cells beside it open, so the search does not squeeze past a
      // blocked corner.
      give(LD && L && D, c - 1, r + 1);
      give(LU && L && U, c - 1, r - 1);
      give(RD && R && D, c + 1, r + 1);
      give(RU && R && U, c + 1, r - 1);
    }
  }
  if (found) {
    // The path is cleared only after a route is found; a failed search leaves its old points
    // alone.
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(float(xg), float(yg), 100);
    int32_t c = gc, r = gr;
    // The four straight steps must come first: without diagonals the loop below stops after them,
    // and with diagonals they are preferred.
    static const int32_t kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    while (!(c == sc && r == sr)) {
      int32_t v = At(c, r);
      bool moved = false;
      for (int k = 0; k < (diagonal ? 8 : 4) && !moved; ++k) {
        int32_t nc = c + kSteps[k][0], nr = r + kSteps[k][1];
        // Away from the start v is at least 2, so v - 1 cannot match a free or a blocked cell.
        if (Inside(nc, nr) && At(nc, nr) == v - 1) c = nc, r = nr, moved = true;
      }
      if (!moved) break;  // cannot happen with distances laid by the search
      // The centre of the start cell is left out because the exact start point is added after the
      // loop. If start and goal share a cell, the path has just those two points.
      if (!(c == sc && r == sr))
        path->AddPoint(float(left + int64_t(c) * cellWidth + cellWidth / 2),
                       float(top + int64_t(r) * cellHeight + cellHeight / 2), 100);
    }
    path->AddPoint(float(xs), float(ys), 100);
    // The points were laid from goal to start, so they are turned round here.
    path->Reverse();
  }
  // Runs after success and failure alike, since both leave distances in the cells.
  ResetDistances();
  return found;
}

void CGrid::Draw() {
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      int32_t colour = At(c, r) < 0 ? 255 : 32768;
      float x1 = float(left + int64_t(c) * cellWidth), y1 = float(top + int64_t(r) * cellHeight);
      GR_Draw_RectangleColour(x1, y1, x1 + float(cellWidth), y1 + float(cellHeight), colour, colour, colour, colour,
                              false);
    }
  }
}

// Negative counts become 0, which still makes a grid with a valid id, but one without cells.
// Returns -1 when there would be too many cells.
int32_t Grid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  // Searches keep cell numbers in 32 bits.
  if (int64_t(columns) * rows > INT32_MAX) {
    char message[128];
    std::snprintf(message, sizeof message, "mp_grid_create :: %d x %d cells is more than a grid can hold (%d)",
                  columns, rows, INT32_MAX);
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(message, 0);
    return -1;
  }
  CGrid* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
  // The lowest free slot is used first: after grid 1 of 0 to 2 is destroyed, the next grid gets id
  // 1, and an old copy of that id then reaches the new grid.
  for (size_t k = 0; k < s_Grids.size(); ++k) {
    if (!s_Grids[k]) {
      s_Grids[k] = grid;
      return int32_t(k);
    }
  }
  s_Grids.push_back(grid);
  return int32_t(s_Grids.size()) - 1;
}

void Grid_FreeAll() {
  for (CGrid* g : s_Grids) delete g;
  s_Grids.clear();
  s_Grids.shrink_to_fit();
}

namespace {

int32_t Int(RValue* a, int32_t argc, int32_t i) { return Arg_GetInt32(a, argc, i); }

void F_Create(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t v[6];
  for (int32_t k = 0; k < 6; ++k) v[k] = Int(a, argc, k);
  SetReal(r, Grid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}
void F_Destroy(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t id = Int(a, argc, 0);
  if (CGrid* g = GridAt(id)) {
    delete g;
    // The slot is emptied and not erased, because erasing would shift the ids of later grids.
    s_Grids[size_t(id)] = nullptr;
  }
}
void F_ClearAll(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  if (CGrid* g = GridAt(Int(a, argc, 0))) g->ClearAll();
}
template <int32_t Value>
void F_SetCell(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t c = Int(a, argc, 1), r = Int(a, argc, 2);
  if (g && g->Inside(c, r)) g->At(c, r) = Value;
}
void F_GetCell(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t c = Int(a, argc, 1), row = Int(a, argc, 2);
  // -1 can mean a blocked cell, a cell outside the grid or a missing grid.
  SetReal(r, g && g->Inside(c, row) ? g->At(c, row) : -1);
}
template <int32_t Value>
void F_Rectangle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t v[4];
  for (int32_t k = 0; k < 4; ++k) v[k] = Int(a, argc, k + 1);
  // The sizes are tested here because Range divides by them.
  if (g && g->cellWidth > 0 && g->cellHeight > 0) g->SetRectangle(v[0], v[1], v[2], v[3], Value);
}
void F_AddInstances(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t target = Int(a, argc, 1);
  bool precise = Arg_GetBool(a, argc, 2);
  if (!g || g->cellWidth <= 0 || g->cellHeight <= 0) return;
  // Marked and deactivated instances are passed over and block nothing.
  for (CInstanceIterator it(target, self, other); it.Current(); it.Next())
    if (!it.Current()->marked && !it.Current()->deactivated) g->AddInstance(it.Current(), precise);
}
// Copies every cell into a ds grid of the same size, as numbers.
void F_ToDsGrid(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t dest = Int(a, argc, 1);
  int32_t w = 0, h = 0;
  if (!g || !DsGrid_GetSize(dest, &w, &h)) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Invalid source or destination grid", 0);
    return;
  }
  // The sizes must match exactly; otherwise nothing is copied.
  if (w != g->columns || h != g->rows) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Error, grid sizes do not match (mp_grid_to_ds_grid) ", 0);
    return;
  }
  for (int32_t c = 0; c < g->columns; ++c)
    for (int32_t r = 0; r < g->rows; ++r) {
      RValue v = RValue_Real(g->At(c, r));
      DsGrid_SetCell(dest, c, r, &v);
    }
}
void F_Path(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGrid* g = GridAt(Int(a, argc, 0));
  int32_t path = Int(a, argc, 1);
  if (!g) return SetReal(r, 0);
  if (!Path_Exists(path)) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Trying to assign to a non-existing path.", 0);
    return;
  }
  int32_t xs = Int(a, argc, 2), ys = Int(a, argc, 3), xg = Int(a, argc, 4), yg = Int(a, argc, 5);
  bool diagonal = Arg_GetBool(a, argc, 6);
  // The size tests come first, as FindPath divides by both.
  bool ok = g->cellWidth > 0 && g->cellHeight > 0 && g->FindPath(Path_Data(path), xs, ys, xg, yg, diagonal);
  SetReal(r, ok ? 1 : 0);
}
void F_Draw(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  if (CGrid* g = GridAt(Int(a, argc, 0))) g->Draw();
}

}  // namespace

// Clearing and adding share one template each for cells and rectangles: 0 frees, -1 blocks.
void Function_Grid_Init() {
  Function_Add("mp_grid_create", F_Create, 6, 1);
  Function_Add("mp_grid_destroy", F_Destroy, 1, 1);
  Function_Add("mp_grid_clear_all", F_ClearAll, 1, 1);
  Function_Add("mp_grid_clear_cell", F_SetCell<0>, 3, 1);
  Function_Add("mp_grid_add_cell", F_SetCell<-1>, 3, 1);
  Function_Add("mp_grid_get_cell", F_GetCell, 3, 1);
  Function_Add("mp_grid_clear_rectangle", F_Rectangle<0>, 5, 1);
  Function_Add("mp_grid_add_rectangle", F_Rectangle<-1>, 5, 1);
  Function_Add("mp_grid_add_instances", F_AddInstances, 3, 1);
  Function_Add("mp_grid_path", F_Path, 7, 1);
  Function_Add("mp_grid_draw", F_Draw, 1, 1);
  Function_Add("mp_grid_to_ds_grid", F_ToDsGrid, 2, 1);
}
