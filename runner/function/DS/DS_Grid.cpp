// Grids: cell operations, clipped regions and disks, aggregates, searches, sort, shuffle and resize.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/DS/Support_Data_Structures.h"

namespace {

// Does the work of a grid of RValue cells stored row by row in one block: writes to cells, regions
// and disks, totals, extremes, searches, row sorting, shuffling and resizing. Rectangle and disk
// queries share two walkers, ForRect and ForDisk, which clip to the grid and hand cells to a small
// visitor that gathers the answer. Writes that carry an operation end in Grid_ApplyOp, which
// decides how set, add and multiply treat strings and numbers. Code that moves cells as raw bytes
// has to correct array owners afterwards.
double CellReal(const RValue& v) { return v.kind == VALUE_REAL ? v.real : RValue_ToReal(&v); }

struct Box {
  int32_t x0, x1, y0, y1;
};

// Corners may come in any order. With w = 5, x1 = 7 and x2 = -2 give 0 to 4, while a rectangle
// wholly outside, 6 to 8, gives 6 to 4, an empty range that the loops skip without a check of
// their own.
Box ClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h) {
  return {std::max(std::min(x1, x2), 0), std::min(std::max(x1, x2), w - 1), std::max(std::min(y1, y2), 0),
          std::min(std::max(y1, y2), h - 1)};
}

int32_t ClampToInt(double d, int32_t lo, int32_t hi) {
  // Written as a negation so that NaN also ends at lo. Converting NaN or a number beyond int32_t
  // is undefined, so both range tests come before the cast.
  if (!(d >= lo)) return lo;
  if (d > hi) return hi;
  return int32_t(d);
}

// Visits the cells of a rectangle, x outer and y inner; the visitor returns false to stop.
template <class F>
void ForRect(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& visit) {
  Box b = ClipRect(x1, y1, x2, y2, g.width, g.height);
  for (int32_t x = b.x0; x <= b.x1; ++x)
    for (int32_t y = b.y0; y <= b.y1; ++y)
      if (!visit(x, y, g.Cell(x, y))) return;
}

// Visits the cells of a disk (the edge included) in the same order.
template <class F>
void ForDisk(const CDS_Grid& g, double xm, double ym, double r, F&& visit) {
  if (g.width <= 0 || g.height <= 0) return;
  // Lower bounds may rise to the grid size and upper ones fall to -1, which leaves a disk outside
  // the grid without cells: with width 10, xm = -5 and r = 2 give x0 = 0 and x1 = -1.
  int32_t x0 = ClampToInt(std::max(0.0, std::floor(xm - r)), 0, g.width);
  int32_t x1 = ClampToInt(std::min(double(g.width - 1), std::ceil(xm + r)), -1, g.width - 1);
  int32_t y0 = ClampToInt(std::max(0.0, std::floor(ym - r)), 0, g.height);
  int32_t y1 = ClampToInt(std::min(double(g.height - 1), std::ceil(ym + r)), -1, g.height - 1);
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      // The box still holds corners outside the disk. For centre (2, 2) and r = 1 it spans 1 to 3
      // both ways, yet (1, 1) has a squared distance of 2 and is skipped, while (1, 2) has 1 and
      // counts.
      double dx = x - xm, dy = y - ym;
      if (r * r >= dx * dx + dy * dy && !visit(x, y, g.Cell(x, y))) return;
    }
}

// Maximum (sign 1) or minimum (sign -1) of visited cells; the first of equals wins.
struct BestFinder {
  int32_t sign;
  // Points into the grid, so the result must be copied out before the cells change.
  const RValue* best = nullptr;
  bool mixed = false;
  bool operator()(int32_t, int32_t, const RValue* cell) {
    if (!best) {
      best = cell;
      return true;
    }
    // A mismatch sets a flag instead of printing here, so one query gives at most one warning.
    if (g_DsDebugChecks && ((best->Kind() == VALUE_STRING) != (cell->Kind() == VALUE_STRING))) mixed = true;
    int32_t c = RValue_Compare(best, cell, g_DsPrecision);
    if (sign > 0 ? c < 0 : c > 0) best = cell;
    return true;
  }
  // If no cell was visited, result is left as the caller passed it.
  void Finish(RValue& result, const char* name) const {
    if (mixed)
      g_DebugConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", name);
    if (best) result.CopyFrom(*best);
  }
};

