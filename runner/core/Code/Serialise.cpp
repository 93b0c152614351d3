// Value serialisation in buffers, the memory grow buffer and the item helpers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/IBuffer.h"
#include "runner/core/Platform/MemoryManager.h"

// ---------------------------------------------------------------- memory buffer

namespace {
// Turns values into bytes and back at a buffer's moving position. MemoryBuffer holds the bytes:
// writes grow the data as needed, and reads past its end give zero or empty text. The item helpers
// pass one number at a time through the buffer's scratch value. Saving or loading a whole value
// recurses over them: a 4-byte kind, then the payload that kind calls for. The loader must take
// fields in exactly the order the writer put them, and it checks the bytes left before fixed-size
// fields because a short read alone reports no failure.
int32_t ItemSize(int32_t type) {
  switch (type) {
    case eBuffer_U8: case eBuffer_S8: case eBuffer_Bool: return 1;
    case eBuffer_U16: case eBuffer_S16: case eBuffer_F16: return 2;
    case eBuffer_U32: case eBuffer_S32: case eBuffer_F32: return 4;
    case eBuffer_F64: case eBuffer_U64: return 8;
    default: return 0;
  }
}

double NumberOf(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL: case VALUE_BOOL: return v->real;
    case VALUE_INT32: return v->int32Value;
    case VALUE_INT64: return double(v->int64Value);
    default: return 0;
  }
}

// Reals lose their fraction towards zero, so -3.7 gives -3; NaN and infinities give 0, as do kinds
// that hold no number.
int64_t IntegerOf(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_INT64: return v->int64Value;
    case VALUE_INT32: return v->int32Value;
    case VALUE_REAL: case VALUE_BOOL: return std::isfinite(v->real) ? int64_t(v->real) : 0;
    default: return 0;
  }
}
}  // namespace

// Overwrites in place at the position and grows the data only when the item passes its end; the
// position then stands just after the item. An unsupported type returns -1 before data or position
// change.
int32_t MemoryBuffer::Write(int32_t type, const RValue* value) {
  if (type == eBuffer_Text) {
    const char* t = RValue_GetText(value);
    size_t len = t ? std::strlen(t) : 0;
    // The extra byte is the terminator, written even for a null text, so "ab" takes 3 bytes and an
    // empty text takes 1.
    size_t end = size_t(position) + len + 1;
    if (end > data.size()) data.resize(end);
    if (len) std::memcpy(data.data() + position, t, len);
    data[end - 1] = 0;
    position = int32_t(end);
    return 0;
  }
  uint8_t bytes[8] = {};
  int32_t n = ItemSize(type);
  switch (type) {
    // Signed and unsigned types share a case because only the low bits are stored: -1 becomes the
    // byte 255, which reads back as -1 for S8 and 255 for U8.
    case eBuffer_U8: case eBuffer_S8: case eBuffer_Bool: bytes[0] = uint8_t(IntegerOf(value)); break;
    case eBuffer_U16: case eBuffer_S16: { uint16_t x = uint16_t(IntegerOf(value)); std::memcpy(bytes, &x, 2); break; }
    case eBuffer_U32: case eBuffer_S32: { uint32_t x = uint32_t(IntegerOf(value)); std::memcpy(bytes, &x, 4); break; }
    case eBuffer_F32: { float f = float(NumberOf(value)); std::memcpy(bytes, &f, 4); break; }
    case eBuffer_F64: { double d = NumberOf(value); std::memcpy(bytes, &d, 8); break; }
    case eBuffer_U64: { int64_t x = IntegerOf(value); std::memcpy(bytes, &x, 8); break; }
    default: return -1;
  }
  if (size_t(position) + size_t(n) > data.size()) data.resize(size_t(position) + size_t(n));
  std::memcpy(data.data() + position, bytes, size_t(n));
  position += n;
  return 0;
}

