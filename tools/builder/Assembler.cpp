// Assembles bytecode listings into code entries: labels, names, strings and the operand encodings.
#include "tools/builder/Assembler.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace zbb {
namespace {

// Turns a text listing into the bytes and reference lists of one code entry, and turns such an
// entry back into the same notation. Assembling takes two passes: the first parses lines and fixes
// byte offsets and labels, the second encodes, so a branch may name a label further down.
// References get their offsets last, and the body joins the Game only if nothing threw;
// AssembleCode turns an AsmError into a message with its line. Disassembling also walks twice,
// first for branch targets, then for text, and gives up at a word it cannot express. Both
// directions share the tables below.
struct AsmError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Line {
  int number;
  std::vector<std::string> tokens;
};

// Bit 0x40 of an opcode means that operand bytes may follow the word: push (0xC0) and call (0xD9)
// have it, dup (0x86) does not. Parse and Length both rely on this.
const std::map<std::string, uint8_t> kOpcodes = {
    {"push", 0xC0}, {"pop", 0x45}, {"dup", 0x86}, {"conv", 0x07}, {"mul", 0x08}, {"div", 0x09}, {"rem", 0x0A},
    {"mod", 0x0B}, {"add", 0x0C}, {"sub", 0x0D}, {"and", 0x0E}, {"or", 0x0F}, {"xor", 0x10}, {"neg", 0x11},
    {"not", 0x12}, {"shl", 0x13}, {"shr", 0x14}, {"set", 0x15}, {"b", 0xB6}, {"bt", 0xB7}, {"bf", 0xB8},
    {"call", 0xD9}, {"pushenv", 0xBA}, {"popenv", 0xBB}, {"ret", 0x9C}, {"exit", 0x9D}, {"popz", 0x9E},
    {"break", 0xFF}};
// Pushes written with an extra letter before the type, as in push.g.v. They have their own
// opcodes, so they are kept apart from the plain push.
const std::map<std::string, uint8_t> kSpecialPushes = {{"l", 0xC1}, {"g", 0xC2}, {"b", 0xC3}, {"i", 0x84}};
const std::map<std::string, int> kTypes = {{"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4},  {"v", 5},
                                           {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15}};
const std::map<std::string, int> kKinds = {{"lt", 1}, {"le", 2}, {"eq", 3}, {"ne", 4}, {"ge", 5}, {"gt", 6}};
const std::map<std::string, int> kInstances = {
    {"self", -1},  {"other", -2},    {"all", -3},         {"noone", -4},      {"global", -5},
    {"unscoped", -6}, {"local", -7}, {"localorself", -8}, {"placeholder", -14}};

// Size in bytes of the operand after the word. A variable or string takes 4 because only a
// reference is stored. Type e gives 0, since its value sits in the low 16 bits of the word itself.
int OperandSize(int type) {
  switch (type) {
    case 0: case 3: return 8;
    case 1: case 2: case 4: case 5: case 6: case 7: return 4;
    default: return 0;
  }
}

// Cuts a line into tokens at blanks and commas and drops everything from a semicolon on. A quoted
// string stays one token with its quotes, so it may contain blanks, commas and semicolons, but
// there is no escape for a quote inside it.
std::vector<std::string> Tokenise(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ';') break;
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') { ++i; continue; }
    if (c == '"') {
      size_t j = line.find('"', i + 1);
      if (j == std::string::npos) throw AsmError("a string without its closing quote");
      out.push_back(line.substr(i, j - i + 1));
      i = j + 1;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != ';') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    // With no separator left, the count is far larger than the rest of the text and substr cuts it
    // to the end. The result therefore has at least one element, even for an empty string.
    out.push_back(s.substr(start, at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

int64_t Integer(const std::string& s) {
  if (s.empty()) throw AsmError("a number is missing");
  char* end = nullptr;
  // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8. The check below refuses trailing characters.
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (*end) throw AsmError("'" + s + "' is not a number");
  return v;
}

double Real(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The empty test is needed because strtod leaves end at the terminator for an empty string,
  // which would otherwise pass as zero.
  if (s.empty() || *end) throw AsmError("'" + s + "' is not a number");
  return v;
}

// One instruction being encoded.
struct Instr {
  uint8_t op = 0;
  int t1 = 0, t2 = 0;
  uint32_t low16 = 0;
  bool hasOperand = false;
  std::vector<uint8_t> operand;
  // Byte offset of the instruction word within the entry, set by Run after parsing.
  uint32_t offset = 0;
  std::string label;  // branch target
  bool popenvExit = false;
  // Bits from modifiers, merged after the branch distance has been written so that they survive
  // its masking.
  uint32_t extraBits = 0;
};

// Holds the state for one listing and is used once: Run first, then PlaceReferences. Names without
// a local scope go into lists of the Game, so their slots are shared by all entries assembled into
// it.
class Assembler {
 public:
  Assembler(Game& g, BytecodeBody& b) : game_(g), body_(b) {}

  void Run(const std::string& text) {
    std::vector<Line> lines;
    int n = 0;
    for (const std::string& raw : Split(text, '\n')) {
      ++n;
      line_ = n;
      std::vector<std::string> t = Tokenise(raw);
      // Several labels may stand before one instruction, on its own line or on lines above. They
      // wait in pendingLabels_ until the next instruction fixes their offset.
      while (!t.empty() && t[0].size() > 1 && t[0].back() == ':') {
        pendingLabels_.push_back(t[0].substr(0, t[0].size() - 1));
        t.erase(t.begin());
      }
      if (t.empty()) continue;
      Instr in = Parse(t);
      in.offset = size_;
      for (const std::string& l : pendingLabels_) labels_[l] = size_;
      pendingLabels_.clear();
      // This must equal what Emit writes for the instruction, or every later label and reference
      // offset would shift.
      size_ += 4 + (in.hasOperand ? uint32_t(OperandSize(in.t1)) : 0);
      instrs_.push_back(in);
      lineOf_.push_back(n);
    }
    // Labels after the last instruction name the end of the code, which is a valid branch target.
    for (const std::string& l : pendingLabels_) labels_[l] = size_;
    for (size_t i = 0; i < instrs_.size(); ++i) {
      // Restores the source line, so that an unknown label is reported where it was used and not
      // at the end of the listing.
      line_ = lineOf_[i];
      Emit(instrs_[i]);
    }
  }

  // The line in hand, public because AssembleCode reads it after an exception.
  int line_ = 0;

 private:
  Game& game_;
  BytecodeBody& body_;
  std::vector<Instr> instrs_;
  std::vector<int> lineOf_;
  std::map<std::string, uint32_t> labels_;
  std::vector<std::string> pendingLabels_;
  uint32_t size_ = 0;
  // References recorded while parsing, placed once the offset is known.
  std::vector<std::pair<size_t, BytecodeVariableRef>> varRefs_;
  std::vector<std::pair<size_t, BytecodeFunctionRef>> funcRefs_;
  std::vector<std::pair<size_t, BytecodeStringRef>> strRefs_;

  static int TypeOf(const std::string& s) {
    auto it = kTypes.find(s);
    if (it == kTypes.end()) throw AsmError("unknown type suffix '." + s + "'");
    return it->second;
  }

  // Stores the value's bytes in host order. On a little-endian host that matches the word, which
  // Emit writes low byte first.
  template <class T>
  static void Put(Instr& in, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    in.operand.assign(p, p + sizeof v);
  }

  // Returns the position of the name and appends it if it is new. Positions serve as slots in
  // references already recorded, so the lists may grow but must not be reordered.
  static int32_t IndexOf(std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int32_t(i);
    names.push_back(name);
    return int32_t(names.size() - 1);
  }

  // A variable reference: instance in the word, flags and a chained id in the operand.
  void Variable(Instr& in, const std::string& text, int defaultInstance) {
    std::string ref = text;
    bool indexed = ref.size() > 2 && ref.compare(ref.size() - 2, 2, "[]") == 0;
    if (indexed) ref.resize(ref.size() - 2);
    std::string scopeText, name;
    // The last dot separates scope from name. A name without a scope takes the default instance of
    // its instruction.
    size_t dot = ref.rfind('.');
    if (dot == std::string::npos || (ref[0] == '-' && dot == 0)) {
      name = ref;
    } else {
      scopeText = ref.substr(0, dot);
      name = ref.substr(dot + 1);
    }
    if (name.empty()) throw AsmError("a variable without a name");
    int instance = defaultInstance;
    bool fromStack = false;
    if (!scopeText.empty()) {
      auto it = kInstances.find(scopeText);
      if (scopeText == "stack") fromStack = true;
      else if (it != kInstances.end()) instance = it->second;
      else instance = int(Integer(scopeText));
    }
    BytecodeVariableRef v{0, name, -1, 0};
    // A name with @ gets scope and slot -6 and is entered in no list.
    if (name[0] == '@') {
      v.name = name.substr(1);
      v.scope = -6;
      v.slot = -6;
    } else if (instance == -7) {
      v.scope = -7;
      v.slot = IndexOf(body_.locals, name);
    } else if (instance == -5) {
      v.scope = -5;
      v.slot = IndexOf(game_.bytecodeGlobals, name);
    } else {
      v.scope = -1;
      v.slot = IndexOf(game_.bytecodeInstanceVariables, name);
    }
    // The high bit marks a plain variable and 0x20000000 an instance given in the word instead of
    // on the stack. For global.score[] the instance -5 becomes 0xFFFB in the low 16 bits and the
    // operand is 0x20000000.
    uint32_t bits = 0;
    if (!indexed) bits |= 0x80000000u;
    if (!fromStack) bits |= 0x20000000u;
    in.low16 = uint32_t(instance) & 0xFFFF;
    Put(in, bits);
    // The instruction is not yet in instrs_, so the current size is the index it will get when Run
    // appends it.
    varRefs_.push_back({instrs_.size(), v});
  }

  // n counts the mnemonic as well, which is why the message says one less.
  static void Need(const std::vector<std::string>& t, size_t n) {
    if (t.size() < n) throw AsmError("'" + t[0] + "' needs " + std::to_string(n - 1) + " operand(s)");
  }

  void PushOperand(Instr& in, const std::vector<std::string>& t) {
    // The value is cut to 16 bits and goes into the word: push.e -1 stores 0xFFFF and adds no
    // operand bytes.
    if (in.t1 == 15) {
      Need(t, 2);
      in.low16 = uint32_t(Integer(t[1])) & 0xFFFF;
      return;
    }
    Need(t, 2);
    const std::string& a = t[1];
    switch (in.t1) {
      case 0: Put(in, Real(a)); break;
      case 1: Put(in, float(Real(a))); break;
      case 2: Put(in, int32_t(Integer(a))); break;
      case 3: Put(in, int64_t(Integer(a))); break;
      case 4: Put(in, int32_t(a == "true" ? 1 : a == "false" ? 0 : Integer(a))); break;
      case 6:
        if (a.size() < 2 || a.front() != '"') throw AsmError("push.s takes a quoted string");
        // The operand stays zero; the text travels in the string reference without its quotes.
        Put(in, int32_t(0));
        strRefs_.push_back({instrs_.size(), {0, a.substr(1, a.size() - 2)}});
        break;
      case 5: Variable(in, a, -1); break;
      default: throw AsmError("push cannot take this type");
    }
  }

  Instr Parse(const std::vector<std::string>& t) {
    Instr in;
    std::vector<std::string> parts = Split(t[0], '.');
    std::vector<std::string> types;
    // Three parts are required, because the same letters are also types: push.l 5 pushes a 64-bit
    // constant, while push.l.v x pushes a local variable.
    if (parts[0] == "push" && parts.size() == 3 && kSpecialPushes.count(parts[1])) {
      in.op = kSpecialPushes.at(parts[1]);
      types.push_back(parts[2]);
    } else {
      auto it = kOpcodes.find(parts[0]);
      if (it == kOpcodes.end()) throw AsmError("unknown mnemonic '" + parts[0] + "'");
      in.op = it->second;
      types.assign(parts.begin() + 1, parts.end());
    }
    if (types.size() > 0) in.t1 = TypeOf(types[0]);
    if (types.size() > 1) in.t2 = TypeOf(types[1]);
    if (types.size() > 2) throw AsmError("more than two type suffixes");
    in.hasOperand = (in.op & 0x40) != 0;
    size_t used = Operands(in, t);
    // Modifiers come after the operands are encoded, so imm= can replace low bits that an operand
    // has set.
    for (size_t i = used; i < t.size(); ++i) Modifier(in, t[i]);
    return in;
  }

  // Reads the instruction's operands; gives the number of tokens used.
  size_t Operands(Instr& in, const std::vector<std::string>& t) {
    switch (in.op) {
      case 0xC0:
        PushOperand(in, t);
        return 2;
      case 0xC1:
      case 0xC2:
        Need(t, 2);
        Variable(in, t[1], in.op == 0xC1 ? -7 : -5);
        return 2;
      case 0xC3:
        Need(t, 2);
        // The @ is optional in this form, as it is added when absent.
        Variable(in, t[1][0] == '@' ? t[1] : "@" + t[1], -1);
        return 2;
      case 0x84:
        Need(t, 2);
        in.low16 = uint32_t(Integer(t[1])) & 0xFFFF;
        return 2;
      case 0x45:
        Need(t, 2);
        if (in.t1 == 15) {
          Need(t, 3);
          // Two numbers share the low bits, the first in the low byte: 5 and 6 give 0x0605.
          in.low16 = (uint32_t(Integer(t[1])) & 0xFF) | ((uint32_t(Integer(t[2])) & 0xFF) << 8);
          return 3;
        }
        Variable(in, t[1], -1);
        return 2;
      case 0x86:
        Need(t, 2);
        if (t[1] == "swap") {
          Need(t, 4);
          // Bit 0x100 tells a swap from a plain dup, and each count gets four bits: swap 2 3 gives
          // 0x123.
          in.low16 = 0x100 | ((uint32_t(Integer(t[2])) & 15) << 4) | (uint32_t(Integer(t[3])) & 15);
          return 4;
        }
        in.low16 = uint32_t(Integer(t[1])) & 0xFF;
        return 2;
      case 0x15:
        Need(t, 2);
        // The comparison sits in the second byte, by name or number: lt gives 0x0100.
        in.low16 = uint32_t(kKinds.count(t[1]) ? kKinds.at(t[1]) : int(Integer(t[1]))) << 8;
        return 2;
      case 0xB6: case 0xB7: case 0xB8: case 0xBA: case 0xBB:
        Need(t, 2);
        if (in.op == 0xBB && t[1] == "exit") {
          in.popenvExit = true;
          return 2;
        }
        in.label = t[1];
        return 2;
      case 0xD9: {
        Need(t, 3);
        // A number after # is stored directly and needs no reference. A name leaves a zero operand
        // and records a function reference instead.
        if (t[1][0] == '#') Put(in, int32_t(Integer(t[1].substr(1))));
        else {
          Put(in, int32_t(0));
          funcRefs_.push_back({instrs_.size(), {0, t[1]}});
        }
        in.low16 = uint32_t(Integer(t[2])) & 0xFFFF;
        return 3;
      }
      case 0xFF:
        Need(t, 2);
        in.low16 = uint32_t(Integer(t[1])) & 0xFFFF;
        return 2;
      default:
        return 1;
    }
  }

  // Bit 23 is the top bit of the second type, and in a branch it lies just above the 23-bit
  // distance, so obj can be combined with either.
  void Modifier(Instr& in, const std::string& m) {
    if (m.rfind("mode=", 0) == 0) in.extraBits |= (uint32_t(Integer(m.substr(5))) & 15) << 8;
    else if (m.rfind("imm=", 0) == 0) in.low16 = uint32_t(Integer(m.substr(4))) & 0xFFFF;
    else if (m == "unsigned") in.extraBits |= 0x8000u;
    else if (m == "obj") in.extraBits |= 1u << 23;
    else throw AsmError("unexpected '" + m + "'");
  }

  void Emit(const Instr& in) {
    uint32_t w = (uint32_t(in.op) << 24) | (uint32_t(in.t2 & 15) << 20) | (uint32_t(in.t1 & 15) << 16) | in.low16;
    if (!in.label.empty()) {
      auto it = labels_.find(in.label);
      if (it == labels_.end()) throw AsmError("unknown label '" + in.label + "'");
      // The distance is in words from the branch itself, not from the instruction after it. A
      // branch at 8 to a label at 20 stores 3; the reverse stores -3, which is 0x7FFFFD in 23
      // bits. Instruction sizes are multiples of 4, so the division is exact.
      int32_t words = (int32_t(it->second) - int32_t(in.offset)) / 4;
      w = (w & 0xFF800000u) | (uint32_t(words) & 0x7FFFFFu);
    }
    // A fixed pattern takes the place of a distance here, and IsExit looks for exactly this value.
    if (in.popenvExit) w = (w & 0xFF000000u) | 0x00F00000u;
    w |= in.extraBits;
    for (int i = 0; i < 4; ++i) body_.code.push_back(uint8_t(w >> (8 * i)));
    if (in.hasOperand) {
      std::vector<uint8_t> op = in.operand;
      // Brings the operand to the size that Run counted, filling with zeros where the instruction
      // gave none.
      op.resize(size_t(OperandSize(in.t1)), 0);
      body_.code.insert(body_.code.end(), op.begin(), op.end());
    }
  }

 public:
  // Needs the offsets set by Run. Each reference points at the instruction word, not at the
  // operand behind it, and the disassembler looks references up by that same offset.
  void PlaceReferences() {
    for (auto& r : varRefs_) {
      r.second.at = instrs_[r.first].offset;
      body_.variables.push_back(r.second);
    }
    for (auto& r : funcRefs_) {
      r.second.at = instrs_[r.first].offset;
      body_.functions.push_back(r.second);
    }
    for (auto& r : strRefs_) {
      r.second.at = instrs_[r.first].offset;
      body_.strings.push_back(r.second);
    }
  }
};

}  // namespace

// Returns the index of the new entry, or -1 with err set. After a failure no entry is added, but
// names already entered in the Game's variable lists stay there.
int32_t AssembleCode(Game& game, const std::string& name, const std::string& text, std::string& err,
                     int32_t argCount, int32_t flags) {
  BytecodeBody body;
  body.name = name;
  body.argCount = argCount;
  body.flags = flags;
  Assembler a(game, body);
  try {
    a.Run(text);
    a.PlaceReferences();
  } catch (const AsmError& e) {
    err = name + " line " + std::to_string(a.line_) + ": " + e.what();
    return -1;
  }
  game.bytecode.push_back(std::move(body));
  return int32_t(game.bytecode.size() - 1);
}

namespace {

// The name of a type, or null for the numbers the notation has no suffix for.
const char* TypeName(int type) {
  for (const auto& [name, value] : kTypes)
    if (value == type) return name.c_str();
  return nullptr;
}

// Reads a value at any alignment. If it would reach past the end of the code the result is zero,
// so a cut-off operand causes no read outside the buffer.
template <class T>
T Load(const std::vector<uint8_t>& code, size_t at) {
  T v{};
  if (at + sizeof v <= code.size()) std::memcpy(&v, code.data() + at, sizeof v);
  return v;
}

// Lists an entry in a form meant for the Assembler above, so a change to the encoding there has to
// be matched here.
class Disassembler {
 public:
  explicit Disassembler(const BytecodeBody& b) : body_(b) {}

  bool Run(std::string& text, std::string& err) {
    std::set<uint32_t> targets;
    for (uint32_t at = 0; at + 4 <= body_.code.size(); at += Length(Word(at)))
      if (IsBranch(Word(at)) && !IsExit(Word(at))) targets.insert(Target(at));
    for (uint32_t at = 0; at + 4 <= body_.code.size(); at += Length(Word(at))) {
      if (targets.count(at)) text += Label(at) + ":\n";
      std::string line;
      if (!Instruction(at, line)) {
        err = "offset " + std::to_string(at) + ": the word cannot be listed";
        return false;
      }
      text += line + "\n";
    }
    // The loop stops before the end offset, so a label there needs its own line.
    if (targets.count(uint32_t(body_.code.size()))) text += Label(uint32_t(body_.code.size())) + ":\n";
    return true;
  }

 private:
  const BytecodeBody& body_;

  uint32_t Word(uint32_t at) const { return Load<uint32_t>(body_.code, at); }
  static uint8_t Op(uint32_t w) { return uint8_t(w >> 24); }
  static int T1(uint32_t w) { return int((w >> 16) & 15); }
  static int T2(uint32_t w) { return int((w >> 20) & 15); }
  static bool IsBranch(uint32_t w) {
    uint8_t op = Op(w);
    return op == 0xB6 || op == 0xB7 || op == 0xB8 || op == 0xBA || op == 0xBB;
  }
  static bool IsExit(uint32_t w) { return Op(w) == 0xBB && (w & 0x00FFFFFFu) == 0x00F00000u; }
  // At least 4, so the walks always advance. It has to agree with the size computed in
  // Assembler::Run.
  static uint32_t Length(uint32_t w) { return 4 + ((Op(w) & 0x40) ? uint32_t(OperandSize(T1(w))) : 0); }
  uint32_t Target(uint32_t at) const {
    // The left shift drops the opcode and bit 23, and the signed right shift brings the sign back:
    // 0x7FFFFD becomes -3.
    int32_t words = int32_t(Word(at) << 9) >> 9;
    return uint32_t(int32_t(at) + 4 * words);
  }
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  static std::string Label(uint32_t at) { return "L" + std::to_string(at); }
#pragma GCC diagnostic pop

  template <class Ref>
  static const Ref* At(const std::vector<Ref>& refs, uint32_t at) {
    for (const Ref& r : refs)
      if (r.at == at) return &r;
    return nullptr;
  }

  // scope.name[] of the variable operand at `at`.
  bool VariableText(uint32_t at, uint32_t w, std::string& out) const {
    // The operand holds only flags, so without a reference there is no name to print and the word
    // is refused.
    const BytecodeVariableRef* v = At(body_.variables, at);
    if (!v) return false;
    uint32_t bits = Load<uint32_t>(body_.code, at + 4);
    // Sign extension turns 0xFFFB back into -5, so that the instance names can be found.
    int instance = int(int16_t(w & 0xFFFF));
    std::string scope;
    if (!(bits & 0x20000000u)) {
      scope = "stack";
    } else {
      for (const auto& [name, value] : kInstances)
        if (value == instance) scope = name;
      if (scope.empty()) scope = std::to_string(instance);
    }
    out = scope + "." + (v->scope == -6 ? "@" : "") + v->name + ((bits & 0x80000000u) ? "" : "[]");
    return true;
  }

  static std::string Number(double d, const char* format) {
    char b[64];
    std::snprintf(b, sizeof b, format, d);
    return b;
  }

  // The operands of the instruction and the low 16 bits they encode.
  bool Operands(uint32_t at, uint32_t w, std::string& out, uint32_t& low) const {
    uint32_t low16 = w & 0xFFFF;
    uint8_t op = Op(w);
    // low receives the low bits that the printed operand will produce when assembled again.
    // Instruction compares it with the real word and adds imm= if they differ.
    low = 0;
    switch (op) {
      case 0xC0: {
        std::string var;
        switch (T1(w)) {
          // Seventeen significant digits bring a double back exactly, and nine do so for a float.
          case 0: out = Number(Load<double>(body_.code, at + 4), "%.17g"); return true;
          case 1: out = Number(double(Load<float>(body_.code, at + 4)), "%.9g"); return true;
          case 2: out = std::to_string(Load<int32_t>(body_.code, at + 4)); return true;
          case 3: out = std::to_string(Load<int64_t>(body_.code, at + 4)); return true;
          case 4: out = std::to_string(Load<int32_t>(body_.code, at + 4)); return true;
          case 5:
            if (!VariableText(at, w, var)) return false;
            out = var;
            low = low16;
            return true;
          case 6: {
            const BytecodeStringRef* s = At(body_.strings, at);
            // The notation has no escapes, so text with a quote or a line break cannot be listed.
            if (!s || s->text.find('"') != std::string::npos || s->text.find('\n') != std::string::npos) return false;
            out = "\"" + s->text + "\"";
            return true;
          }
          case 15: out = std::to_string(int16_t(low16)); low = low16; return true;
          default: return false;
        }
      }
      case 0xC1: case 0xC2: case 0x45: {
        if (op == 0x45 && T1(w) == 15) {
          out = std::to_string(low16 & 0xFF) + " " + std::to_string(low16 >> 8);
          low = low16;
          return true;
        }
        if (!VariableText(at, w, out)) return false;
        low = low16;
        return true;
      }
      case 0xC3: {
        const BytecodeVariableRef* v = At(body_.variables, at);
        // The assembler writes -1 as the instance for this push, so another value could not be
        // reproduced.
        if (!v || int16_t(low16) != -1) return false;
        uint32_t bits = Load<uint32_t>(body_.code, at + 4);
        out = "@" + v->name + ((bits & 0x80000000u) ? "" : "[]");
        low = low16;
        return (bits & 0x20000000u) != 0;
      }
      case 0x84: case 0xFF: out = std::to_string(op == 0x84 ? int(int16_t(low16)) : int(low16)); low = low16; return true;
      case 0x86:
        if (low16 & 0x100) {
          out = "swap " + std::to_string((low16 >> 4) & 15) + " " + std::to_string(low16 & 15);
          low = 0x100 | (low16 & 0xFF);
        } else {
          out = std::to_string(low16 & 0xFF);
          low = low16 & 0xFF;
        }
        return true;
      // Only the high byte is printed. A word with 0x0301 gives 3 and low 0x0300, and the rest
      // comes back through imm=769.
      case 0x15: out = std::to_string(low16 >> 8); low = low16 & 0xFF00; return true;
      case 0xD9: {
        const BytecodeFunctionRef* f = At(body_.functions, at);
        out = (f ? f->name : "#" + std::to_string(Load<int32_t>(body_.code, at + 4))) + " " + std::to_string(low16);
        low = low16;
        // A named call is assembled with a zero operand, so any other value beside a name would be
        // lost.
        return !f || Load<int32_t>(body_.code, at + 4) == 0;
      }
      default: return true;
    }
  }

  bool Instruction(uint32_t at, std::string& line) const {
    uint32_t w = Word(at);
    uint8_t op = Op(w);
    if (IsBranch(w)) {
      line = std::string(op == 0xB6 ? "b" : op == 0xB7 ? "bt" : op == 0xB8 ? "bf" : op == 0xBA ? "pushenv" : "popenv");
      if (IsExit(w)) line += " exit";
      else line += " " + Label(Target(at)) + ((w & (1u << 23)) ? " obj" : "");
      return true;
    }
    std::string mnemonic;
    bool special = false;
    for (const auto& [name, value] : kSpecialPushes)
      if (value == op) mnemonic = "push." + name, special = true;
    for (const auto& [name, value] : kOpcodes)
      if (value == op && !special) mnemonic = name;
    if (mnemonic.empty()) return false;
    const char* t1 = TypeName(T1(w));
    int t2value = T2(w);
    bool obj = false;
    // Types 10 to 14 have no suffix and are split into obj and the lower three bits: 13 is listed
    // as type v with obj, and 8 + 5 restores it.
    if (!TypeName(t2value)) {
      obj = (t2value & 8) != 0;
      t2value &= 7;
    }
    // A special push has no place for a second type in its notation, so a nonzero one is refused.
    if (!t1 || (special && t2value != 0)) return false;
    // A plain push names its second type only when it has one, and then not after a type that
    // would make it one of the special pushes.
    bool second = !special && !(op == 0xC0 && t2value == 0 && !obj);
    // For example, a plain push with types i and v would print as push.i.v and be read back as
    // opcode 0x84.
    if (op == 0xC0 && second && kSpecialPushes.count(t1)) return false;
    line = mnemonic + "." + t1 + (second ? std::string(".") + TypeName(t2value) : "");
    std::string operands;
    uint32_t low = 0;
    if (!Operands(at, w, operands, low)) return false;
    if (!operands.empty()) line += " " + operands;
    if (low != (w & 0xFFFF)) line += " imm=" + std::to_string(w & 0xFFFF);
    if (obj) line += " obj";
    return true;
  }
};

}  // namespace

// Replaces what text held. On failure it keeps the lines before the word that was refused, and err
// gives that word's offset.
bool DisassembleCode(const BytecodeBody& body, std::string& text, std::string& err) {
  text.clear();
  return Disassembler(body).Run(text, err);
}

}  // namespace zbb
