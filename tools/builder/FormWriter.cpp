// Chunk layout of the game-data file: references, lists, strings and texture pages.
#include "tools/builder/FormWriter.h"
#include "runner/assets/Link_Digest.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>

namespace zbb {
namespace {

// Byte buffer with labels and reference fix-ups resolved at the end.
class Out {
 public:
  // Everything written so far. The buffer starts at the file's first byte, so an index here is
  // also a file offset.
  std::vector<uint8_t> b;

  size_t Pos() const { return b.size(); }
  void U8(uint8_t v) { b.push_back(v); }
  void U16(uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i))); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }
  void Bytes(const void* p, size_t n) { auto* c = static_cast<const uint8_t*>(p); b.insert(b.end(), c, c + n); }
  void Align(size_t a) { while (b.size() % a) U8(0); }
  // Overwrites four bytes that were already written, so `at` + 4 must not pass the end of the
  // buffer.
  void Patch32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }

  // SIZE_MAX marks a label that has no position yet; Resolve fails if a reference still points at
  // one.
  int NewLabel() { labels.push_back(SIZE_MAX); return int(labels.size() - 1); }
  void Place(int label) { labels[label] = b.size(); }
  // A 32-bit reference to a label (0 for label -1).
  void Ref(int label) {
    // The fix-up remembers where the zero word below starts, and Resolve later puts the label's
    // offset there. Label -1 leaves a plain zero.
    if (label >= 0) fixups.push_back({b.size(), label});
    U32(0);
  }
  // A reference to an interned string's first character.
  void Str(const std::string& s) { Ref(StringLabel(s)); }
  void StrOrNull(const std::string& s) { if (s.empty()) U32(0); else Str(s); }
  // Equal texts share one label. The order of first use is also the order of the string table, so
  // a string's index is fixed as soon as it is interned, long before its characters are written.
  int StringLabel(const std::string& s) {
    auto it = strings.find(s);
    if (it != strings.end()) return it->second;
    int l = NewLabel();
    strings.emplace(s, l);
    stringOrder.push_back(s);
    return l;
  }

  // Writes the tag and a zero length, and gives the position of that length for EndChunk to fill
  // in.
  size_t BeginChunk(const char tag[5]) {
    Bytes(tag, 4);
    size_t at = Pos();
    U32(0);
    return at;
  }
  // The length leaves out the tag and the length word: with `at` = 12 and the end at 32, the
  // content is 16 bytes.
  void EndChunk(size_t at) { Patch32(at, uint32_t(Pos() - at - 4)); }

  // Has to run after the last chunk, since many references point forward, such as names into the
  // string table.
  bool Resolve(std::string& err) {
    for (const auto& f : fixups) {
      if (labels[f.second] == SIZE_MAX) { err = "internal: unplaced label"; return false; }
      Patch32(f.first, uint32_t(labels[f.second]));
    }
    return true;
  }

  std::vector<std::string> stringOrder;

 private:
  std::vector<size_t> labels;
  std::vector<std::pair<size_t, int>> fixups;
  std::map<std::string, int> strings;
};

// The part of a picture that goes on a page: a rectangle of it, and the picture's full size.
struct Piece {
  const Image* img;
  int left, top, w, h;
};

// The whole picture.
Piece Whole(const Image& img) { return {&img, 0, 0, img.w, img.h}; }

// The smallest rectangle holding every drawn (not fully transparent) pixel; the whole picture when
// nothing is drawn.
Piece Trimmed(const Image& img) {
  // The bounds start inside out, so the first drawn pixel sets all four. Drawn pixels at columns 3
  // and 5 give left 3 and width 3. A `right` still at -1 means nothing was drawn.
  int left = img.w, top = img.h, right = -1, bottom = -1;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (img.At(x, y) >> 24) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return Whole(img);
  return {&img, left, top, right - left + 1, bottom - top + 1};
}

// A texture-page item: where its piece lies on the page, and where the piece lies in its picture.
struct PageItem {
  int x, y, w, h, page;
  int xOffset, yOffset, fullW, fullH;
};

// items[i] belongs to the i-th piece handed to PackImages; the writer relies on this to pair items
// with its page labels.
struct Packed {
  std::vector<Image> pages;
  std::vector<PageItem> items;
};

// The limit for sharing a page, not a cap on its size: a larger picture gets a page that grows to
// hold it.
constexpr int kPageSize = 1024;

