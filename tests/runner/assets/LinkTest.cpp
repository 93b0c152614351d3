// Binding of the link record's variable and function tables at load.
#include <gtest/gtest.h>

#include "runner/assets/Code_Link.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StackTrace.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/assets/LinkFixture.h"

#include <cstring>
#include <memory>

namespace {

std::vector<std::string> g_Errors;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Variable_FreeNameTables();
    Variable_BuiltIn_Add("zb_link_builtin", nullptr, nullptr);
    Function_Add("zb_link_fn", nullptr, 0, 0);
    g_CoreServices.runtimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
    g_Errors.clear();
    zbb::Game game = fixture::MiniGame();
    bytes = fixture::Build(game);
    code = std::make_unique<fixture::LinkedCode>(game);
    // score and hp are game variables, the built-in is -1; hp is listed twice through one pair.
    vars[0] = {"score", 0};
    vars[1] = {"hp", 1};
    vars[2] = {"zb_link_builtin", -1};
    vars[3] = {"lives", 2};
    varTable[0] = &vars[0];
    varTable[1] = &vars[1];
    varTable[2] = &vars[2];
    varTable[3] = &vars[1];
    varTable[4] = &vars[3];
    varTable[5] = nullptr;
    funcs[0] = {"scr_two", 0};
    funcs[1] = {"zb_link_fn", 0};
    funcTable[0] = &funcs[0];
    funcTable[1] = &funcs[1];
    funcTable[2] = nullptr;
    g_LoaderLink = LinkRecord{};
    g_LoaderLink.globalCount = 1;
    g_LoaderLink.instanceCount = 3;
    g_LoaderLink.variables = varTable;
    g_LoaderLink.functions = funcTable;
    g_LoaderLink.stackTraceHead = &head;
    code->Install();
  }
  void TearDown() override {
    fixture::LinkedCode::Remove();
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
    UnloadGameData();
  }
  std::vector<uint8_t> bytes;
  std::unique_ptr<fixture::LinkedCode> code;
  StackTraceFrame* head = nullptr;
  LinkVariablePair vars[4];
  LinkVariablePair* varTable[6];
  LinkFunctionPair funcs[3];
  LinkFunctionPair* funcTable[4];
};

TEST_F(LinkTest, IdsAndIndicesAreWrittenIntoThePairs) {
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  int32_t builtin = Variable_BuiltIn_Find("zb_link_builtin");
  ASSERT_GE(builtin, 0);
  // Numbered in order of first appearance after the two positional ids; the built-in's name, listed
  // among the instance names, holds an id too.
  const int32_t first = VARIABLE_SLOT_BASE + VARIABLE_POSITIONAL_SLOTS;
  EXPECT_EQ(vars[0].id, first);
  EXPECT_EQ(vars[1].id, first + 1);
  EXPECT_EQ(vars[2].id, builtin);
  EXPECT_EQ(vars[3].id, first + 3);
  EXPECT_EQ(funcs[0].index, 100001);  // a script wins over built-ins
  int32_t fn = -1;
  ASSERT_TRUE(Function_Find("zb_link_fn", &fn));
  EXPECT_EQ(funcs[1].index, fn);
  EXPECT_EQ(Variable_FindInstanceSlot("hp"), vars[1].id - VARIABLE_SLOT_BASE);
  EXPECT_TRUE(g_Errors.empty());
}

TEST_F(LinkTest, FramesGoToTheRecordsListHead) {
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  EXPECT_EQ(g_StackTraceHeadAddress, &head);
  {
    StackTraceScope frame("zbl_Script_scr_two");
    EXPECT_EQ(head, &frame.frame);
    EXPECT_EQ(StackTrace_Count(), 1);
  }
  EXPECT_EQ(head, nullptr);
  // Without a head of its own the loader keeps one, so frames are still listed.
  g_LoaderLink.stackTraceHead = nullptr;
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  ASSERT_NE(g_StackTraceHeadAddress, nullptr);
  EXPECT_NE(g_StackTraceHeadAddress, &head);
  StackTraceScope frame("zbl_Script_scr_two");
  EXPECT_EQ(StackTrace_Count(), 1);
}

TEST_F(LinkTest, CodeEntriesBindToTheRecordsTable) {
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  ASSERT_NE(Object_Data(0), nullptr);
  CEvent* create = Object_Data(0)->GetEvent(0, 0);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(create->code->compiled, nullptr);
  EXPECT_EQ(create->code->compiled->event, fixture::NoEvent);
  // Without a link record nothing binds, and nothing is checked.
  fixture::LinkedCode::Remove();
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  EXPECT_EQ(Object_Data(0)->GetEvent(0, 0)->code->compiled, nullptr);
}

