// Grid built-ins and the choice between checked and bare cell accessors.
#include "runner/core/Code/Console.h"
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Function_Data_Structures.h"

namespace {

// Turns script calls into operations on grid objects: each built-in looks up its grid, converts
// the remaining arguments and hands the work to a grid method. The lookup here reports a missing
// grid and gives null, on which the callers stop. Single-cell access also passes through CellArg,
// which checks the position and prints a message when it is outside. The families of set, add and
// multiply share one helper per shape and differ only in the operation code.
// DsGrid_SelectAccessors can swap the plain set and get for versions that stay silent.
CDS_Grid* GridArg(RValue* args, int32_t argc, int32_t k) { return Ds_Arg(g_DsGrids, args, argc, k); }
// Shorthand for an argument read as an integer; R below does the same for a real.
int32_t I(RValue* args, int32_t argc, int32_t k) { return Arg_GetInt32(args, argc, k); }
double R(RValue* args, int32_t argc, int32_t k) { return Arg_GetReal(args, argc, k); }

// Both the position and the size are printed, so a 4 by 3 grid accessed at 4,0 shows the x just
// past its last column, 3.
void OutOfBounds(int32_t grid, const CDS_Grid* g, int32_t x, int32_t y) {
  g_DebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", grid, x, y, g->width,
                         g->height);
}

// The cell of arguments 1 and 2 of a checked access, or null after the bounds line.
RValue* CellArg(CDS_Grid* g, RValue* args, int32_t argc) {
  int32_t x = I(args, argc, 1), y = I(args, argc, 2);
  // The pointer leads into the grid's own storage, so copying to it changes the cell.
  if (g->Inside(x, y)) return g->Cell(x, y);
  OutOfBounds(I(args, argc, 0), g, x, y);
  return nullptr;
}

// The grid's index goes along with the operation, unlike in the region and disk helpers. The
// operand is argument 3, or undefined when the call left it out.
void CellOp(RValue* args, int32_t argc, int32_t op) {
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->ApplyCell(I(args, argc, 0), op, I(args, argc, 1), I(args, argc, 2), Ds_Value(args, argc, 3));
}

// Arguments 1 to 4 are the integer bounds and argument 5 is the operand.
void RegionOp(RValue* args, int32_t argc, int32_t op) {
  if (CDS_Grid* g = GridArg(args, argc, 0))
    g->ApplyRegion(op, I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4), Ds_Value(args, argc, 5));
}

// The three numbers that place the disk are read as reals, so fractions reach the grid method
// intact; the operand is therefore argument 4, not 5.
void DiskOp(RValue* args, int32_t argc, int32_t op) {
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->ApplyDisk(op, R(args, argc, 1), R(args, argc, 2), R(args, argc, 3), Ds_Value(args, argc, 4));
}

// Argument 0 is the grid that changes and argument 1 the one read from. The lookups run in turn,
// so when both are missing only the first is reported.
void GridRegionOp(RValue* args, int32_t argc, int32_t op) {
  CDS_Grid* d = GridArg(args, argc, 0);
  if (!d) return;
  CDS_Grid* s = GridArg(args, argc, 1);
  if (!s) return;
  d->ApplyGridRegion(op, s, I(args, argc, 2), I(args, argc, 3), I(args, argc, 4), I(args, argc, 5), I(args, argc, 6),
                     I(args, argc, 7));
}

}  // namespace

DS_FN(ds_grid_create) {
  DS_UNUSED;
  // The result is the table index that scripts pass to the other grid built-ins.
  Ds_SetReal(result, g_DsGrids.Add(new CDS_Grid(I(args, argc, 0), I(args, argc, 1))));
}

DS_FN(ds_grid_destroy) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  if (!g) return;
  // The raw index is usable here because the lookup above succeeded with it. The slot is emptied
  // first, so the table never points at a deleted grid.
  g_DsGrids.slots[I(args, argc, 0)] = nullptr;
  delete g;
}

