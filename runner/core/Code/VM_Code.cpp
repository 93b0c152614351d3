// The game data's bytecode by code index, its string table, and the check every code body passes at load.
#include <cstdio>
#include <memory>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/VM.h"

namespace {

// Holds the loaded bytecode entries and strings in function-local statics, vets code bodies and
// hands entries to code objects. VMCode_Check scans a body once from front to back, refusing words
// it cannot accept and collecting branches, then tests the branch targets and passes the body to
// VMCode_CheckDepth for the stack. VMCode_SetTable has to run before VMCode_Attach or
// VMCode_String can find anything. Attaching does not run the check itself.
std::vector<VMCodeEntry>& Table() {
  static std::vector<VMCodeEntry> table;
  return table;
}
std::vector<std::string>& Strings() {
  static std::vector<std::string> strings;
  return strings;
}
// Names handed to code entries; kept for the run, since entries may outlive a table.
std::vector<std::unique_ptr<std::string>>& Names() {
  static std::vector<std::unique_ptr<std::string>> names;
  return names;
}

std::string At(const char* what, int32_t offset) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at offset %d", what, offset);
  return text;
}

// The forms that need the script object model, refused until it exists; null when the word is typed.
const char* ScriptModelForm(uint32_t w) {
  switch (VM_Opcode(w)) {
    case OP_SET:
      return int32_t((w >> 8) & 0xFF) > 15 ? "an unknown comparison" : nullptr;
    case OP_CALLV:
    case OP_CALL:
      return VM_Type1(w) != VMT_INT && VM_Type1(w) != VMT_VAR ? "a call of an unknown kind" : nullptr;
    default:
      return nullptr;
  }
}

bool VariableKnown(int32_t id, const VMCheckLimits& lim) {
  if (id >= VARIABLE_SLOT_BASE) return true;
  return id >= 0 && id < lim.builtinVariables;
}

bool FunctionKnown(int32_t index, const VMCheckLimits& lim) {
  if (index < 0) return false;
  // An index inside the built-in range can still have no record, so both tests are needed. The
  // ranges are tried in ascending order, which keeps the subtractions below from going negative.
  if (index < FUNCTION_SCRIPT_BASE) return index < lim.functions && Function_Record(index) != nullptr;
  if (index == FUNCTION_SCRIPT_EXECUTE) return true;
  if (index <= FUNCTION_EXTENSION_BASE) return index - FUNCTION_SCRIPT_BASE < lim.scripts;
  return index - FUNCTION_EXTENSION_BASE < lim.extensions;
}

// Checks the operand of one instruction; the reason when it is refused. A string index with no
// table entry is no fault: the push gives the null string.
const char* OperandProblem(uint32_t w, const uint8_t* operand, const VMCheckLimits& lim) {
  uint8_t op = VM_Opcode(w);
  bool varOperand = (op == OP_PUSH && VM_Type1(w) == VMT_VAR) || op == OP_POP || op == OP_PUSHL || op == OP_PUSHG;
  if (varOperand && VM_HasOperand(w) && !(op == OP_POP && VM_Type1(w) == VMT_IMMEDIATE)) {
    // The top four bits are not part of the id: the stack check reads flags there that say whether
    // index and instance come from the stack. An operand of 0xA0000005 gives id 5.
    int32_t id = int32_t(VM_Load<uint32_t>(operand) & 0x0FFFFFFF);
    if (!VariableKnown(id, lim)) return "an unknown variable";
  }
  if (op == OP_PUSHB) {
    int32_t id = int32_t(VM_Load<uint32_t>(operand) & 0x0FFFFFFF);
    if (id >= lim.builtinVariables) return "an unknown built-in variable";
  }
  if (op == OP_CALL && VM_Type1(w) == VMT_INT && !FunctionKnown(VM_Load<int32_t>(operand), lim))
    return "an unknown function";
  // A call by script index takes the index as its first argument.
  if (op == OP_CALL && VM_Type1(w) == VMT_INT && VM_Load<int32_t>(operand) == FUNCTION_SCRIPT_EXECUTE &&
      (w & 0xFFFF) == 0)
    return "a call by script index without the index";
  return nullptr;
}

// Pushes of a constant, a local, a global or a built-in variable read their operand whatever the
// word's length says.
bool OperandMissing(uint32_t w) {
  uint8_t op = VM_Opcode(w);
  if (op == OP_PUSHL || op == OP_PUSHG || op == OP_PUSHB) return VM_InstructionLength(w) < 8;
  if (op != OP_PUSH && op != OP_PUSHV) return false;
  int32_t type = VM_Type1(w);
  // A variable or immediate push may lack an operand, because the stack check then takes its
  // instance or constant from the word itself.
  return !VM_HasOperand(w) && type != VMT_VAR && type != VMT_IMMEDIATE && type <= VMT_DEBUGSTRING;
}

