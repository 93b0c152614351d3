// The game-data loader: header pre-scan, chunk walk, textures, link binding and unloading.
#include "runner/assets/Runner_Form.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Code_Link.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Language_Manager.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Random.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

bool g_RunInWindow = false;
LinkRecord g_LoaderLink;
bool g_LoaderLinkPresent = false;
bool g_LoaderLinkActive = false;
// The view of the current load's bytes. It outlasts the walk, because Wad_ContainsPointer uses it
// until UnloadGameData clears it; only its ledger is taken away when the walk ends.
FormView g_Form;

namespace {

// Used when no log service is set: only console 1 reaches stderr, and text for other consoles is
// dropped.
void DefaultLog(int console, const char* text) {
  if (console == 1) std::fputs(text, stderr);
}

// Without a renderer a page's texture id is its position in the chunk.
int32_t s_NextTexture = 0;
int32_t DefaultTextureCreate(const uint8_t*, uint64_t, uint32_t) { return s_NextTexture++; }

// Where the data comes from and the writable copy of the current load.
std::vector<uint8_t> s_SourceFile;
// Points either into s_SourceFile or at memory the caller of GameData_SetSource keeps. The latter
// is not copied there, so it must stay valid for as long as loads may start from it.
const uint8_t* s_Source = nullptr;
uint64_t s_SourceSize = 0;
std::string s_Name = "game data";
std::vector<uint8_t> s_Copy;
std::string s_LastError;

std::vector<TextureRecord> s_Textures;
uint64_t s_TPagChunk = 0;
// The entries lie inside the loaded data, not in memory of their own, so this list must be emptied
// before that data goes. A null marks an item without a record and keeps the positions aligned.
std::vector<TPageEntry*> s_TPages;

std::string TagText(const uint8_t* p) {
  std::string t;
  for (int i = 0; i < 4; ++i) t += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
  return t;
}

bool Tag(const uint8_t* p, const char* t) { return p[0] == t[0] && p[1] == t[1] && p[2] == t[2] && p[3] == t[3]; }

// Checks the container: "FORM", a length that matches the size, whole chunk headers.
void CheckContainer(const FormView& f) {
  if (f.size == 0) FormView::Fail("the file is empty");
  if (f.size < 8 || !Tag(f.base, "FORM")) FormView::Fail("not a FORM game-data file");
  uint32_t len = f.U32(4);
  // The stored length leaves out the 8 bytes of tag and length: a file of 1000 bytes must say 992.
  if (uint64_t(len) != f.size - 8)
    FormView::Fail("the FORM length " + std::to_string(len) + " does not match the file size " + std::to_string(f.size));
  // With exactly 8 bytes the loop below would never run and the file would pass without a header
  // chunk.
  if (f.size < 16) FormView::Fail("the file holds no chunk");
  uint64_t off = 8;
  bool first = true;
  while (off < f.size) {
    f.Need(off, 8, "a chunk header");
    uint32_t clen = f.U32(off + 4);
    f.Need(off + 8, clen, ("chunk " + TagText(f.base + off)).c_str());
    if (first && !Tag(f.base + off, "GEN8") && !Tag(f.base + off, "GEN7") && !Tag(f.base + off, "GENL"))
      FormView::Fail("the header chunk GEN8 is not the first chunk");
    first = false;
    // Added in 64 bits, so a large chunk length cannot wrap the offset, and each round moves on by
    // at least 8 bytes even for an empty chunk.
    off += 8 + uint64_t(clen);
  }
}

// Reads the header in two parts. The pre-scan part takes names, versions and feature words; the
// other takes ids, sizes of version and the remaining words. The fields outside the two branches
// are set on both passes, so h.chunk points into whichever data was read last.
void ReadHeaderCommon(const FormView& f, uint64_t c, bool prescan) {
  GameHeader& h = g_Header;
  f.Need(c, 48, "the header chunk");
  h.chunk = f.base + c;
  h.debugFlag = f.base[c];
  h.bytecodeVersion = f.base[c + 1];
  int v = h.bytecodeVersion;
  // The name tables of the core choose their numbering by it.
  g_BytecodeVersion = v;
  h.gameId = f.U32(c + 20);
  if (prescan) {
    const char* cfg = f.StrAt(c + 8);
    const char* name = f.StrAt(c + 40);
    const char* file = f.StrAt(c + 4);
    h.fileName = file ? file : "";
    h.configName = cfg ? cfg : "";
    h.gameName = name ? name : "";
    h.majorVersion = f.U32(c + 44);
    h.version2 = h.majorVersion >= 2;
    h.dllCallsOff = false;
    const char* display = v >= 10 ? f.StrAt(c + 100) : nullptr;
    h.displayName = display ? display : "";
    if (v >= 11) h.word26 = uint64_t(f.U32(c + 104)) | uint64_t(f.U32(c + 108)) << 32;
    // The two words are joined with the low half first. Data before version 12 has no such words,
    // so every bit counts as set.
    if (v >= 12) h.featureFlags = uint64_t(f.U32(c + 112)) | uint64_t(f.U32(c + 116)) << 32;
    else h.featureFlags = ~0ull;
    if (v >= 13) h.word30 = f.U32(c + 120);
    if (v >= 14) h.word31 = f.U32(c + 124);
  } else {
    for (int i = 0; i < 4; ++i) h.words6to9[i] = f.U32(c + 24 + 4 * i);
    h.lastInstanceId = f.I32(c + 12);
    h.lastTileId = f.I32(c + 16);
    for (int i = 0; i < 7; ++i) h.words18to24[i] = f.U32(c + 72 + 4 * i);
    for (int i = 0; i < 4; ++i) h.versionWords[i] = f.U32(c + 44 + 4 * i);
  }
  if (v >= 8) {
    h.defaultWidth = f.I32(c + 60);
    h.defaultHeight = f.I32(c + 64);
    h.infoFlags = f.U32(c + 68);
    // Clears bit 0 in the header record only; the word in the game data keeps its value.
    if (g_RunInWindow) h.infoFlags &= ~1u;
    h.scriptObjectModel = (h.infoFlags & 0x8000) != 0;
  }
  g_ScriptModelMode = h.scriptObjectModel;
  if (prescan) {
    // Has to follow the reading of infoFlags, since it tests one of its bits. The switch was put
    // back to false earlier in the pre-scan part, so a former game's setting does not carry over.
    if ((h.infoFlags & 0x1000) || g_GameSwitchFlag) h.dllCallsOff = true;
    h.bytecode15 = v >= 15;
    h.headerGeneration = 800;
  }
}

// Only collects the entries; Texture_Load later turns their page positions into texture ids. That
// works on what is collected by then, so this chunk has to come before TXTR.
void KeepTPag(FormView& f, uint64_t c, uint32_t len) {
  s_TPagChunk = c;
  s_TPages.clear();
  if (len < 4) FormView::Fail("TPAG chunk is shorter than its count");
  uint32_t n = f.ListCount(c);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ref = f.ListItem(c, i);
    auto* e = reinterpret_cast<TPageEntry*>(f.Record(ref, sizeof(TPageEntry), 2, "a texture-page item"));
    // Each entry's page word is rewritten once, from a position to a texture id.
    if (e) f.Claim(ref, sizeof(TPageEntry), "a texture-page item");
    f.Charge(sizeof(e), "the texture-page items");
    s_TPages.push_back(e);
  }
}

