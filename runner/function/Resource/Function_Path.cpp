// Path built-ins: queries, settings, points, whole-path transforms, copies and deletion.
#include "runner/assets/Path_Main.h"
#include "runner/function/Resource/Resource_Internal.h"

namespace resource {
namespace {

// Gives scripts access to paths: queries, settings, point edits, whole-path transforms, copies and
// deletion. F_Query and F_Change do the common work of finding the path from argument 0 and
// testing for null, then pass it to a small function that reads its own arguments from position 1
// on. Those small functions can therefore count on a valid path. Creating, copying, joining and
// deleting have handlers of their own, because they work on indexes or report errors.
// Function_Path_Register binds each script name to a handler or a template instance.
CPath* PathArg(RValue* args, int32_t argc) { return Path_Data(Arg_GetInt32(args, argc, 0)); }

void F_PathExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Path_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}
void F_PathGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The index goes on without a test, so Path_Name decides what an unknown path yields.
  SetText(result, Path_Name(Arg_GetInt32(args, argc, 0)));
}

// Queries of one path (and maybe a second argument); `missing` for a missing path.
using PathQuery = double (*)(const CPath& p, RValue* args, int32_t argc);
// Query is fixed at compile time, so F_Query<Length, -1> is a plain function that fits in an
// Entry. The arguments are passed along because some queries also need argument 1.
template <PathQuery Query, int Missing>
void F_Query(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPath* p = PathArg(args, argc);
  // A missing path is answered before any further argument is read. The missing value can also be
  // a real answer, for instance a coordinate of -1, so scripts that must tell them apart need
  // path_exists.
  SetReal(result, p ? Query(*p, args, argc) : double(Missing));
}
double Length(const CPath& p, RValue*, int32_t) { return p.GetLength(); }
// Scales the path's own time by argument 1: a GetTime of 40 with 0.5 gives 20. The cast makes the
// product a double.
double Time(const CPath& p, RValue* args, int32_t argc) { return double(p.GetTime()) * Arg_GetFloat(args, argc, 1); }
double Kind(const CPath& p, RValue*, int32_t) { return p.GetKind(); }
double Closed(const CPath& p, RValue*, int32_t) { return p.GetClosed() ? 1 : 0; }
double Precision(const CPath& p, RValue*, int32_t) { return p.GetPrecision(); }
double Number(const CPath& p, RValue*, int32_t) { return p.GetNumber(); }
// Argument 1 is a point index and gets no range test here, so GetPoint has to cope with whatever
// index a script passes.
double PointX(const CPath& p, RValue* args, int32_t argc) { return p.GetPoint(Arg_GetInt32(args, argc, 1)).x; }
double PointY(const CPath& p, RValue* args, int32_t argc) { return p.GetPoint(Arg_GetInt32(args, argc, 1)).y; }
double PointSpeed(const CPath& p, RValue* args, int32_t argc) { return p.GetPoint(Arg_GetInt32(args, argc, 1)).speed; }
// Argument 1 is a float position, not a point index as in PointX, so a value such as 0.5 keeps its
// fraction.
double X(const CPath& p, RValue* args, int32_t argc) { return p.XPosition(Arg_GetFloat(args, argc, 1)); }
double Y(const CPath& p, RValue* args, int32_t argc) { return p.YPosition(Arg_GetFloat(args, argc, 1)); }
double Speed(const CPath& p, RValue* args, int32_t argc) { return p.SpeedPosition(Arg_GetFloat(args, argc, 1)); }

// Changes of one path; nothing happens for a missing path.
using PathChange = void (*)(CPath& p, RValue* args, int32_t argc);
// The counterpart of F_Query for edits. Result is left unwritten, whether or not the path was
// found.
template <PathChange Change>
void F_Change(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPath* p = PathArg(args, argc)) Change(*p, args, argc);
}
void SetKind(CPath& p, RValue* args, int32_t argc) { p.SetKind(Arg_GetInt32(args, argc, 1)); }
void SetClosed(CPath& p, RValue* args, int32_t argc) { p.SetClosed(Arg_GetBool(args, argc, 1)); }
void SetPrecision(CPath& p, RValue* args, int32_t argc) { p.SetPrecision(Arg_GetInt32(args, argc, 1)); }
void AddPoint(CPath& p, RValue* args, int32_t argc) {
  // Arguments 1 to 3 are handed over in order; with the path index they make up the 4 in the
  // table.
  p.AddPoint(Arg_GetFloat(args, argc, 1), Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3));
}
void InsertPoint(CPath& p, RValue* args, int32_t argc) {
  // The whole-number point index comes first, which moves the three floats to arguments 2 to 4,
  // one place later than in AddPoint.
  p.InsertPoint(Arg_GetInt32(args, argc, 1), Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3),
                Arg_GetFloat(args, argc, 4));
}
void ChangePoint(CPath& p, RValue* args, int32_t argc) {
  p.ChangePoint(Arg_GetInt32(args, argc, 1), Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3),
                Arg_GetFloat(args, argc, 4));
}
void DeletePoint(CPath& p, RValue* args, int32_t argc) { p.DeletePoint(Arg_GetInt32(args, argc, 1)); }
// Works on the path's contents only; the path stays in the table, unlike with path_delete.
void ClearPoints(CPath& p, RValue*, int32_t) { p.Clear(); }
void Reverse(CPath& p, RValue*, int32_t) { p.Reverse(); }
void Mirror(CPath& p, RValue*, int32_t) { p.Mirror(); }
void Flip(CPath& p, RValue*, int32_t) { p.Flip(); }
// The value is passed on without conversion, so its unit is the one CPath::Rotate works in.
void Rotate(CPath& p, RValue* args, int32_t argc) { p.Rotate(Arg_GetFloat(args, argc, 1)); }
void Rescale(CPath& p, RValue* args, int32_t argc) { p.Rescale(Arg_GetFloat(args, argc, 1), Arg_GetFloat(args, argc, 2)); }
void Shift(CPath& p, RValue* args, int32_t argc) { p.Shift(Arg_GetFloat(args, argc, 1), Arg_GetFloat(args, argc, 2)); }

