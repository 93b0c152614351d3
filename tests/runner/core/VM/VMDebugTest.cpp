// Debugger support of the bytecode machine: breakpoints against the code, source lines, stepping, conditions
// and the listing.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "tests/runner/core/VM/VMFixture.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

using Stop = std::pair<std::string, int32_t>;

// Filled by WaitWhilePaused, which is a plain function hook and so can't reach the fixture;
// function-local statics carry the data between it and the tests. Entries stand in stop order.
// SetUp clears them, and a test that runs a script several times must clear them itself, because
// the hook takes a size of 1 to mean the first stop.
std::vector<Stop>& Stops() {
  static std::vector<Stop> s;
  return s;
}
// What the debugger does at the first stop: -1 resume, else step with that mode.
int32_t& StepAtFirstStop() {
  // The step modes are those of StepsFromALineThatCallsAScript: 0 into a call, 1 over it, 2 out of
  // the script.
  static int32_t mode = -1;
  return mode;
}
// What a breakpoint condition gives.
RValue& ConditionValue() {
  static RValue v = RValue_Real(0);
  return v;
}
// Makes EvaluateCondition raise the error flag as well as give its value, so a test can pair a
// value that would pause with a failure.
bool& ConditionFails() {
  static bool fails = false;
  return fails;
}

// Two lookups: the code offset in pc gives the line table entry, and the entry's source position
// gives the line. With no entry for the offset the result is -1.
int32_t FrameLine(const VMExec* f) {
  return CodeDebug_GetLineNumber(CodeDebug_FindScript(f->debugInfo, f->pc), f->sourceText, nullptr);
}

// The debugger's side of a pause: note where it stopped, then step (first stop only) or resume.
// The call stack as the debugger gets it at each stop.
MemoryBuffer& FramesAtStop() {
  static MemoryBuffer b;
  return b;
}

// Runs inside the machine while the script is stopped, so the frame can be read as it stands. The
// result tells the machine how to go on: true after setting up a step, false to resume.
bool WaitWhilePaused() {
  VMExec* f = g_CurrentVMFrame;
  // A frame may have no code name, and a std::string can't be built from null.
  Stops().push_back({f->codeName ? f->codeName : "", FrameLine(f)});
  // The bytes and the position are reset separately, so that the buffer holds the frames of the
  // latest stop alone, written from its start.
  FramesAtStop().data.clear();
  FramesAtStop().Seek(0, 0);
  DebugWrite_VMFrames(&FramesAtStop(), f, true);
  // The stop was added above, so the first one sees a size of 1. Later stops resume, which keeps a
  // step into a call from going on line by line: mode 0 ends with two stops.
  if (Stops().size() == 1 && StepAtFirstStop() >= 0) {
    g_DebugStep.mode = StepAtFirstStop();
    // Text, line and depth record where the step begins. They are taken from the stopped frame,
    // before it runs on.
    g_DebugStep.sourceText = f->sourceText;
    g_DebugStep.line = FrameLine(f);
    g_DebugStep.depth = VM_DebugDepth();
    return true;
  }
  return false;
}

// The condition's code is ignored: the test decides the value and the failure beforehand through
// ConditionValue and ConditionFails.
void EvaluateCondition(const uint8_t*, uint32_t, RValue* out) {
  *out = ConditionValue();
  if (ConditionFails()) g_ErrorFlag = true;
}

bool Version2() { return true; }

// A line table of {code offset, source position} pairs as a code body's debug buffer.
VMBuffer* LineTable(const std::vector<CodeDebugEntry>& entries) {
  // The size is in bytes, not entries. The buffer is newly allocated and belongs to whoever
  // receives it.
  return new VMBuffer(reinterpret_cast<const uint8_t*>(entries.data()), int32_t(entries.size() * sizeof(CodeDebugEntry)),
                      0, 0);
}

using LinesConsole = consoletest::ConsoleCapture;