// Runs at the start of a load, on each failure after the walk has begun, and at unloading, so a
// failed load leaves no half-filled tables behind.
void ResetTables() {
  // Rooms first: a stored room may hold instances, which leave their objects' lists.
  Room_Free();
  Bytecode_Reset();
  SoundChunk_Reset();
  Sprite_FreeTable();
  Background_FreeTable();
  Path_FreeTable();
  Script_Free();
  Font_Init();
  TimeLine_FreeAll();
  Object_Free();
  Option_Init();
  Extension_Free();
  Language_Free();
  ShaderChunk_Reset();
  EmbeddedImages_Reset();
  s_Textures.clear();
  s_TPages.clear();
  s_TPagChunk = 0;
  // ProcessChunks tests this flag after the walk to find out whether a header chunk was read in
  // this load.
  g_Header.headerRead = false;
}

// One chunk to its reader; false for a tag the walk does not know.
bool DispatchChunk(FormView& f, const uint8_t* tag, uint64_t c, uint32_t len) {
  // The readers report bad data by throwing FormError; of their results only that of the VARI
  // linker is looked at. AGRP is passed over unless g_Options.newAudio is set by the time it is
  // met. The last group of tags is known but has no reader, so those chunks are accepted without
  // effect.
  auto is = [&](const char* t) { return Tag(tag, t); };
  if (is("GEN8")) ReadHeaderChunk(f, c, len);
  else if (is("GEN7") || is("GENL")) { g_Header.headerGeneration = 700; ReadHeaderChunk(f, c, len); }
  else if (is("OPTN")) Option_Load(f, c, len);
  else if (is("LANG")) Language_Load(f, c, len);
  else if (is("EXTN")) Extension_Load(f, c, len);
  else if (is("SOND")) SoundChunk_Load(f, c, len);
  else if (is("AGRP")) { if (g_Options.newAudio) AudioGroupChunk_Load(f, c, len); }
  else if (is("SPRT")) Sprite_Load(f, c, len);
  else if (is("BGND")) Background_Load(f, c, len);
  else if (is("PATH")) Path_Load(f, c, len);
  else if (is("SCPT")) Script_Load(f, c, len);
  else if (is("GLOB")) Script_LoadGlob(f, c, len);
  else if (is("SHDR")) ShaderChunk_Load(f, c, len);
  else if (is("FONT")) Font_Load(f, c, len);
  else if (is("TMLN")) TimeLine_Load(f, c, len);
  else if (is("OBJT")) Object_Load(f, c, len);
  else if (is("ROOM")) Room_Load(f, c, len);
  else if (is("TPAG")) KeepTPag(f, c, len);
  else if (is("TXTR")) Texture_Load(f, c, len);
  else if (is("AUDO")) AudioDataChunk_Load(f, c, len);
  else if (is("EMBI")) EmbeddedImages_Load(f, c, len);
  else if (is("CODE")) ReadCodeChunk(f, c, len);
  else if (is("FUNC")) LinkFunctionRefs(f, c, len);
  else if (is("VARI")) {
    // Linked here, on this load's copy, rather than in the pre-scan over the source.
    if (!LinkVariableRefs(f, c, len)) FormView::Fail("VARI chunk is shorter than 32 bytes");
  }
  else if (is("STRG")) ReadStringChunk(f, c, len);
  else if (is("DAFL") || is("HELP") || is("RASP") || is("PSPS") || is("STAT")) {}
  else return false;
  return true;
}

}  // namespace


