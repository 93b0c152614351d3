// The data-structure text form: typed values in a little-endian stream, written as hexadecimal text.
#include <algorithm>
#include <cstring>
#include <string>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/assets/Support_Stream.h"

namespace {

enum : uint32_t {
  kStackId = 102, kStackOld = 101,
  kQueueId = 202, kQueueOld = 201,
  kListId = 302, kListOld = 301,
  kMapId = 402, kMapOld = 401,
  kPriorityId = 502, kPriorityOld = 501,
  kGridId = 602, kGridOld = 601,
};

// Every value takes at least its 4-byte kind word, so no count can exceed this honestly.
int64_t MaxValues(const CStream& s, int64_t bytesPerValue = 4) {
  return std::max<int64_t>(0, s.size - s.position) / bytesPerValue;
}

// A count read from the stream, bounded by the values the rest of the stream can hold.
int64_t ReadCount(CStream& s, int64_t bytesPerValue = 4) {
  int64_t count = s.ReadInteger();
  return std::min(count, MaxValues(s, bytesPerValue));
}

// The text of the stream; null for an empty stream or, reported for `who`, one past the longest text.
char* Finish(CStream& s, const char* who) {
  char* text = nullptr;
  s.ToHexString(&text, who);
  return text;
}

// Reads the id; the version for a reader of the kind, or -1 when the id is another kind's.
int32_t OpenText(CStream& s, const char* text, uint32_t id, uint32_t older, bool legacy) {
  s.FromHexString(text);
  uint32_t read = s.ReadInteger();
  if (read != id && read != older) return -1;
  if (legacy) return 1;
  return read == older ? 2 : 0;
}

void SetText(RValue* target, const char* text) {
  RValue::InitString(target, text ? text : "");
}

bool ReadValueAt(RValue* target, CStream* s, int32_t version, int32_t depth);

// False when the arrays nest deeper than a value text goes; what was read stays owned by the target.
bool ReadArray(RValue* target, CStream* s, int32_t version, int32_t depth) {
  if (depth >= VALUE_TEXT_MAX_DEPTH) {
    g_DebugConsole->Output("Data structure text refused: arrays nest more than %d deep\n", VALUE_TEXT_MAX_DEPTH);
    return false;
  }
  target->kind = VALUE_ARRAY;
  target->arr = RefArray_New(target);
  int64_t rows = ReadCount(*s);
  RefArray* a = target->arr;
  if (rows <= 0) return true;
  a->rows = static_cast<RefArrayRow*>(MemoryManager::Alloc(size_t(rows) * sizeof(RefArrayRow), "Support_Data_Structures", 1, true));
  a->rowCount = int32_t(rows);
  for (int64_t r = 0; r < rows; ++r) {
    int64_t length = ReadCount(*s);
    if (length <= 0) continue;
    a->rows[r].items = static_cast<RValue*>(MemoryManager::Alloc(size_t(length) * sizeof(RValue), "Support_Data_Structures", 1, true));
    a->rows[r].length = int32_t(length);
    for (int64_t c = 0; c < length; ++c)
      if (!ReadValueAt(&a->rows[r].items[c], s, version, depth + 1)) return false;
  }
  return true;
}

// A new block of n values read in order, or null (nothing kept) when one of them is refused.
RValue* ReadBlock(CStream& s, int32_t n, int32_t version) {
  RValue* block = DsStorage_Resize(nullptr, 0, n);
  for (int32_t i = 0; i < n; ++i) {
    if (ReadValue(&block[i], &s, version)) continue;
    DsStorage_ReleaseAll(block, n);
    Ds_Free(block);
    return nullptr;
  }
  return block;
}

// Kind words a reader may keep with an empty payload: plain kinds without storage of their own.
bool KeepsEmptyPayload(uint32_t word) {
  return word <= VALUE_ITERATOR && word != VALUE_STRING && word != VALUE_ARRAY && word != VALUE_VEC3;
}

}  // namespace

void WriteValue(CStream* s, const RValue& v) {
  s->WriteInteger(v.kind);
  switch (v.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      s->WriteReal(v.real);
      return;
    case VALUE_STRING:
      s->WriteString(RValue_GetText(&v));
      return;
    case VALUE_ARRAY: {
      RefArray* a = v.arr;
      if (!a) {
        s->WriteInteger(0);
        return;
      }
      s->WriteInteger(uint32_t(a->rowCount));
      for (int32_t r = 0; r < a->rowCount; ++r) {
        s->WriteInteger(uint32_t(a->rows[r].length));
        for (int32_t c = 0; c < a->rows[r].length; ++c) WriteValue(s, a->rows[r].items[c]);
      }
      return;
    }
    case VALUE_PTR:
      s->WriteInt64(int64_t(intptr_t(v.ptr)));
      return;
    case VALUE_UNDEFINED:
      return;
    case VALUE_INT32:
      s->WriteInteger(uint32_t(v.int32Value));
      return;
    case VALUE_INT64:
      s->WriteInt64(v.int64Value);
      return;
    default:
      g_DebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", int32_t(v.kind));
      return;
  }
}