TEST_F(LinkTest, AMissingFunctionFailsTheLoad) {
  funcs[2] = {"no_such_function", 0};
  funcTable[2] = &funcs[2];
  funcTable[3] = nullptr;
  EXPECT_FALSE(fixture::Load(bytes));
  // The loader returns with its message; it raises no run-time error (which would end the run).
  EXPECT_TRUE(g_Errors.empty());
  EXPECT_EQ(funcs[2].index, -1);
  EXPECT_EQ(GameData_LastError(), "test.win: Error on load Unable to find function no_such_function");
}

TEST(BytecodeTest, OldOpcodesAreRenumbered) {
  // Old opcode 0x13 (comparison) with flag bit 30 and a 4-byte operand, then old 0x01.
  uint32_t code[3] = {0x53020000u, 7u, 0x01000000u};
  Bytecode_RemapOldOpcodes(reinterpret_cast<uint8_t*>(code), sizeof code);
  EXPECT_EQ(code[0] >> 24, 0x55u);          // bits 29-31 kept, 21 written below them
  EXPECT_EQ((code[0] >> 8) & 0xFF, 0x53u - 16);  // comparison kind from the old top byte
  EXPECT_EQ(code[1], 7u);                   // operand untouched
  EXPECT_EQ(code[2] >> 24, 5u);
}

// The renumbering steps over each data type's operand: 8 bytes for types 0 and 3, 4 for types 1, 2 and
// 4 to 7, none for types 8 to 15. An operand word is left as it is; a word after the instruction that is
// no operand is renumbered.
TEST(BytecodeTest, OldOpcodeRenumberingStepsOverEachTypesOperand) {
  const int32_t sizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t type = 0; type < 16; ++type) {
    SCOPED_TRACE(type);
    // Old opcode 0 with bit 30 and the type; then two words that read as old opcode 0x13.
    uint32_t code[3] = {0x40000000u | (type << 16), 0x13000000u, 0x13000000u};
    Bytecode_RemapOldOpcodes(reinterpret_cast<uint8_t*>(code), sizeof code);
    for (int32_t w = 1; w < 3; ++w) {
      bool operand = 4 * w <= sizes[type];
      EXPECT_EQ(code[w] >> 24, operand ? 0x13u : 0x15u) << "word " << w;
    }
  }
}

}  // namespace