int32_t MemoryBuffer::Read(int32_t type, RValue* out) {
  if (type == eBuffer_Text) {
    char* t = ReadString();
    RValue::SetString(out, t ? t : "");
    std::free(t);
    return 0;
  }
  int32_t n = ItemSize(type);
  uint8_t bytes[8] = {};
  if (n > 0 && BytesLeft() >= n) {
    std::memcpy(bytes, data.data() + position, size_t(n));
    position += n;
  } else {
    // Too few bytes for the item: the remainder is skipped and the zeroed bytes are decoded, so an
    // S32 read with 2 bytes left gives 0 and still returns 0.
    position = int32_t(data.size());
  }
  RValue_Clear(out);
  switch (type) {
    case eBuffer_U8: case eBuffer_Bool: *out = RValue_Real(bytes[0]); break;
    case eBuffer_S8: *out = RValue_Real(int8_t(bytes[0])); break;
    case eBuffer_U16: { uint16_t x; std::memcpy(&x, bytes, 2); *out = RValue_Real(x); break; }
    case eBuffer_S16: { int16_t x; std::memcpy(&x, bytes, 2); *out = RValue_Real(x); break; }
    case eBuffer_U32: { uint32_t x; std::memcpy(&x, bytes, 4); *out = RValue_Real(x); break; }
    case eBuffer_S32: { int32_t x; std::memcpy(&x, bytes, 4); *out = RValue_Real(x); break; }
    case eBuffer_F32: { float x; std::memcpy(&x, bytes, 4); *out = RValue_Real(x); break; }
    case eBuffer_F64: { double x; std::memcpy(&x, bytes, 8); *out = RValue_Real(x); break; }
    // Stays a 64-bit integer, since a real holds integers exactly only up to 2^53.
    case eBuffer_U64: { int64_t x; std::memcpy(&x, bytes, 8); *out = RValue_Int64(x); break; }
    default: return -1;
  }
  return 0;
}

// Base 1 counts from the position, 2 from the end, and other bases from the start. The sum is made
// in 64 bits and clamped to the data: at position 4, base 1 with offset -6 gives -2 and so lands
// on 0.
int32_t MemoryBuffer::Seek(int32_t base, int32_t offset) {
  int64_t p = base == 1 ? position + int64_t(offset) : base == 2 ? int64_t(data.size()) + offset : offset;
  if (p < 0) p = 0;
  if (p > int64_t(data.size())) p = int64_t(data.size());
  position = int32_t(p);
  return position;
}

// Gives a malloc'd copy that the caller must free, or null when no bytes are left or no terminator
// follows. An unterminated tail is skipped whole.
char* MemoryBuffer::ReadString() {
  if (BytesLeft() <= 0) return nullptr;
  const void* end = std::memchr(data.data() + position, 0, size_t(BytesLeft()));
  if (!end) {
    position = int32_t(data.size());
    return nullptr;
  }
  size_t len = size_t(static_cast<const uint8_t*>(end) - (data.data() + position));
  char* t = static_cast<char*>(std::malloc(len + 1));
  if (!t) std::abort();
  std::memcpy(t, data.data() + position, len + 1);
  position += int32_t(len + 1);
  return t;
}

void IBuffer::WriteString(const char* text) {
  // A null text is written as an empty one.
  RValue v = RValue_Undefined();
  RValue::SetString(&v, text ? text : "");
  Write(eBuffer_Text, &v);
  RValue_Clear(&v);
}

// ---------------------------------------------------------------- item helpers

void Buffer_WriteInt32Item(IBuffer* b, int32_t n) {
  // The scratch value may still hold something from an earlier read or write, so it is released
  // before being overwritten.
  RValue_Clear(&b->scratch);
  b->scratch = RValue_Real(n);
  b->Write(eBuffer_S32, &b->scratch);
}

void Buffer_WriteUInt32Item(IBuffer* b, uint32_t n) {
  RValue_Clear(&b->scratch);
  // A real holds every uint32 exactly, and Write converts it through int64, so 4294967295 arrives
  // unchanged.
  b->scratch = RValue_Real(n);
  b->Write(eBuffer_U32, &b->scratch);
}

