// Readers of the options chunk and the extension packages.
#include "runner/assets/Option_Main.h"

#include <cstdlib>
#include <cstring>

#include "runner/assets/Runner_Form.h"

// Fills one global options structure from the options chunk and a list of extension packages from
// the extension chunk. Option_Init has to run before Option_Load, because loading only turns the
// two collision flags on and appends constants to the list. Extension_Load replaces the package
// list, building packages, files and functions, then checks function ids once the whole tree
// exists. Malformed data goes to FormView::Fail rather than into a return value.
GameOptions g_Options;
void (*g_OptionShowErrorsReset)() = nullptr;

namespace {
std::vector<CExtensionPackage> s_Packages;

std::string Text(const char* s) { return s ? s : ""; }

// The two names starting with @@ are consumed as settings and not stored. The version names set
// their fields and still fall through into the constants list.
void ApplyConstant(const char* name, const char* value) {
  std::string n = Text(name), v = Text(value);
  if (n == "@@SleepMargin") { g_Options.sleepMargin = int32_t(std::strtol(v.c_str(), nullptr, 10)); return; }
  if (n == "@@DrawColour") {
    g_Options.drawColourSet = true;
    // Base 0 takes the base from the prefix, so "0xFF" and "255" both give 255.
    g_Options.drawColour = uint32_t(std::strtoul(v.c_str(), nullptr, 0));
    return;
  }
  if (n == "VersionMajor") g_Options.versionMajor = int32_t(std::strtol(v.c_str(), nullptr, 10));
  if (n == "VersionMinor") g_Options.versionMinor = int32_t(std::strtol(v.c_str(), nullptr, 10));
  g_Options.constants.emplace_back(n, v);
}

// Function ids index the tables of bound functions: an id can be no larger than the
// number of functions the chunk holds.
void CheckExtensionIds() {
  // The total spans every package before any id is compared. With 3 functions in all, ids 0 to 2
  // pass and 3 fails, while negative ids are not checked.
  uint64_t count = 0;
  for (const auto& p : s_Packages)
    for (const auto& file : p.files) count += file.functions.size();
  for (const auto& p : s_Packages)
    for (const auto& file : p.files)
      for (const auto& fn : file.functions)
        if (fn.id >= 0 && uint64_t(fn.id) >= count)
          FormView::Fail("extension function " + FormView::Printable(fn.name.c_str()) + " has id " +
                         std::to_string(fn.id) + ", beyond the " + std::to_string(count) + " functions of the file");
}
}  // namespace

void Option_Init() {
  // Saved first because assigning a fresh GameOptions would set both back to false.
  bool fast = g_Options.fastCollision, variant = g_Options.collisionVariant;
  g_Options = GameOptions{};
  g_Options.fastCollision = fast;
  g_Options.collisionVariant = variant;
  if (g_OptionShowErrorsReset) g_OptionShowErrorsReset();
}

// Accepts two layouts, told apart by the sign of the first word: negative means packed flags,
// otherwise that word is itself the full-screen switch. A packed chunk whose second word is not 2
// returns false before any option changes.
bool Option_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("OPTN chunk is too short");
  GameOptions& o = g_Options;
  int version = g_Header.bytecodeVersion;
  uint64_t constantsAt;
  if (f.I32(c) < 0) {
    if (f.U32(c + 4) != 2) return false;
    // The low word comes first, so bits 32 and up would come from the word at c + 12.
    uint64_t flags = uint64_t(f.U32(c + 8)) | uint64_t(f.U32(c + 12)) << 32;
    auto bit = [&](int b) { return ((flags >> b) & 1) != 0; };
    o.fullScreen = bit(0) && !g_RunInWindow; o.flag1 = bit(1); o.newAudio = bit(2); o.flag3 = bit(3);
    o.showCursor = bit(4); o.flag5 = bit(5); o.flag6 = bit(6); o.changeDisplayMode = bit(7); o.flag8 = bit(8);
    o.altEnterFullScreen = bit(9);
    for (int i = 0; i < 5; ++i) o.flags10to14[i] = bit(10 + i);
    o.freezeWhenInactive = bit(15); o.flag16 = bit(16); o.flag17 = bit(17); o.flag18 = bit(18);
    o.flag20 = bit(20); o.errorsAlwaysAbort = bit(21); o.flag22 = bit(22);
    o.flag23 = version >= 5 && bit(23);
    o.flag24 = bit(24); o.flag25 = bit(25);
    // A clear bit leaves the present value alone, so a flag already switched on survives loading.
    if (bit(26) || g_Header.version2) o.fastCollision = true;
    if (bit(27) || g_Header.version2) o.collisionVariant = true;
    o.wordA = f.I32(c + 16); o.windowColour = f.U32(c + 20); o.colourDepth = f.I32(c + 24);
    o.resolution = f.I32(c + 28); o.frequency = f.I32(c + 32); o.wordB = f.I32(c + 36);
    o.wordC = f.I32(c + 40); o.optionReference = f.U32(c + 52); o.wordD = f.I32(c + 56);
    constantsAt = c + 60;
  } else {
    auto w = [&](int i) { return f.I32(c + 4 * uint64_t(i)); };
    o.fullScreen = w(0) != 0 && !g_RunInWindow; o.flag1 = w(1) != 0; o.newAudio = w(2) != 0; o.flag3 = w(3) != 0;
    o.showCursor = w(4) != 0; o.wordA = w(5); o.flag5 = w(6) != 0; o.flag6 = w(7) != 0;
    o.windowColour = uint32_t(w(8)); o.changeDisplayMode = w(9) != 0; o.colourDepth = w(10);
    o.resolution = w(11); o.frequency = w(12); o.flag8 = w(13) != 0; o.wordB = w(14);
    o.altEnterFullScreen = w(15) != 0;
    for (int i = 0; i < 5; ++i) o.flags10to14[i] = w(16 + i) != 0;
    o.wordC = w(21); o.freezeWhenInactive = w(22) != 0; o.flag16 = w(23) != 0;
    o.optionReference = uint32_t(w(26)); o.flag17 = w(27) != 0; o.wordD = w(28) != 0;
    o.flag18 = w(29) != 0; o.flag20 = w(31) != 0; o.errorsAlwaysAbort = w(32) != 0; o.flag22 = w(33) != 0;
    o.flag23 = version >= 5 && w(34) != 0;
    // The constants follow 35 words of 4 bytes, w(0) to w(34).
    constantsAt = c + 140;
  }
  uint32_t n = f.U32(constantsAt);
  // Each constant is a pair of 4-byte string references. The 64-bit product cannot wrap, so a huge
  // count is caught before the loop.
  if (uint64_t(n) * 8 > f.size - constantsAt - 4) FormView::Fail("OPTN counts more constants than the file holds");
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t at = constantsAt + 4 + 8 * uint64_t(i);
    ApplyConstant(f.StrAt(at), f.StrAt(at + 4));
  }
  return true;
}

