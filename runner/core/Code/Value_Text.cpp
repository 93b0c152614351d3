// Text of values: numbers, strings, arrays (with a cycle guard), pointers and objects.
#include "runner/core/Code/Value_Text.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace {

// Builds the text by passing the caller's cursor, start and capacity down through each level, so
// all pieces land in one buffer. RValue_AppendText picks the form by kind and is entered again for
// each array element through AppendArray. DepthScope numbers these calls; the number of the
// outermost becomes g_printStamp, which separates arrays stamped during this text from stamps left
// by earlier ones.
uint32_t g_callCounter = 0;
uint32_t g_printStamp = 0;
int g_depth = 0;

// Only the outermost call moves the print stamp. If that call is number 10, the stamp stays 10
// while nested calls count on as 11, 12 and so on.
struct DepthScope {
  DepthScope() {
    ++g_callCounter;
    if (g_depth == 0) g_printStamp = g_callCounter;
    ++g_depth;
  }
  ~DepthScope() { --g_depth; }
};

void AppendReal(char** cursor, char** start, int32_t* capacity, double d) {
  if (std::isnan(d)) {
    TextBuffer_Append(cursor, start, capacity, "NaN");
    return;
  }
  // Tested before the cast, because casting a double outside the 64-bit range is undefined.
  // Infinities fail the test and reach "%.2f".
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
    auto whole = static_cast<long long>(d);
    // Casting back reveals a lost fraction: 3.0 prints as "3", while 2.5 comes back as 2 and
    // prints as "2.50".
    if (static_cast<double>(whole) == d) {
      char text[256];
      std::snprintf(text, sizeof text, "%lld", whole);
      TextBuffer_Append(cursor, start, capacity, text);
      return;
    }
  }
  // The largest double has 309 digits before the point, more than 256 bytes could take.
  char text[512];
  std::snprintf(text, sizeof text, "%.2f", d);
  TextBuffer_Append(cursor, start, capacity, text);
}

void AppendArray(char** cursor, char** start, int32_t* capacity, RefArray* array) {
  TextBuffer_Append(cursor, start, capacity, "{ ");
  // g_depth already includes this array's own call, so the outermost array is at 1 and the first
  // one cut is at 129.
  if (array && g_depth > VALUE_TEXT_MAX_DEPTH) {
    TextBuffer_Append(cursor, start, capacity, VALUE_TEXT_CUT);
  } else if (array && !RValue_TextIsBeingPrinted(array->visitStamp)) {
    uint32_t previous = array->visitStamp;
    // Must be set before the elements are printed: an array holding itself is then met with a
    // current stamp and prints there as an empty pair of braces.
    array->visitStamp = RValue_TextMarkStamp();
    for (int32_t r = 0; r < array->rowCount; ++r) {
      const RefArrayRow& row = array->rows[r];
      TextBuffer_Append(cursor, start, capacity, "{ ");
      for (int32_t c = 0; c < row.length; ++c) {
        if (c > 0) TextBuffer_Append(cursor, start, capacity, ",");
        RValue_AppendText(cursor, start, capacity, &row.items[c]);
      }
      TextBuffer_Append(cursor, start, capacity, " }, ");
    }
    // Cleared again so that an array held twice side by side prints in full both times.
    array->visitStamp = previous;
  }
  TextBuffer_Append(cursor, start, capacity, " }");
}

}  // namespace

bool RValue_TextIsBeingPrinted(uint32_t stamp) { return g_depth > 0 && stamp >= g_printStamp; }
uint32_t RValue_TextMarkStamp() { return g_callCounter; }

void TextBuffer_Append(char** cursor, char** start, int32_t* capacity, const char* text) {
  if (!text) return;
  // Kept as an offset, since growing may move the buffer and leave the old cursor dangling.
  int64_t used = *start ? (*cursor - *start) : 0;
  auto n = int64_t(std::strlen(text));
  int64_t need = used + 1 + n;
  if (!*start || *capacity < need) {
    // The buffer's size is 32-bit: a longer text is more than it can hold, never a wrapped size.
    if (need >= INT32_MAX) MemoryManager_OutOfMemory(size_t(need));
    int64_t twice = int64_t(*capacity) * 2;
    // With capacity 16, a need of 17 grows to 32 and a need of 41 to 42.
    int64_t grown = std::min<int64_t>(twice > need ? twice : need + 1, INT32_MAX);
    *start = static_cast<char*>(MemoryManager::Realloc(*start, uint32_t(grown), "Code_Main", 907));
    *capacity = int32_t(grown);
    *cursor = *start + used;
  }
  // The extra byte is the terminator, which the next append overwrites.
  std::memcpy(*cursor, text, size_t(n) + 1);
  *cursor += n;
}

void RValue_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* v) {
  DepthScope scope;
  char text[256];
  switch (v->Kind()) {
    case VALUE_UNSET:
      ShowRuntimeError("STRING argument is unset");
      break;
    case VALUE_REAL:
      AppendReal(cursor, start, capacity, v->real);
      break;
    case VALUE_STRING:
      if (v->str && v->str->text) TextBuffer_Append(cursor, start, capacity, v->str->text);
      break;
    case VALUE_ARRAY:
      AppendArray(cursor, start, capacity, v->arr);
      break;
    case VALUE_PTR:
      std::snprintf(text, sizeof text, "%p", v->ptr);
      TextBuffer_Append(cursor, start, capacity, text);
      break;
    case VALUE_UNDEFINED:
      TextBuffer_Append(cursor, start, capacity, "undefined");
      break;
    case VALUE_OBJECT:
      if (!v->obj) TextBuffer_Append(cursor, start, capacity, "null");
      else if (g_depth > VALUE_TEXT_MAX_DEPTH) TextBuffer_Append(cursor, start, capacity, VALUE_TEXT_CUT);
      else if (g_CoreServices.objectToText) g_CoreServices.objectToText(cursor, start, capacity, v->obj);
      break;
    case VALUE_INT32:
      std::snprintf(text, sizeof text, "%d", v->int32Value);
      TextBuffer_Append(cursor, start, capacity, text);
      break;
    case VALUE_INT64:
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v->int64Value));
      TextBuffer_Append(cursor, start, capacity, text);
      break;
    // A bool is held in the real field, so any nonzero number there prints as "1".
    case VALUE_BOOL:
      TextBuffer_Append(cursor, start, capacity, v->real == 0.0 ? "0" : "1");
      break;
    default:
      break;
  }
}