DS_FN(ds_grid_copy) {
  DS_UNUSED;
  CDS_Grid* d = GridArg(args, argc, 0);
  if (!d) return;
  // The destination comes first; a missing source leaves it unchanged.
  if (CDS_Grid* s = GridArg(args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_grid_resize) {
  DS_UNUSED;
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->Resize(I(args, argc, 1), I(args, argc, 2));
}

DS_FN(ds_grid_width) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  // A missing grid gives 0 after the report, which a script cannot tell from the width of a grid
  // with no columns.
  Ds_SetReal(result, g ? g->width : 0);
}

DS_FN(ds_grid_height) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  Ds_SetReal(result, g ? g->height : 0);
}

DS_FN(ds_grid_clear) {
  DS_UNUSED;
  // With no second argument the fill value is undefined.
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->Clear(Ds_Value(args, argc, 1));
}

DS_FN(ds_grid_set) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  if (!g) return;
  // A position outside the grid prints the message and stores nothing.
  if (RValue* c = CellArg(g, args, argc)) c->CopyFrom(Ds_Value(args, argc, 3));
}

// Returns the new value, as a prefix increment does: a cell of 3 set to 4 gives 4. A failed lookup
// leaves the result as it was.
DS_FN(ds_grid_set_pre) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  if (!g) return;
  if (RValue* c = CellArg(g, args, argc)) {
    c->CopyFrom(Ds_Value(args, argc, 3));
    // Read back from the cell, so the result is what was stored.
    result.CopyFrom(*c);
  }
}

DS_FN(ds_grid_set_post) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  if (!g) return;
  if (RValue* c = CellArg(g, args, argc)) {
    // The old value must be copied out before the next line overwrites it: a cell of 3 set to 4
    // gives 3.
    result.CopyFrom(*c);
    c->CopyFrom(Ds_Value(args, argc, 3));
  }
}

DS_FN(ds_grid_get) {
  DS_UNUSED;
  CDS_Grid* g = GridArg(args, argc, 0);
  if (!g) return;
  // A position outside clears the result, but a missing grid returns earlier and leaves it alone.
  if (RValue* c = CellArg(g, args, argc)) result.CopyFrom(*c);
  else RValue_Clear(&result);
}

// Release mode: no messages; an unknown grid or a position outside it does nothing.
DS_FN(ds_grid_set_bare) {
  DS_UNUSED;
  // The table is asked directly because GridArg would report a missing grid.
  CDS_Grid* g = g_DsGrids.Get(I(args, argc, 0));
  int32_t x = I(args, argc, 1), y = I(args, argc, 2);
  if (g && g->Inside(x, y)) g->SetCell(x, y, Ds_Value(args, argc, 3));
}

DS_FN(ds_grid_get_bare) {
  DS_UNUSED;
  CDS_Grid* g = g_DsGrids.Get(I(args, argc, 0));
  int32_t x = I(args, argc, 1), y = I(args, argc, 2);
  // One test covers both failures, so a missing grid clears the result here, unlike in the checked
  // version.
  if (g && g->Inside(x, y)) result.CopyFrom(*g->Cell(x, y));
  else RValue_Clear(&result);
}

// From here to the grid region group, a built-in adds only its operation code; argument order and
// checks belong to the helper it calls.
DS_FN(ds_grid_add) { DS_UNUSED; CellOp(args, argc, GridOp_Add); }
DS_FN(ds_grid_multiply) { DS_UNUSED; CellOp(args, argc, GridOp_Multiply); }
DS_FN(ds_grid_set_region) { DS_UNUSED; RegionOp(args, argc, GridOp_Set); }
DS_FN(ds_grid_add_region) { DS_UNUSED; RegionOp(args, argc, GridOp_Add); }
DS_FN(ds_grid_multiply_region) { DS_UNUSED; RegionOp(args, argc, GridOp_Multiply); }
DS_FN(ds_grid_set_disk) { DS_UNUSED; DiskOp(args, argc, GridOp_Set); }
DS_FN(ds_grid_add_disk) { DS_UNUSED; DiskOp(args, argc, GridOp_Add); }
DS_FN(ds_grid_multiply_disk) { DS_UNUSED; DiskOp(args, argc, GridOp_Multiply); }
DS_FN(ds_grid_set_grid_region) { DS_UNUSED; GridRegionOp(args, argc, GridOp_Set); }
DS_FN(ds_grid_add_grid_region) { DS_UNUSED; GridRegionOp(args, argc, GridOp_Add); }
DS_FN(ds_grid_multiply_grid_region) { DS_UNUSED; GridRegionOp(args, argc, GridOp_Multiply); }