bool Extension_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("EXTN chunk is shorter than its count");
  s_Packages.clear();
  uint32_t np = f.ListCount(c);
  for (uint32_t p = 0; p < np; ++p) {
    uint32_t pr = f.ListItem(c, p);
    // Empty slots are dropped, so a position in s_Packages can differ from the one in the chunk.
    if (!pr) continue;
    CExtensionPackage pkg;
    pkg.name = Text(f.StrAt(pr)); pkg.second = Text(f.StrAt(pr + 4)); pkg.third = Text(f.StrAt(pr + 8));
    uint32_t nf = f.ListCount(pr + 12);
    // Three strings and the count make 16 bytes, then 4 per file: 24 for two files.
    f.Claim(pr, 16 + 4 * uint64_t(nf), "an extension package");
    for (uint32_t i = 0; i < nf; ++i) {
      uint32_t fr = f.ListItem(pr + 12, i);
      if (!fr) continue;
      CExtensionFile file;
      file.fileName = Text(f.StrAt(fr)); file.finalFunction = Text(f.StrAt(fr + 4));
      file.initFunction = Text(f.StrAt(fr + 8)); file.kind = f.I32(fr + 12);
      uint32_t nfn = f.ListCount(fr + 16);
      f.Claim(fr, 20 + 4 * uint64_t(nfn), "an extension file");
      for (uint32_t k = 0; k < nfn; ++k) {
        uint32_t r = f.ListItem(fr + 16, k);
        if (!r) continue;
        CExtensionFunction fn;
        fn.name = Text(f.StrAt(r)); fn.id = f.I32(r + 4); fn.callConvention = f.I32(r + 8);
        fn.returnType = f.I32(r + 12); fn.externalName = Text(f.StrAt(r + 16)); fn.argumentCount = f.I32(r + 20);
        // Only the number of types read is limited, to the 16 slots of argumentTypes. A count of
        // 20 reads 16 types, and -1 reads none and leaves the defaults.
        int32_t kept = fn.argumentCount < 0 ? 0 : fn.argumentCount > 16 ? 16 : fn.argumentCount;
        f.Claim(r, 24 + 4 * uint64_t(kept), "an extension function");
        for (int32_t a = 0; a < kept; ++a) fn.argumentTypes[a] = f.I32(r + 24 + 4 * uint64_t(a));
        file.functions.push_back(std::move(fn));
      }
      pkg.files.push_back(std::move(file));
    }
    s_Packages.push_back(std::move(pkg));
  }
  CheckExtensionIds();
  return true;
}

void Extension_Free() { s_Packages.clear(); }
// The reference is to the live list: a later load or free destroys the packages a caller may still
// point at.
const std::vector<CExtensionPackage>& Extension_Packages() { return s_Packages; }

int32_t Extension_FindFunction(const char* name) {
  // Comparing a std::string with a null pointer is undefined, so null is turned away first.
  if (!name) return -1;
  for (const auto& p : s_Packages)
    for (const auto& file : p.files)
      for (const auto& fn : file.functions)
        if (fn.id >= 0 && fn.name == name) return fn.id;
  return -1;
}
