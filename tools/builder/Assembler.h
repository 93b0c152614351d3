// Assembles bytecode listings (mnemonic, type suffixes, operand) into code entries of a game model.
#pragma once

#include <cstdint>
#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// Assembles `text` into a new bytecode entry of `game` named `name`; gives its code index,
// or -1 with a message naming the line in `err`.
//
// One instruction per line; ';' starts a comment; "label:" marks the next instruction.
//   push.d 1.5 | push.i 7 | push.l 8589934592 | push.b true | push.s "text" | push.e -1
//   push.v self.hp        variables: self, other, all, noone, global, local, unscoped,
//                         localorself, placeholder, stack (instance from the stack) or a number,
//                         then '.', the name ('@name' for a built-in) and '[]' for an index
//                         taken from the stack
//   push.l.v x | push.g.v x | push.b.v @name | push.i.e -1
//   pop.v.i self.hp       destination type, then value type
//   pop.e.v K M           pop-swap: K and M are the two signed bytes
//   add.i.d               type 1 (the top slot, right operand) then type 2 (the left operand)
//   conv.i.v | neg.i | not.b | set.d.d eq (lt le eq ne ge gt or a number)
//   b L | bt L | bf L | pushenv L [obj] | popenv L | popenv exit
//   call.i name argc | call.i #499999 argc
//   dup.v N (N + 1 slots) | dup.v swap A B
//   ret.v | exit.i | popz.v | break.e N
// Modifiers after the operand: mode=N (bits 8-11), imm=N (bits 0-15), unsigned (shr).
int32_t AssembleCode(Game& game, const std::string& name, const std::string& text, std::string& err,
                     int32_t argCount = 0, int32_t flags = 0);

// Lists a bytecode body in the notation above, so that assembling the text gives the same code
// and references again: branches get labels, variables their scope and name, operand bits that
// the plain forms do not say an "imm=" modifier. False, with the offset in `err`, for a word the
// notation cannot say.
bool DisassembleCode(const BytecodeBody& body, std::string& text, std::string& err);

}  // namespace zbb