void Buffer_WriteInt64Item(IBuffer* b, uint32_t low, uint32_t high) {
  RValue_Clear(&b->scratch);
  // Joins the halves, so high 1 and low 2 give 4294967298.
  b->scratch = RValue_Int64(int64_t((uint64_t(high) << 32) | low));
  b->Write(eBuffer_U64, &b->scratch);
}

void Buffer_WriteFloatItem(IBuffer* b, float f) {
  RValue_Clear(&b->scratch);
  b->scratch = RValue_Real(f);
  b->Write(eBuffer_F32, &b->scratch);
}

static int32_t ToInt32(const RValue* v) {
  double d = NumberOf(v);
  // Checked before the cast, which is undefined out of range. The lower bound is one past the
  // minimum because the cast truncates: -2147483648.5 still fits.
  if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
  return int32_t(d);
}

int32_t Buffer_ReadInt32Item(IBuffer* b) {
  b->Read(eBuffer_S32, &b->scratch);
  return ToInt32(&b->scratch);
}

uint32_t Buffer_ReadUInt32Item(IBuffer* b) {
  b->Read(eBuffer_U32, &b->scratch);
  double d = NumberOf(&b->scratch);
  return d >= 0 && d < 4294967296.0 ? uint32_t(d) : 0;
}

float Buffer_ReadFloatItem(IBuffer* b) {
  b->Read(eBuffer_F32, &b->scratch);
  return float(NumberOf(&b->scratch));
}

// ---------------------------------------------------------------- values

namespace {
// Deepest array nesting a load accepts.
constexpr int kMaxNesting = 256;

// path holds the arrays being written around v, outermost first.
void WriteValue(const RValue* v, IBuffer* b, std::vector<const RefArray*>& path) {
  // Only enclosing arrays are searched, so an array met twice side by side is written twice and
  // loads as two separate arrays.
  if (v->kind == VALUE_ARRAY && v->arr &&
      (path.size() >= size_t(kMaxNesting) || std::find(path.begin(), path.end(), v->arr) != path.end())) {
    // An array inside itself, or deeper than a load accepts, has no saved form: undefined.
    Buffer_WriteInt32Item(b, VALUE_UNDEFINED);
    return;
  }
  Buffer_WriteInt32Item(b, int32_t(v->kind));
  // A kind with flag bits is written without a payload; the reader likewise takes none after it.
  if (v->kind & ~VALUE_KIND_MASK) return;
  switch (v->kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      RValue_Clear(&b->scratch);
      b->scratch = RValue_Real(v->real);
      b->Write(eBuffer_F64, &b->scratch);
      break;
    case VALUE_STRING:
      b->WriteString(v->str ? v->str->text : nullptr);
      break;
    case VALUE_ARRAY:
      // The reader always takes a row count, so a null record is written as no rows.
      if (!v->arr) {
        Buffer_WriteInt32Item(b, 0);
        break;
      }
      // Each row follows as its length and then its items. One row holding a single real takes 24
      // bytes: kind, row count, row length and item kind at 4 each, then 8 for the number.
      Buffer_WriteInt32Item(b, v->arr->rowCount);
      path.push_back(v->arr);
      for (int32_t r = 0; r < v->arr->rowCount; ++r) {
        const RefArrayRow& row = v->arr->rows[r];
        Buffer_WriteInt32Item(b, row.length);
        for (int32_t i = 0; i < row.length; ++i) WriteValue(&row.items[i], b, path);
      }
      // Must match the push above, or a later sibling holding the same array would be taken for a
      // cycle.
      path.pop_back();
      break;
    case VALUE_PTR: {
      uint64_t p = uint64_t(intptr_t(v->ptr));
      Buffer_WriteInt64Item(b, uint32_t(p), uint32_t(p >> 32));
      break;
    }
    case VALUE_INT32:
      Buffer_WriteInt32Item(b, v->int32Value);
      break;
    case VALUE_INT64:
      Buffer_WriteInt64Item(b, uint32_t(v->int64Value), uint32_t(uint64_t(v->int64Value) >> 32));
      break;
    default:
      break;
  }
}
}  // namespace

