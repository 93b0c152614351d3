// Breakpoints checked against the code, code handles and the source lines of a code body's line table.
#include "runner/core/Code/VM_Debug.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/VM.h"

// Keeps the debugger's view of the bytecode: a fixed table of breakpoints, a numbering of code
// positions as 32-bit handles, and the way from code offsets to source lines. Breakpoint_Add
// checks an offset and records the original word; Breakpoints_Insert later writes the break word
// over the code, and Breakpoints_Restore puts the recorded words back. Handles are not stored but
// worked out from the code list at each call. For source lines, CodeDebug_FindScript picks the
// table entry of an offset, and its position then gives a line number or the text of the line.
DebugStepState g_DebugStep;
bool g_DebuggerConnected = false;
bool g_DebugMainLoopStarted = false;
int64_t g_DebugLastService = 0;
uint32_t g_DebugInstructionCount = 0;
bool g_VMListingSwitch = false;

namespace {

Breakpoint s_Breakpoints[VM_BREAKPOINT_COUNT];

// Empties the table entry only. The code word is not touched and saved is lost here, so inserted
// breaks must be taken out with Breakpoints_Restore first.
void FreeEntry(Breakpoint& b) {
  std::free(b.condition);
  b = Breakpoint{};
}

uint32_t* AddressOf(CCode* entry, int32_t offset) {
  return reinterpret_cast<uint32_t*>(entry->bytecode->code + offset);
}

// Handles start above 0 so that 0 stays "no handle"; each entry's range is its size rounded up plus 16.
constexpr uint32_t kHandleBase = 0x10000;
uint32_t RangeOf(const CCode* c) {
  uint32_t size = c && c->bytecode && c->bytecode->size > 0 ? uint32_t(c->bytecode->size) : 0;
  // A size of 20 gives 32 + 16 = 48. An entry without code still gets 16, so no two entries share
  // a handle.
  return ((size + 15) & ~15u) + 16;
}

}  // namespace

bool VM_IsInstructionStart(const VMBuffer* buffer, int32_t offset) {
  if (!buffer || offset < 0 || offset + 4 > buffer->size || (offset & 3) != 0) return false;
  // Instructions differ in length, so the only way to tell a start from an operand word is to walk
  // from the beginning.
  for (int32_t at = 0; at + 4 <= buffer->size;) {
    if (at == offset) return true;
    // The walk stepped over the offset, so it lies inside an instruction.
    if (at > offset) return false;
    uint32_t w = VM_Load<uint32_t>(buffer->code + at);
    // A patched word stands for the instruction it replaced.
    if (w == VM_BREAK_WORD) {
      if (const Breakpoint* b = Breakpoint_Find(reinterpret_cast<const uint32_t*>(buffer->code + at))) w = b->saved;
    }
    // The length must come from the original word; taken from the break word, the walk could lose
    // step with the code.
    at += VM_InstructionLength(w);
  }
  return false;
}

bool Breakpoint_Add(CCode* entry, int32_t offset, uint32_t conditionSize, uint8_t* condition) {
  if (!entry || !VM_IsInstructionStart(entry->bytecode, offset)) {
    std::free(condition);
    return false;
  }
  uint32_t* address = AddressOf(entry, offset);
  // Tested before the word is read: a place already patched holds the break word, and saving that
  // would lose the real instruction. The new condition is dropped.
  if (Breakpoint_Find(address)) {
    std::free(condition);
    return true;
  }
  for (Breakpoint& b : s_Breakpoints) {
    if (b.address) continue;
    b.saved = *address;
    b.address = address;
    b.entry = entry;
    b.offset = offset;
    b.conditionSize = condition ? conditionSize : 0;
    b.condition = condition;
    return true;
  }
  std::free(condition);
  return false;
}

const Breakpoint* Breakpoint_Find(const uint32_t* address) {
  if (!address) return nullptr;
  for (const Breakpoint& b : s_Breakpoints)
    if (b.address == address) return &b;
  return nullptr;
}

void Breakpoint_Remove(CCode* entry, int32_t offset) {
  for (Breakpoint& b : s_Breakpoints)
    if (b.address && b.entry == entry && b.offset == offset) FreeEntry(b);
}

void Breakpoints_Clear() {
  for (Breakpoint& b : s_Breakpoints) FreeEntry(b);
}

void Breakpoints_Insert() {
  // Uses the words saved by Breakpoint_Add and reads nothing back, so a repeated call changes
  // nothing.
  for (Breakpoint& b : s_Breakpoints)
    if (b.address) *b.address = VM_BREAK_WORD;
}

void Breakpoints_Restore() {
  for (int32_t i = VM_BREAKPOINT_COUNT - 1; i >= 0; --i)
    if (s_Breakpoints[i].address) *s_Breakpoints[i].address = s_Breakpoints[i].saved;
}

int32_t Breakpoints_Count() {
  int32_t n = 0;
  for (const Breakpoint& b : s_Breakpoints) n += b.address != nullptr;
  return n;
}

void VM_DebugInit() {
  Breakpoints_Clear();
  g_DebugInstructionCount = 0;
}

// ---------------------------------------------------------------- code handles

namespace {

// The code list from its oldest entry on, so that entries made later never move the earlier ranges.
std::vector<CCode*> CodeInOrder() {
  std::vector<CCode*> list;
  for (CCode* c = Code_ListHead(); c; c = c->next) list.push_back(c);
  return std::vector<CCode*>(list.rbegin(), list.rend());
}

}  // namespace