class VMDebug : public vm_test::Program {
 protected:
  // caller: "callee()" on line 1, "x = 5" on line 2, "y = 7" on line 3.
  static constexpr const char* kCallerText = "callee()\nx = 5\ny = 7\n";
  // The text is two lines, with the second starting at position 2, which is the position its line
  // table gives for code offset 8.
  static constexpr const char* kCalleeText = "a\nb\n";

  // Scripts must be registered before Load, while the source text and line tables go on
  // afterwards, since Entry finds the code bodies only once they are loaded.
  void SetUp() override {
    Program::SetUp();
    Stops().clear();
    StepAtFirstStop() = -1;
    ConditionValue() = RValue_Real(0);
    ConditionFails() = false;
    g_CoreServices.debugWaitWhilePaused = WaitWhilePaused;
    g_CoreServices.debugEvaluateCondition = EvaluateCondition;
    g_CoreServices.debugVersion2 = Version2;
    Script("callee", "push.i 1\npopz.i\npush.i 2\npopz.i\n");
    Script("caller", "call.i callee 0\npopz.v\npush.i 5\npopz.i\npush.i 7\npopz.i\n");
    Script("sum", "push.i 2\npush.i 3\nadd.i.i\nret.i\n");
    Script("loop", "top:\npush.i 7\npush.d 1.5\npopz.d\nbf top\npush.s \"hi\"\ncall.i vm_int32 0\n");
    ASSERT_TRUE(Load());
    caller = Entry("caller");
    callee = Entry("callee");
    caller->text = const_cast<char*>(kCallerText);
    caller->locals = LineTable({{0, 0}, {12, 9}, {20, 15}});
    callee->text = const_cast<char*>(kCalleeText);
    callee->locals = LineTable({{0, 0}, {8, 2}});
    g_DebuggerConnected = true;
  }

  // The debugger state is global, so a leftover breakpoint, step or hook would act on the next
  // test. All of it goes before the base class takes the program down.
  void TearDown() override {
    Breakpoints_Clear();
    g_DebuggerConnected = false;
    g_DebugStep = DebugStepState{};
    caller->text = const_cast<char*>("");
    callee->text = const_cast<char*>("");
    g_CoreServices.debugWaitWhilePaused = nullptr;
    g_CoreServices.debugEvaluateCondition = nullptr;
    g_CoreServices.debugVersion2 = nullptr;
    Program::TearDown();
  }

  // Gives null for a name that has no script.
  static CCode* Entry(const char* name) {
    CScript* s = Script_Data(Script_Find(name));
    return s ? s->code : nullptr;
  }
  // Reads the code as it is now, so a break word set by Breakpoints_Insert shows here instead of
  // the instruction it covers.
  static uint32_t WordAt(CCode* c, int32_t offset) { return VM_Load<uint32_t>(c->bytecode->code + offset); }

  CCode* caller = nullptr;
  CCode* callee = nullptr;
};

TEST_F(VMDebug, BreakpointsAreCheckedAgainstTheCodeAndKeepTheFirstSavedWord) {
  // Offset 12 is the caller's push.i 5. The word is read before any breakpoint is inserted, to
  // compare with what Restore puts back.
  uint32_t original = WordAt(caller, 12);
  ASSERT_TRUE(Breakpoint_Add(caller, 12, 0, nullptr));
  Breakpoints_Insert();
  EXPECT_EQ(WordAt(caller, 12), VM_BREAK_WORD);
  // A second breakpoint at the same place, made while the break word is in the code.
  EXPECT_TRUE(Breakpoint_Add(caller, 12, 0, nullptr));
  EXPECT_EQ(Breakpoints_Count(), 1);
  // Had the second Breakpoint_Add saved the word it found, Restore would write the break word back
  // as if it were the instruction.
  Breakpoints_Restore();
  EXPECT_EQ(WordAt(caller, 12), original);

  struct Refused {
    int32_t offset;
    const char* why;
  };
  // The call at offset 0 is 8 bytes long, so 4 is a word boundary but not the start of an
  // instruction. The code's size is the first offset outside it.
  for (const Refused& r : {Refused{4, "inside the call's operand"}, Refused{2, "not on a word"},
                           Refused{-4, "before the code"},
                           Refused{caller->bytecode->size, "past the end"}})
    EXPECT_FALSE(Breakpoint_Add(caller, r.offset, 0, nullptr)) << r.why;
  EXPECT_FALSE(Breakpoint_Add(nullptr, 0, 0, nullptr));
  EXPECT_EQ(Breakpoints_Count(), 1);

  Breakpoint_Remove(caller, 12);
  EXPECT_EQ(Breakpoints_Count(), 0);
}

