// Binding of variable and function names to the numbers the game code uses.
#include "runner/assets/Code_Link.h"

#include <cstdio>
#include <cstring>

#include "runner/assets/Link_Digest.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/VM.h"
#include "runner/assets/Extension_Main.h"

namespace {
std::string s_LinkError;
constexpr int32_t kScopeSelf = -1, kScopeGlobal = -5, kScopeUnscoped = -6;

// Keeps the message of a name that cannot be bound: the load fails and reports it on one line.
void LinkFailure(const char* format, const char* name) {
  char text[1024];
  std::snprintf(text, sizeof text, format, name);
  s_LinkError = text;
  // The one-line summary drops the report's closing newline.
  while (!s_LinkError.empty() && s_LinkError.back() == '\n') s_LinkError.pop_back();
  for (char& c : s_LinkError)
    if (c == '\n') c = ' ';
}

// The data of the "CODE" chunk, where every reference chain lies; empty when there is none.
void CodeChunkBounds(const FormView& f, uint64_t* begin, uint64_t* end) {
  *begin = *end = 0;
  for (uint64_t off = 8; off + 8 <= f.size;) {
    uint32_t len = f.U32(off + 4);
    if (std::memcmp(f.base + off, "CODE", 4) == 0) {
      *begin = off + 8;
      *end = off + 8 + uint64_t(len);
      return;
    }
    off += 8 + uint64_t(len);
  }
}

// Patches a chain of count references starting at offset; bits is the width of the distance field.
// Every reference lies in the code and is patched once, so a chain that stands still, loops or
// leaves the code is refused instead of spinning through its count.
void PatchChain(FormView& f, uint32_t offset, uint32_t count, uint32_t value, bool variable, int bits) {
  if (count == 0) return;
  uint64_t begin, end;
  CodeChunkBounds(f, &begin, &end);
  int64_t at = offset;
  for (uint32_t k = 0; k < count; ++k) {
    if (at < int64_t(begin) || at + 8 > int64_t(end))
      FormView::Fail("a bytecode reference chain runs past the CODE chunk");
    f.Claim(uint64_t(at) + 4, 4, "a bytecode reference");
    uint32_t word = f.U32(uint64_t(at) + 4);
    int64_t distance;
    if (variable) {
      uint32_t mask = (1u << bits) - 1;
      int32_t d = int32_t(word & mask);
      if (d & (1 << (bits - 1))) d -= int32_t(1u << bits);
      distance = d;
      // The id takes the low 28 bits; the bits above the distance field are kept.
      f.PutU32(uint64_t(at) + 4, (word & ~mask) | (value & 0x0FFFFFFFu));
    } else {
      distance = int32_t(word);
      f.PutU32(uint64_t(at) + 4, value);
    }
    if (k + 1 == count) break;
    if (distance == 0) FormView::Fail("a bytecode reference chain does not advance");
    at += distance;
  }
}
}  // namespace

