// Argument getters: kind rules, the script model's ToNumber for texts, and the messages.
#include "runner/core/Code/Value_Args.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Support_Number.h"

#include <climits>
#include <cmath>
#include <vector>

// Outside a call both globals keep these defaults. A count of 0 makes the getters without an argc
// parameter see each index as missing.
const char* g_CurrentBuiltinName = "<unknown>";
int32_t g_CurrentBuiltinArgCount = 0;
// Mirrors Texts().size() so that the inline mark and release need no call. Code that adds or
// removes texts must update both together.
int32_t g_ArgTextCount = 0;

namespace {

std::vector<char*>& Texts() {
  // The vector is created on first use and never destroyed, so static destruction order at exit
  // cannot invalidate it.
  static auto* texts = new std::vector<char*>;
  return *texts;
}

// A null array or an index outside 0..argc-1 gives a shared undefined value instead of a read past
// the arguments. The getters' default cases then report it like any other wrong kind.
const RValue& Arg(const RValue* args, int32_t argc, int32_t index) {
  static constexpr RValue missing = {{0.0}, 0, VALUE_UNDEFINED};
  if (!args || index < 0 || index >= argc) return missing;
  return args[index];
}

// Indexes are 0-based in code but 1-based in the message. This only reports, so each getter still
// has to return its own fallback afterwards.
void WrongKind(const RValue& v, int32_t index, const char* expecting) {
  ShowRuntimeError("%s argument %d incorrect type (%s) expecting a %s", g_CurrentBuiltinName, int(index + 1),
                   RValue_KindName(&v), expecting);
}

// ToNumber of a string or object argument; a failed conversion reads as NaN.
double ScriptNumber(const RValue& v) {
  RValue number = RValue_Real(std::nan(""));
  JS_ToNumber(&number, &v);
  return number.real;
}

bool Finite(double d) { return std::isfinite(d); }

// Keeps the low 32 bits of the truncated number: -1.0 gives 4294967295 and 4294967297.0 gives 1.
// NaN and infinities give 0.
uint32_t RealToUInt32(double d) {
  if (!Finite(d)) return 0;
  return uint32_t(uint64_t(Real_TruncateToInt64(d)));
}

// Finite values outside the 64-bit range become INT64_MIN through Real_TruncateToInt64, while NaN
// and infinities give 0.
int64_t RealToInt64(double d) { return Finite(d) ? Real_TruncateToInt64(d) : 0; }

// Arg_GetReal of any kind.
double RealOf(const RValue& v, int32_t index) {
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return Arg_RealToFinite(v.real);
    case VALUE_STRING:
    case VALUE_OBJECT:
      // This result does not pass through Arg_RealToFinite, so a text that fails to convert
      // reaches the caller as NaN, whereas a real NaN reads as 0.
      return ScriptNumber(v);
    case VALUE_INT32:
      return double(v.int32Value);
    case VALUE_INT64:
      return double(v.int64Value);
    default:
      WrongKind(v, index, "Number (QbTR)");
      return 0.0;
  }
}

// Arg_GetFloat of any kind.
float FloatOf(const RValue& v, int32_t index) {
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return Arg_RealToFloat(v.real);
    case VALUE_INT32:
      return float(v.int32Value);
    case VALUE_INT64:
      return float(v.int64Value);
    // Strings and objects land here too: unlike the real and integer getters, the float getter
    // does not convert them.
    default:
      WrongKind(v, index, "Number (QbTF)");
      return 0.0f;
  }
}

// Arg_GetInt32 of any kind.
int32_t Int32Of(const RValue& v, int32_t index) {
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return Arg_RealToInt32(v.real);
    case VALUE_STRING:
    case VALUE_OBJECT:
      // Converted to a real first, so a text such as "3.9" truncates to 3 and the range rules of
      // Arg_RealToInt32 apply.
      return Arg_RealToInt32(ScriptNumber(v));
    case VALUE_INT32:
      return v.int32Value;
    case VALUE_INT64:
      // Keeps the low 32 bits, so the int64 4294967297 gives 1, while the same number held as a
      // real is out of range and gives INT32_MIN.
      return int32_t(uint32_t(uint64_t(v.int64Value)));
    default:
      WrongKind(v, index, "Number (QbTI32)");
      return 0;
  }
}
}  // namespace

// The index serves only the message here; nothing is looked up with it.
double Arg_GetRealOf(const RValue& value, int32_t index) {
  return value.Kind() == VALUE_REAL ? Arg_RealToFinite(value.real) : RealOf(value, index);
}