TEST_F(VMDebug, TheTableHoldsTwoHundredAndFiftySixBreakpoints) {
  // Six instructions per body; fill the table with bodies of our own.
  std::vector<std::unique_ptr<CCode>> bodies;
  // Each body is eight one-word instructions, 32 bytes, and each word is a valid place. Forty
  // bodies offer 320 places, more than the table takes, so the last additions must be refused.
  std::vector<uint32_t> words(8, 0x84F00001u);  // push.i 1
  int32_t added = 0;
  for (int32_t b = 0; b < 40; ++b) {
    auto c = std::make_unique<CCode>(-1, 0);
    c->bytecode = new VMBuffer(reinterpret_cast<const uint8_t*>(words.data()), 32, 0, 0);
    // Adds 1 for an accepted breakpoint and 0 for a refused one.
    for (int32_t at = 0; at < 32; at += 4) added += Breakpoint_Add(c.get(), at, 0, nullptr);
    bodies.push_back(std::move(c));
  }
  EXPECT_EQ(added, VM_BREAKPOINT_COUNT);
  EXPECT_EQ(Breakpoints_Count(), VM_BREAKPOINT_COUNT);
  // The breakpoints were made on bodies this test owns, so they must go before the bodies are
  // destroyed at its end.
  Breakpoints_Clear();
}

TEST_F(VMDebug, StepsFromALineThatCallsAScript) {
  struct Case {
    int32_t mode;
    std::vector<Stop> stops;
  };
  const Case cases[] = {
      {0, {{"caller", 1}, {"callee", 1}}},  // into the call
      {1, {{"caller", 1}, {"caller", 2}}},  // over it: the next stop is a later line of the caller
      {2, {{"caller", 1}}},                 // out: the caller runs to its end
  };
  for (const Case& c : cases) {
    // Each round needs an empty list, or WaitWhilePaused would not see its stop as the first and
    // would set no step.
    Stops().clear();
    g_DebugStep = DebugStepState{};
    StepAtFirstStop() = c.mode;
    ASSERT_TRUE(Breakpoint_Add(caller, 0, 0, nullptr));
    Breakpoints_Insert();
    RValue r = Run("caller");
    RValue_Clear(&r);
    // Restoring comes first, while the table still holds the words that belong in the code.
    Breakpoints_Restore();
    Breakpoints_Clear();
    EXPECT_EQ(Stops(), c.stops) << "mode " << c.mode;
    EXPECT_TRUE(vm_test::Errors().empty());
  }
}

TEST_F(VMDebug, AConditionPausesOnlyWhenItGivesMoreThanAHalf) {
  struct Case {
    double value;
    bool fails;
    bool pauses;
  };
  // The limit itself does not pause: 0.5 runs on. A failed evaluation doesn't pause either, even
  // when its value is 1.
  for (const Case& c : {Case{1, false, true}, Case{0.5, false, false}, Case{1, true, false}}) {
    Stops().clear();
    ConditionValue() = RValue_Real(c.value);
    ConditionFails() = c.fails;
    // Four bytes left unset, as EvaluateCondition never reads them. The block is handed over with
    // the breakpoint and not freed here, so each round allocates its own.
    auto* condition = static_cast<uint8_t*>(std::malloc(4));
    ASSERT_TRUE(Breakpoint_Add(caller, 12, 4, condition));
    Breakpoints_Insert();
    RValue r = Run("caller");
    RValue_Clear(&r);
    Breakpoints_Restore();
    Breakpoints_Clear();
    EXPECT_EQ(Stops().size(), c.pauses ? 1u : 0u) << c.value << (c.fails ? " failing" : "");
    // The failure belongs to the condition, so it must not stay behind as an error of the script.
    EXPECT_FALSE(g_ErrorFlag);
  }
}