namespace {

// Appends CODE, VARI and FUNC chunks holding one code entry of two instructions.
struct BytecodeFile {
  std::vector<uint8_t> b;
  uint64_t code = 0;  // offset of the first instruction
  void W(uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
  void Patch(uint64_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
  uint32_t Str(const char* s) {
    W(uint32_t(std::strlen(s)));
    uint32_t at = uint32_t(b.size());
    b.insert(b.end(), s, s + std::strlen(s) + 1);
    while (b.size() % 4) b.push_back(0);
    return at;
  }
  uint64_t Begin(const char* tag) {
    b.insert(b.end(), tag, tag + 4);
    W(0);
    return b.size();
  }
  void End(uint64_t data) { Patch(data - 4, uint32_t(b.size() - data)); }

  // Only the base file: the caller adds the chunks.
  explicit BytecodeFile(std::vector<uint8_t> base) : b(std::move(base)) {}
  BytecodeFile(std::vector<uint8_t> base, const char* varName, int32_t slot, const char* fnName = "scr_one")
      : b(std::move(base)) {
    uint64_t c = Begin("CODE");
    W(1);
    W(uint32_t(b.size() + 4));
    uint64_t entry = b.size();
    W(0); W(16); W(0); W(8); W(0);  // word 3: bytecode 8 bytes after word 3
    code = b.size();
    W(0xC0050000u); W(0xA0000000u);  // push.v with a 4-byte operand (no index, the word's instance): the variable chain
    W(0xD9020000u); W(0);  // call with a 4-byte operand: the function chain
    (void)entry;
    End(c);
    uint64_t v = Begin("VARI");
    uint32_t name = 0;
    uint64_t rec = b.size();
    W(1); W(1); W(0);
    W(0); W(uint32_t(-1)); W(uint32_t(slot)); W(1); W(uint32_t(code));
    W(0); W(0); W(0); W(0); W(0);
    name = Str(varName);
    Patch(rec + 12, name);
    End(v);
    uint64_t fn = Begin("FUNC");
    W(1);
    uint64_t frec = b.size();
    W(0); W(1); W(uint32_t(code + 8));
    W(0);  // code-locals table: no entries
    Patch(frec, Str(fnName));
    End(fn);
    Patch(4, uint32_t(b.size() - 8));
  }
};

class BytecodeLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Variable_FreeNameTables();
    fixture::UseGameDataServices();
    g_Errors.clear();
    g_CoreServices.runtimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
    UnloadGameData();
  }
};

TEST_F(BytecodeLinkTest, ChainsReceiveIdsAndIndices) {
  BytecodeFile f(fixture::Build(fixture::MiniGame()), "hp", 0);
  GameData_SetSource(f.b.data(), f.b.size(), "code.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  uint32_t var, fn;
  std::memcpy(&var, g_Form.base + f.code + 4, 4);
  std::memcpy(&fn, g_Form.base + f.code + 12, 4);
  EXPECT_EQ(var & 0x0FFFFFFF, uint32_t(VARIABLE_SLOT_BASE + VARIABLE_POSITIONAL_SLOTS));  // the first id of a name
  EXPECT_EQ(fn, 100000u);                // script 0
  EXPECT_TRUE(g_Errors.empty());
  // The source keeps its chain words: a restart links the same way.
  EXPECT_EQ(fixture::Word(f.b, f.code + 4), 0xA0000000u);
}

// Older data (before version 15) gives 29-bit distances, so bit 28 of a reference that points back is the
// distance's sign: the id written over it leaves that bit clear and keeps the three bits above it.
TEST_F(BytecodeLinkTest, AnOlderChainThatPointsBackLeavesNoDistanceBitAboveTheId) {
  zbb::Game game = fixture::MiniGame();
  game.header.version = 14;
  BytecodeFile f(fixture::Build(game));
  uint64_t c = f.Begin("CODE");
  f.W(1);
  f.W(uint32_t(f.b.size() + 4));
  f.W(0);
  f.W(20);  // the bytecode follows the entry's two words
  uint64_t code = f.b.size();
  // Two pushes of one variable, then exit. The chain starts at the second push and goes back 8 bytes.
  f.W(0xC0050000u); f.W(0xA0000000u);
  f.W(0xC0050000u); f.W(0xA0000000u | (uint32_t(-8) & 0x1FFFFFFFu));
  f.W(0x9E020000u);  // old exit.i
  f.End(c);
  uint64_t v = f.Begin("VARI");
  uint64_t rec = f.b.size();
  f.W(0); f.W(2); f.W(uint32_t(code + 8));
  f.Patch(rec, f.Str("hp"));
  f.End(v);
  f.Patch(4, uint32_t(f.b.size() - 8));
  GameData_SetSource(f.b.data(), f.b.size(), "old.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  ASSERT_EQ(g_Header.bytecodeVersion, 14);
  for (uint64_t at : {code + 4, code + 12}) {
    SCOPED_TRACE(at - code);
    uint32_t word;
    std::memcpy(&word, g_Form.base + at, 4);
    EXPECT_EQ(word >> 28, 0xAu);
    EXPECT_GE(int32_t(word & 0x0FFFFFFF), VARIABLE_SLOT_BASE);
  }
  EXPECT_TRUE(g_Errors.empty());
}

TEST_F(BytecodeLinkTest, AnUnknownVariableFailsTheLoad) {
  BytecodeFile f(fixture::Build(fixture::MiniGame()), "nope", -6);
  GameData_SetSource(f.b.data(), f.b.size(), "code.win");
  EXPECT_FALSE(LoadGameData());
  EXPECT_TRUE(g_Errors.empty());
  EXPECT_EQ(GameData_LastError(), "code.win: Error on load Unable to find variable nope");
}

TEST_F(BytecodeLinkTest, AnUnknownFunctionFailsTheLoad) {
  BytecodeFile f(fixture::Build(fixture::MiniGame()), "x", 0, "no_such_fn");
  GameData_SetSource(f.b.data(), f.b.size(), "code.win");
  EXPECT_FALSE(LoadGameData());
  EXPECT_TRUE(g_Errors.empty());
  EXPECT_EQ(GameData_LastError(), "code.win: Error on load Unable to find function no_such_fn");
}

}  // namespace