// Sum and count of cells whose kind word is exactly real.
struct RealMean {
  double sum = 0;
  int32_t n = 0;
  bool operator()(int32_t, int32_t, const RValue* cell) {
    // Other cells add to neither sum nor n, so a mean divides by the cells counted: 2, "a" and 4
    // give 6 / 2 = 3.
    if (cell->kind == VALUE_REAL) {
      sum += cell->real;
      ++n;
    }
    return true;
  }
};

// Stops the walk at the first cell equal to value within g_DsPrecision. As x is the outer loop, a
// match at (1, 5) is found before one at (2, 0). Without a match both coordinates stay -1.
struct Search {
  const RValue& value;
  int32_t fx = -1, fy = -1;
  bool operator()(int32_t x, int32_t y, const RValue* cell) {
    if (RValue_Compare(cell, &value, g_DsPrecision) != 0) return true;
    fx = x;
    fy = y;
    return false;
  }
  double Result(int32_t what) const {
    // Selector 0 asks whether there was a match, 1 asks for its x, and other numbers give its y.
    if (what == 0) return fx >= 0 ? 1.0 : 0.0;
    return what == 1 ? fx : fy;
  }
};

}  // namespace

void Grid_ApplyOp(int32_t op, RValue* cell, const RValue& v) {
  switch (op) {
    case GridOp_Set:
      cell->CopyFrom(v);
      return;
    // Two strings are joined, but a string paired with a non-string makes the cell a copy of v: 3
    // plus "a" becomes "a", and "a" plus 3 becomes 3.
    case GridOp_Add: {
      if (cell->kind == VALUE_REAL && v.kind == VALUE_REAL) {
        cell->real += v.real;
        return;
      }
      bool cs = cell->kind == VALUE_STRING, vs = v.kind == VALUE_STRING;
      if (cs && vs) {
        // The text is built apart because clearing the cell gives up its own text; a null text
        // counts as empty.
        std::string joined = RValue_GetText(cell) ? RValue_GetText(cell) : "";
        joined += RValue_GetText(&v) ? RValue_GetText(&v) : "";
        RValue_Clear(cell);
        RValue::InitString(cell, joined.c_str());
      } else if (cs || vs) {
        cell->CopyFrom(v);
      } else {
        double sum = CellReal(*cell) + CellReal(v);
        RValue_Clear(cell);
        *cell = RValue_Real(sum);
      }
      return;
    }
    case GridOp_Multiply: {
      // A string on either side leaves the cell unchanged.
      if (cell->Kind() == VALUE_STRING || v.Kind() == VALUE_STRING) return;
      double product = CellReal(*cell) * CellReal(v);
      RValue_Clear(cell);
      *cell = RValue_Real(product);
      return;
    }
    default:
      return;
  }
}

// Discards the old contents, whose values must be released before their block is freed. Negative
// sizes become 0.
void CDS_Grid::SetSize(int32_t w, int32_t h) {
  if (cells) {
    DsStorage_ReleaseAll(cells, int64_t(width) * height);
    Ds_Free(cells);
    cells = nullptr;
  }
  width = std::max(w, 0);
  height = std::max(h, 0);
  // An empty grid keeps both sizes but has no block.
  if (width == 0 || height == 0) return;
  cells = static_cast<RValue*>(Ds_Alloc(size_t(width) * size_t(height) * sizeof(RValue)));
}

void CDS_Grid::Assign(const CDS_Grid& src) {
  // Without this check SetSize would free the very cells about to be copied.
  if (&src == this) return;
  SetSize(src.width, src.height);
  for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) cells[i].CopyFrom(src.cells[i]);
}

void CDS_Grid::Resize(int32_t w, int32_t h) {
  RValue* old = cells;
  int32_t ow = width, oh = height;
  // The old block is detached first, so SetSize finds nothing to free and the old cells can still
  // be read.
  cells = nullptr;
  width = height = 0;
  SetSize(w, h);
  // Old cells are indexed with the old width because the rows change length: growing from 3 to 5
  // columns moves (1, 1) from index 4 to index 6.
  for (int32_t y = 0; y < std::min(oh, height); ++y)
    for (int32_t x = 0; x < std::min(ow, width); ++x) Cell(x, y)->CopyFrom(old[size_t(y) * ow + x]);
  if (old) {
    DsStorage_ReleaseAll(old, int64_t(ow) * oh);
    Ds_Free(old);
  }
}

void CDS_Grid::Clear(const RValue& v) {
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) Cell(x, y)->CopyFrom(v);
}