// Text beyond 4095 characters is cut off, as vsnprintf keeps the last byte of the buffer for the
// terminator.
void Loader_Log(int console, const char* format, ...) {
  char text[4096];
  va_list a;
  va_start(a, format);
  std::vsnprintf(text, sizeof text, format, a);
  va_end(a);
  (g_AssetServices.loaderLog ? g_AssetServices.loaderLog : DefaultLog)(console, text);
}

void GameData_SetSource(const uint8_t* data, uint64_t size, const char* name) {
  // Drops the bytes of an earlier file, unless the caller passes that very buffer back, which
  // clearing would empty under the new source.
  if (data != s_SourceFile.data()) s_SourceFile.clear();
  s_Source = data;
  s_SourceSize = size;
  s_Name = name ? name : "game data";
}

// Replaces the source only after the file has been opened and read, so a path that cannot be
// opened leaves the former source in place. The path must not be null.
bool GameData_LoadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    s_LastError = std::string(path) + ": cannot be read";
    Loader_Log(2, "FAILED to load File %s\n", path);
    return false;
  }
  // The extra parentheses around the first iterator are needed: without them this line would
  // declare a function.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  s_SourceFile = std::move(bytes);
  s_Source = s_SourceFile.data();
  s_SourceSize = s_SourceFile.size();
  s_Name = path;
  Loader_Log(0, "Loaded File %s(%d)\n", path, int(s_SourceSize));
  return true;
}

const std::string& GameData_LastError() { return s_LastError; }

