// The external-call built-ins: argument checks and kinds, then the definition table's define, call and free.
#include "runner/function/External/Function_External.h"

#include <algorithm>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/External/External_Library.h"

namespace {

// Without an installed handler the message is dropped; callers go on to set or keep their failure
// result.
void Report(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

// Clears the old value before overwriting it, as assigning first would lose track of what it held.
void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}

// Defines with the kinds given as whole numbers (1: text, anything else: number); reports a failure.
void Define(RValue& result, const char* path, const char* name, int32_t count, const int32_t* kindArgs,
            int32_t restype) {
  int32_t kinds[kExternalMaxArguments + 1] = {};
  // The copy stops at the array's limit while the full count goes to DLL_Define, which makes the
  // final decision on it.
  for (int32_t i = 0; i < count && i < kExternalMaxArguments; ++i) kinds[i] = kindArgs[i] == 1 ? 1 : 0;
  int32_t id = path && name ? DLL_Define(path, name, 0, count, kinds, restype == 1 ? 1 : 0) : -1;
  if (id < 0) Report("Error defining an external function.");
  // The id is returned as a real, so a failure reaches the script as -1.
  SetReal(result, id);
}

void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Set first so that each early return below reports -1.
  SetReal(result, -1);
  const char* path = Arg_GetString(args, argc, 0);
  const char* name = Arg_GetString(args, argc, 1);
  if (argc < 5) {
    Report("Wrong number of arguments to external_define()");
    return;
  }
  Arg_GetInt32(args, argc, 2);  // the calltype: the convention follows from the export name
  int32_t restype = Arg_GetInt32(args, argc, 3);
  int32_t argnumb = Arg_GetInt32(args, argc, 4);
  // Five fixed arguments plus the declared number: argnumb 3 needs argc 8. As argc is at least 5
  // here, this also rules out a negative argnumb.
  if (argc != argnumb + 5) {
    Report("Wrong number of arguments to external_define()");
    return;
  }
  // Has to precede the loop below, which writes argnumb entries into a fixed array.
  if (argnumb > kExternalMaxArguments) {
    Report("DLL functions can have at most 16 arguments");
    return;
  }
  int32_t kinds[kExternalMaxArguments + 1] = {};
  for (int32_t i = 0; i < argnumb; ++i) kinds[i] = Arg_GetInt32(args, argc, 5 + i);
  // Tests the raw values, so a kind of 2 is refused here, although Define would treat it as a
  // number.
  if (argnumb > kExternalMaxMixedArguments && std::any_of(kinds, kinds + argnumb, [](int32_t k) { return k != 0; })) {
    Report("DLL functions with more than 4 arguments cannot have string arguments");
    return;
  }
  Define(result, path, name, argnumb, kinds, restype);
}

// external_define0 .. external_define4: (path, name, argtype_1 .. argtype_N, restype).
template <int32_t N>
void F_DefineMixed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t kinds[kExternalMaxArguments + 1] = {};
  // The kinds start at argument 2 and the result type follows them. With N = 2 they are arguments
  // 2 and 3, and the result type is argument 4.
  for (int32_t i = 0; i < N; ++i) kinds[i] = Arg_GetInt32(args, argc, 2 + i);
  Define(result, Arg_GetString(args, argc, 0), Arg_GetString(args, argc, 1), N, kinds,
         Arg_GetInt32(args, argc, 2 + N));
}

// external_define5 .. external_define8: (path, name, restype), N number arguments.
template <int32_t N>
void F_DefineNumbers(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Stays all zero, which marks every argument as a number; the script passes no kinds in this
  // form.
  int32_t kinds[kExternalMaxArguments + 1] = {};
  Define(result, Arg_GetString(args, argc, 0), Arg_GetString(args, argc, 1), N, kinds, Arg_GetInt32(args, argc, 2));
}

// The call writes to a local value, so result is replaced only after the arguments have been read.
// A bad id or a wrong count comes back as 0 from DLL_Call.
void Call(RValue& result, int32_t id, int32_t count, RValue* args) {
  RValue out = RValue_Real(0);
  DLL_Call(id, count, args, &out);
  RValue_Clear(&result);
  result = out;
}

void F_ExternalCall(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t id = Arg_GetInt32(args, argc, 0);
  // A negative id, such as the one a failed definition returns, gives -1 here, whereas DLL_Call
  // would give 0.
  if (id < 0) {
    SetReal(result, -1);
    return;
  }
  // Skips the id, so argc 4 hands on three values. The lower bound keeps the count from becoming
  // -1 when there are no arguments.
  Call(result, id, std::max(argc - 1, 0), args + 1);
}

// external_call0 .. external_call8: (id, arg_1 .. arg_N).
template <int32_t N>
void F_CallN(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t id = Arg_GetInt32(args, argc, 0);
  if (argc - 1 < N) {  // fewer values than the form hands on: nothing to read them from
    SetReal(result, 0);
    return;
  }
  // Hands on exactly N values even if more were given; DLL_Call then compares N with the defined
  // argument count.
  Call(result, id, N, args + 1);
}

// Leaves the result untouched, and a null path is ignored.
void F_ExternalFree(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (const char* path = Arg_GetString(args, argc, 0)) DLL_Free(path);
}

struct Entry {
  const char* name;
  TRoutine fn;
  int32_t argc;
};

// The last column is the argument count given at registration, with -1 for the two forms whose
// count varies. It must follow the template: F_DefineMixed takes N + 3, F_CallN takes N + 1, and
// F_DefineNumbers takes 3 whatever N is.
constexpr Entry kTable[] = {
    {"external_call", F_ExternalCall, -1},
    {"external_define", F_ExternalDefine, -1},
    {"external_free", F_ExternalFree, 1},
    {"external_define0", F_DefineMixed<0>, 3},
    {"external_define1", F_DefineMixed<1>, 4},
    {"external_define2", F_DefineMixed<2>, 5},
    {"external_define3", F_DefineMixed<3>, 6},
    {"external_define4", F_DefineMixed<4>, 7},
    {"external_define5", F_DefineNumbers<5>, 3},
    {"external_define6", F_DefineNumbers<6>, 3},
    {"external_define7", F_DefineNumbers<7>, 3},
    {"external_define8", F_DefineNumbers<8>, 3},
    {"external_call0", F_CallN<0>, 1},
    {"external_call1", F_CallN<1>, 2},
    {"external_call2", F_CallN<2>, 3},
    {"external_call3", F_CallN<3>, 4},
    {"external_call4", F_CallN<4>, 5},
    {"external_call5", F_CallN<5>, 6},
    {"external_call6", F_CallN<6>, 7},
    {"external_call7", F_CallN<7>, 8},
    {"external_call8", F_CallN<8>, 9},
};

}  // namespace

void Function_External_Init(bool restricted, bool callsOff) {
  // The reset must come before the switch is set, because DLL_Reset turns calls back on.
  DLL_Reset();
  DLL_SetCallsOff(callsOff);
  // In restricted mode the names are not registered here, but the table has already been emptied
  // and the switch set.
  if (restricted) return;
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 0);
}