TEST_F(VMDebug, TheInstructionUnderABreakpointStillRuns) {
  CCode* sum = Entry("sum");
  // Offset 8 is add.i.i, after two one-word pushes. The sum is 5 only if the covered instruction
  // runs after the pause.
  ASSERT_TRUE(Breakpoint_Add(sum, 8, 0, nullptr));
  Breakpoints_Insert();
  EXPECT_EQ(Number("sum"), 5);
  EXPECT_EQ(WordAt(sum, 8), VM_BREAK_WORD);  // set again after the instruction ran
  Breakpoints_Restore();
  EXPECT_EQ(Stops().size(), 1u);
}

TEST_F(VMDebug, ARequestedBreakStopsAtTheNextInstruction) {
  // No breakpoint exists here: the request alone stops the run, and it is used up by that stop, so
  // the script then runs to its end.
  g_DebugStep.breakRequested = true;
  RValue r = Run("caller");
  RValue_Clear(&r);
  ASSERT_EQ(Stops().size(), 1u);
  EXPECT_EQ(Stops()[0], Stop("caller", 1));
  EXPECT_FALSE(g_DebugStep.breakRequested);
}

TEST_F(VMDebug, TheCallStackNamesTheCallerAndWhereItGoesOn) {
  ASSERT_TRUE(Breakpoint_Add(callee, 0, 0, nullptr));
  Breakpoints_Insert();
  RValue r = Run("caller");
  RValue_Clear(&r);
  Breakpoints_Restore();
  ASSERT_EQ(Stops().size(), 1u);
  MemoryBuffer& b = FramesAtStop();
  // The frames were written during the pause and the position was left at their end. The reads
  // below must follow the written order exactly.
  b.Seek(0, 0);
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 0u);  // the callee's arguments
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 1u);  // one entry: the call level of the caller
  RValue handle = RValue_Real(0);
  b.Read(eBuffer_U64, &handle);
  EXPECT_EQ(uint64_t(handle.int64Value), uint64_t(VMDebug_CodeHandle(caller, 0)));
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 8u);  // after the 8-byte call
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 0u);  // no self
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 0u);  // no other
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 0u);  // the caller's arguments
  uint32_t locals = Buffer_ReadUInt32Item(&b);
  for (uint32_t i = 0; i < locals; ++i) {
    Buffer_ReadInt32Item(&b);
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), uint32_t(VALUE_UNSET));  // unset locals: the kind alone
  }
  // Nothing left over shows that the layout read above is the whole record.
  EXPECT_EQ(b.BytesLeft(), 0);
}

TEST(CodeDebugLines, LineNumbersCountLinesAndFollowLineDirectives) {
  struct Case {
    const char* source;
    int32_t position;
    int32_t line;
    const char* section;
  };
  // In the first directive case the text has 18 characters, so position 18 is clamped to the final
  // c. The line after the directive is 10, which makes a 10, b 11 and c 12.
  const Case cases[] = {
      {"a\nb\nc", 0, 1, ""},
      {"a\nb\nc", 4, 3, ""},
      {"a\nb\nc", 99, 3, ""},  // clamped to the last character
      {"a\nb\nc", -1, -1, ""},
      {"x\n#line 0 10\na\nb\nc", 18, 12, ""},
      {"x\n#line main 3 40\nq\n", 18, 40, "main "},
      {"\xC3\xA9\n\xC3\xA9\nz", 6, 3, ""},  // walks whole UTF-8 characters
  };
  for (const Case& c : cases) {
    CodeDebugEntry e{0, c.position};
    // Stays null when no section is given, hence the comparison with an empty string. When set,
    // the caller has to free it.
    char* section = nullptr;
    EXPECT_EQ(CodeDebug_GetLineNumber(&e, c.source, &section), c.line) << c.source << " @" << c.position;
    EXPECT_STREQ(section ? section : "", c.section) << c.source;
    std::free(section);
  }
  EXPECT_EQ(CodeDebug_GetLineNumber(nullptr, "a", nullptr), -1);
}