// Chooses the source and reads the companion files, but does not look into the chunks;
// GetHeaderInformation and LoadGameData do that afterwards.
bool RunnerLoadGame(const char* gamePath, const char* programPath, void (*readIni)(const std::string& iniPath)) {
  std::string path = gamePath ? gamePath : "";
  Loader_Log(0, "RunnerLoadGame: %s\n", path.c_str());
  // With embedded data the program's path serves to find options.ini; the game data itself then
  // comes from the link record and no file is opened for it.
  if (g_LoaderLink.data) path = programPath ? programPath : path;
  else if (!path.empty()) Loader_Log(0, "RunnerLoadGame() - %s\n", path.c_str());
  Loader_Log(0, "QbT Game launching. Game file: %s\n", path.c_str());
  // A backslash counts only when the path has no slash at all. For "/games/demo/data.win" the
  // settings file is "/games/demo/options.ini"; a bare file name gives an empty path, and readIni
  // is still called with it.
  size_t separator = path.find_last_of('/');
  if (separator == std::string::npos) separator = path.find_last_of('\\');
  std::string iniPath = separator == std::string::npos ? "" : path.substr(0, separator) + "/options.ini";
  if (!iniPath.empty()) Loader_Log(0, "Checking if INIFile exists at %s\n", iniPath.c_str());
  if (readIni) readIni(iniPath);
  // The debug companion: the game file's name with ".qbdebug" for its extension.
  static std::vector<uint8_t> s_Debug;
  // The buffer is static so that the bytes given to the debug pre-scan stay in place after this
  // function returns, until the next call clears them.
  s_Debug.clear();
  DebugInfo_PreScan(nullptr, 0);
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && !g_LoaderLink.data) {
    std::ifstream in(path.substr(0, dot) + ".qbdebug", std::ios::binary);
    if (in) {
      s_Debug.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      DebugInfo_PreScan(s_Debug.data(), s_Debug.size());
    }
  }
  Loader_Log(0, "Reading File %s\n", path.c_str());
  if (g_LoaderLink.data) {
    GameData_SetSource(g_LoaderLink.data, g_LoaderLink.size, gamePath && *gamePath ? gamePath : "embedded game data");
  } else if (path.empty() || !GameData_LoadFile(path.c_str())) {
    if (path.empty()) s_LastError = "no game file given";
    return false;
  }
  // This affects the log alone: the reversed tag is mentioned here too, but CheckContainer accepts
  // only "FORM".
  if (s_SourceSize >= 4 && (std::memcmp(s_Source, "FORM", 4) == 0 || std::memcmp(s_Source, "MROF", 4) == 0))
    Loader_Log(0, "IFF wad found\n");
  return true;
}

bool GetHeaderInformation() { return GetHeaderInformation(s_Source, s_SourceSize); }

bool GetHeaderInformation(const uint8_t* data, uint64_t size) {
  // The view wants a writable pointer, hence the cast; the pre-scan takes the header through a
  // const view and leaves the source bytes unchanged.
  FormView f{const_cast<uint8_t*>(data), size};
  try {
    if (!data) FormView::Fail("no game data");
    // Checks the whole chain of chunks first, so the loop below can follow the lengths without
    // testing them again.
    CheckContainer(f);
    for (uint64_t off = 8; off < f.size;) {
      uint32_t len = f.U32(off + 4);
      const uint8_t* tag = f.base + off;
      uint64_t c = off + 8;
      if (len > 0) {
        if (Tag(tag, "STRG")) Loader_Log(0, "ID_STRG\n");
        else if (Tag(tag, "CODE")) { Loader_Log(0, "Code_Load()\n"); g_Header.bytecodePresent = true; }
        else if (Tag(tag, "VARI")) Loader_Log(0, "VARI_Load()\n");
        else if (Tag(tag, "GEN7") || Tag(tag, "GEN8") || Tag(tag, "GENL")) {
          Loader_Log(0, "Get Header Information\n");
          ReadHeaderCommon(f, c, true);
          Loader_Log(0, "InitZBLFunctions\n");
        }
      }
      off = c + len;
    }
  } catch (const FormError& e) {
    // Not logged: the load walks the same container and header, fails on them as well and reports it.
    s_LastError = s_Name + ": " + e.what();
    return false;
  }
  return true;
}

bool ReadHeaderChunk(FormView& f, uint64_t c, uint32_t len) {
  // Both parts are read again even after a pre-scan, because that one ran over the source while
  // this one runs over the load's own copy. The room order and the version-2 part below depend on
  // the version read here.
  ReadHeaderCommon(f, c, true);
  ReadHeaderCommon(f, c, false);
  Room_LoadOrder(f, c, len);
  g_Header.headerRead = true;
  GameHeader& h = g_Header;
  h.usageBlock = nullptr;
  h.gameSpeed = 0;  // only version-2 data gives one
  if (h.bytecodeVersion >= 14 && h.version2) {
    // Room order, ten words, then the game speed; the usage block follows when the chunk holds one.
    uint64_t orderAt = c + 4 * 32;
    uint32_t n = f.U32(orderAt);
    // With 5 rooms the count is at byte 128 of the chunk, the room numbers end at 152 and the
    // speed lies at 192. The usage block would fill bytes 196 to 219, so it is taken only when the
    // chunk has at least 220 bytes.
    uint64_t speedAt = orderAt + 4 + uint64_t(n) * 4 + 40;
    h.gameSpeed = f.F32(speedAt);
    g_TimingSource.SetFixedRate(h.gameSpeed);
    constexpr uint64_t kUsageBlockSize = 24;
    if (speedAt + 4 + kUsageBlockSize <= c + len) h.usageBlock = f.base + speedAt + 4;
  }
  return true;
}