// Shelf packing of pieces into pages; each piece gets its own item.
Packed PackImages(const std::vector<Piece>& pieces) {
  Packed p;
  int shelfX = 0, shelfY = 0, shelfH = 0;
  int page = -1;
  int pageH = 0;
  std::vector<int> pageHeights;
  for (const Piece& pc : pieces) {
    int w = pc.w, h = pc.h;
    // Too wide for the rest of the shelf: start a new shelf below the tallest piece so far. After
    // a 600x100 piece, shelfX is 601 and shelfH 101, so a 500 wide piece goes to x = 0, y = 101.
    if (page < 0 || w > kPageSize || shelfX + w > kPageSize) {
      shelfY += shelfH;
      shelfX = 0;
      shelfH = 0;
    }
    // The shelf has no room for this height, or the piece is wider than a page: open a new page. A
    // piece taller than the limit always ends up here, even at shelfY = 0.
    if (page < 0 || w > kPageSize || shelfY + h > kPageSize || (pageH > kPageSize)) {
      pageHeights.push_back(0);
      page = int(pageHeights.size() - 1);
      shelfX = shelfY = shelfH = 0;
      pageH = 0;
    }
    p.items.push_back({shelfX, shelfY, w, h, page, pc.left, pc.top, pc.img->w, pc.img->h});
    // The extra pixel, here and in the shelf height, leaves a transparent gap between neighbouring
    // pieces.
    shelfX += w + 1;
    if (h + 1 > shelfH) shelfH = h + 1;
    if (shelfY + h > pageHeights[page]) pageHeights[page] = shelfY + h;
    if (w > kPageSize) shelfX = kPageSize + 1;  // a wide picture fills its page
  }
  std::vector<int> pageW(pageHeights.size(), 1);
  // Pages are cut to the area in use. Width and height are at least 1, so that each page is a
  // picture the PNG encoder accepts.
  for (size_t i = 0; i < p.items.size(); ++i) {
    const auto& it = p.items[i];
    if (it.x + it.w > pageW[it.page]) pageW[it.page] = it.x + it.w;
  }
  for (size_t i = 0; i < pageHeights.size(); ++i) {
    Image pg;
    pg.w = pageW[i];
    pg.h = pageHeights[i] > 0 ? pageHeights[i] : 1;
    pg.px.assign(size_t(pg.w) * pg.h, 0);
    p.pages.push_back(std::move(pg));
  }
  // Copying needs a second pass because a page's width, which is its row stride, is known only
  // once all pieces are placed.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto& it = p.items[i];
    const Piece& pc = pieces[i];
    Image& pg = p.pages[it.page];
    for (int y = 0; y < it.h; ++y)
      for (int x = 0; x < it.w; ++x) pg.px[size_t(it.y + y) * pg.w + it.x + x] = pc.img->At(pc.left + x, pc.top + y);
  }
  return p;
}

// Called by libpng with each block of output; the io pointer is the vector that EncodePng
// registered.
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + len);
}
void PngFlush(png_structp) {}

// The packed collision mask of a sprite: one mask, rows of (w + 7) / 8 bytes.
std::vector<uint8_t> SpriteMask(const Sprite& s) {
  int rowBytes = (s.w + 7) / 8;
  std::vector<uint8_t> m(size_t(rowBytes) * s.h, 0);
  // The leftmost pixel of a byte is its highest bit: for a 10 pixel wide sprite a row takes 2
  // bytes, and x = 10 - 1 = 9 sets 0x40 in the second.
  auto set = [&](int x, int y) { m[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); };
  bool precise = s.maskKind == "precise";
  int l = s.bbox[0], t = s.bbox[1], r = s.bbox[2], b = s.bbox[3];
  int cx = (l + r) / 2, cy = (t + b) / 2;
  // The added half keeps the radius of a one pixel box at 0.5, so the divisions below never divide
  // by zero for a pixel inside the box.
  float rx = float(cx - l) + 0.5f, ry = float(cy - t) + 0.5f;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      bool solid = false;
      if (precise) {
        // A precise mask is the union of all frames: a pixel drawn in any of them, however
        // faintly, is solid. The bounding box plays no part here, whereas the other shapes are
        // confined to it, edges included.
        for (const auto& f : s.frames)
          if (x < f.w && y < f.h && (f.At(x, y) >> 24) >= 1) solid = true;
      } else if (x >= l && x <= r && y >= t && y <= b) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (s.maskKind == "ellipse") solid = dx * dx + dy * dy < 1;
        else if (s.maskKind == "diamond") solid = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < 1;
        else solid = true;
      }
      if (solid) set(x, y);
    }
  return m;
}

// The order matters to the writer: CODE yields the body offsets that VARI and FUNC use, and STRG
// must follow each chunk that interns a string.
const char* const kChunkOrder[] = {"GEN8", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT",
                                   "BGND", "PATH", "SCPT", "GLOB", "SHDR", "FONT", "TMLN",
                                   "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR",
                                   "AUDO"};

bool IsBytecodeChunk(const std::string& t) { return t == "CODE" || t == "VARI" || t == "FUNC"; }

// Data older than bytecode version 15 has the older code form: an entry is its name, its length and
// its bytecode; opcodes are five bits below the word's three flag bits (the loader renumbers them, and
// takes a comparison's kind from its opcode); a variable record is a name's references without scope
// or slot, a function record list has no count and no code-locals table.
bool OlderForm(const Game& g) { return g.header.version < 15; }

// Operand bytes of an instruction's first type, as the assembler lays them out.
size_t OperandBytes(uint32_t word) {
  // The first type is in bits 16 to 19. Types that give 0 have no operand after the instruction
  // word.
  switch ((word >> 16) & 15) {
    case 0: case 3: return 8;
    case 1: case 2: case 4: case 5: case 6: case 7: return 4;
    default: return 0;
  }
}

// The older opcode of an instruction word; false when the older form has none for it.
bool ToOlderOpcode(uint32_t& w) {
  // The low five bits of the top byte are the opcode and the upper three are flags, which are
  // carried over unchanged.
  const uint32_t top = w >> 24, op = top & 31, flags = top & 0xE0;
  uint32_t older;
  // A comparison keeps its kind in bits 8 to 15; the older form has one opcode per kind. Kind 3
  // becomes opcode 16 + 3 = 19, and the kind byte is cleared.
  if (op == 21) {
    const uint32_t kind = (w >> 8) & 0xFF;
    if (flags != 0 || kind < 1 || kind > 6) return false;
    w = (w & 0x00FF00FFu) | ((16 + kind) << 24);
    return true;
  }
  // The other opcodes shift around the range 17 to 22 that comparisons take: 5 to 20 become 1 to
  // 16, and 22 to 29 become 23 to 30. A top byte of 0x45 turns into 0x41. Opcodes 1 to 4 and 30
  // are refused.
  if (op == 0 || op == 31) older = op;
  else if (op >= 5 && op <= 20) older = op - 4;
  else if (op >= 22 && op <= 29) older = op + 1;
  else return false;
  w = (w & 0x00FFFFFFu) | ((flags | older) << 24);
  return true;
}