void RValue_WriteToBuffer(const RValue* v, IBuffer* b) {
  std::vector<const RefArray*> path;
  WriteValue(v, b, path);
}

namespace {

// Returns false when data runs out, a count cannot fit or nesting is too deep. Nothing here
// releases what v held before, so it must own nothing on entry.
bool ReadValue(RValue* v, IBuffer* b, int depth) {
  v->int64Value = 0;
  if (b->BytesLeft() < 4) {
    v->kind = VALUE_UNDEFINED;
    return false;
  }
  uint32_t kind = uint32_t(Buffer_ReadInt32Item(b));
  // A kind with flag bits is none that carries a payload: it reads as undefined.
  v->kind = (kind & ~VALUE_KIND_MASK) ? VALUE_UNDEFINED : kind;
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      if (b->BytesLeft() < 8) return false;
      b->Read(eBuffer_F64, &b->scratch);
      v->real = b->scratch.real;
      return true;
    case VALUE_STRING: {
      // The kind is already string, so without a text v stays a string with a null record, which
      // WriteValue saves as empty text.
      v->str = nullptr;
      char* t = b->ReadString();
      if (!t) return false;
      RValue::SetString(v, t);
      std::free(t);
      return true;
    }
    case VALUE_ARRAY: {
      v->arr = RefArray_New(v);
      if (depth >= kMaxNesting || b->BytesLeft() < 4) return false;
      // The count is bounded before it sizes an allocation: with 40 bytes left, 11 rows are
      // refused.
      int32_t rows = Buffer_ReadInt32Item(b);
      // Every row takes at least its 4-byte length.
      if (rows < 0 || rows > b->BytesLeft() / 4) return false;
      if (rows == 0) return true;
      RefArray* a = v->arr;
      a->rows = static_cast<RefArrayRow*>(
          MemoryManager::Alloc(uint32_t(rows) * sizeof(RefArrayRow), "Code_Main", 1894, true));
      // Set before the rows are read, so rows filled before a failure stay counted by the array.
      a->rowCount = rows;
      for (int32_t r = 0; r < rows; ++r) {
        if (b->BytesLeft() < 4) return false;
        int32_t len = Buffer_ReadInt32Item(b);
        // Every element takes at least its 4-byte kind.
        if (len < 0 || len > b->BytesLeft() / 4) return false;
        if (len == 0) continue;
        a->rows[r].items =
            static_cast<RValue*>(MemoryManager::Alloc(uint32_t(len) * sizeof(RValue), "Code_Main", 1900, true));
        // Set only once the items exist, so a row never claims elements without storage.
        a->rows[r].length = len;
        for (int32_t i = 0; i < len; ++i) {
          RValue* e = &a->rows[r].items[i];
          if (!ReadValue(e, b, depth + 1)) return false;
          if (e->Kind() == VALUE_ARRAY && e->arr) e->arr->owner = e;
        }
      }
      return true;
    }
    case VALUE_PTR:
      // A saved address means nothing in this run: it loads as undefined.
      if (b->BytesLeft() < 8) {
        v->kind = VALUE_UNDEFINED;
        return false;
      }
      // Read only to step over the 8 bytes, so the next value starts in the right place.
      b->Read(eBuffer_U64, &b->scratch);
      v->int64Value = 0;
      v->kind = VALUE_UNDEFINED;
      return true;
    case VALUE_INT32:
      if (b->BytesLeft() < 4) return false;
      v->int32Value = Buffer_ReadInt32Item(b);
      return true;
    case VALUE_INT64:
      if (b->BytesLeft() < 8) return false;
      b->Read(eBuffer_U64, &b->scratch);
      v->int64Value = b->scratch.Kind() == VALUE_INT64 ? b->scratch.int64Value : int64_t(b->scratch.real);
      return true;
    default:
      return true;
  }
}
}  // namespace

// On false, v keeps whatever was built so far, which may be a partly filled array.
bool RValue_ReadFromBuffer(RValue* v, IBuffer* b) { return ReadValue(v, b, 0); }