TEST(CodeDebugLines, TheEntryOfAnOffsetIsTheLastOneNotAfterIt) {
  std::vector<CodeDebugEntry> entries = {{4, 10}, {12, 20}, {20, 30}};
  std::unique_ptr<VMBuffer> table(LineTable(entries));
  struct Case {
    int32_t offset;
    int32_t position;  // -1: none
  };
  // Offset 0 lies before the first entry and has none. Offset 11 still belongs to the entry at 4,
  // and 400 to the last, as the table has no end mark.
  for (const Case& c : {Case{0, -1}, Case{4, 10}, Case{11, 10}, Case{12, 20}, Case{400, 30}}) {
    const CodeDebugEntry* e = CodeDebug_FindScript(table.get(), c.offset);
    EXPECT_EQ(e ? e->position : -1, c.position) << c.offset;
  }
  VMBuffer empty(nullptr, 0, 0, 0);
  EXPECT_EQ(CodeDebug_FindScript(&empty, 0), nullptr);
  EXPECT_EQ(CodeDebug_FindScript(nullptr, 0), nullptr);
}

TEST(CodeDebugLines, TheSourceLineIsTheTextOfThePositionsLine) {
  // Position 6 is the s of "second", just after "first" and its newline.
  CodeDebugEntry second{0, 6};
  EXPECT_STREQ(CodeDebug_GetSourceLine(&second, "first\nsecond\nthird"), "second");
  CodeDebugEntry last{0, 99};
  EXPECT_STREQ(CodeDebug_GetSourceLine(&last, "first\nsecond\nthird"), "third");
  std::string longLine(400, 'w');
  CodeDebugEntry start{0, 0};
  // A line longer than 255 characters is cut to that length.
  EXPECT_EQ(std::string(CodeDebug_GetSourceLine(&start, longLine.c_str())).size(), 255u);
  EXPECT_STREQ(CodeDebug_GetSourceLine(nullptr, "x"), "<unknown source line>");
}

TEST_F(VMDebug, TheListingShowsEachInstructionsBytesMnemonicAndOperand) {
  CCode* loop = Entry("loop");
  LinesConsole console;
  VM_ListCode("loop", loop->bytecode, &console);
  const uint8_t* code = loop->bytecode->code;
  int32_t at = 0;
  ASSERT_EQ(console.lines.size(), 6u);
  for (const std::string& line : console.lines) {
    // The bytes column is the instruction's words as they are in the code.
    uint32_t w = VM_Load<uint32_t>(code + at);
    std::string hex;
    for (int32_t i = 0; i < VM_InstructionLength(w); ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", code[at + i]);
      hex += b;
    }
    EXPECT_EQ(line.substr(22, hex.size()), hex) << line;
    EXPECT_EQ(line.back(), '\n');
    at += VM_InstructionLength(w);
  }
  struct Expect {
    size_t line;
    const char* text;
  };
  // The texts are looked for anywhere in the line, because the bytes column varies in length. The
  // branch shows its target as a code offset, 0 for the label at the start.
  for (const Expect& e : {Expect{0, "push.i"}, Expect{1, "push.d"}, Expect{1, "1.500000"}, Expect{3, "bf"},
                          Expect{3, "0x00000000"}, Expect{4, "\"hi\""}, Expect{5, "vm_int32"}})
    EXPECT_NE(console.lines[e.line].find(e.text), std::string::npos) << console.lines[e.line];
  // A one-word instruction: the mnemonic at column 36, the (empty) operand at column 46.
  EXPECT_EQ(console.lines[2], std::string(console.lines[2].substr(0, 36)) + "popz.d    \n");
  EXPECT_STREQ(VM_OpcodeName(0xB6), "b");
  EXPECT_STREQ(VM_OpcodeName(0x01), "unknown");
  EXPECT_STREQ(VM_TypeSuffix(7), ".ds");
  EXPECT_STREQ(VM_TypeSuffix(12), "");
}