double Arg_RealOfAnyKind(const RValue* args, int32_t argc, int32_t index) {
  return RealOf(Arg(args, argc, index), index);
}

float Arg_FloatOfAnyKind(const RValue* args, int32_t argc, int32_t index) {
  return FloatOf(Arg(args, argc, index), index);
}

int32_t Arg_Int32OfAnyKind(const RValue* args, int32_t argc, int32_t index) {
  return Int32Of(Arg(args, argc, index), index);
}

uint32_t Arg_GetUInt32(const RValue* args, int32_t argc, int32_t index) {
  const RValue& v = Arg(args, argc, index);
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return RealToUInt32(v.real);
    case VALUE_STRING:
    case VALUE_OBJECT:
      return RealToUInt32(ScriptNumber(v));
    case VALUE_INT32:
      return uint32_t(v.int32Value);
    case VALUE_INT64:
      return uint32_t(uint64_t(v.int64Value));
    default:
      WrongKind(v, index, "Number (QbTU32)");
      return 0;
  }
}

int64_t Arg_GetInt64(const RValue* args, int32_t argc, int32_t index) {
  const RValue& v = Arg(args, argc, index);
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return RealToInt64(v.real);
    case VALUE_STRING:
    case VALUE_OBJECT:
      return RealToInt64(ScriptNumber(v));
    case VALUE_INT32:
      return v.int32Value;
    case VALUE_INT64:
      return v.int64Value;
    default:
      WrongKind(v, index, "Number");
      return 0;
  }
}

// Thresholds differ by kind: a real must exceed 0.5, a bool must only be nonzero, and integers
// must be positive, so -1 is false. Texts are rejected, not parsed.
bool Arg_BoolOfAnyKind(const RValue* args, int32_t argc, int32_t index) {
  const RValue& v = Arg(args, argc, index);
  switch (v.Kind()) {
    case VALUE_REAL:
      return v.real > 0.5;
    case VALUE_BOOL:
      return v.real != 0.0;
    case VALUE_INT32:
      return v.int32Value >= 1;
    case VALUE_INT64:
      return v.int64Value > 0;
    default:
      WrongKind(v, index, "Number (QbTB)");
      return false;
  }
}

// Failure gives -1, not 0, so a caller can tell a rejected argument from a null pointer. Bools,
// strings and objects are rejected.
intptr_t Arg_GetPtr(const RValue* args, int32_t argc, int32_t index) {
  const RValue& v = Arg(args, argc, index);
  switch (v.Kind()) {
    case VALUE_REAL:
      return intptr_t(Real_TruncateToInt64(v.real));
    case VALUE_INT32:
      return v.int32Value;
    case VALUE_INT64:
      return intptr_t(v.int64Value);
    case VALUE_PTR:
      return reinterpret_cast<intptr_t>(v.ptr);
    default:
      WrongKind(v, index, "Number or Pointer");
      return -1;
  }
}

const char* Arg_GetString(const RValue* args, int32_t argc, int32_t index) {
  const RValue& v = Arg(args, argc, index);
  switch (v.Kind()) {
    case VALUE_STRING:
      return RValue_GetText(&v);
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64: {
      // Must match the size allocated on the next line, since RValue_AppendText relies on it to
      // know when the block is full.
      int32_t capacity = 16;
      auto* start = static_cast<char*>(MemoryManager::Alloc(16, "Code_Main", 1293, true));
      char* cursor = start;
      RValue_AppendText(&cursor, &start, &capacity, &v);
      // Registered only after the append, which receives the address of start and may replace the
      // block. Registering earlier could leave a stale pointer in the list.
      Texts().push_back(start);
      g_ArgTextCount = int32_t(Texts().size());
      return start;
    }
    default:
      WrongKind(v, index, "String (QbTS)");
      return nullptr;
  }
}

// Lets callers use the result without a null check, whether the argument was rejected or its
// record had no text.
const char* Arg_GetText(const RValue* args, int32_t argc, int32_t index) {
  const char* text = Arg_GetString(args, argc, index);
  return text ? text : "";
}

// Frees newest first down to the mark, so a nested built-in call releases its own texts and leaves
// those of its caller. With 5 texts held and a mark of 2, three are freed; a mark at or above the
// count frees nothing.
void Arg_TextReleaseTo(int32_t mark) {
  auto& texts = Texts();
  if (mark < 0) mark = 0;
  while (int32_t(texts.size()) > mark) {
    MemoryManager::Free(texts.back());
    texts.pop_back();
  }
  g_ArgTextCount = int32_t(texts.size());
}