void F_PathAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, Path_New()); }

void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  // Tested first so that a bad index gives an error and 0 instead of reaching Path_Duplicate. Note
  // that failure is 0 here, not the -1 used by the queries.
  if (!Path_Exists(index)) {
    ReportError("Trying to duplicate non-existing path.");
    return SetReal(result, 0);
  }
  SetReal(result, Path_Duplicate(index));
}

void F_PathAssign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Both indexes go to Path_Assign untested; whichever makes it fail, the script sees the same
  // message.
  if (!Path_Assign(Arg_GetInt32(args, argc, 0), Arg_GetInt32(args, argc, 1))) ReportError("Error assigning a path.");
}

void F_PathAppend(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPath* to = Path_Data(Arg_GetInt32(args, argc, 0));
  // Append gets raw pointers, so both paths must be found first. The destination is tested first,
  // so when both are missing only its error is shown.
  if (!to) return ReportError("Appending to non-existing path.");
  CPath* from = Path_Data(Arg_GetInt32(args, argc, 1));
  if (!from) return ReportError("Appending a non-existing path.");
  to->Append(from);
}

void F_PathDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Path_Exists(index)) {
    ReportError("Trying to delete non-existing path.");
    return SetReal(result, 0);
  }
  // The answer is what the delete call reports, so 0 can also follow for a path that was found.
  SetReal(result, Path_Delete(index) ? 1 : 0);
}

}  // namespace

void Function_Path_Register() {
  // Each count includes the path index, so a function with count n may read arguments 0 to n - 1.
  // A new query or edit needs one small function of the right signature and a row here. The second
  // template argument sets the answer for a missing path: 0 for path_get_closed, -1 for the other
  // queries.
  static const Entry kTable[] = {
      {"path_exists", F_PathExists, 1},
      {"path_get_name", F_PathGetName, 1},
      {"path_name", F_PathGetName, 1},
      {"path_get_length", F_Query<Length, -1>, 1},
      {"path_get_time", F_Query<Time, -1>, 2},
      {"path_get_kind", F_Query<Kind, -1>, 1},
      {"path_get_closed", F_Query<Closed, 0>, 1},
      {"path_get_precision", F_Query<Precision, -1>, 1},
      {"path_get_number", F_Query<Number, -1>, 1},
      {"path_get_point_x", F_Query<PointX, -1>, 2},
      {"path_get_point_y", F_Query<PointY, -1>, 2},
      {"path_get_point_speed", F_Query<PointSpeed, -1>, 2},
      {"path_get_x", F_Query<X, -1>, 2},
      {"path_get_y", F_Query<Y, -1>, 2},
      {"path_get_speed", F_Query<Speed, -1>, 2},
      {"path_set_kind", F_Change<SetKind>, 2},
      {"path_set_closed", F_Change<SetClosed>, 2},
      {"path_set_precision", F_Change<SetPrecision>, 2},
      {"path_add", F_PathAdd, 0},
      {"path_duplicate", F_PathDuplicate, 1},
      {"path_assign", F_PathAssign, 2},
      {"path_append", F_PathAppend, 2},
      {"path_delete", F_PathDelete, 1},
      {"path_add_point", F_Change<AddPoint>, 4},
      {"path_insert_point", F_Change<InsertPoint>, 5},
      {"path_change_point", F_Change<ChangePoint>, 5},
      {"path_delete_point", F_Change<DeletePoint>, 2},
      {"path_clear_points", F_Change<ClearPoints>, 1},
      {"path_reverse", F_Change<Reverse>, 1},
      {"path_mirror", F_Change<Mirror>, 1},
      {"path_flip", F_Change<Flip>, 1},
      {"path_rotate", F_Change<Rotate>, 2},
      {"path_rescale", F_Change<Rescale>, 3},
      {"path_shift", F_Change<Shift>, 3},
  };
  // The row count is derived from the array, so rows can be added without changing this call.
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
}

}  // namespace resource
