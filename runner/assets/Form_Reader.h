// Bounds-checked access to the loaded game data: words, references, strings and lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by a checked read that leaves the file or meets malformed data.
struct FormError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What one load may make of the file. A record has one owner: the bytes a reader claims
// for it cannot be claimed again, so no list can reach a record twice. The tables made
// from the records (copied text, handler slots, polylines) draw on an allowance fixed by
// the file's size, so a few bytes cannot ask for gigabytes.
struct FormLedger {
  std::vector<uint64_t> owned;  // one bit per byte of the file
  uint64_t allowance = 0;       // bytes of derived tables still allowed
  uint64_t fileSize = 0;

  // Every byte free again; the allowance of a file of this size.
  void Reset(uint64_t size);
  // True when none of [off, off + n) is owned yet; then all of it is.
  bool Take(uint64_t off, uint64_t n);
};

// The whole game-data block; every offset counts from its first byte.
struct FormView {
  uint8_t* base = nullptr;
  uint64_t size = 0;
  FormLedger* ledger = nullptr;  // set while the chunk walk runs

  [[noreturn]] static void Fail(const std::string& what) { throw FormError(what); }
  // A name from the file as it may stand in a one-line message: control characters become '?'.
  static std::string Printable(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s;
  }

  // Throws unless [off, off + n) lies inside the file.
  void Need(uint64_t off, uint64_t n, const char* what) const {
    if (off > size || n > size - off)
      Fail(std::string(what) + " at offset " + std::to_string(off) + " runs past the end of the file");
  }
  uint32_t U32(uint64_t off) const {
    Need(off, 4, "a word");
    uint32_t v;
    std::memcpy(&v, base + off, 4);
    return v;
  }
  int32_t I32(uint64_t off) const { return int32_t(U32(off)); }
  float F32(uint64_t off) const {
    uint32_t v = U32(off);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  int16_t I16(uint64_t off) const {
    Need(off, 2, "a half word");
    int16_t v;
    std::memcpy(&v, base + off, 2);
    return v;
  }
  void PutU32(uint64_t off, uint32_t v) {
    Need(off, 4, "a word");
    std::memcpy(base + off, &v, 4);
  }
  void PutI16(uint64_t off, int16_t v) {
    Need(off, 2, "a half word");
    std::memcpy(base + off, &v, 2);
  }
  // A reference to a block of n bytes (0 is none and allowed).
  uint8_t* Ptr(uint32_t ref, uint64_t n, const char* what) const {
    if (ref == 0) return nullptr;
    Need(ref, n, what);
    return base + ref;
  }
  // A reference to a record used in place through a typed pointer: also aligned for it.
  uint8_t* Record(uint32_t ref, uint64_t n, uint32_t align, const char* what) const {
    if (ref % align != 0) Fail(std::string(what) + " at offset " + std::to_string(ref) + " is not aligned");
    return Ptr(ref, n, what);
  }
  // Claims [off, off + n) for one record; throws when the bytes are outside the file or
  // already belong to another record.
  void Claim(uint64_t off, uint64_t n, const char* what) const {
    Need(off, n, what);
    if (ledger && !ledger->Take(off, n))
      Fail(std::string(what) + " at offset " + std::to_string(off) + " is reached twice");
  }
  // Takes bytes of derived tables from the allowance; throws when it is spent.
  void Charge(uint64_t bytes, const char* what) const {
    if (!ledger) return;
    if (bytes > ledger->allowance)
      Fail(std::string(what) + " need more memory than a file of " + std::to_string(size) + " bytes can hold");
    ledger->allowance -= bytes;
  }
  // A string reference: the length word before it, the characters and a NUL inside the file.
  // Its readers copy it, so every read is charged.
  const char* Str(uint32_t ref) const {
    if (ref == 0) return nullptr;
    if (ref < 4 || ref > size) Fail("string reference " + std::to_string(ref) + " is outside the file");
    uint32_t len = U32(uint64_t(ref) - 4);
    Need(ref, uint64_t(len) + 1, "a string");
    if (base[uint64_t(ref) + len] != 0) Fail("string at offset " + std::to_string(ref) + " is not terminated");
    Charge(uint64_t(len) + 1, "the strings the records name");
    return reinterpret_cast<const char*>(base + ref);
  }
  const char* StrAt(uint64_t wordOff) const { return Str(U32(wordOff)); }
  // A list at off: its count, checked against the bytes its references need.
  uint32_t ListCount(uint64_t off) const {
    uint32_t n = U32(off);
    if (uint64_t(n) * 4 > size - off - 4)
      Fail("list at offset " + std::to_string(off) + " counts " + std::to_string(n) + " items, more than the file holds");
    return n;
  }
  uint32_t ListItem(uint64_t off, uint32_t i) const { return U32(off + 4 + uint64_t(i) * 4); }
  uint64_t Offset(const void* p) const { return uint64_t(static_cast<const uint8_t*>(p) - base); }
};

// The loaded game data (set for the duration of a load and the run).
extern FormView g_Form;