namespace {
// Code entries of bytecode game data (no link record): where each entry's bytecode lies.
struct PendingCode {
  uint32_t index;
  std::string name;
  uint64_t at;
  uint32_t length;
  int32_t locals;
  int32_t argWord;
};
std::vector<PendingCode> s_PendingCode;
std::vector<std::string> s_PendingStrings;

VMCheckLimits BytecodeLimits() {
  VMCheckLimits lim;
  lim.builtinVariables = Variable_BuiltIn_Count();
  lim.functions = Function_Count();
  lim.scripts = Script_Count();
  lim.extensions = Extension_TableSize();
  return lim;
}

// After the references are linked: every entry's bytecode is checked and becomes the code table
// that code entries take their code from.
void FinishBytecode(FormView& f) {
  std::vector<VMCodeEntry> table;
  VMCheckLimits lim = BytecodeLimits();
  for (const PendingCode& p : s_PendingCode) {
    std::string error;
    const uint8_t* code = f.base + p.at;
    if (!VMCode_Check(code, int32_t(p.length), lim, &error))
      FormView::Fail("bytecode of " + (p.name.empty() ? "entry " + std::to_string(p.index) : p.name) + ": " + error);
    if (table.size() <= p.index) table.resize(size_t(p.index) + 1);
    VMCodeEntry& e = table[p.index];
    e.name = p.name;
    e.code.assign(code, code + p.length);
    e.localCount = p.locals;
    e.argWord = p.argWord;
    e.present = true;
  }
  VMCode_SetTable(std::move(table), std::move(s_PendingStrings));
  s_PendingStrings.clear();
  s_PendingCode.clear();
  for (CCode* c = Code_ListHead(); c; c = c->next) VMCode_Attach(c);
}

// Frames pushed while no link record gives a head of its own.
StackTraceFrame* s_LoaderStackHead = nullptr;

void BindCodeTable() {
  const LinkRecord& r = g_LoaderLink;
  bool present = g_LoaderLinkActive;
  g_LinkCodeTable = LinkCodeTable{};
  if (present) g_LinkCodeTable = LinkCodeTable{r.codes, r.codes && r.codeCount > 0 ? r.codeCount : 0, -1};
  g_StackTraceHeadAddress = present && r.stackTraceHead ? r.stackTraceHead : &s_LoaderStackHead;
}

void MissingCode(const char* name) { LinkFailure("Error on load\nUnable to find code %s", name); }

// With a link record, every table entry has its function and every code index of the data
// (scripts, events, moments, creation code) has a table entry.
bool CodeTableComplete() {
  if (!g_LoaderLinkActive) return true;
  const LinkCodeTable& t = g_LinkCodeTable;
  for (int32_t i = 0; i < t.count; ++i)
    if (!LinkCode_Bound(t.entries[i])) {
      MissingCode(t.entries[i].name ? t.entries[i].name : "(unnamed)");
      return false;
    }
  bool missing = t.firstMissing >= 0;
  int32_t index = t.firstMissing;
  for (int32_t i = 0; i < Script_Count() && !missing; ++i) {
    CScript* s = Script_Data(i);
    if (s && (s->codeIndex < 0 || s->codeIndex >= t.count)) {
      missing = true;
      index = s->codeIndex;
    }
  }
  if (!missing) return true;
  MissingCode(("entry " + std::to_string(index)).c_str());
  return false;
}

// Which code indices this load's "CODE" chunk gives bytecode for (read before FinishBytecode takes them).
std::vector<bool> EntriesWithBytecode() {
  std::vector<bool> has;
  for (const PendingCode& p : s_PendingCode) {
    if (has.size() <= p.index) has.resize(size_t(p.index) + 1);
    has[p.index] = true;
  }
  return has;
}

// A code entry for a message: its index and, where one is found, the script or object event it runs for.
std::string CodeEntryText(int32_t index) {
  std::string text = "entry " + std::to_string(index);
  for (int32_t i = 0; i < Script_Count(); ++i)
    if (const CScript* s = Script_Data(i); s && s->codeIndex == index) return text + " (script " + Script_Name(i) + ")";
  for (int32_t o = 0; o < Object_Number(); ++o) {
    const ObjectRecord* r = Object_Data(o);
    if (!r) continue;
    for (int type = 0; type < kEventTypes; ++type)
      for (size_t sub = 0; sub < r->events[type].size(); ++sub)
        if (const CEvent* e = r->events[type][sub]; e && e->codeIndex == index)
          return text + " (event " + std::to_string(type) + "," + std::to_string(sub) + " of object " +
                 (r->name ? r->name : "") + ")";
  }
  return text;
}

// Every code index the data runs (events, moments, room and instance creation code, scripts and the
// global initialisation) must have bytecode; the lowest without any is named in the load's message.
bool EveryEntryHasBytecode(const std::vector<bool>& has) {
  int32_t missing = -1;
  auto need = [&](int32_t index) {
    if (index < 0 || (size_t(index) < has.size() && has[size_t(index)])) return;
    if (missing < 0 || index < missing) missing = index;
  };
  for (CCode* c = Code_ListHead(); c; c = c->next) need(c->index);
  for (int32_t i = 0; i < Script_Count(); ++i)
    if (const CScript* s = Script_Data(i)) need(s->codeIndex);
  for (int32_t index : Script_GlobalInitCodes()) need(index);
  if (missing < 0) return true;
  LinkFailure("Error on load\nUnable to find code %s: the game data has no bytecode for it, and this program's "
              "own code was made for other game data", CodeEntryText(missing).c_str());
  return false;
}
}  // namespace