void CDS_Grid::ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue& v) {
  if (!Inside(x, y)) {
    g_DebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                           width, height);
    return;
  }
  Grid_ApplyOp(op, Cell(x, y), v);
}

// Cells do not affect each other here, so the rectangle is walked row by row, in memory order.
void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) {
  Box b = ClipRect(x1, y1, x2, y2, width, height);
  for (int32_t y = b.y0; y <= b.y1; ++y)
    for (int32_t x = b.x0; x <= b.x1; ++x) Grid_ApplyOp(op, Cell(x, y), v);
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& v) {
  ForDisk(*this, xm, ym, r, [&](int32_t, int32_t, RValue* c) {
    Grid_ApplyOp(op, c, v);
    return true;
  });
}

void CDS_Grid::ApplyGridRegion(int32_t op, CDS_Grid* src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos) {
  int64_t sx0 = std::max(std::min(x1, x2), 0), sx1 = std::min(std::max(x1, x2), src->width - 1);
  int64_t sy0 = std::max(std::min(y1, y2), 0), sy1 = std::min(std::max(y1, y2), src->height - 1);
  int64_t px = xpos, py = ypos;
  // A negative target cuts the start of the source instead: xpos = -2 with source columns 0 to 4
  // leaves columns 2 to 4, written at 0 to 2.
  if (px < 0) {
    sx0 -= px;
    px = 0;
  }
  if (py < 0) {
    sy0 -= py;
    py = 0;
  }
  // Cuts the end of the source where the target runs out: width 5, sx0 = 0, sx1 = 4 and px = 3
  // give sx1 = 1, so columns 0 and 1 go to 3 and 4.
  if (sx1 - sx0 + px > width - 1) sx1 = width - px + sx0 - 1;
  if (sy1 - sy0 + py > height - 1) sy1 = height - py + sy0 - 1;
  if (sx1 < sx0 || sy1 < sy0) return;
  // The source may be this same grid, so the walk runs away from the target to read cells before
  // they are overwritten. Shifting columns 0 to 3 right by one starts with 3 to 4, then 2 to 3;
  // walking upward would spread column 0 over the rest.
  int64_t xstep = sx0 < px ? -1 : 1, ystep = sy0 < py ? -1 : 1;
  int64_t xa = xstep > 0 ? sx0 : sx1, ya0 = ystep > 0 ? sy0 : sy1;
  for (int64_t nx = 0, x = xa; nx <= sx1 - sx0; ++nx, x += xstep)
    for (int64_t ny = 0, y = ya0; ny <= sy1 - sy0; ++ny, y += ystep) {
      int64_t dx = x + px - sx0, dy = y + py - sy0;
      if (x < 0 || y < 0 || x >= src->width || y >= src->height) continue;
      if (dx < 0 || dy < 0 || dx >= width || dy >= height) continue;
      Grid_ApplyOp(op, Cell(int32_t(dx), int32_t(dy)), *src->Cell(int32_t(x), int32_t(y)));
    }
}

void CDS_Grid::GetSum(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  double sum = 0;
  ForRect(*this, x1, y1, x2, y2, [&](int32_t, int32_t, const RValue* c) {
    // Cells that are not finite plain reals go through the argument conversion, so unlike the mean
    // this sum does not simply pass them over.
    sum += c->kind == VALUE_REAL && std::isfinite(c->real) ? c->real : Arg_GetReal(c, 1, 0);
    return true;
  });
  Ds_SetReal(result, sum);
}

void CDS_Grid::GetMean(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  RealMean m;
  // The walker takes its visitor by reference, so m holds the totals after the walk.
  ForRect(*this, x1, y1, x2, y2, m);
  Ds_SetReal(result, m.n ? m.sum / m.n : 0.0);
}

void CDS_Grid::GetMax(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  BestFinder f{1};
  ForRect(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y, const RValue* c) { return f(x, y, c); });
  f.Finish(result, "ds_grid_get_max");
}

void CDS_Grid::GetMin(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  BestFinder f{-1};
  ForRect(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y, const RValue* c) { return f(x, y, c); });
  f.Finish(result, "ds_grid_get_min");
}

void CDS_Grid::GetDiskSum(RValue& result, double xm, double ym, double r) const {
  // Shares the visitor of the means, so cells that are not plain reals are left out.
  RealMean m;
  ForDisk(*this, xm, ym, r, [&](int32_t x, int32_t y, const RValue* c) { return m(x, y, c); });
  Ds_SetReal(result, m.sum);
}