namespace {

bool ReadValueAt(RValue* target, CStream* s, int32_t version, int32_t depth) {
  RValue_Clear(target);
  uint32_t word = s->ReadInteger();
  target->kind = VALUE_UNDEFINED;
  if (version == 1) {
    // Legacy values hold a kind word, a real and a text; the value is the text.
    s->ReadReal();
    char* text = nullptr;
    s->ReadString(&text);
    SetText(target, text);
    MemoryManager::Free(text);
    return true;
  }
  char* text = nullptr;
  switch (word) {
    case VALUE_REAL:
      *target = RValue_Real(s->ReadReal());
      return true;
    case VALUE_STRING:
      s->ReadString(&text);
      SetText(target, text);
      MemoryManager::Free(text);
      return true;
    case VALUE_ARRAY:
      return ReadArray(target, s, version, depth);
    default:
      break;
  }
  if (version == 2) {
    // Older texts carry no payload for other kinds; a kind that could name storage or a
    // nested structure is not taken on without one.
    if (KeepsEmptyPayload(word)) target->kind = word;
    return true;
  }
  switch (word) {
    case VALUE_BOOL:
      target->real = s->ReadReal();
      target->kind = VALUE_BOOL;
      return true;
    case VALUE_PTR:
      target->ptr = reinterpret_cast<void*>(uintptr_t(uint32_t(s->ReadInt64())));
      target->kind = VALUE_PTR;
      return true;
    case VALUE_UNDEFINED:
      return true;
    case VALUE_INT32:
      *target = RValue_Int32(int32_t(s->ReadInteger()));
      return true;
    case VALUE_INT64:
      *target = RValue_Int64(s->ReadInt64());
      return true;
    default:
      g_DebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", int32_t(word));
      return true;
  }
}

}  // namespace

bool ReadValue(RValue* target, CStream* s, int32_t version) { return ReadValueAt(target, s, version, 0); }

// ---------------------------------------------------------------- stacks and queues

char* CDS_Stack::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kStackId);
  s.WriteInteger(uint32_t(count));
  for (int32_t i = 0; i < count; ++i) WriteValue(&s, storage[i]);
  return Finish(s, "ds_stack_write");
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
  CStream s(0);
  int32_t version = OpenText(s, text, kStackId, kStackOld, legacy);
  if (version < 0) return false;
  int32_t n = int32_t(ReadCount(s));
  RValue* block = ReadBlock(s, n, version);
  if (!block) return false;
  Clear();
  storage = block;
  capacity = count = n;
  return true;
}

char* CDS_Queue::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kQueueId);
  s.WriteInteger(uint32_t(tail));
  s.WriteInteger(uint32_t(head));
  s.WriteInteger(uint32_t(capacity));
  for (int32_t i = 0; i < capacity; ++i) WriteValue(&s, storage[i]);
  return Finish(s, "ds_queue_write");
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
  CStream s(0);
  int32_t version = OpenText(s, text, kQueueId, kQueueOld, legacy);
  if (version < 0) return false;
  uint32_t t = s.ReadInteger(), h = s.ReadInteger();
  int32_t n = int32_t(ReadCount(s));
  RValue* block = ReadBlock(s, n, version);
  if (!block) return false;
  Clear();
  storage = block;
  capacity = n;
  // Positions are kept inside the slots read.
  tail = int32_t(std::min<uint32_t>(t, uint32_t(n)));
  head = int32_t(std::min<uint32_t>(h, uint32_t(tail)));
  return true;
}

// ---------------------------------------------------------------- lists

char* CDS_List::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kListId);
  s.WriteInteger(uint32_t(count));
  for (int32_t i = 0; i < count; ++i) WriteValue(&s, storage[i]);
  return Finish(s, "ds_list_write");
}

bool CDS_List::ReadFromString(const char* text, bool legacy) {
  CStream s(0);
  int32_t version = OpenText(s, text, kListId, kListOld, legacy);
  if (version < 0) return false;
  int32_t n = int32_t(ReadCount(s));
  RValue* block = ReadBlock(s, n, version);
  if (!block) return false;
  Clear();
  DsStorage_ReleaseAll(storage, capacity);
  Ds_Free(storage);
  storage = block;
  capacity = count = n;
  return true;
}

// ---------------------------------------------------------------- maps

char* CDS_Map::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kMapId);
  s.WriteInteger(uint32_t(count));
  for (Node* n = FindFirst(); n; n = After(n)) {
    WriteValue(&s, n->key);
    WriteValue(&s, n->value);
  }
  return Finish(s, "ds_map_write");
}