// Generates a built-in that passes four integer bounds to the named method, which fills the result
// itself. With a missing grid the result is left as it was.
#define DS_GRID_RECT(name, method)                                                                  \
  DS_FN(name) {                                                                                     \
    DS_UNUSED;                                                                                      \
    if (CDS_Grid* g = GridArg(args, argc, 0))                                                       \
      g->method(result, I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4));   \
  }
// The disk form passes three reals instead, so fractional positions and sizes are kept.
#define DS_GRID_DISK(name, method)                                                                  \
  DS_FN(name) {                                                                                     \
    DS_UNUSED;                                                                                      \
    if (CDS_Grid* g = GridArg(args, argc, 0)) g->method(result, R(args, argc, 1), R(args, argc, 2), R(args, argc, 3)); \
  }

DS_GRID_RECT(ds_grid_get_sum, GetSum)
DS_GRID_RECT(ds_grid_get_max, GetMax)
DS_GRID_RECT(ds_grid_get_min, GetMin)
DS_GRID_RECT(ds_grid_get_mean, GetMean)
DS_GRID_DISK(ds_grid_get_disk_sum, GetDiskSum)
DS_GRID_DISK(ds_grid_get_disk_max, GetDiskMax)
DS_GRID_DISK(ds_grid_get_disk_min, GetDiskMin)
DS_GRID_DISK(ds_grid_get_disk_mean, GetDiskMean)

namespace {
// The last parameter picks the answer wanted from one shared search: 0 for whether the value
// exists, 1 for its x and 2 for its y.
void RectSearch(RValue& result, RValue* args, int32_t argc, int32_t what) {
  if (CDS_Grid* g = GridArg(args, argc, 0))
    g->ValueSearch(result, what, I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                   Ds_Value(args, argc, 5));
}
// Takes the same answer codes as RectSearch, but the value sought is argument 4 because a disk
// needs one number fewer than a rectangle.
void DiskSearch(RValue& result, RValue* args, int32_t argc, int32_t what) {
  if (CDS_Grid* g = GridArg(args, argc, 0))
    g->ValueDiskSearch(result, what, R(args, argc, 1), R(args, argc, 2), R(args, argc, 3), Ds_Value(args, argc, 4));
}
}  // namespace

DS_FN(ds_grid_value_exists) { DS_UNUSED; RectSearch(result, args, argc, 0); }
DS_FN(ds_grid_value_x) { DS_UNUSED; RectSearch(result, args, argc, 1); }
DS_FN(ds_grid_value_y) { DS_UNUSED; RectSearch(result, args, argc, 2); }
DS_FN(ds_grid_value_disk_exists) { DS_UNUSED; DiskSearch(result, args, argc, 0); }
DS_FN(ds_grid_value_disk_x) { DS_UNUSED; DiskSearch(result, args, argc, 1); }
DS_FN(ds_grid_value_disk_y) { DS_UNUSED; DiskSearch(result, args, argc, 2); }

DS_FN(ds_grid_shuffle) {
  DS_UNUSED;
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->Shuffle();
}

DS_FN(ds_grid_sort) {
  DS_UNUSED;
  // The flag becomes a sign, 1 for true and -1 for false, while argument 1 is passed on as an
  // integer.
  if (CDS_Grid* g = GridArg(args, argc, 0)) g->Sort(I(args, argc, 1), Arg_GetBool(args, argc, 2) ? 1 : -1);
}

// Changes what the two names run, so scripts keep calling ds_grid_set and ds_grid_get in both
// modes. The bare versions are absent from the registration list and are put under those names
// here. The other grid built-ins, including the pre and post setters, keep their checks in either
// mode.
void DsGrid_SelectAccessors(bool checked) {
  Function_Replace("ds_grid_set", checked ? F_ds_grid_set : F_ds_grid_set_bare);
  Function_Replace("ds_grid_get", checked ? F_ds_grid_get : F_ds_grid_get_bare);
}