const std::string& Link_LastError() { return s_LinkError; }

bool Link_MadeFor(const uint8_t* data, uint64_t size) {
  // The header chunk comes first (the walk refuses anything else); its words 6-9 hold the digest.
  constexpr uint64_t kChunk = 8, kDigest = kChunk + 8 + 24;
  if (!data || size < kDigest + 16) return false;
  const uint8_t* tag = data + kChunk;
  if (std::memcmp(tag, "GEN8", 4) != 0 && std::memcmp(tag, "GEN7", 4) != 0 && std::memcmp(tag, "GENL", 4) != 0)
    return false;
  FormView f{const_cast<uint8_t*>(data), size};
  if (f.U32(kChunk + 4) < kDigest + 16 - (kChunk + 8)) return false;
  CodeTableDigest inData;
  for (int i = 0; i < 4; ++i) inData.words[i] = f.U32(kDigest + 4 * uint64_t(i));
  const LinkRecord& r = g_LoaderLink;
  CodeTableDigester record;
  for (int32_t i = 0; r.codes && i < r.codeCount; ++i) record.Add(r.codes[i].name);
  return record.Result() == inData;
}

int32_t Link_FunctionIndex(const char* name) {
  int32_t index = -1;
  if (!Function_Find(name, &index)) return -1;
  return index;
}

void Link_BindBeforeWalk() {
  s_LinkError.clear();
  BindCodeTable();
  if (!g_LoaderLinkActive) {
    // The data's own variable chunk gives the slot counts (LinkVariableRefs).
    g_InstanceVariableCount = 0;
    if (!g_GlobalObject) Variable_Global_Create(0, 0);
    return;
  }
  const LinkRecord& r = g_LoaderLink;
  int32_t globals = r.globalCount > 0 ? r.globalCount : 0;
  int32_t instances = r.instanceCount > 0 ? r.instanceCount : 0;
  if (g_GlobalObject) globals = g_GlobalVariableCount;
  Variable_InitNameTables(globals, instances);
  // Every instance made from now on has a slot for each of the record's variables.
  g_InstanceVariableCount = instances;
  if (r.variables) {
    for (int32_t i = 0; r.variables[i] && i < instances; ++i) Variable_BindName(r.variables[i]->name, kScopeSelf, i);
    for (int32_t i = 0; r.variables[i] && i < globals; ++i) Variable_BindName(r.variables[i]->name, kScopeGlobal, i);
    for (int32_t i = 0; r.variables[i]; ++i)
      if (r.variables[i]->id == -1) r.variables[i]->id = Variable_BuiltIn_Find(r.variables[i]->name);
  }
  if (!g_GlobalObject) Variable_Global_Create(globals, instances);
}