void CDS_Grid::GetDiskMean(RValue& result, double xm, double ym, double r) const {
  RealMean m;
  ForDisk(*this, xm, ym, r, [&](int32_t x, int32_t y, const RValue* c) { return m(x, y, c); });
  Ds_SetReal(result, m.n ? m.sum / m.n : 0.0);
}

void CDS_Grid::GetDiskMax(RValue& result, double xm, double ym, double r) const {
  BestFinder f{1};
  ForDisk(*this, xm, ym, r, [&](int32_t x, int32_t y, const RValue* c) { return f(x, y, c); });
  f.Finish(result, "ds_grid_get_max");
}

void CDS_Grid::GetDiskMin(RValue& result, double xm, double ym, double r) const {
  BestFinder f{-1};
  ForDisk(*this, xm, ym, r, [&](int32_t x, int32_t y, const RValue* c) { return f(x, y, c); });
  f.Finish(result, "ds_grid_get_disk_min");
}

void CDS_Grid::ValueSearch(RValue& result, int32_t what, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const RValue& v) const {
  Search s{v};
  ForRect(*this, x1, y1, x2, y2, [&](int32_t x, int32_t y, const RValue* c) { return s(x, y, c); });
  Ds_SetReal(result, s.Result(what));
}

void CDS_Grid::ValueDiskSearch(RValue& result, int32_t what, double xm, double ym, double r, const RValue& v) const {
  Search s{v};
  ForDisk(*this, xm, ym, r, [&](int32_t x, int32_t y, const RValue* c) { return s(x, y, c); });
  Ds_SetReal(result, s.Result(what));
}

void CDS_Grid::Sort(int32_t column, int32_t direction) {
  if (column < 0 || column >= width || height < 2) return;
  std::vector<int32_t> order(static_cast<size_t>(height));
  for (int32_t i = 0; i < height; ++i) order[size_t(i)] = i;
  // Sorts row numbers, not rows. Column values 3, 1, 2 with direction 1 give the order 1, 2, 0, so
  // old row 1 becomes row 0. A negative direction reverses the comparison, and equal rows keep
  // their order either way.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return RValue_Compare(Cell(column, a), Cell(column, b), g_DsPrecision) * direction < 0;
  });
  size_t cellsCount = size_t(width) * size_t(height);
  RValue* saved = static_cast<RValue*>(Ds_Alloc(cellsCount * sizeof(RValue)));
  std::memcpy(static_cast<void*>(saved), cells, cellsCount * sizeof(RValue));
  for (int32_t r = 0; r < height; ++r) {
    RValue* from = &saved[size_t(order[size_t(r)]) * width];
    RValue* to = Cell(0, r);
    std::memcpy(static_cast<void*>(to), from, size_t(width) * sizeof(RValue));
    // An array whose owner was its cell's former address must now name the new one. The offset
    // within saved gives that former address in cells.
    for (int32_t x = 0; x < width; ++x)
      if (to[x].Kind() == VALUE_ARRAY && to[x].arr && to[x].arr->owner == &cells[from - saved + x])
        to[x].arr->owner = &to[x];
  }
  // Only the block is freed: its values live on in cells, so clearing them here would release them
  // twice.
  Ds_Free(saved);
}

void CDS_Grid::Shuffle() {
  // A 4 by 3 grid makes 96 draws. An empty grid makes none, so no random number is asked for with
  // a range of 0.
  int64_t steps = int64_t(8) * width * height;
  for (int64_t s = 0; s < steps; ++s) {
    int32_t x1 = int32_t(Random_UInt(width)), x2 = int32_t(Random_UInt(width));
    int32_t y1 = int32_t(Random_UInt(height)), y2 = int32_t(Random_UInt(height));
    if (x1 == x2 && y1 == y2) continue;
    RValue* a = Cell(x1, y1);
    RValue* b = Cell(x2, y2);
    RValue t;
    std::memcpy(static_cast<void*>(&t), a, sizeof t);
    std::memcpy(static_cast<void*>(a), b, sizeof t);
    std::memcpy(static_cast<void*>(b), &t, sizeof t);
    // Both cells changed places as raw bytes, so each is reported with the address it came from.
    RValue_NoteMoved(a, b);
    RValue_NoteMoved(b, a);
  }
}

void CDS_Grid::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) GC_MarkValue(Cell(x, y), bitmap, entries);
}