namespace {

// A legacy field: hexadecimal digits up to ':' or ',' or the end; other characters count 0.
const char* FieldEnd(const char* p) {
  while (*p && *p != ':' && *p != ',') ++p;
  return p;
}

int LegacyDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void LegacyString(RValue* out, const char* begin, const char* end) {
  std::string bytes;
  for (const char* p = begin; p < end; p += 2)
    bytes.push_back(char(LegacyDigit(p[0]) << 4 | (p + 1 < end ? LegacyDigit(p[1]) : 0)));
  RValue::InitString(out, bytes.c_str());
}

void LegacyReal(RValue* out, const char* begin, const char* end) {
  uint64_t bits = 0;
  int digits = 0;
  for (const char* p = begin; p < end && digits < 16; ++p, ++digits) bits = bits << 4 | uint64_t(LegacyDigit(*p));
  bits <<= 4 * (16 - digits);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  *out = RValue_Real(d);
}

}  // namespace

bool CDS_Map::ReadFromString(const char* text) {
  Clear();
  if (!text || std::strlen(text) < 2) return false;
  if (text[1] == ':') {
    const char* p = text;
    while (*p) {
      int type = *p - '0';
      if (p[1] != ':') break;
      const char* keyBegin = p + 2;
      const char* keyEnd = FieldEnd(keyBegin);
      const char* valueBegin = *keyEnd == ':' ? keyEnd + 1 : keyEnd;
      const char* valueEnd = FieldEnd(valueBegin);
      RValue key = RValue_Undefined(), value = RValue_Undefined();
      if (type & 1) LegacyString(&key, keyBegin, keyEnd); else LegacyReal(&key, keyBegin, keyEnd);
      if (type & 2) LegacyString(&value, valueBegin, valueEnd); else LegacyReal(&value, valueBegin, valueEnd);
      Append(key, value, RValue_HashKey(&key));
      RValue_Clear(&key);
      RValue_Clear(&value);
      p = *valueEnd ? valueEnd + 1 : valueEnd;
    }
    return true;
  }
  CStream s(0);
  if (OpenText(s, text, kMapId, kMapOld, false) < 0) return false;
  int64_t n = ReadCount(s, 8);
  RValue key = RValue_Undefined(), value = RValue_Undefined();
  bool read = true;
  for (int64_t i = 0; i < n && read; ++i) {
    read = ReadValue(&key, &s, 0) && ReadValue(&value, &s, 0);
    if (read) Add(key, value);
  }
  RValue_Clear(&key);
  RValue_Clear(&value);
  // A refused text leaves the map empty, as a foreign one does.
  if (!read) Clear();
  return read;
}

// ---------------------------------------------------------------- priority queues and grids

char* CDS_Priority::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kPriorityId);
  s.WriteInteger(uint32_t(count));
  for (int32_t i = 0; i < count; ++i) WriteValue(&s, priorities[i]);
  for (int32_t i = 0; i < count; ++i) WriteValue(&s, values[i]);
  return Finish(s, "ds_priority_write");
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
  CStream s(0);
  int32_t version = OpenText(s, text, kPriorityId, kPriorityOld, legacy);
  if (version < 0) return false;
  int32_t n = int32_t(ReadCount(s, 8));
  RValue* readPriorities = ReadBlock(s, n, version);
  if (!readPriorities) return false;
  RValue* readValues = ReadBlock(s, n, version);
  if (!readValues) {
    DsStorage_ReleaseAll(readPriorities, n);
    Ds_Free(readPriorities);
    return false;
  }
  Clear();
  priorities = readPriorities;
  values = readValues;
  valueCapacity = priorityCapacity = count = n;
  return true;
}

char* CDS_Grid::WriteToString() const {
  CStream s(0);
  s.WriteInteger(kGridId);
  s.WriteInteger(uint32_t(width));
  s.WriteInteger(uint32_t(height));
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) WriteValue(&s, *Cell(x, y));
  return Finish(s, "ds_grid_write");
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
  CStream s(0);
  int32_t version = OpenText(s, text, kGridId, kGridOld, legacy);
  if (version < 0) return false;
  uint32_t w = s.ReadInteger(), h = s.ReadInteger();
  // A size that the text cannot hold is refused before the grid changes.
  if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || uint64_t(w) * h > uint64_t(MaxValues(s))) return false;
  CDS_Grid read{int32_t(w), int32_t(h)};
  for (int32_t x = 0; x < read.width; ++x)
    for (int32_t y = 0; y < read.height; ++y)
      if (!ReadValue(read.Cell(x, y), &s, version)) return false;
  std::swap(cells, read.cells);
  std::swap(width, read.width);
  std::swap(height, read.height);
  return true;
}