bool Texture_Load(FormView& f, uint64_t c, uint32_t len) {
  if (len < 4) FormView::Fail("TXTR chunk is shorter than its count");
  uint32_t n = f.ListCount(c);
  uint64_t chunkEnd = c + len;
  s_Textures.clear();
  s_NextTexture = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ref = f.ListItem(c, i);
    TextureRecord r{};
    f.Charge(sizeof(r), "the texture records");
    if (ref) {
      // Version-2 records have three words, with an extra one between the flags and the image
      // position; older ones have two.
      f.Claim(ref, g_Header.version2 ? 12 : 8, "a texture record");
      r.flags = f.U32(ref);
      uint32_t img;
      if (g_Header.version2) { r.extra = f.U32(uint64_t(ref) + 4); img = f.U32(uint64_t(ref) + 8); }
      else img = f.U32(uint64_t(ref) + 4);
      // Must come before the subtractions below, which would wrap for an image position past the
      // end of the chunk.
      if (img == 0 || img >= chunkEnd || img < c) FormView::Fail("texture " + std::to_string(i) + " has no image inside its chunk");
      // A picture is decoded once: two records naming one image are refused.
      f.Claim(img, std::min<uint64_t>(8, chunkEnd - img), "a texture image");
      r.png = f.base + img;
      // No image length is read from the record, so this is an upper limit: it reaches to the end
      // of the chunk and may take in the images that follow.
      r.pngSize = chunkEnd - img;
    }
    // A record without an image gets -1 and is still stored, so that a record's index equals its
    // position in the chunk.
    r.textureId = r.png ? (g_AssetServices.textureCreate ? g_AssetServices.textureCreate : DefaultTextureCreate)(r.png, r.pngSize, r.flags & 1) : -1;
    if (g_Header.version2 && r.extra != 0 && r.textureId >= 0 && g_AssetServices.textureKeepWord)
      g_AssetServices.textureKeepWord(r.textureId, r.extra);
    s_Textures.push_back(r);
  }
  // Replaces the page position in each collected entry by the id its texture received: if the
  // texture at position 2 got id 7, an entry holding 2 now holds 7. The positions are lost by
  // this, so it can be done only once on the same copy of the data.
  for (TPageEntry* e : s_TPages) {
    if (!e) continue;
    int32_t pos = e->tp;
    if (pos >= 0 && pos < int32_t(n)) e->tp = int16_t(s_Textures[size_t(pos)].textureId);
    else Loader_Log(1, "what!!!!\n");
  }
  return true;
}

int32_t Texture_RecordCount() { return int32_t(s_Textures.size()); }
// The pointer leads into the table itself and is valid only until the textures are loaded again or
// reset.
const TextureRecord* Texture_Record(int32_t i) { return i >= 0 && i < int32_t(s_Textures.size()) ? &s_Textures[size_t(i)] : nullptr; }
int32_t TPage_Count() { return int32_t(s_TPages.size()); }
TPageEntry* TPage_Entry(int32_t i) { return i >= 0 && i < int32_t(s_TPages.size()) ? s_TPages[size_t(i)] : nullptr; }