bool Link_BindAfterWalk() {
  if (!g_LoaderLinkActive) {
    std::vector<bool> withBytecode = EntriesWithBytecode();
    FinishBytecode(g_Form);
    // The program's own code is for other data: nothing may stand in for code this data lacks.
    return !g_LoaderLinkPresent || EveryEntryHasBytecode(withBytecode);
  }
  const LinkRecord& r = g_LoaderLink;
  if (r.variables)
    for (int32_t i = 0; r.variables[i]; ++i) r.variables[i]->id = Variable_FindOrAddId(r.variables[i]->name);
  bool ok = true;
  if (r.functions)
    for (int32_t i = 0; r.functions[i]; ++i) {
      int32_t index = Link_FunctionIndex(r.functions[i]->name);
      r.functions[i]->index = index;
      if (index < 0 && ok) {
        LinkFailure("Error on load\nUnable to find function %s", r.functions[i]->name);
        ok = false;
      }
    }
  return ok && CodeTableComplete();
}

void Bytecode_RemapOldOpcodes(uint8_t* code, uint64_t length) {
  static const uint8_t table[32] = {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
  for (uint64_t at = 0; at + 4 <= length;) {
    uint32_t w;
    std::memcpy(&w, code + at, 4);
    uint32_t top = w >> 24;
    uint32_t op = table[top & 31];
    uint32_t nw = (w & ~(31u << 24)) | (op << 24);
    if (op == 21) nw = (nw & ~0xFF00u) | (((top - 16) & 0xFF) << 8);
    std::memcpy(code + at, &nw, 4);
    at += 4;
    if (w & (1u << 30)) at += uint64_t(VM_OperandSize(int32_t(w >> 16)));
  }
}

bool ReadCodeChunk(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("CODE chunk is shorter than its count");
  s_PendingCode.clear();
  uint32_t n = f.ListCount(c);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t e = f.ListItem(c, i);
    if (!e) continue;
    uint32_t len = f.U32(uint64_t(e) + 4);
    uint64_t code;
    if (g_Header.bytecodeVersion >= 15) {
      if (f.U32(uint64_t(e) + 16)) continue;
      int64_t rel = f.I32(uint64_t(e) + 12);
      int64_t at = int64_t(e) + 12 + rel;
      if (at < 0) FormView::Fail("bytecode before the start of the file");
      code = uint64_t(at);
    } else {
      code = uint64_t(e) + 8;
    }
    f.Need(code, len, "bytecode");
    if (g_Header.bytecodeVersion < 15) Bytecode_RemapOldOpcodes(f.base + code, len);
    // Walk the instructions: each operand must lie inside the entry.
    for (uint64_t at = 0; at + 4 <= len;) {
      uint32_t w = f.U32(code + at);
      at += 4;
      if (w & (1u << 30)) at += uint64_t(VM_OperandSize(int32_t(w >> 16)));
      if (at > len) FormView::Fail("an instruction operand runs past its code entry");
    }
    if (!g_LoaderLinkActive) {
      const char* name = f.StrAt(e);
      bool v15 = g_Header.bytecodeVersion >= 15;
      int32_t locals = v15 ? int32_t(uint16_t(f.I16(uint64_t(e) + 8))) : 0;
      int32_t argWord = v15 ? int32_t(uint16_t(f.I16(uint64_t(e) + 10))) : 0;
      s_PendingCode.push_back({i, name ? name : "", code, len, locals, argWord});
    }
  }
  return true;
}

bool ReadStringChunk(FormView& f, uint64_t c, uint32_t length) {
  s_PendingStrings.clear();
  if (g_LoaderLinkActive) return true;
  if (length < 4) FormView::Fail("STRG chunk is shorter than its count");
  uint32_t n = f.ListCount(c);
  s_PendingStrings.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t item = f.ListItem(c, i);
    const char* text = item ? f.Str(item + 4) : nullptr;
    s_PendingStrings.push_back(text ? text : "");
  }
  return true;
}

void Bytecode_Reset() {
  s_PendingCode.clear();
  s_PendingStrings.clear();
  VMCode_ClearTable();
}