// With two entries of sizes 20 and 40, the first starts at 0x10000 and the second at 0x10030, so
// offset 8 of the second gives 0x10038. A negative offset counts as 0, and an entry outside the
// list gives 0.
uint32_t VMDebug_CodeHandle(const CCode* entry, int32_t offset) {
  if (!entry) return 0;
  uint32_t base = kHandleBase;
  for (const CCode* c : CodeInOrder()) {
    if (c == entry) return base + uint32_t(offset < 0 ? 0 : offset);
    base += RangeOf(c);
  }
  return 0;
}

// Walks the same ranges as VMDebug_CodeHandle, so both must use the same order and RangeOf. The
// offset found may lie in the padding behind the code, and the outputs are written only on
// success.
bool VMDebug_ResolveHandle(uint32_t handle, CCode** entry, int32_t* offset) {
  uint32_t base = kHandleBase;
  for (CCode* c : CodeInOrder()) {
    if (handle < base) return false;
    uint32_t range = RangeOf(c);
    if (handle < base + range) {
      *entry = c;
      *offset = int32_t(handle - base);
      return true;
    }
    base += range;
  }
  return false;
}

// ---------------------------------------------------------------- source lines

const CodeDebugEntry* CodeDebug_FindScript(const VMBuffer* table, int32_t offset) {
  if (!table || !table->code || table->size < int32_t(sizeof(CodeDebugEntry))) return nullptr;
  auto* entries = reinterpret_cast<const CodeDebugEntry*>(table->code);
  int32_t n = table->size / int32_t(sizeof(CodeDebugEntry));
  // Code before the first entry belongs to no source position.
  if (entries[0].offset > offset) return nullptr;
  int32_t lo = 0, hi = n - 1;
  while (lo < hi) {
    // Finds the last entry at or before the offset, which needs the table sorted by offset: with
    // 0, 8, 20 and offset 12 it ends at 8. Rounding up is needed because lo = mid would otherwise
    // repeat forever once hi is lo + 1.
    int32_t mid = (lo + hi + 1) / 2;
    if (entries[mid].offset <= offset) lo = mid;
    else hi = mid - 1;
  }
  return &entries[lo];
}

namespace {

// Start of the UTF-8 character before p (never before start).
const char* PreviousChar(const char* start, const char* p) {
  // The first step back is unconditional, so p must be greater than start. Bytes of the form
  // 10xxxxxx continue a character and are passed over.
  do --p;
  while (p > start && (uint8_t(*p) & 0xC0) == 0x80);
  return p;
}

// The line number a "#line" directive at `directive` gives to the line `count` lines below it.
int32_t DirectiveLine(const char* directive, int32_t count, char** section) {
  // Skips "#line ". The text up to the first digit is the section name, the number there is
  // skipped, and the next number is the line.
  const char* name = directive + 6;
  const char* digits = name;
  while (*digits && (*digits < '0' || *digits > '9')) ++digits;
  if (section) {
    size_t n = size_t(digits - name);
    *section = static_cast<char*>(std::malloc(n + 1));
    if (*section) {
      std::memcpy(*section, name, n);
      (*section)[n] = 0;
    }
  }
  const char* p = digits;
  while (*p >= '0' && *p <= '9') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  int32_t n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
  // The line directly below the directive has count 1 and gets n itself; with n = 40 the third
  // line below gives 42.
  return n + count - 1;
}

}  // namespace

int32_t CodeDebug_GetLineNumber(const CodeDebugEntry* entry, const char* source, char** section) {
  if (section) *section = nullptr;
  if (!entry || !source) return -1;
  int32_t length = int32_t(std::strlen(source));
  int32_t p = entry->position;
  // A position past the end falls back to the last byte; an empty source ends up at -1 and is
  // refused.
  if (p > length - 1) p = length - 1;
  if (p < 0) return -1;
  if (p == 0) return 1;
  int32_t count = 0;
  const char* at = source + p;
  while (at > source) {
    at = PreviousChar(source, at);
    if (*at != '\n') continue;
    // The walk goes backwards, so the nearest directive above the position decides.
    if (std::strncmp(at + 1, "#line ", 6) == 0) return DirectiveLine(at + 1, count, section);
    ++count;
  }
  return count + 1;
}

const char* CodeDebug_GetSourceLine(const CodeDebugEntry* entry, const char* source) {
  // Shared by all calls: the text holds until the next call and is cut at 255 bytes.
  static char line[256];
  if (!entry || !source) return "<unknown source line>";
  int32_t chars = 0;
  // Counts characters, not bytes, by leaving out UTF-8 continuation bytes; the loop below steps by
  // whole characters too.
  for (const char* s = source; *s; ++s) chars += (uint8_t(*s) & 0xC0) != 0x80;
  int32_t p = entry->position;
  if (p > chars - 1) p = chars - 1;
  const char* at = source;
  const char* lineStart = source;
  for (int32_t i = 0; i < p && *at; ++i) {
    // Only newlines before the position move the start, so a position on a newline belongs to the
    // line it ends.
    if (*at == '\n') lineStart = at + 1;
    do ++at;
    while ((uint8_t(*at) & 0xC0) == 0x80);
  }
  size_t n = 0;
  for (const char* s = lineStart; *s && *s != '\n' && n < sizeof line - 1; ++s) line[n++] = *s;
  line[n] = 0;
  return line;
}
