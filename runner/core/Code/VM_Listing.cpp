// The textual listing of bytecode: one line per instruction with its bytes, mnemonic, types and operand.
#include <cinttypes>
#include <cstring>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"

// Turns bytecode into text and sends it to a console, one line per instruction. VM_ListCode walks
// a buffer, and each call to VM_ListInstruction prints the instruction at one offset and returns
// the offset of the next. A line is built in a StringBuilder from address, offset, raw bytes,
// mnemonic with type suffixes, and then an operand or branch target. The operand's first type
// decides how its bytes are read.
const char* VM_OpcodeName(uint8_t op) {
  const char* name = VM_Mnemonic(op);
  return std::strcmp(name, "?") == 0 ? "unknown" : name;
}

const char* VM_TypeSuffix(int32_t type) {
  static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                            ".~", ".u", "",   "",   "",   "",   "",   ".e"};
  return type >= 0 && type < 16 ? kSuffixes[type] : "";
}

namespace {

// Text already at or past the column gets no padding. The prefix is 22 characters, so a 4-byte
// instruction ends at 30 and gets six spaces before column 36, while an 8-byte one ends at 38 and
// gets none.
void PadTo(StringBuilder& line, int32_t column) {
  while (line.length < column) line.Append(" ");
}

void AppendVariable(StringBuilder& line, const char* codeName, uint32_t word, uint32_t op) {
  if (!(op & 0x20000000u)) {
    line.Append("$unknown$");
    return;
  }
  // The scope comes from the instruction word, shifted by VARIABLE_SLOT_BASE when bit 0x40000000
  // of the operand is set; the operand's low 28 bits are the variable id.
  int32_t scope = VM_Immediate(word) + ((op & 0x40000000u) ? VARIABLE_SLOT_BASE : 0);
  const char* name = Variable_GetName(codeName, scope, int32_t(op & 0x0FFFFFFF));
  line.AppendFormat("$%s$", name ? name : "");
}

void AppendOperand(StringBuilder& line, const char* codeName, uint32_t word, const uint8_t* operand) {
  switch (VM_Type1(word)) {
    case VMT_DOUBLE:
      line.AppendFormat("%f", VM_Load<double>(operand));
      break;
    case VMT_FLOAT:
      line.AppendFormat("%f", double(VM_Load<float>(operand)));
      break;
    case VMT_INT: {
      int32_t n = VM_Load<int32_t>(operand);
      // Only a call's operand below FUNCTION_SCRIPT_BASE is looked up as a function; other
      // integers, and ids without a record, print as plain numbers.
      const FunctionRecord* fn = VM_Opcode(word) == OP_CALL && n >= 0 && n < FUNCTION_SCRIPT_BASE ? Function_Record(n) : nullptr;
      if (fn) line.AppendFormat("%s", fn->name);
      else line.AppendFormat("%d", n);
      break;
    }
    case VMT_LONG:
      line.AppendFormat("%" PRId64, VM_Load<int64_t>(operand));
      break;
    case VMT_BOOL:
      line.Append(VM_Load<int32_t>(operand) ? "true" : "false");
      break;
    case VMT_VAR:
      AppendVariable(line, codeName, word, VM_Load<uint32_t>(operand));
      break;
    case VMT_STRING: {
      const char* s = VMCode_String(VM_Load<int32_t>(operand));
      line.AppendFormat("\"%s\"", s ? s : "");
      break;
    }
    case VMT_DEBUGSTRING: {
      const char* s = g_CoreServices.debugString ? g_CoreServices.debugString(VM_Load<int32_t>(operand)) : nullptr;
      line.AppendFormat("\"%s\"", s ? s : "");
      break;
    }
    case VMT_IMMEDIATE:
      line.AppendFormat("%d", VM_Immediate(word));
      break;
    default:
      break;
  }
}

}  // namespace

int32_t VM_ListInstruction(const char* codeName, const uint8_t* code, int32_t size, int32_t offset,
                           tagIConsole* console) {
  uint32_t word = VM_Load<uint32_t>(code + offset);
  int32_t length = VM_InstructionLength(word);
  // An instruction cut off by the buffer's end shows just the bytes that exist, and the length
  // test further down then skips its operand.
  if (offset + length > size) length = size - offset;
  StringBuilder line;
  line.AppendFormat("[%08x] %08x : ", unsigned(uint32_t(uintptr_t(code + offset))), unsigned(offset));
  for (int32_t i = 0; i < length; ++i) line.AppendFormat("%02x", code[offset + i]);
  PadTo(line, 36);
  uint8_t op = VM_Opcode(word);
  line.Append(VM_OpcodeName(op));
  // Bit 0x20 suppresses type suffixes. Without it, bit 0x80 means one type, and neither bit means
  // two.
  if ((op & 0xA0) == 0x80) {
    line.Append(VM_TypeSuffix(VM_Type1(word)));
  } else if ((op & 0xA0) == 0) {
    line.Append(VM_TypeSuffix(VM_Type1(word)));
    line.Append(VM_TypeSuffix(VM_Type2(word)));
  }
  PadTo(line, 46);
  if (VM_HasOperand(word) && length == VM_InstructionLength(word)) {
    AppendOperand(line, codeName, word, code + offset + 4);
  } else if (!VM_HasOperand(word) && (op & 0x20)) {
    // Branch offsets count 4-byte words from this instruction: at offset 0x10, a branch of 3
    // prints 0x0000001c.
    line.AppendFormat("0x%08x", unsigned(offset + 4 * VM_BranchOffset(word)));
  }
  line.Append("\n");
  console->Output("%s", line.Text());
  // The full length is returned even for a cut instruction, which carries the caller's loop past
  // the end.
  return offset + VM_InstructionLength(word);
}

void VM_ListCode(const char* codeName, const VMBuffer* buffer, tagIConsole* console) {
  if (!buffer || !console) return;
  for (int32_t at = 0; at + 4 <= buffer->size;) at = VM_ListInstruction(codeName, buffer->code, buffer->size, at, console);
}