bool LinkVariableRefs(FormView& f, uint64_t c, uint32_t length) {
  if (g_Header.bytecodeVersion < 15) {
    // The older form has no scopes: a name is one variable, the global of that name and the instance
    // variable alike, so it is listed among the globals too and found by name as a global. Without a
    // link record the tables start empty for this data, as the newer form's counts set them up.
    if (!g_LoaderLinkActive) Variable_InitNameTables(0, 0);
    for (uint64_t at = c; at + 12 <= c + length; at += 12) {
      const char* name = f.StrAt(at);
      if (!name) break;
      int32_t id = Variable_FindOrAddId(name);
      if (id >= VARIABLE_SLOT_BASE) Variable_BindName(name, kScopeGlobal, -1);
      PatchChain(f, f.U32(at + 8), f.U32(at + 4), uint32_t(id), true, 29);
    }
    return true;
  }
  if (length < 32) return false;
  int32_t globals = f.I32(c), instances = f.I32(c + 4), locals = f.I32(c + 8);
  if (instances == 0) instances = 2;
  g_VMLocalsSlotCount = locals > 0 ? locals : 0;
  Variable_InitNameTables(globals, instances);
  if (!g_LoaderLinkActive) {
    // Without a bound link record the global object was made before these counts were known.
    Variable_Global_SetCounts(globals, instances);
    // Every instance made from now on has a slot for each of the data's instance variables.
    g_InstanceVariableCount = instances;
  }
  Loader_Log(0, "got %d global variables\n", globals);
  Loader_Log(0, "got %d instance variables\n", instances);
  Loader_Log(0, "got %d local variables\n", locals);
  Variable_RegisterName("arguments", kScopeSelf, 10000000);
  for (uint64_t at = c + 12; at + 20 <= c + length; at += 20) {
    const char* name = f.StrAt(at);
    if (!name) break;
    int32_t scope = f.I32(at + 4), slot = f.I32(at + 8);
    if (slot == -6) {
      if (std::strcmp(name, "arguments") == 0) { scope = kScopeSelf; slot = 10000000; }
      else scope = kScopeUnscoped;
    }
    int32_t id = Variable_BindName(name, scope, slot);
    if (id < 0) {
      LinkFailure("Error on load\nUnable to find variable %s\n", name);
      FormView::Fail(s_LinkError);
    }
    PatchChain(f, f.U32(at + 16), f.U32(at + 12), uint32_t(id), true, 28);
  }
  return true;
}

bool LinkFunctionRefs(FormView& f, uint64_t c, uint32_t length) {
  uint64_t end = c + length, at = c;
  uint32_t n = 0xFFFFFFFFu;
  if (g_Header.bytecodeVersion >= 15) {
    n = f.U32(c);
    at = c + 4;
    if (uint64_t(n) * 12 > length - 4) FormView::Fail("FUNC counts more functions than its chunk holds");
  }
  for (uint32_t i = 0; i < n && at + 12 <= end; ++i, at += 12) {
    const char* name = f.StrAt(at);
    if (!name) FormView::Fail("a function reference without a name");
    int32_t index = Link_FunctionIndex(name);
    if (index < 0) {
      LinkFailure("Error on load\nUnable to find function %s\n", name);
      FormView::Fail(s_LinkError);
    }
    PatchChain(f, f.U32(at + 8), f.U32(at + 4), uint32_t(index), false, 32);
  }
  if (g_Header.bytecodeVersion >= 15 && at < end &&
      !Variable_LoadCodeLocals(f.base + at, size_t(end - at), f.base, size_t(f.size)))
    FormView::Fail("the code-locals table of FUNC leaves the chunk");
  return true;
}