// Loads the game from data that it rewrites in place. Tables and g_Form keep pointing into that
// memory after success, so the caller must keep it until the game is unloaded.
bool ProcessChunks(uint8_t* data, uint64_t size) {
  Loader_Log(0, "initialise everything!\n");
  ResetTables();
  if (g_Header.version2 && g_AssetServices.resetCameras) g_AssetServices.resetCameras();
  // The link record binds only to the data it was made from; every load decides anew.
  g_LoaderLinkActive = g_LoaderLinkPresent && Link_MadeFor(data, size);
  Link_BindBeforeWalk();
  if (!data) {
    s_LastError = s_Name + ": no game data";
    return false;
  }
  // The ledger lives for the walk only: what runs later reads the data freely.
  static FormLedger s_Ledger;
  s_Ledger.Reset(size);
  g_Form = FormView{data, size, &s_Ledger};
  // The destructor takes the ledger away on every way out from here, including the returns in the
  // catch blocks.
  struct LedgerOff {
    ~LedgerOff() {
      g_Form.ledger = nullptr;
      s_Ledger = FormLedger{};
    }
  } ledgerOff;
  bool result = true;
  std::string unknown;
  try {
    CheckContainer(g_Form);
    for (uint64_t off = 8; off < size;) {
      uint32_t len = g_Form.U32(off + 4);
      const uint8_t* tag = data + off;
      uint64_t c = off + 8;
      Loader_Log(0, "Process Chunk: %s   %d\n", TagText(tag).c_str(), int(len));
      // An unknown chunk does not end the walk, so each one gets logged. The error text names the
      // first, and the load fails after the loop.
      if (len > 0 && !DispatchChunk(g_Form, tag, c, len)) {
        uint32_t asInt = g_Form.U32(off);
        Loader_Log(1, "unknown Chunk %s:%d\n", TagText(tag).c_str(), int(asInt));
        if (unknown.empty()) unknown = TagText(tag);
        result = false;
      }
      off = c + len;
    }
    if (!g_Header.headerRead) FormView::Fail("the header chunk GEN8 is missing");
    // The steps from here on need the complete tables: a chunk may refer to rooms or objects that
    // are read only later in the walk. They stay inside the try block, so a failure in them also
    // empties the tables.
    Room_CheckOrder();
    Object_LinkParents();
    if (!Link_BindAfterWalk()) FormView::Fail(Link_LastError());
    Variable_CoverBoundSlots();
  } catch (const FormError& e) {
    s_LastError = s_Name + ": " + e.what();
    Loader_Log(1, "%s\n", s_LastError.c_str());
    ResetTables();
    return false;
  } catch (const std::bad_alloc&) {
    // Covers tables whose counts ask for more memory than can be had: the load fails with a
    // message and does not end the program.
    s_LastError = s_Name + ": the game data needs more memory than this machine can give";
    Loader_Log(1, "%s\n", s_LastError.c_str());
    ResetTables();
    return false;
  }
  if (!result) {
    s_LastError = s_Name + ": unknown chunk " + unknown;
    Loader_Log(1, "%s\n", s_LastError.c_str());
    ResetTables();
    return false;
  }
  // The script model's records use the variable names the walk registered.
  if (g_ScriptModelMode) {
    JS_InitPrototypes();
    JS_ResourceNameObject();
  }
  // The collision switches of this game, set here only: its option bits, or the version-2 runtime.
  g_SpatialTreeMode = g_Options.fastCollision || g_Header.version2;
  g_RoundingOption = g_Options.collisionVariant || g_Header.version2;
  return result;
}

bool LoadGameData() {
  Loader_Log(0, "LoadGameData()\n");
  if (!s_Source) {
    s_LastError = s_Name + ": no game data";
    Loader_Log(1, "%s\n", s_LastError.c_str());
    return false;
  }
  // Every load works on a fresh writable copy: loading rewrites it in place.
  s_Copy.assign(s_Source, s_Source + s_SourceSize);
  // A source can be present and still have no bytes; this gives it a message of its own before the
  // walk starts.
  if (s_Copy.empty()) {
    s_LastError = s_Name + ": the file is empty";
    Loader_Log(1, "%s\n", s_LastError.c_str());
    return false;
  }
  return ProcessChunks(s_Copy.data(), s_Copy.size());
}

// Puts the loader back to its state before a load. The tables go before the copy because they hold
// pointers into it. The source is kept, so LoadGameData can start the same game again without
// another GameData_LoadFile.
void UnloadGameData() {
  Path_FreeTable();
  TimeLine_FreeAll();
  Loader_Log(0, "UnloadGameData\n");
  ResetTables();
  JS_ResetModel();
  g_ScriptModelMode = false;
  g_SpatialTreeMode = false;
  g_RoundingOption = false;
  g_LoaderLinkActive = false;
  g_BytecodeVersion = 16;  // the default until the next header is read
  g_Form = FormView{};
  s_Copy.clear();
  // Clearing a vector keeps its memory; this asks for it to be given back as well.
  s_Copy.shrink_to_fit();
}

bool Room_Prepare() { return true; }

// The address just behind the last byte counts as inside, so an end pointer into the data is
// recognised too. Without loaded data the answer is false.
bool Wad_ContainsPointer(const void* p) {
  auto* b = static_cast<const uint8_t*>(p);
  return g_Form.base && b >= g_Form.base && b <= g_Form.base + g_Form.size;
}