// The bodies as the data's version writes them.
bool BodiesOfVersion(const Game& g, std::vector<std::vector<uint8_t>>& bodies, std::string& err) {
  // Works on copies, so the game model is unchanged. Translation replaces words in place and never
  // alters a length, so the reference offsets recorded for each body stay valid.
  for (const BytecodeBody& b : g.bytecode) {
    bodies.push_back(b.code);
    if (!OlderForm(g)) continue;
    std::vector<uint8_t>& code = bodies.back();
    for (size_t at = 0; at + 4 <= code.size();) {
      uint32_t w;
      std::memcpy(&w, code.data() + at, 4);
      if (!ToOlderOpcode(w)) {
        char text[160];
        std::snprintf(text, sizeof text, "bytecode of %s: the instruction 0x%08X at %zu has no form before version 15",
                      b.name.c_str(), w, at);
        err = text;
        return false;
      }
      std::memcpy(code.data() + at, &w, 4);
      // Bit 30 marks an instruction with an operand after it, which must be stepped over and not
      // read as an opcode. With type 0 the step is 4 + 8 = 12 bytes.
      at += 4 + ((w & (1u << 30)) ? OperandBytes(w) : 0);
    }
  }
  return true;
}

// "CODE": the entry list, then every body; gives each body's file offset.
std::vector<size_t> WriteCode(Out& o, const Game& g, const std::vector<std::vector<uint8_t>>& bodies) {
  o.U32(uint32_t(g.bytecode.size()));
  std::vector<int> entry;
  for (size_t i = 0; i < g.bytecode.size(); ++i) { entry.push_back(o.NewLabel()); o.Ref(entry.back()); }
  std::vector<size_t> start;
  // In the older form each body directly follows its own name and length, so no offset to it is
  // stored.
  if (OlderForm(g)) {
    for (size_t i = 0; i < g.bytecode.size(); ++i) {
      o.Align(4);
      o.Place(entry[i]);
      o.Str(g.bytecode[i].name);
      o.U32(uint32_t(bodies[i].size()));
      start.push_back(o.Pos());
      o.Bytes(bodies[i].data(), bodies[i].size());
    }
  } else {
    // Here all entry records come first and the bodies after them. Each record's offset word is
    // still unknown at this point, so its position is kept for patching.
    std::vector<size_t> relWord;
    for (size_t i = 0; i < g.bytecode.size(); ++i) {
      const BytecodeBody& b = g.bytecode[i];
      o.Align(4);
      o.Place(entry[i]);
      o.Str(b.name);
      o.U32(uint32_t(b.code.size()));
      o.U16(uint16_t(b.locals.size()));
      // The argument count takes the low 13 bits and the flags the top 3: 2 arguments with flags 1
      // give 0x2002. Higher bits of either value are dropped.
      o.U16(uint16_t((b.argCount & 0x1FFF) | ((b.flags & 7) << 13)));
      relWord.push_back(o.Pos());
      o.U32(0);
      o.U32(0);
    }
    for (size_t i = 0; i < g.bytecode.size(); ++i) {
      o.Align(4);
      start.push_back(o.Pos());
      // The offset is counted from the word that holds it: a word at 100 and a body at 160 store
      // 60.
      o.Patch32(relWord[i], uint32_t(int32_t(o.Pos() - relWord[i])));
      o.Bytes(bodies[i].data(), bodies[i].size());
    }
  }
  // String pushes take the string's index in the string table.
  for (size_t i = 0; i < g.bytecode.size(); ++i)
    for (const BytecodeStringRef& r : g.bytecode[i].strings) {
      // Interning first guarantees that the search below finds the text. The index overwrites the
      // operand, four bytes after the instruction, so the bodies must already be in the buffer.
      o.StringLabel(r.text);
      uint32_t index = 0;
      while (o.stringOrder[index] != r.text) ++index;
      o.Patch32(start[i] + r.at + 4, index);
    }
  return start;
}

uint32_t ReadWord(const Out& o, size_t at) {
  return uint32_t(o.b[at]) | uint32_t(o.b[at + 1]) << 8 | uint32_t(o.b[at + 2]) << 16 | uint32_t(o.b[at + 3]) << 24;
}

// Chains the references (file offsets of instructions): each operand holds the distance to the next, a
// variable's in its low `bits` bits (28; 29 in the older form).
void Chain(Out& o, const std::vector<size_t>& refs, bool variable, int bits = 28) {
  // Only the low `bits` bits of a variable operand are replaced, and the bits above them keep what
  // the body had; a function operand is replaced whole. References at 100 and 140 put 40 in the
  // word at 104. The last reference has no successor, so its operand is left alone.
  const uint32_t mask = (1u << bits) - 1;
  for (size_t k = 0; k + 1 < refs.size(); ++k) {
    int64_t d = int64_t(refs[k + 1]) - int64_t(refs[k]);
    size_t at = refs[k] + 4;
    if (variable) o.Patch32(at, (ReadWord(o, at) & ~mask) | (uint32_t(d) & mask));
    else o.Patch32(at, uint32_t(int32_t(d)));
  }
}