TEST(DebugWriters, TheRangeWindowHoldsAtMostFiftyEntries) {
  struct Case {
    int32_t size, start;
    int32_t count, startAfter;
  };
  // A start of -1 asks for everything: 30 entries fit and are given from 0, but 60 do not and give
  // none. From 5, 55 remain and 50 are given. A start past the end gives none and is left as it
  // was.
  for (const Case& c : {Case{60, -1, 0, 0}, Case{60, 5, 50, 5}, Case{30, -1, 30, 0}, Case{10, 20, 0, 20}}) {
    MemoryBuffer b;
    int32_t start = c.start;
    EXPECT_EQ(DebugWrite_Range(&b, c.size, &start), c.count) << c.size << " from " << c.start;
    EXPECT_EQ(start, c.startAfter);
    b.Seek(0, 0);
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), uint32_t(c.size));
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), uint32_t(c.count));
  }
}

TEST(DebugWriters, AValueIsItsKindThenItsPayload) {
  struct Case {
    RValue value;
    int32_t bytes;
  };
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "abc");
  // Each size is 4 bytes of kind plus the payload: a bool takes 8 like a real, an int32 takes 4,
  // undefined has none. The string has a 4-byte length, then "abc" with its terminator.
  const Case cases[] = {
      {RValue_Real(2.5), 12}, {RValue_Bool(true), 12}, {RValue_Int32(-3), 8}, {RValue_Int64(1), 12},
      {RValue_Undefined(), 4}, {text, 4 + 4 + 4},
  };
  for (const Case& c : cases) {
    MemoryBuffer b;
    DebugWrite_Value(&c.value, &b);
    EXPECT_EQ(b.Position(), c.bytes) << RValue_KindName(&c.value);
    b.Seek(0, 0);
    // The top four bits of the kind are not part of what is written.
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), c.value.kind & 0x0FFFFFFFu);
  }
  MemoryBuffer b;
  DebugWrite_Value(&text, &b);
  b.Seek(0, 4);
  EXPECT_EQ(Buffer_ReadUInt32Item(&b), 4u);  // the length counts the terminator
  RValue_Clear(&text);
}

TEST(DebugWriters, ArrayHandlesAreLookedUpOnlyInTheTableOfHandedOutOnes) {
  RValue array = RValue_Undefined();
  RValue one = RValue_Real(1);
  RValue_ArraySet(&array, &one, 0);
  ASSERT_EQ(array.Kind(), VALUE_ARRAY);
  MemoryBuffer b;
  DebugWrite_Value(&array, &b);
  // Skips the 4-byte kind to reach the handle.
  b.Seek(0, 4);
  RValue handle = RValue_Real(0);
  b.Read(eBuffer_U64, &handle);
  uint64_t h = uint64_t(handle.int64Value);
  EXPECT_EQ(DebugHandle_Array(h), array.arr);
  // A handle that was not given out finds nothing, even one right beside a valid one.
  EXPECT_EQ(DebugHandle_Array(h + 1), nullptr);
  EXPECT_EQ(DebugHandle_Array(0), nullptr);
  EXPECT_EQ(DebugHandle_Object(h), nullptr);  // an array's handle names no object
  // The handed-out array outlives its variable until the table is cleared.
  RefArray* kept = array.arr;
  // Drops the variable's own reference, so from here only the handle table keeps the array alive.
  RValue_Clear(&array);
  EXPECT_EQ(DebugHandle_Array(h), kept);
  DebugHandles_Clear();
  // The table is global, so clearing it also leaves no handles behind for other tests.
  EXPECT_EQ(DebugHandle_Array(h), nullptr);
}

}  // namespace
