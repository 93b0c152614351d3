// Helpers of the action family: calls of registered built-ins by name, value texts and error reports.
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"
#include "runner/function/Action/Action_Internal.h"

namespace action {

// Runs registered built-ins by name, sends text to the host's error display and turns values into
// strings. Index() finds the slot, the Call() with a result runs it, and the other Call() wraps
// that for callers that want only success or failure. Prepared() adds a text conversion on top of
// ValueText().
int32_t Landed::Index() {
  const FunctionRecord* record = Function_Record(index_);
  // The remembered index is used only while its record still carries this name; otherwise the
  // whole table is searched again.
  if (record && std::strcmp(record->name, name_) == 0) return index_;
  // Stays -1 when no name matches, and Call() then returns false without writing result.
  index_ = -1;
  for (int32_t i = 0, n = Function_Count(); i < n; ++i) {
    if (std::strcmp(Function_Record(i)->name, name_) == 0) {
      index_ = i;
      break;
    }
  }
  return index_;
}

bool Landed::Call(RValue& result, CInstance* self, CInstance* other, std::initializer_list<RValue> args) {
  int32_t index = Index();
  if (index < 0) return false;
  RValue* pointers[16];
  int32_t n = 0;
  for (const RValue& a : args) pointers[n++] = const_cast<RValue*>(&a);
  CallBuiltinByIndex(self, other, &result, n, index, pointers);
  return true;
}

bool Landed::Call(CInstance* self, CInstance* other, std::initializer_list<RValue> args) {
  RValue result = RValue_Undefined();
  bool ok = Call(result, self, other, args);
  RValue_Clear(&result);
  return ok;
}

void Report(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

std::string ValueText(const RValue& v) {
  int32_t capacity = 16;
  char* start = static_cast<char*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  char* cursor = start;
  // The append gets the addresses of start and capacity, so it can move the block; start is read
  // again afterwards for the copy and the free.
  RValue_AppendText(&cursor, &start, &capacity, &v);
  std::string text = start;
  MemoryManager::Free(start);
  return text;
}

std::string Prepared(const RValue& v) {
  std::string text = ValueText(v);
  String_HashToNewline(text.data());
  // Rebuilding from c_str() ends the string at its first zero byte, whatever length the in-place
  // conversion left behind.
  return text.c_str();
}

}  // namespace action
