// Parser of the asset source files: objects, events, sprites, rooms and the rest.
#include "tools/builder/SourceReader.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace zbb {
namespace fs = std::filesystem;
namespace {

// Carries a finished "file:line: what" message from any depth of the parser up to ReadSources,
// which turns it into the err text and a false result.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Held as long long so that range checks compare in 64 bits before a value is narrowed to int32_t.
constexpr long long kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;

// A whole decimal number: an optional '-' and digits only (leading zeros stay decimal).
// 1: read, 0: not such a number, -1: too large for 64 bits.
int ParseDecimal(const std::string& s, long long& v) {
  // from_chars takes no leading blanks and no '+', and stops at the first character that does not
  // fit. Requiring it to stop at the end refuses "12a" and "1.5". For a number that is too long it
  // still consumes all digits, so twenty nines pass this test and give -1 through the error code.
  const char* e = s.data() + s.size();
  auto r = std::from_chars(s.data(), e, v, 10);
  if (s.empty() || r.ptr != e) return 0;
  return r.ec == std::errc() ? 1 : r.ec == std::errc::result_out_of_range ? -1 : 0;
}

bool IsHexDigits(const std::string& s) {
  // The lambda takes unsigned char because isxdigit is undefined for negative char values.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// One record line: positional fields and key=value pairs.
struct Line {
  // "file:line" of the record, put in front of each message that Fail throws.
  std::string where;
  std::vector<std::string> pos;
  std::map<std::string, std::string> kv;

  [[noreturn]] void Fail(const std::string& what) const { throw SourceError(where + ": " + what); }

  // Called with the keys a record kind knows, so a misspelt key stops the read instead of quietly
  // leaving a default in place.
  void Allow(std::initializer_list<const char*> keys) const {
    std::set<std::string> ok(keys.begin(), keys.end());
    for (const auto& [k, v] : kv)
      if (!ok.count(k)) Fail("unknown key " + k);
  }
  bool Has(const std::string& k) const { return kv.count(k) != 0; }
  // The default stands in only for an absent key; "key=" with nothing after it gives the empty
  // string.
  std::string Str(const std::string& k, const std::string& def = "") const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
  // A decimal integer in [lo, hi]; def when the key is absent.
  int32_t Int(const std::string& k, long long def, long long lo = kInt32Min, long long hi = kInt32Max) const {
    // Only a value from the file is checked against lo and hi. The default is cast as it is, so a
    // caller must pass one that fits.
    auto it = kv.find(k);
    return it == kv.end() ? int32_t(def) : int32_t(ParseInt(it->second, lo, hi, k));
  }
  // 0 or 1.
  bool Flag(const std::string& k, bool def) const { return Int(k, def ? 1 : 0, 0, 1) != 0; }
  // A colour: decimal, or 0x and one to eight hex digits.
  uint32_t Colour(const std::string& k, uint32_t def) const {
    auto it = kv.find(k);
    if (it == kv.end()) return def;
    const std::string& v = it->second;
    // A bare "0x" is too short for this branch and falls through to the decimal parser, which
    // refuses it. The limit of eight digits, checked before stoul, keeps the result within 32
    // bits.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
      std::string digits = v.substr(2);
      if (!IsHexDigits(digits) || digits.size() > 8) Fail("bad colour " + k + "=" + v);
      return uint32_t(std::stoul(digits, nullptr, 16));
    }
    return uint32_t(ParseInt(v, 0, UINT32_MAX, k));
  }
  double Real(const std::string& k, double def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : ParseReal(it->second);
  }
  // A finite decimal real that fits a 32-bit float.
  double ParseReal(const std::string& s) const {
    char* end = nullptr;
    // strtod also accepts hexadecimal floats, "inf" and "nan". Refusing their letters x, n and i
    // beforehand leaves decimal notation, including exponents such as 1e3.
    bool plain = !s.empty() && s.find_first_of("xXnNiI") == std::string::npos;
    double d = plain ? std::strtod(s.c_str(), &end) : 0;
    // The tests run from cheap to dependent: when plain is false, end is still null and must not
    // be dereferenced. The FLT_MAX bound lets callers narrow the result to float without overflow.
    if (!plain || end == s.c_str() || *end || !std::isfinite(d) || std::fabs(d) > FLT_MAX) Fail("bad number " + s);
    return d;
  }
  long long ParseInt(const std::string& s, long long lo = kInt32Min, long long hi = kInt32Max,
                     const std::string& key = "") const {
    long long v = 0;
    // The key is added to the message when the caller gives one, so an error reads "w=abc" rather
    // than just "abc".
    std::string what = key.empty() ? s : key + "=" + s;
    int read = ParseDecimal(s, v);
    if (read == 0) Fail("bad integer " + what + " (whole decimal numbers only)");
    // read is tested first because v holds no parsed value when the number did not fit 64 bits.
    if (read < 0 || v < lo || v > hi)
      Fail("integer " + what + " out of range " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
  }
  std::vector<long long> Ints(const std::string& k) const {
    std::vector<long long> out;
    // An absent key reads as an empty string and yields an empty list. An empty item between two
    // commas is refused by ParseInt.
    std::stringstream ss(Str(k));
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(ParseInt(item, kInt32Min, kInt32Max, k));
    return out;
  }
};

const std::set<std::string>& CppKeywords() {
  // Built on the first call and shared afterwards, since CheckName looks names up here for every
  // record.
  static const std::set<std::string> words = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
      "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
      "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
      "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
      "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
      "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
      "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
      "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
      "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
  return words;
}

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// Names become C++ names in the generated sources: letters, digits and '_', not starting with a
// digit, no keyword and no name the compiler reserves ("__" anywhere, '_' and a capital first).
void CheckName(const Line& l, const std::string& name) {
  // The c < 128 test holds names to ASCII even if the locale's isalnum accepts other letters.
  bool ok = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
            std::all_of(name.begin(), name.end(), [](unsigned char c) { return IsWordChar(c) && c < 128; });
  if (!ok) l.Fail("name " + name + " is not a C++ identifier (letters, digits and _, not starting with a digit)");
  if (CppKeywords().count(name)) l.Fail("name " + name + " is a C++ keyword");
  // "a__b" and "_Foo" are refused here, while "_foo" and "foo_" pass.
  if (name.find("__") != std::string::npos || (name[0] == '_' && name.size() > 1 && std::isupper(static_cast<unsigned char>(name[1]))))
    l.Fail("name " + name + " is reserved in C++");
}

// Turns a text file into records for all the readers below. A missing optional file gives no
// records, so a game without, say, paths needs no paths.txt.
std::vector<Line> ReadLines(const fs::path& file, bool required) {
  std::vector<Line> lines;
  std::ifstream in(file);
  if (!in) {
    if (required) throw SourceError(file.string() + ": cannot open");
    return lines;
  }
  std::string text;
  int no = 0;
  while (std::getline(in, text)) {
    ++no;
    auto hash = text.find('#');
    // Everything from the first '#' is dropped, even inside a value, so no field can hold that
    // character.
    if (hash != std::string::npos) text.resize(hash);
    std::stringstream ss(text);
    std::string tok;
    Line l;
    l.where = file.string() + ":" + std::to_string(no);
    // Fields are split at white space, which also swallows the '\r' of Windows line endings. It
    // means no value can contain a space.
    while (ss >> tok) {
      auto eq = tok.find('=');
      if (eq == std::string::npos) {
        // Positional fields must come first, so a stray word caused by a space inside a value is
        // reported.
        if (!l.kv.empty()) l.Fail("positional field after key=value: " + tok);
        l.pos.push_back(tok);
      } else {
        std::string k = tok.substr(0, eq);
        if (l.kv.count(k)) l.Fail("duplicate key " + k);
        // Only the first '=' separates; any further ones stay part of the value.
        l.kv[k] = tok.substr(eq + 1);
      }
    }
    // Lines with no fields make no record, though their numbers were counted for the messages.
    if (!l.pos.empty() || !l.kv.empty()) lines.push_back(std::move(l));
  }
  return lines;
}

// Checks "INDEX NAME" records: contiguous unique indices from 0, unique names.
template <class T>
void PlaceIndexed(std::vector<T>& table, const Line& l, T&& item, std::map<std::string, int>& names) {
  // All checks come before the first change, so a refused record leaves both table and names as
  // they were. Callers rely on this count check when they read pos[1] afterwards.
  if (l.pos.size() != 2) l.Fail("expected INDEX NAME");
  long long idx = l.ParseInt(l.pos[0], 0, kInt32Max);
  CheckName(l, l.pos[1]);
  // The index in the file must equal the position the item is about to get. With three items
  // placed, only 3 is accepted, which keeps the written index, the table position and the value
  // stored in names identical.
  if (idx != (long long)table.size()) l.Fail("index " + l.pos[0] + " out of order (expected " + std::to_string(table.size()) + ")");
  if (names.count(l.pos[1])) l.Fail("duplicate name " + l.pos[1]);
  names[l.pos[1]] = int(idx);
  item.name = l.pos[1];
  table.push_back(std::move(item));
}

int Lookup(const Line& l, const std::map<std::string, int>& names, const std::string& v, const char* what) {
  // "-" and an empty value both mean no asset and give -1. Callers that need one test for a
  // negative result themselves.
  if (v == "-" || v.empty()) return -1;
  auto it = names.find(v);
  if (it == names.end()) l.Fail(std::string("unknown ") + what + " " + v);
  return it->second;
}

uint32_t Hash(const std::string& s) {
  // FNV-1a: XOR the byte in, then multiply, wrapping at 32 bits. The result depends on the text
  // alone, so GenerateArt gives a family the same colours on every run.
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

uint32_t Rgba(int r, int g, int b, int a) {
  // Red goes in the lowest byte, which is the 0xAABBGGRR layout of Image. Each part is masked to 8
  // bits, so callers may pass shifted words with higher bits still set.
  return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | uint32_t(a & 255) << 24;
}

// Palette picture: "c RRGGBBAA" lines, then "frame" blocks of rows.
std::vector<Image> ReadPalette(const fs::path& file, int w, int h, int frames, const Line& at) {
  std::ifstream in(file);
  if (!in) at.Fail("cannot open picture " + file.string());
  std::map<char, uint32_t> pal;
  std::vector<Image> out;
  std::string text;
  int no = 0;
  // Null until the first "frame" line, which is what separates the palette part from the rows. It
  // points into out, so it must be set anew after each emplace_back, which can move the images.
  Image* cur = nullptr;
  auto where = [&] { return file.string() + ":" + std::to_string(no) + ": "; };
  while (std::getline(in, text)) {
    ++no;
    // getline leaves the '\r' of Windows line endings in place, and it would otherwise count as
    // one more pixel of the row.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Spaces are not trimmed here, since a space can itself be a palette character. Only a '#' at
    // the very start of the line marks a comment, inside frames too.
    if (text.empty() || text[0] == '#') continue;
    if (text == "frame") {
      out.emplace_back();
      cur = &out.back();
      cur->w = w;
      cur->h = 0;
      continue;
    }
    if (!cur) {
      if (text.size() != 10 || text[1] != ' ' || !IsHexDigits(text.substr(2)))
        throw SourceError(where() + "palette line must be 'c RRGGBBAA' (eight hex digits)");
      uint32_t v = uint32_t(std::stoul(text.substr(2), nullptr, 16));
      // The file holds RRGGBBAA and the image wants red lowest: "11223344" is parsed as 0x11223344
      // and stored as 0x44332211. A character defined twice keeps its last colour.
      pal[text[0]] = Rgba(int(v >> 24), int(v >> 16), int(v >> 8), int(v));
      continue;
    }
    // One byte is one pixel, so the row length must equal the sprite width exactly.
    if (int(text.size()) != w) throw SourceError(where() + "row is not " + std::to_string(w) + " wide");
    // Surplus rows are caught while reading, where the line number is known. Missing rows can only
    // be seen after the whole file, in the last check below.
    if (cur->h >= h) throw SourceError(where() + "frame has more than " + std::to_string(h) + " rows");
    for (char c : text) {
      auto it = pal.find(c);
      if (it == pal.end()) throw SourceError(where() + "character not in palette: " + std::string(1, c));
      cur->px.push_back(it->second);
    }
    cur->h++;
  }
  // Failures about the picture as a whole are reported at the asset record, because the frame
  // count and height were stated there.
  if (int(out.size()) != frames) at.Fail(file.string() + " has " + std::to_string(out.size()) + " frames, expected " + std::to_string(frames));
  for (auto& f : out)
    if (f.h != h) at.Fail(file.string() + ": a frame is not " + std::to_string(h) + " rows high");
  return out;
}

// The pixels one picture's frames may hold together: a 4096 x 4096 frame, or smaller frames to that sum.
constexpr int64_t kMaxArtPixels = int64_t(1) << 24;

// Returns exactly the requested number of frames, each w by h, from a palette file or from
// GenerateArt. Anything else throws, so callers may index the result without a size check.
std::vector<Image> Art(const fs::path& dir, const std::string& art, int w, int h, int frames, const Line& l) {
  if (w < 1 || h < 1 || w > 4096 || h > 4096) l.Fail("bad picture size");
  // Multiplying in 64 bits matters: 4096 x 4096 x 1024 is 2^34, too big for an int. The check runs
  // before any pixels are allocated. One 4096 x 4096 frame just meets the limit and two exceed it.
  if (int64_t(w) * h * frames > kMaxArtPixels)
    l.Fail(std::to_string(frames) + " frames of " + std::to_string(w) + "x" + std::to_string(h) +
           " are more than " + std::to_string(kMaxArtPixels) + " pixels");
  if (art.rfind("pal:", 0) == 0) return ReadPalette(dir / "art" / art.substr(4), w, h, frames, l);
  if (art.rfind("gen:", 0) == 0) {
    std::vector<Image> v;
    for (int f = 0; f < frames; ++f) v.push_back(GenerateArt(art.substr(4), w, h, f, frames));
    return v;
  }
  // Fail does not return, so this path needs no value.
  l.Fail("art must be pal:FILE or gen:FAMILY");
}

void BoundingBox(Sprite& s) {
  // The box starts inside out, so the first visible pixel sets all four sides.
  int l = s.w, t = s.h, r = -1, b = -1;
  for (const auto& f : s.frames)
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if ((f.At(x, y) >> 24) >= 1) { l = std::min(l, x); t = std::min(t, y); r = std::max(r, x); b = std::max(b, y); }
  // No pixel had any alpha in any frame, so the box collapses to the single pixel 0,0 instead of
  // staying inverted.
  if (r < 0) { l = t = r = b = 0; }
  // The sides are inclusive and cover all frames together: visible pixels at (2,3) in one frame
  // and (5,6) in another give 2, 3, 5, 6.
  s.bbox[0] = l; s.bbox[1] = t; s.bbox[2] = r; s.bbox[3] = b;
}

// The position in this table is the event's type number, so the order must not change. The search
// in Objects runs over exactly these 15 entries, and its collision case relies on Collision being
// number 4.
const char* const kEventNames[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other",
                                   "Draw", "KeyPress", "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};

// Holds the name tables shared by the reading steps, which ReadSources calls in a fixed order.
// Names resolve only against tables already filled: objects need sprites, and rooms need objects
// and backgrounds. The order also fixes code numbering, because CodeIndex appends each new name:
// scripts, object events, time lines, then room code.
struct Reader {
  Reader(fs::path folder, Game& game) : dir(std::move(folder)), g(game) {}

  fs::path dir;
  // The model is filled in place through this reference, so it must outlive the reader.
  Game& g;
  // Each maps a name to its index in the matching table of g, for Lookup to use.
  std::map<std::string, int> objects, sprites, backgrounds, sounds, paths, scripts, timelines, rooms;
  // Every name the generated sources define (ids, V_ and F_ names, code functions) with where it came from.
  std::map<std::string, std::string> defined;
  // Room code names with the room and token that made them, so two pairs never share one by accident.
  std::map<std::string, std::pair<std::string, std::string>> roomCodes;

  // Records a name the generated sources will define; two definitions of one name are refused.
  void Define(const Line& l, const std::string& name, const std::string& what) {
    // emplace leaves an existing entry alone, so the message can say where the first definition
    // stands. All kinds of asset share this one table, so a sprite and a sound cannot have the
    // same name.
    auto [it, added] = defined.emplace(name, what + " at " + l.where);
    if (!added) l.Fail(name + " (" + what + ") is already defined: " + it->second);
  }

  void Sprites() {
    for (const auto& l : ReadLines(dir / "sprites.txt", false)) {
      l.Allow({"w", "h", "frames", "xo", "yo", "bbox", "bboxmode", "mask", "art", "smooth", "transparent", "preload"});
      Sprite s;
      s.w = l.Int("w", 1, 1, 4096); s.h = l.Int("h", 1, 1, 4096);
      int frames = l.Int("frames", 1, 1, 1024);
      s.xo = l.Int("xo", 0); s.yo = l.Int("yo", 0);
      s.bboxMode = l.Int("bboxmode", 0, 0, 2);
      // The word is kept alongside the number because rect, ellipse and diamond all become
      // collision kind 0 and could not be told apart by it.
      s.maskKind = l.Str("mask", "precise");
      if (s.maskKind == "precise") s.collisionKind = 1;
      else if (s.maskKind == "rotrect") s.collisionKind = 2;
      else if (s.maskKind == "rect" || s.maskKind == "ellipse" || s.maskKind == "diamond") s.collisionKind = 0;
      else l.Fail("unknown mask kind " + s.maskKind);
      s.transparent = l.Flag("transparent", true); s.smooth = l.Flag("smooth", false); s.preload = l.Flag("preload", true);
      // Without an art key the sprite's own name serves as the generator family. If the name is
      // missing too, "x" merely stands in until PlaceIndexed refuses the record.
      s.frames = Art(dir, l.Str("art", "gen:" + (l.pos.size() > 1 ? l.pos[1] : std::string("x"))), s.w, s.h, frames, l);
      if (l.Has("bbox")) {
        auto b = l.Ints("bbox");
        if (b.size() != 4) l.Fail("bbox needs four numbers");
        for (int i = 0; i < 4; ++i) s.bbox[i] = int(b[size_t(i)]);
        // Right and bottom are inclusive, so a 16 pixel wide sprite allows a right side of at most
        // 15.
        if (s.bbox[0] < 0 || s.bbox[1] < 0 || s.bbox[2] >= s.w || s.bbox[3] >= s.h)
          l.Fail("bbox " + l.Str("bbox") + " is outside the " + std::to_string(s.w) + "x" + std::to_string(s.h) + " sprite");
        if (s.bbox[0] > s.bbox[2] || s.bbox[1] > s.bbox[3]) l.Fail("bbox " + l.Str("bbox") + " has left > right or top > bottom");
        s.bboxGiven = true;
      } else {
        // With no box given, it is measured from the frames, which must therefore be loaded before
        // this point.
        BoundingBox(s);
      }
      // s is moved away here, so whatever follows takes the name from the record instead.
      PlaceIndexed(g.sprites, l, std::move(s), sprites);
      Define(l, l.pos[1], "sprite");
    }
  }

  void Backgrounds() {
    for (const auto& l : ReadLines(dir / "backgrounds.txt", false)) {
      l.Allow({"w", "h", "art", "transparent", "smooth", "preload"});
      Background b;
      int w = l.Int("w", 1, 1, 4096), h = l.Int("h", 1, 1, 4096);
      b.transparent = l.Flag("transparent", false); b.smooth = l.Flag("smooth", false); b.preload = l.Flag("preload", true);
      // One frame is requested, and Art returns that many or throws, so element 0 exists.
      b.image = Art(dir, l.Str("art", "gen:" + (l.pos.size() > 1 ? l.pos[1] : std::string("x"))), w, h, 1, l)[0];
      PlaceIndexed(g.backgrounds, l, std::move(b), backgrounds);
      Define(l, l.pos[1], "background");
    }
  }

  void Sounds() {
    for (const auto& l : ReadLines(dir / "sounds.txt", false)) {
      l.Allow({"kind", "group", "volume", "synth", "file"});
      Sound s;
      std::string kind = l.Str("kind", "sfx");
      if (kind == "music") s.kind = 102;
      else if (kind == "sfx") s.kind = 103;
      else l.Fail("kind must be sfx or music");
      s.group = l.Int("group", 0, 0, kInt32Max);
      // Real has already bounded the value to the float range; the sign is tested separately
      // below.
      s.volume = float(l.Real("volume", 1.0));
      if (s.volume < 0) l.Fail("volume must not be negative");
      s.recipe = l.Str("synth", "");
      s.file = l.Str("file", "");
      PlaceIndexed(g.sounds, l, std::move(s), sounds);
      Define(l, l.pos[1], "sound");
    }
  }

  void Paths() {
    for (const auto& l : ReadLines(dir / "paths.txt", false)) {
      l.Allow({"kind", "closed", "precision", "points"});
      Path p;
      p.kind = l.Int("kind", 0, 0, 1); p.closed = l.Flag("closed", false); p.precision = l.Int("precision", 4, 0, 8);
      std::stringstream ss(l.Str("points"));
      std::string pt;
      while (std::getline(ss, pt, ',')) {
        std::vector<double> v;
        std::stringstream ps(pt);
        std::string part;
        while (std::getline(ps, part, ':')) v.push_back(l.ParseReal(part));
        // getline gives no part after a final ':', so "1:2:" would pass as two numbers without the
        // last test. An empty point has no parts and fails the first test, so back() is never
        // called on an empty string.
        if (v.size() < 2 || v.size() > 3 || pt.back() == ':') l.Fail("point must be x:y or x:y:speed");
        // "10:20" gets speed 100, while "10:20:50" sets it to 50.
        p.points.push_back({float(v[0]), float(v[1]), v.size() > 2 ? float(v[2]) : 100.0f});
      }
      PlaceIndexed(g.paths, l, std::move(p), paths);
      Define(l, l.pos[1], "path");
    }
  }

  void Scripts() {
    for (const auto& l : ReadLines(dir / "scripts.txt", false)) {
      l.Allow({});
      Script s;
      PlaceIndexed(g.scripts, l, std::move(s), scripts);
      Define(l, l.pos[1], "script");
    }
    // The prefix is the one Game::CodeIsScript looks for, so the two must change together. Scripts
    // get their code entries before the other kinds do.
    for (auto& s : g.scripts) s.code = g.CodeIndex("zbl_Script_" + s.name);
  }

  void Timelines() {
    // Runs parallel to g.timelines: entry i holds the moments of time line i until its code names
    // can be made.
    std::vector<std::vector<int32_t>> times;
    for (const auto& l : ReadLines(dir / "timelines.txt", false)) {
      l.Allow({"moments"});
      Timeline t;
      std::vector<int32_t> ts;
      for (long long v : l.Ints("moments")) {
        if (v < 0) l.Fail("moments are not negative");
        // Strictly increasing also rules out equal moments, which would otherwise make the same
        // function name twice.
        if (!ts.empty() && v <= ts.back()) l.Fail("moments must be in increasing order");
        ts.push_back(int32_t(v));
      }
      times.push_back(ts);
      PlaceIndexed(g.timelines, l, std::move(t), timelines);
      Define(l, l.pos[1], "time line");
    }
    // The moment is part of the function name: time 30 of a time line called Intro becomes
    // zbl_Timeline_Intro_30.
    for (size_t i = 0; i < g.timelines.size(); ++i)
      for (int32_t t : times[i])
        g.timelines[i].moments.push_back({t, g.CodeIndex("zbl_Timeline_" + g.timelines[i].name + "_" + std::to_string(t))});
  }

  void Objects() {
    // The records are kept because they are walked three times. All names are placed first, so
    // that a parent may be listed further down than its child.
    auto lines = ReadLines(dir / "objects.txt", false);
    for (const auto& l : lines) {
      l.Allow({"parent", "sprite", "mask", "depth", "visible", "solid", "persistent"});
      Object o;
      PlaceIndexed(g.objects, l, std::move(o), objects);
      Define(l, l.pos[1], "object");
    }
    for (const auto& l : lines) {
      Object& o = g.objects[size_t(objects[l.pos[1]])];
      int parent = Lookup(l, objects, l.Str("parent", "-"), "object");
      // An object without a parent stores -100, not the -1 that Lookup gives for "-" and that
      // sprite and mask keep.
      o.parent = parent < 0 ? -100 : parent;
      o.sprite = Lookup(l, sprites, l.Str("sprite", "-"), "sprite");
      o.mask = Lookup(l, sprites, l.Str("mask", "-"), "sprite");
      o.depth = l.Int("depth", 0);
      o.visible = l.Flag("visible", true); o.solid = l.Flag("solid", false); o.persistent = l.Flag("persistent", false);
    }
    for (const auto& l : lines) {  // a parent chain must end
      // A chain without a loop leaves the table after at most as many moves as there are objects,
      // and the loop allows one more. With two objects that are each other's parent, three moves
      // still end on a valid index, which proves the loop.
      int at = objects[l.pos[1]], steps = 0;
      while (at >= 0 && steps++ <= int(g.objects.size())) at = g.objects[size_t(at)].parent;
      if (at >= 0) l.Fail("parent chain of " + l.pos[1] + " loops");
    }
    for (const auto& l : ReadLines(dir / "events.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 3) l.Fail("expected OBJECT EVENT SUBTYPE");
      int ob = Lookup(l, objects, l.pos[0], "object");
      // Lookup accepts "-" as no object, so that case has to be refused here.
      if (ob < 0) l.Fail("an event needs an object");
      int type = -1;
      for (int t = 0; t < 15; ++t)
        if (l.pos[1] == kEventNames[t]) type = t;
      if (type < 0) l.Fail("unknown event " + l.pos[1]);
      int sub;
      // A collision may name the other object, and its index becomes the subtype. Names cannot
      // start with a digit, so a number is never mistaken for one.
      if (type == 4 && objects.count(l.pos[2])) sub = objects[l.pos[2]];
      else sub = int(l.ParseInt(l.pos[2], 0, 65535));
      Object& o = g.objects[size_t(ob)];
      // The same object, type and subtype would yield one function name for two events.
      for (const auto& e : o.events)
        if (e.type == type && e.subtype == sub) l.Fail("duplicate event");
      // The subtype is written as a number even when an object was named: a collision of Player
      // with object 3 gives zbl_Object_Player_Collision_3.
      std::string fn = "zbl_Object_" + o.name + "_" + kEventNames[type] + "_" + std::to_string(sub);
      o.events.push_back({type, sub, g.CodeIndex(fn)});
    }
  }

  // The code name of a room's or instance's `code=TOKEN`; one name never serves two (room, token) pairs.
  std::string RoomCodeName(const Line& l, const std::string& room, const std::string& token) {
    // The token becomes part of a C++ function name. It may start with a digit, since it never
    // stands at the front of that name.
    if (token.empty() || !std::all_of(token.begin(), token.end(), [](unsigned char c) { return IsWordChar(c) && c < 128; }))
      l.Fail("code token " + token + " must be letters, digits and _");
    std::string name = "zbl_RoomCC_" + room + "_" + token + "_Create";
    // Room a_b with token c and room a with token b_c both spell zbl_RoomCC_a_b_c_Create, and the
    // second is refused. The same room and token may return any number of times, so several
    // instances can share one function. Names hold no '/', which keeps the joined pair
    // unambiguous.
    auto [it, added] = roomCodes.emplace(name, std::make_pair(room + "/" + token, l.where));
    if (!added && it->second.first != room + "/" + token)
      l.Fail("code " + token + " of room " + room + " makes " + name + ", already made by " + it->second.first +
             " at " + it->second.second);
    return name;
  }

  void View(const Line& l, RoomView& v) {
    l.Allow({"visible", "x", "y", "w", "h", "px", "py", "pw", "ph", "hborder", "vborder", "hspeed", "vspeed", "follow"});
    v.visible = l.Flag("visible", false);
    v.x = l.Int("x", 0); v.y = l.Int("y", 0); v.w = l.Int("w", 640, 1); v.h = l.Int("h", 480, 1);
    // The port size defaults to the view size, so w and h must be read first.
    v.px = l.Int("px", 0); v.py = l.Int("py", 0); v.pw = l.Int("pw", v.w, 1); v.ph = l.Int("ph", v.h, 1);
    v.hborder = l.Int("hborder", 32, 0); v.vborder = l.Int("vborder", 32, 0);
    // -1 is the lowest speed accepted and also the default.
    v.hspeed = l.Int("hspeed", -1, -1); v.vspeed = l.Int("vspeed", -1, -1);
    v.follow = Lookup(l, objects, l.Str("follow", "-"), "object");
  }

  void RoomBackgroundSlot(const Line& l, RoomBackground& b) {
    l.Allow({"visible", "fore", "name", "x", "y", "htile", "vtile", "hspeed", "vspeed", "stretch"});
    b.visible = l.Flag("visible", false); b.foreground = l.Flag("fore", false);
    // A slot may have no background, in which case the index stays -1.
    b.index = Lookup(l, backgrounds, l.Str("name", "-"), "background");
    b.x = l.Int("x", 0); b.y = l.Int("y", 0);
    b.htile = l.Flag("htile", true); b.vtile = l.Flag("vtile", true);
    b.hspeed = l.Int("hspeed", 0); b.vspeed = l.Int("vspeed", 0);
    b.stretch = l.Flag("stretch", false);
  }

  RoomTile Tile(const Line& l) {
    l.Allow({"x", "y", "left", "top", "w", "h", "depth", "xscale", "yscale", "colour"});
    if (l.pos.size() != 2) l.Fail("expected tile BACKGROUND");
    RoomTile t;
    t.bg = Lookup(l, backgrounds, l.pos[1], "background");
    if (t.bg < 0) l.Fail("a tile needs a background");
    // Tile parts are checked against the loaded picture, which is why Backgrounds has to run
    // before Rooms.
    const Image& img = g.backgrounds[size_t(t.bg)].image;
    t.x = l.Int("x", 0); t.y = l.Int("y", 0);
    t.left = l.Int("left", 0); t.top = l.Int("top", 0); t.w = l.Int("w", 16); t.h = l.Int("h", 16);
    // The width is compared with what remains right of left, because left + w could overflow an
    // int. This works only after left is known not to be negative. On a 64 pixel wide background,
    // left=48 allows w up to 16.
    if (t.left < 0 || t.top < 0 || t.w < 1 || t.h < 1 || t.w > img.w - t.left || t.h > img.h - t.top)
      l.Fail("tile part left=" + std::to_string(t.left) + " top=" + std::to_string(t.top) + " w=" + std::to_string(t.w) +
             " h=" + std::to_string(t.h) + " is outside the " + std::to_string(img.w) + "x" + std::to_string(img.h) +
             " background " + l.pos[1]);
    t.depth = l.Int("depth", 1000000);
    t.xscale = float(l.Real("xscale", 1)); t.yscale = float(l.Real("yscale", 1));
    t.colour = l.Colour("colour", 0xFFFFFFFF);
    return t;
  }

  void Rooms() {
    std::vector<fs::path> files;
    if (fs::is_directory(dir / "rooms"))
      for (const auto& e : fs::directory_iterator(dir / "rooms"))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes room indices and the instance and tile ids the
    // same on every run. It compares text, so room10.txt comes before room2.txt.
    std::sort(files.begin(), files.end());
    // Ids continue from the header's last used ones and are raised before use: from 100000 the
    // first instance gets 100001. The counters run across all rooms, so ids are not repeated
    // between them.
    uint32_t nextId = g.header.lastInstanceId, nextTile = g.header.lastTileId;
    std::vector<std::pair<size_t, std::string>> roomCode;  // room index, code name
    for (const auto& f : files) {
      Room r;
      bool haveRoom = false;
      for (const auto& l : ReadLines(f, true)) {
        if (l.pos.empty()) l.Fail("a record starts with its kind: room, view, background, instance or tile");
        const std::string& kind = l.pos[0];
        if (kind == "room") {
          l.Allow({"w", "h", "speed", "persistent", "colour", "code", "caption", "views", "clearview", "cleardisplay", "showcolour"});
          if (haveRoom || l.pos.size() != 2) l.Fail("one 'room NAME' record per file");
          haveRoom = true;
          r.name = l.pos[1];
          CheckName(l, r.name);
          // rooms gains a name only once its file has been read to the end, so this compares with
          // the earlier files.
          if (rooms.count(r.name)) l.Fail("duplicate room " + r.name);
          Define(l, r.name, "room");
          r.w = l.Int("w", 640, 1); r.h = l.Int("h", 480, 1); r.speed = l.Int("speed", 30, 1);
          r.persistent = l.Flag("persistent", false); r.colour = l.Colour("colour", 0);
          r.showColour = l.Flag("showcolour", true);
          std::string cap = l.Str("caption", "");
          // A value cannot contain a space, so captions write '_' in its place.
          std::replace(cap.begin(), cap.end(), '_', ' ');
          r.caption = cap;
          // cleardisplay works the other way round: its bit 4 is set when the flag is 0. views=1
          // with cleardisplay=0 gives 5, and a record with none of these keys gives 0.
          r.flags = uint16_t((l.Flag("views", false) ? 1 : 0) | (l.Flag("clearview", false) ? 2 : 0) |
                             (l.Flag("cleardisplay", true) ? 0 : 4));
          // The room is appended only after its file ends, so the current table size is the index
          // it will have. The name is checked now, while the record is at hand, but gets its code
          // index later.
          if (l.Str("code", "-") != "-") roomCode.push_back({g.rooms.size(), RoomCodeName(l, r.name, l.Str("code"))});
          continue;
        }
        if (!haveRoom) l.Fail("the 'room' record comes first");
        if (kind == "view" || kind == "background") {
          if (l.pos.size() != 2) l.Fail("expected " + kind + " N");
          // The range matches the eight view and background slots of a room, so n can index either
          // array.
          long long n = l.ParseInt(l.pos[1], 0, 7);
          if (kind == "view") View(l, r.views[n]);
          else RoomBackgroundSlot(l, r.bgs[n]);
        } else if (kind == "instance") {
          l.Allow({"x", "y", "code", "xscale", "yscale", "colour", "rotation"});
          if (l.pos.size() != 2) l.Fail("expected instance OBJECT");
          RoomInstance in;
          in.object = Lookup(l, objects, l.pos[1], "object");
          if (in.object < 0) l.Fail("an instance needs an object");
          in.x = l.Int("x", 0); in.y = l.Int("y", 0);
          in.xscale = float(l.Real("xscale", 1)); in.yscale = float(l.Real("yscale", 1));
          in.colour = l.Colour("colour", 0xFFFFFFFF); in.rotation = float(l.Real("rotation", 0));
          in.id = int32_t(++nextId);
          // Instance code is numbered as it is met, ahead of the code of the rooms themselves.
          if (l.Str("code", "-") != "-") in.code = g.CodeIndex(RoomCodeName(l, r.name, l.Str("code")));
          r.instances.push_back(in);
        } else if (kind == "tile") {
          RoomTile t = Tile(l);
          t.id = int32_t(++nextTile);
          r.tiles.push_back(t);
        } else {
          l.Fail("unknown record " + kind);
        }
      }
      if (!haveRoom) throw SourceError(f.string() + ": no 'room' record");
      rooms[r.name] = int(g.rooms.size());
      g.rooms.push_back(std::move(r));
    }
    // Runs after all files, so room code is numbered behind instance code. If an instance already
    // used the same token in that room, CodeIndex returns the existing entry.
    for (auto& [room, name] : roomCode) g.rooms[room].code = g.CodeIndex(name);
    // Written back so that the header states the last ids handed out.
    g.header.lastInstanceId = nextId;
    g.header.lastTileId = nextTile;
  }

  void Link() {
    // The table holds the globals, then the instance variables (the load gives entry i slot i), then
    // the built-in variables, whatever the order of the lines.
    std::set<std::string> variableNames;
    // The lines may come in any order, so each scope is gathered by itself before any id is given.
    std::vector<std::string> globals, instances, builtins;
    for (const auto& l : ReadLines(dir / "variables.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 2) l.Fail("expected NAME global|instance|builtin");
      CheckName(l, l.pos[0]);
      if (l.pos[1] == "global") globals.push_back(l.pos[0]);
      else if (l.pos[1] == "instance") instances.push_back(l.pos[0]);
      else if (l.pos[1] == "builtin") builtins.push_back(l.pos[0]);
      else l.Fail("scope must be global, instance or builtin");
      // A name listed twice shares one pair, and one V_ name.
      if (variableNames.insert(l.pos[0]).second) Define(l, "V_" + l.pos[0], "variable");
    }
    // Globals must be finished first, because instance ids start at the final global count.
    // Starting from zero counts, globals a and b with instance variable c get 0, 1 and 2.
    for (const auto& name : globals) g.variables.push_back({name, g.globalCount++});
    for (const auto& name : instances) g.variables.push_back({name, g.globalCount + g.instanceCount++});
    // Built-in variables take no slot, so each of them gets -1.
    for (const auto& name : builtins) g.variables.push_back({name, -1});
    std::set<std::string> functionNames;
    for (const auto& l : ReadLines(dir / "functions.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 1) l.Fail("expected NAME");
      CheckName(l, l.pos[0]);
      // A name listed twice keeps its first entry, so each topic may list what it calls.
      if (!functionNames.insert(l.pos[0]).second) continue;
      // The prefix keeps function slots apart from assets and variables, so a function may have
      // the same name as a variable.
      Define(l, "F_" + l.pos[0], "function");
      g.functions.push_back(l.pos[0]);
    }
  }
};

}  // namespace

// Draws a placeholder picture from the family name alone: the hash picks colours and shape, and a
// white row marks the frame. The same arguments give the same pixels.
Image GenerateArt(const std::string& family, int w, int h, int frame, int frames) {
  uint32_t hs = Hash(family);
  // Seven bits of the hash per channel give 64 to 191, leaving room for the darker edge and the
  // lighter top below.
  int r = 64 + int(hs & 127), gr = 64 + int((hs >> 8) & 127), b = 64 + int((hs >> 16) & 127);
  Image img;
  img.w = w;
  img.h = h;
  // Zero is fully transparent, and that is what pixels outside the round shape keep.
  img.px.assign(size_t(w) * h, 0);
  bool round = (hs >> 24) & 1;
  double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  // The white row moves down with the frame number: four frames of height 16 put it at rows 0, 4,
  // 8 and 12. A single frame gets -1, which no row matches.
  int stripe = frames > 1 ? (frame * h) / frames : -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = true, edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      // Pictures of one or two pixels in either direction stay rectangular.
      if (round && w > 2 && h > 2) {
        double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
        double d = dx * dx + dy * dy;
        // Distances are scaled by half the width and height, so d is 1 on the ellipse that fills
        // the picture. The ring above 0.7 replaces the rectangular edge set before.
        inside = d <= 1.0;
        edge = d > 0.7;
      }
      if (!inside) continue;
      uint32_t c;
      // The order decides overlaps: the edge covers the white row, and that row covers the lighter
      // top third.
      if (edge) c = Rgba(r / 3, gr / 3, b / 3, 255);
      else if (y == stripe) c = Rgba(255, 255, 255, 255);
      else if (y < h / 3) c = Rgba(std::min(255, r + 60), std::min(255, gr + 60), std::min(255, b + 60), 255);
      else c = Rgba(r, gr, b, 255);
      img.px[size_t(y) * w + x] = c;
    }
  return img;
}

bool ReadSources(const std::string& dirName, Game& g, std::string& err) {
  // Only SourceError is turned into a message; other exceptions, such as running out of memory,
  // pass through to the caller. After a failure g keeps whatever had been read so far.
  try {
    fs::path dir(dirName);
    if (!fs::is_directory(dir)) throw SourceError(dirName + ": not a folder");
    Reader r(dir, g);
    // Each step fills tables that later ones look names up in, so the sequence must stay. Moving a
    // step can also renumber the code entries.
    r.Sprites();
    r.Backgrounds();
    r.Sounds();
    r.Paths();
    r.Scripts();
    r.Objects();
    r.Timelines();
    r.Rooms();
    r.Link();
    // Must come last, when all code names and all defined names are known. A sprite called
    // zbl_Script_Foo would clash with the function of script Foo. The message takes "file:line"
    // from behind the last " at " of the text Define stored, so that wording must be kept.
    for (const auto& name : g.codeNames)
      if (auto it = r.defined.find(name); it != r.defined.end())
        throw SourceError(it->second.substr(it->second.rfind(" at ") + 4) + ": " + name +
                          " is also the generated function of a code entry");
    return true;
  } catch (const SourceError& e) {
    err = e.what();
    return false;
  }
}

}  // namespace zbb