void WriteVariables(Out& o, const Game& g, const std::vector<size_t>& start) {
  struct Record { BytecodeVariableRef key; std::vector<size_t> refs; };
  std::vector<Record> records;
  size_t locals = 0;
  const bool older = OlderForm(g);
  for (size_t i = 0; i < g.bytecode.size(); ++i) {
    locals = std::max(locals, g.bytecode[i].locals.size());
    for (const BytecodeVariableRef& v : g.bytecode[i].variables) {
      Record* rec = nullptr;
      // Newer data has one record per name, scope and slot. In the older form the name alone
      // decides, so variables of the same name in different scopes share a record.
      for (Record& r : records)
        if (r.key.name == v.name && (older || (r.key.scope == v.scope && r.key.slot == v.slot))) rec = &r;
      // A record is created together with its first reference, so `refs` is never empty and
      // front() below is valid.
      if (!rec) { records.push_back({v, {}}); rec = &records.back(); }
      rec->refs.push_back(start[i] + v.at);
    }
  }
  if (older) {
    // One record a name: its references, without counts, scopes or slots.
    for (Record& r : records) {
      // File order makes each distance to the next reference positive.
      std::sort(r.refs.begin(), r.refs.end());
      o.Str(r.key.name);
      o.U32(uint32_t(r.refs.size()));
      o.U32(uint32_t(r.refs.front()));
      Chain(o, r.refs, true, 29);
    }
    return;
  }
  // These three words come before the records. With no records, the five zero words at the end
  // bring the chunk to 8 words, the 32 bytes it needs.
  o.U32(uint32_t(g.bytecodeGlobals.size()));
  o.U32(uint32_t(g.bytecodeInstanceVariables.size()));
  o.U32(uint32_t(locals));
  for (const Record& r : records) {
    o.Str(r.key.name);
    o.I32(r.key.scope);
    o.I32(r.key.slot);
    o.U32(uint32_t(r.refs.size()));
    o.U32(uint32_t(r.refs.front()));
    Chain(o, r.refs, true);
  }
  // The chunk is at least 32 bytes long: an empty record (no name) ends the list.
  if (records.empty())
    for (int k = 0; k < 5; ++k) o.U32(0);
}

void WriteFunctions(Out& o, const Game& g, const std::vector<size_t>& start) {
  // Functions are keyed by name and kept in order of first use. As with variables, a record starts
  // with one reference, so front() is valid.
  std::vector<std::pair<std::string, std::vector<size_t>>> records;
  for (size_t i = 0; i < g.bytecode.size(); ++i)
    for (const BytecodeFunctionRef& f : g.bytecode[i].functions) {
      auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == f.name; });
      if (it == records.end()) { records.push_back({f.name, {}}); it = records.end() - 1; }
      it->second.push_back(start[i] + f.at);
    }
  const bool older = OlderForm(g);
  if (!older) o.U32(uint32_t(records.size()));
  for (const auto& r : records) {
    o.Str(r.first);
    o.U32(uint32_t(r.second.size()));
    o.U32(uint32_t(r.second.front()));
    Chain(o, r.second, false);
  }
  if (older) return;
  // The code-locals table: per entry its local names by slot.
  o.U32(uint32_t(g.bytecode.size()));
  // Each code entry gets a row, even one without locals. The row carries the entry's own name
  // unless the body gives a separate one for its locals.
  for (const BytecodeBody& b : g.bytecode) {
    o.U32(uint32_t(b.locals.size()));
    o.Str(b.localsName.empty() ? b.name : b.localsName);
    for (size_t k = 0; k < b.locals.size(); ++k) {
      o.U32(uint32_t(k));
      o.Str(b.locals[k]);
    }
  }
}

// Writes a list of count references to records produced by `rec`.
template <class T, class F>
void WriteList(Out& o, const std::vector<T>& items, F rec) {
  // All references come before the records. `rec` runs once per item in list order, which callers
  // use to step a running picture index. An empty list is just a zero count. Lists may nest, since
  // each call makes its own labels.
  o.U32(uint32_t(items.size()));
  std::vector<int> labels;
  for (size_t i = 0; i < items.size(); ++i) {
    labels.push_back(o.NewLabel());
    o.Ref(labels.back());
  }
  for (size_t i = 0; i < items.size(); ++i) {
    o.Align(4);
    o.Place(labels[i]);
    rec(items[i], i);
  }
}