namespace {
int32_t FindScript(const char* name) { return Script_Find(name); }
const char* NameOfScript(int32_t i) { return Script_Exists(i) ? Script_Name(i) : nullptr; }
// The script whose code entry bears the name (its bytecode's or its generated function's); -1 when none.
int32_t ScriptOfCode(const char* codeName) {
  if (!codeName) return -1;
  for (int32_t i = 0; i < Script_Count(); ++i) {
    const CScript* s = Script_Data(i);
    if (!s) continue;
    const char* name = s->code ? s->code->name : s->entry ? s->entry->name : nullptr;
    if (name && std::strcmp(name, codeName) == 0) return i;
  }
  return -1;
}
bool PathExists(int32_t i) { return Path_Data(i) != nullptr; }
double PathLength(int32_t i) { return Path_Data(i) ? Path_Data(i)->GetLength() : 0; }
void PathPosition(int32_t i, double t, double* x, double* y, double* s) {
  float fx = 0, fy = 0, fs = 100;
  if (CPath* p = Path_Data(i)) p->GetPosition(float(t), &fx, &fy, &fs);
  *x = fx; *y = fy; *s = fs;
}

// A sprite is its own geometry; only its mask count is derived, and brought up to date here.
const SpriteGeometry* SpriteGeometryOf(int32_t index) {
  CSprite* s = Sprite_Data(index);
  if (!s) return nullptr;
  s->maskCount = s->masksReady ? int32_t(s->masks.size()) : s->dataMaskCount;
  return s;
}
// The sprite whose geometry SpriteGeometryOf gave.
CSprite* SpriteOf(const SpriteGeometry* g) { return static_cast<CSprite*>(const_cast<SpriteGeometry*>(g)); }
SpriteBox Box(const BBox& b) { return {b.left, b.top, b.right, b.bottom}; }
bool MaskPoint(const SpriteGeometry* g, const MaskPose& p, int32_t px, int32_t py) {
  CSprite* s = SpriteOf(g);
  return s && s->PreciseCollisionPoint(p.frame, Box(p.box), p.x, p.y, p.xscale, p.yscale, p.angle, px, py);
}
bool MaskRect(const SpriteGeometry* g, const MaskPose& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CSprite* s = SpriteOf(g);
  return s && s->PreciseCollisionRectangle(p.frame, Box(p.box), p.x, p.y, p.xscale, p.yscale, p.angle, {x1, y1, x2, y2});
}
bool MaskEllipse(const SpriteGeometry* g, const MaskPose& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CSprite* s = SpriteOf(g);
  return s && s->PreciseCollisionEllipse(p.frame, Box(p.box), p.x, p.y, p.xscale, p.yscale, p.angle, {x1, y1, x2, y2});
}
bool MaskLine(const SpriteGeometry* g, const MaskPose& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CSprite* s = SpriteOf(g);
  return s && s->PreciseCollisionLine(p.frame, Box(p.box), p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
}
bool MaskMask(const SpriteGeometry* g, const MaskPose& p, const SpriteGeometry* other, const MaskPose& q) {
  CSprite* s = SpriteOf(g);
  return s && s->PreciseCollisionSprite(p.frame, Box(p.box), p.x, p.y, p.xscale, p.yscale, p.angle, SpriteOf(other),
                                        q.frame, Box(q.box), q.x, q.y, q.xscale, q.yscale, q.angle);
}
}  // namespace

GameDataServices Assets_GameDataServices() {
  GameDataServices g{};
  g.spriteData = SpriteGeometryOf;
  g.maskTestPoint = MaskPoint;
  g.maskTestRect = MaskRect;
  g.maskTestEllipse = MaskEllipse;
  g.maskTestLine = MaskLine;
  g.maskTestMask = MaskMask;
  g.scriptFind = FindScript;
  g.scriptName = NameOfScript;
  g.scriptFindByCode = ScriptOfCode;
  g.scriptCall = Script_Call;
  g.scriptCode = [](int32_t i) -> CCode* {
    CScript* s = Script_Data(i);
    return s ? s->GetCode() : nullptr;
  };
  g.extensionCall = Extension_CallFunction;
  g.pathExists = PathExists;
  g.pathLength = PathLength;
  g.pathPosition = PathPosition;
  return g;
}