bool IsJump(uint8_t op) { return op == OP_B || op == OP_BT || op == OP_BF || op == OP_PUSHENV || op == OP_POPENV; }

}  // namespace

bool VMCode_Check(const uint8_t* code, int32_t size, const VMCheckLimits& lim, std::string* error) {
  // One mark per 4-byte word, indexed by offset / 4; operand words stay 0, so a branch into an
  // operand is caught.
  std::vector<uint8_t> starts(size_t(size / 4) + 1, 0);
  std::vector<std::pair<int32_t, int32_t>> jumps;
  int32_t at = 0;
  while (at < size) {
    if (size - at < 4) {
      *error = At("a truncated instruction", at);
      return false;
    }
    uint32_t w = VM_Load<uint32_t>(code + at);
    if (!VM_KnownOpcode(VM_Opcode(w))) {
      char what[64];
      std::snprintf(what, sizeof what, "an unknown opcode 0x%02X", unsigned(VM_Opcode(w)));
      *error = At(what, at);
      return false;
    }
    int32_t length = VM_InstructionLength(w);
    // Comparing with the bytes left comes before any operand is loaded, so the reads at code + at
    // + 4 stay inside the body.
    if (length > size - at) {
      *error = At("an operand that runs past the entry", at);
      return false;
    }
    if (const char* form = ScriptModelForm(w)) {
      *error = At(form, at);
      return false;
    }
    if (VM_HasOperand(w) && length > 4) {
      if (const char* problem = OperandProblem(w, code + at + 4, lim)) {
        *error = At(problem, at);
        return false;
      }
    } else if ((VM_Opcode(w) == OP_CALL || VM_Opcode(w) == OP_CALLV) && VM_Type1(w) == VMT_INT) {
      *error = At("a call without a function index", at);
      return false;
    }
    if (OperandMissing(w)) {
      *error = At("a push without the operand it reads", at);
      return false;
    }
    starts[size_t(at / 4)] = 1;
    // The branch offset counts words from the branch itself: at offset 8, an offset of -2 gives
    // target 0.
    if (IsJump(VM_Opcode(w))) jumps.push_back({at, at + 4 * VM_BranchOffset(w)});
    at += length;
  }
  // Forward targets are unmarked until the scan ends, hence a second pass. A target equal to size
  // is allowed and means leaving the code.
  for (const auto& j : jumps) {
    int32_t target = j.second;
    bool ok = target == size || (target >= 0 && target < size && target % 4 == 0 && starts[size_t(target / 4)]);
    if (!ok) {
      *error = At("a branch to a place that is no instruction", j.first);
      return false;
    }
  }
  // This must come last: the stack check indexes its arrays by branch target and loads operands
  // without testing bounds again.
  return VMCode_CheckDepth(code, size, error);
}

void VMCode_SetTable(std::vector<VMCodeEntry> entries, std::vector<std::string> strings) {
  Table() = std::move(entries);
  Strings() = std::move(strings);
}

void VMCode_ClearTable() {
  Table().clear();
  Strings().clear();
}

bool VMCode_Attach(CCode* code) {
  // A code object that already has bytecode is refused, so a second attach changes nothing and
  // returns false. The negative test must precede the cast to size_t below.
  if (!code || code->compiled || code->bytecode || code->index < 0) return false;
  if (size_t(code->index) >= Table().size() || !Table()[size_t(code->index)].present) return false;
  const VMCodeEntry& e = Table()[size_t(code->index)];
  code->bytecode = new VMBuffer(e.code.data(), int32_t(e.code.size()), e.localCount, e.argWord);
  code->bytecodeLength = int32_t(e.code.size());
  code->localCount = e.localCount;
  // The low 13 bits are the argument count and the next three the flags: 0x2003 gives 3 arguments
  // and flags 1.
  code->argCount = e.argWord & 0x1FFF;
  code->codeFlags = (e.argWord >> 13) & 7;
  // Each name has its own heap string, so the pointer stored in code->name stays valid when the
  // vector grows.
  Names().push_back(std::make_unique<std::string>(e.name));
  code->name = Names().back()->c_str();
  return true;
}

int32_t VMCode_StringCount() { return int32_t(Strings().size()); }

// The pointer belongs to the string table, so it must not be used after VMCode_SetTable or
// VMCode_ClearTable. An index out of range gives null.
const char* VMCode_String(int32_t index) {
  if (index < 0 || size_t(index) >= Strings().size()) return nullptr;
  return Strings()[size_t(index)].c_str();
}