// What follows the common layer fields depends on the type; a type not listed adds nothing.
void WriteLayerData(Out& o, const RoomLayer& l) {
  switch (l.type) {
  case 1:
    o.U32(l.bgVisible); o.U32(l.bgForeground); o.I32(l.bgSprite); o.U32(l.bgHTile); o.U32(l.bgVTile);
    o.U32(l.bgStretch); o.U32(l.bgColour); o.F32(l.bgIndex); o.F32(l.bgSpeed); o.I32(l.bgSpeedType);
    break;
  case 2:
    o.U32(uint32_t(l.instanceIds.size()));
    for (int32_t id : l.instanceIds) o.I32(id);
    break;
  case 3: {
    // The two references come first, then both lists one after the other, so either list may be
    // empty and still be found.
    int tiles = o.NewLabel(), sprites = o.NewLabel();
    o.Ref(tiles); o.Ref(sprites);
    o.Place(tiles);
    WriteList(o, l.tiles, [&](const RoomTile& t, size_t) {
      o.I32(t.x); o.I32(t.y); o.I32(t.bg); o.I32(t.left); o.I32(t.top); o.I32(t.w); o.I32(t.h);
      o.I32(t.depth); o.I32(t.id); o.F32(t.xscale); o.F32(t.yscale); o.U32(t.colour);
    });
    o.Place(sprites);
    WriteList(o, l.sprites, [&](const RoomLayerSprite& s, size_t) {
      o.StrOrNull(s.name); o.I32(s.sprite); o.I32(s.x); o.I32(s.y); o.F32(s.xscale); o.F32(s.yscale);
      o.U32(s.colour); o.F32(s.speed); o.I32(s.speedType); o.F32(s.index); o.F32(s.angle);
    });
    break;
  }
  case 4:
    o.I32(l.tileset); o.I32(l.mapW); o.I32(l.mapH);
    // The map has exactly mapW * mapH words. Missing cells are written as 0 and surplus ones are
    // ignored: a 2x2 map with 3 cells gets a zero for the fourth.
    for (int32_t i = 0; i < l.mapW * l.mapH; ++i) o.U32(i < int32_t(l.cells.size()) ? l.cells[size_t(i)] : 0u);
    break;
  default: break;
  }
}

// The layer list of a room of record version 2, placed at `label`.
void WriteRoomLayers(Out& o, const std::vector<RoomLayer>& layers, int label) {
  // Aligning before placing the label makes the reference point at the list's count and not at
  // padding.
  o.Align(4);
  o.Place(label);
  WriteList(o, layers, [&](const RoomLayer& l, size_t) {
    o.StrOrNull(l.name); o.I32(l.id); o.I32(l.type); o.I32(l.depth);
    o.F32(l.x); o.F32(l.y); o.F32(l.hspeed); o.F32(l.vspeed); o.U32(l.visible);
    WriteLayerData(o, l);
  });
}

// A one-action list whose action carries the code index in word 8.
void WriteActionList(Out& o, int32_t code) {
  // The list is a count, one reference and the action directly after it. Eight zero words put the
  // code index 32 bytes into the action.
  o.U32(1);
  int l = o.NewLabel();
  o.Ref(l);
  o.Place(l);
  for (int w = 0; w < 8; ++w) o.U32(0);
  o.I32(code);
}

}  // namespace

bool EncodePng(const Image& img, std::vector<uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this setjmp, so a failure in any later call also
  // lands here, frees both structures and returns false. `out` may then hold part of a picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, uint32_t(img.w), uint32_t(img.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(img.w) * 4);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      // Pixels are 0xAABBGGRR, so taking bytes from the low end gives the R, G, B, A order of the
      // PNG row.
      uint32_t p = img.At(x, y);
      row[size_t(x) * 4 + 0] = uint8_t(p);
      row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
      row[size_t(x) * 4 + 2] = uint8_t(p >> 16);
      row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteGameData(const Game& g, std::vector<uint8_t>& result, std::string& err) {
  const Header& h = g.header;
  // A sprite record has one size for all its frames, so a frame of another size is refused.
  for (const auto& s : g.sprites)
    for (const auto& f : s.frames)
      if (f.w != s.w || f.h != s.h) { err = "sprite " + s.name + ": frame size differs from the sprite size"; return false; }
  if (h.version < 14) { err = "only bytecode 14+ headers are written"; return false; }
  const bool v2 = h.major >= 2;

  // Every picture gets its own texture-page item: sprite frames, then backgrounds, then font images.
  // Sprite frames are trimmed to their drawn pixels (the item's offsets keep where they lie), so a
  // proportional sprite font measures each glyph by its drawn width.
  std::vector<Piece> imgs;
  // This order is a contract: the SPRT, BGND and FONT chunks recompute a picture's index from it,
  // using the same tests for empty images.
  for (const auto& s : g.sprites)
    for (const auto& f : s.frames) imgs.push_back(Trimmed(f));
  for (const auto& b : g.backgrounds)
    if (b.image.w > 0) imgs.push_back(Whole(b.image));
  for (const auto& f : g.fonts)
    if (f.image.w > 0) imgs.push_back(Whole(f.image));
  Packed packed = PackImages(imgs);
  std::vector<int> tpag(imgs.size());

  Out o;
  o.Bytes("FORM", 4);
  o.U32(0);
  // Labels are made up front because sprites, backgrounds and fonts refer to their page items
  // before TPAG writes them.
  for (size_t i = 0; i < imgs.size(); ++i) tpag[i] = o.NewLabel();

  std::vector<std::vector<uint8_t>> bodies;
  // Translated before any chunk is written, because this step can fail. `result` is assigned only
  // at the very end, so a failed call leaves it as it was.
  if (!BodiesOfVersion(g, bodies, err)) return false;
  std::vector<size_t> codeStart;
  for (const char* tag : kChunkOrder) {
    // The three code chunks are left out together, so VARI and FUNC never run without the offsets
    // from CODE.
    if (IsBytecodeChunk(tag) && g.bytecode.empty()) continue;
    size_t at = o.BeginChunk(tag);
    std::string t = tag;
    if (t == "GEN8") {
      o.U8(h.debug); o.U8(h.version); o.U16(0);
      o.Str(h.name); o.Str(h.config);
      o.U32(h.lastInstanceId); o.U32(h.lastTileId); o.U32(h.gameId);
      // Words 6-9: the identity of the code table, which the link record made from the same game names.
      CodeTableDigester digest;
      for (const std::string& name : g.codeNames) digest.Add(name.c_str());
      for (uint32_t w : digest.Result().words) o.U32(w);
      o.Str(h.name); o.U32(h.major);
      for (int i = 0; i < 3; ++i) o.U32(0);
      o.I32(h.width); o.I32(h.height); o.U32(h.infoFlags);
      for (int i = 18; i <= 24; ++i) o.U32(0);
      o.Str(h.displayName);
      o.U32(0); o.U32(0);
      o.U32(uint32_t(h.featureFlags)); o.U32(uint32_t(h.featureFlags >> 32));
      o.U32(h.steamAppId); o.U32(0);
      // Without an explicit room order, the rooms follow in index order.
      std::vector<int32_t> order = h.roomOrder;
      if (order.empty())
        for (size_t i = 0; i < g.rooms.size(); ++i) order.push_back(int32_t(i));
      o.U32(uint32_t(order.size()));
      for (int32_t r : order) o.I32(r);
      if (v2) {  // ten words the runner does not read, then the game speed
        for (int i = 0; i < 10; ++i) o.U32(0);
        o.F32(h.gameSpeed);
        if (h.usage) {
          o.U32(h.usage->enable); o.U32(0);
          for (uint8_t b : h.usage->gameId) o.U8(b);
        }
      }
    } else if (t == "OPTN") {
      o.U32(0x80000000u); o.U32(2);
      o.U32(uint32_t(g.options.flags)); o.U32(uint32_t(g.options.flags >> 32));
      // `w` counts the chunk's words: four are written above, and of words 4 to 14 only word 5,
      // the window colour, is set.
      for (int w = 4; w <= 14; ++w) o.U32(w == 5 ? g.options.windowColour : 0);
      o.U32(uint32_t(g.options.constants.size()));
      for (const auto& c : g.options.constants) { o.Str(c.first); o.Str(c.second); }
    } else if (t == "LANG") {
      o.U32(1); o.U32(0); o.U32(0);
    } else if (t == "EXTN") {
      WriteList(o, g.extensions, [&](const Extension& e, size_t) {
        o.Str(e.name); o.U32(0); o.U32(0);
        WriteList(o, e.files, [&](const ExtensionFile& f, size_t) {
          o.Str(f.fileName); o.StrOrNull(f.finalFunction); o.StrOrNull(f.initFunction);
          o.U32(1); o.U32(0);  // kind, no functions
        });
      });
    } else if (t == "SOND") {
      WriteList(o, g.sounds, [&](const Sound& s, size_t i) {
        // A sound without a file name gets its name plus extension. The last field is the sound's
        // index in AUDO, which lists the same sounds in the same order.
        o.Str(s.name); o.U32(s.kind); o.Str(s.ext); o.Str(s.file.empty() ? s.name + s.ext : s.file);
        o.U32(0); o.F32(s.volume); o.F32(1.0f); o.I32(s.group); o.I32(int32_t(i));
      });
    } else if (t == "AGRP") {
      WriteList(o, g.audioGroups, [&](const std::string& n, size_t) { o.Str(n); });
    } else if (t == "SPRT") {
      // Runs on across all sprites, because page items are numbered over the frames of the whole
      // game.
      size_t frame = 0;
      WriteList(o, g.sprites, [&](const Sprite& s, size_t) {
        o.Str(s.name); o.I32(s.w); o.I32(s.h);
        // Stored as left, right, bottom, top, while `bbox` holds left, top, right, bottom.
        o.I32(s.bbox[0]); o.I32(s.bbox[2]); o.I32(s.bbox[3]); o.I32(s.bbox[1]);
        o.U32(s.transparent); o.U32(s.smooth); o.U32(s.preload);
        o.I32(s.bboxMode); o.I32(s.collisionKind); o.I32(s.xo); o.I32(s.yo);
        if (s.kind != 0) {  // extended form: a version word, the kind, its data
          o.U32(0xFFFFFFFFu); o.U32(1); o.I32(s.kind);
          if (v2) { o.F32(1.0f); o.I32(1); }  // playback speed: one frame per step
          o.Bytes(s.kindData.data(), s.kindData.size());
          o.Align(4);
          return;
        }
        o.U32(uint32_t(s.frames.size()));
        for (size_t f = 0; f < s.frames.size(); ++f) o.Ref(tpag[frame++]);
        // The mask count: SpriteMask merges all frames into one mask. Its length need not be a
        // multiple of four, hence the alignment after it.
        o.U32(1);
        auto m = SpriteMask(s);
        o.Bytes(m.data(), m.size());
        o.Align(4);
      });
    } else if (t == "BGND") {
      // Background pictures follow all sprite frames: with 6 frames in total the first is item 6.
      // A background without an image takes no item, so the index advances only for those that
      // have one.
      size_t item = 0;
      for (const auto& s : g.sprites) item += s.frames.size();
      WriteList(o, g.backgrounds, [&](const Background& b, size_t) {
        o.Str(b.name); o.U32(b.transparent); o.U32(b.smooth); o.U32(b.preload);
        if (b.image.w > 0) o.Ref(tpag[item++]); else o.U32(0);
        if (v2) o.U32(0);  // record version: no tile-set data
      });
    } else if (t == "PATH") {
      WriteList(o, g.paths, [&](const Path& p, size_t) {
        o.Str(p.name); o.I32(p.kind); o.U32(p.closed); o.I32(p.precision);
        o.U32(uint32_t(p.points.size()));
        for (const auto& pt : p.points) { o.F32(pt.x); o.F32(pt.y); o.F32(pt.speed); }
      });
    } else if (t == "SCPT") {
      WriteList(o, g.scripts, [&](const Script& s, size_t) { o.Str(s.name); o.I32(s.code); });
    } else if (t == "GLOB") {
      o.U32(uint32_t(g.globalInit.size()));
      for (int32_t c : g.globalInit) o.I32(c);
    } else if (t == "SHDR") {
      WriteList(o, g.shaders, [&](const Shader& s, size_t) {
        o.Str(s.name); o.U32(s.type);
        for (const auto& src : s.sources) o.StrOrNull(src);
        o.U32(uint32_t(s.attributes.size()));
        for (const auto& a : s.attributes) o.Str(a);
      });
    } else if (t == "FONT") {
      size_t item = 0;
      for (const auto& s : g.sprites) item += s.frames.size();
      for (const auto& b : g.backgrounds) item += b.image.w > 0 ? 1 : 0;
      WriteList(o, g.fonts, [&](const GameFont& f, size_t) {
        o.Str(f.name); o.Str(f.fontName); o.U32(uint32_t(f.size)); o.U32(f.bold); o.U32(f.italic);
        uint32_t aa = f.antialias > 0 ? uint32_t(f.antialias + 1) << 24 : 0;
        // Three values share this word: the first character in bits 0 to 15, the charset in 16 to
        // 23 and antialiasing, stored plus one, from 24 up. First 32, charset 1 and antialias 1
        // give 0x02010020; antialias 0 leaves the top byte zero.
        o.U32(uint32_t(f.first & 0xFFFF) | uint32_t(f.charset & 0xFF) << 16 | aa);
        o.U32(uint32_t(f.last));
        if (f.image.w > 0) o.Ref(tpag[item++]); else o.U32(0);
        o.F32(f.scaleX); o.F32(f.scaleY);
        WriteList(o, f.glyphs, [&](const GameFontGlyph& gl, size_t) {
          for (int16_t v : {int16_t(gl.code), gl.x, gl.y, gl.w, gl.h, gl.shift, gl.offset, int16_t(0)}) o.U16(uint16_t(v));
        });
      });
      for (int i = 0; i < 256; ++i) o.U16(uint16_t(i < 128 ? i : 63));
      o.U32(0);
    } else if (t == "TMLN") {
      WriteList(o, g.timelines, [&](const Timeline& tl, size_t) {
        o.Str(tl.name); o.U32(uint32_t(tl.moments.size()));
        std::vector<int> labels;
        // All time and reference pairs come first, then the action lists in the same order.
        for (const auto& m : tl.moments) { o.I32(m.time); labels.push_back(o.NewLabel()); o.Ref(labels.back()); }
        for (size_t i = 0; i < tl.moments.size(); ++i) { o.Place(labels[i]); WriteActionList(o, tl.moments[i].code); }
      });
    } else if (t == "OBJT") {
      WriteList(o, g.objects, [&](const Object& ob, size_t) {
        o.Str(ob.name); o.I32(ob.sprite); o.U32(ob.visible); o.U32(ob.solid); o.I32(ob.depth);
        o.U32(ob.persistent); o.I32(ob.parent); o.I32(ob.mask);
        for (int w = 8; w <= 19; ++w) o.U32(0);  // physics words, no vertices
        int types = 13;
        // There are at least 13 event types, each with a list even if empty, and more when an
        // event needs it: type 14 makes 15 lists. A type serves as an index below, so it must not
        // be negative.
        for (const auto& e : ob.events) if (e.type + 1 > types) types = e.type + 1;
        std::vector<std::vector<Event>> byType(static_cast<size_t>(types), std::vector<Event>{});
        for (const auto& e : ob.events) byType[size_t(e.type)].push_back(e);
        WriteList(o, byType, [&](const std::vector<Event>& evs, size_t) {
          WriteList(o, evs, [&](const Event& e, size_t) {
            o.I32(e.subtype);
            WriteActionList(o, e.code);
          });
        });
      });
    } else if (t == "ROOM") {
      WriteList(o, g.rooms, [&](const Room& r, size_t) {
        o.Str(r.name); o.StrOrNull(r.caption);
        o.I32(r.w); o.I32(r.h); o.I32(r.speed); o.U32(r.persistent); o.U32(r.colour); o.U32(r.showColour);
        o.I32(r.code); o.U16(r.flags); o.U16(uint16_t(r.recordVersion));
        // The fixed part of a room refers to lists that follow it. From record version 2 on there
        // is one more reference, to the layers, and it has to be written before the first list is
        // placed.
        int lb = o.NewLabel(), lv = o.NewLabel(), li = o.NewLabel(), lt = o.NewLabel();
        o.Ref(lb); o.Ref(lv); o.Ref(li); o.Ref(lt);
        o.U32(r.physics);
        o.U32(0); o.U32(0); o.U32(640); o.U32(480);
        o.F32(r.gravityX); o.F32(r.gravityY); o.F32(r.pixelsToMetres);
        int ll = r.recordVersion >= 2 ? o.NewLabel() : -1;
        if (ll >= 0) o.Ref(ll);
        o.Place(lb);
        // Copied into a vector because WriteList takes one; all 8 slots are written, whether used
        // or not.
        std::vector<RoomBackground> bgs(r.bgs, r.bgs + 8);
        WriteList(o, bgs, [&](const RoomBackground& b, size_t) {
          o.U32(b.visible); o.U32(b.foreground); o.I32(b.index); o.I32(b.x); o.I32(b.y);
          o.U32(b.htile); o.U32(b.vtile); o.I32(b.hspeed); o.I32(b.vspeed); o.U32(b.stretch);
        });
        o.Place(lv);
        std::vector<RoomView> views(r.views, r.views + 8);
        WriteList(o, views, [&](const RoomView& v, size_t) {
          o.U32(v.visible); o.I32(v.x); o.I32(v.y); o.I32(v.w); o.I32(v.h);
          o.I32(v.px); o.I32(v.py); o.I32(v.pw); o.I32(v.ph);
          o.I32(v.hborder); o.I32(v.vborder); o.I32(v.hspeed); o.I32(v.vspeed); o.I32(v.follow);
        });
        o.Place(li);
        WriteList(o, r.instances, [&](const RoomInstance& in, size_t) {
          o.I32(in.x); o.I32(in.y); o.I32(in.object); o.I32(in.id); o.I32(in.code);
          o.F32(in.xscale); o.F32(in.yscale); o.U32(in.colour); o.F32(in.rotation); o.I32(in.preCode);
        });
        o.Place(lt);
        WriteList(o, r.tiles, [&](const RoomTile& tl, size_t) {
          o.I32(tl.x); o.I32(tl.y); o.I32(tl.bg); o.I32(tl.left); o.I32(tl.top); o.I32(tl.w); o.I32(tl.h);
          o.I32(tl.depth); o.I32(tl.id); o.F32(tl.xscale); o.F32(tl.yscale); o.U32(tl.colour);
        });
        if (ll >= 0) WriteRoomLayers(o, r.layers, ll);
      });
    } else if (t == "DAFL") {
      // empty chunk
    } else if (t == "TPAG") {
      o.U32(uint32_t(packed.items.size()));
      for (size_t i = 0; i < packed.items.size(); ++i) o.Ref(tpag[i]);
      for (size_t i = 0; i < packed.items.size(); ++i) {
        const auto& it = packed.items[i];
        o.Align(4);
        o.Place(tpag[i]);
        // The piece's size appears twice, once for the page and once for its place in the picture,
        // because nothing is scaled. The 11 values take 22 bytes, so each item needs aligning.
        int16_t f[11] = {int16_t(it.x),       int16_t(it.y),       int16_t(it.w),     int16_t(it.h),
                         int16_t(it.xOffset), int16_t(it.yOffset), int16_t(it.w),     int16_t(it.h),
                         int16_t(it.fullW),   int16_t(it.fullH),   int16_t(it.page)};
        for (int16_t v : f) o.U16(uint16_t(v));
      }
    } else if (t == "CODE") {
      codeStart = WriteCode(o, g, bodies);
    } else if (t == "VARI") {
      WriteVariables(o, g, codeStart);
    } else if (t == "FUNC") {
      WriteFunctions(o, g, codeStart);
    } else if (t == "STRG") {
      // By now every string must be interned. One first used in a later chunk would have no place,
      // and Resolve would fail.
      const auto strings = o.stringOrder;
      o.U32(uint32_t(strings.size()));
      std::vector<int> entry;
      for (size_t i = 0; i < strings.size(); ++i) { entry.push_back(o.NewLabel()); o.Ref(entry.back()); }
      for (size_t i = 0; i < strings.size(); ++i) {
        o.Align(4);
        o.Place(entry[i]);
        o.U32(uint32_t(strings[i].size()));
        // The string's label is placed after the length word, so references reach the first
        // character, while the table entry points at the length. The length leaves out the closing
        // zero byte.
        o.Place(o.StringLabel(strings[i]));
        o.Bytes(strings[i].data(), strings[i].size());
        o.U8(0);
      }
    } else if (t == "TXTR") {
      o.U32(uint32_t(packed.pages.size()));
      std::vector<int> rec, img;
      for (size_t i = 0; i < packed.pages.size(); ++i) { rec.push_back(o.NewLabel()); img.push_back(o.NewLabel()); o.Ref(rec.back()); }
      for (size_t i = 0; i < packed.pages.size(); ++i) {
        o.Place(rec[i]);
        o.U32(0);
        // Newer data has one more word per page; pages beyond the end of `textureWords` get 0.
        if (v2) o.U32(i < g.textureWords.size() ? g.textureWords[i] : 0);
        o.Ref(img[i]);
      }
      for (size_t i = 0; i < packed.pages.size(); ++i) {
        std::vector<uint8_t> png;
        if (!EncodePng(packed.pages[i], png)) { err = "PNG encoding failed"; return false; }
        o.Align(8);
        o.Place(img[i]);
        o.Bytes(png.data(), png.size());
      }
    } else if (t == "AUDO") {
      // A sound without data still gets an entry of size 0, which keeps the indexes written in
      // SOND in step.
      WriteList(o, g.sounds, [&](const Sound& s, size_t) {
        o.U32(uint32_t(s.data.size()));
        o.Bytes(s.data.data(), s.data.size());
      });
    }
    // The padding comes before EndChunk, so it counts towards the chunk's length and the next tag
    // starts on a multiple of four.
    o.Align(4);
    o.EndChunk(at);
  }
  // The outer length leaves out the 8 bytes of "FORM" and the length itself.
  o.Patch32(4, uint32_t(o.Pos() - 8));
  if (!o.Resolve(err)) return false;
  result = std::move(o.b);
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& err) {
  // Written beside the target and renamed at the end, so a failed write does not leave a
  // half-written file at `path`.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) { err = path + ": cannot open for writing"; return false; }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that it runs even after a short write. Its result
  // counts because buffered data may reach the disk only then.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    err = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace zbb
