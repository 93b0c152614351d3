// The external-call built-ins over a test library and the game's file-system library: definitions, argument
// placement, results, errors, release, the -ext switch, the callbacks and where libraries may come from.
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/function/External/External_Library.h"
#include "runner/function/External/Function_External.h"
#include "runner/function/Function_Services.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/DsFixture.h"

namespace {

using dstest::Num;

// Tests the route from defining an external function to calling it, using real shared libraries
// copied into temporary folders. A definition resolves the library name, loads the file and
// returns an id; a call passes that id and the values, which are converted to the declared kinds
// before the library is entered. The fixture redirects the game, program and save folders, and
// resets the definitions around each test so that ids start at 0. Failures show up in three places
// that the tests keep apart: the error hooks, the output console and the debug console.
std::string& Output() {
  static std::string text;
  return text;
}

// Overwrites an existing file, since copy_file would otherwise throw.
void Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Builds on the data-structure fixture because one test lets the library create a map, which is
// then read with the ds_map built-ins.
class ExternalTest : public dstest::DsTest {
 protected:
  static void SetUpTestSuite() {
    dstest::DsTest::SetUpTestSuite();
    int32_t index = -1;
    // The lookup matters because each call of the Init function adds its entries to the table
    // again, as the test of restricted mode shows.
    if (!Function_Find("external_define", &index)) Function_External_Init(false, false);
  }
  void SetUp() override {
    DsTest::SetUp();
    // Starts with an empty list of definitions, on which the tests that compare ids or counts
    // rely.
    DLL_Reset();
    // The variable must be in place before the save area is reset and named, so that saved files
    // go to the temporary data folder.
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    LoadSave_Reset();
    LoadSave_SetGameName("Morvel");
    // The test library lies in the game's folder and the file-system library in the program's, so
    // both places are searched. A further copy lies outside both, for the tests in which loading
    // must be refused.
    Copy(ZB_EXTERNAL_TEST_LIB, game / "exttest.dll");
    Copy(ZB_NSFS_LIB, program / "nsfs.dll");
    Copy(ZB_EXTERNAL_TEST_LIB, outside / "exttest.dll");
    savedFolders = {g_BuiltinState.workingDirectory, g_BuiltinState.programDirectory};
    // The folders are stored with a trailing slash, while the path of a temporary folder has none.
    g_BuiltinState.workingDirectory = game.path + "/";
    g_BuiltinState.programDirectory = program.path + "/";
    savedOutput = g_FunctionServices.outputConsole;
    g_FunctionServices.outputConsole = [](const char* t) { Output() += t; };
    Output().clear();
  }
  void TearDown() override {
    // Definitions are dropped first, while the library files still exist: the temporary folders go
    // only when the fixture itself is destroyed.
    DLL_Reset();
    g_FunctionServices.outputConsole = savedOutput;
    g_BuiltinState.workingDirectory = savedFolders[0];
    g_BuiltinState.programDirectory = savedFolders[1];
    LoadSave_Reset();
    DsTest::TearDown();
  }

  // external_define(lib, name, dll_cdecl, restype, kinds.size(), kinds...).
  double Define(const char* name, int restype, const std::vector<int>& kinds, const std::string& lib = "exttest.dll") {
    // In both restype and kinds, 0 stands for a number and 1 for a text. The count is taken from
    // the list, so a call through this helper cannot disagree with itself; tests of wrong counts
    // build their arguments by hand.
    std::vector<RValue> a = {Str(lib.c_str()), Str(name), Num(0), Num(restype), Num(double(kinds.size()))};
    for (int k : kinds) a.push_back(Num(k));
    return Real("external_define", a);
  }
  // Puts the id in front of the values, as external_call expects. The result is kept until
  // Release, so its text can still be read after further calls.
  RValue Ext(double id, std::vector<RValue> args) {
    args.insert(args.begin(), Num(id));
    return Call("external_call", args);
  }
  // How many times the library's counted functions ran.
  double LibraryCalls() {
    // Defined on first use and then remembered, which takes up an id of its own. Tests that expect
    // particular ids therefore do not call it before their definitions. Asking for the count does
    // not raise it.
    if (callsId < 0) callsId = Define("ext_calls", 0, {});
    return Ext(callsId, {}).real;
  }

  TempDir data, game, program, outside;
  // Declared after the folders and so destroyed before them: the setting goes away before the
  // folder it names.
  std::unique_ptr<ScopedEnv> xdg;
  std::vector<std::string> savedFolders;
  void (*savedOutput)(const char*) = nullptr;
  // A negative value means that the counter is not defined yet. Each test has its own fixture
  // object and so begins with -1.
  double callsId = -1;
};

using Expected = std::variant<double, std::string>;

// The type held by the variant chooses the check. A number must also have the real kind; for a
// text, a result of another kind turns into a marker string that does not match. The ASSERT leaves
// only this function, so the caller goes on with its next row.
void ExpectResult(const RValue& r, const Expected& want, const std::string& what) {
  if (const double* d = std::get_if<double>(&want)) {
    ASSERT_EQ(r.Kind(), VALUE_REAL) << what;
    EXPECT_EQ(r.real, *d) << what;
  } else {
    EXPECT_EQ(BuiltinCalls::Text(r), std::get<std::string>(want)) << what;
  }
}

TEST_F(ExternalTest, EveryArgumentReachesItsPlaceAndResultsComeBackInTheirKind) {
  struct Case {
    const char* name;
    int restype;
    std::vector<int> kinds;
    std::vector<RValue> args;
    Expected result;
  };
  std::vector<RValue> sixteen;
  // The values 1 to 16 are all different and each is weighted by its place, so two swapped
  // arguments would change the sum: 15 * 2^16 + 1 = 983041.
  for (int i = 1; i <= 16; ++i) sixteen.push_back(Num(i));
  // Results are chosen so that each argument leaves its mark. In 1233 the digits are the number 1,
  // the length of xy, the number 3 and the length of abc. The row with five arguments has numbers
  // only, because texts are accepted only among up to four.
  std::vector<Case> cases = {
      {"ext_add", 0, {0, 0}, {Num(2.5), Num(4)}, 6.5},
      {"ext_text_number", 0, {1, 0}, {Str("abcd"), Num(3)}, 12.0},
      {"ext_number_text", 1, {0, 1}, {Num(7), Str("x")}, std::string("7:x")},
      {"ext_tntn", 1, {1, 0, 1, 0}, {Str("a"), Num(1), Str("b"), Num(2)}, std::string("a|1|b|2")},
      {"ext_ntnt", 0, {0, 1, 0, 1}, {Num(1), Str("xy"), Num(3), Str("abc")}, 1233.0},
      {"ext_ttt", 1, {1, 1, 1}, {Str("p"), Str("q"), Str("r")}, std::string("pqr")},
      {"ext_hello", 1, {}, {}, std::string("hello")},
      {"ext_echo", 1, {1}, {Str("h\xC3\xA9llo")}, std::string("h\xC3\xA9llo")},
      {"ext_sum16", 0, std::vector<int>(16, 0), sixteen, 983041.0},  // the sum of i * 2^(i-1)
      {"ext_list5", 1, {0, 0, 0, 0, 0}, {Num(1), Num(2), Num(3), Num(4), Num(5.5)}, std::string("1,2,3,4,5.5")},
  };
  for (Case& c : cases) {
    double id = Define(c.name, c.restype, c.kinds);
    ASSERT_GE(id, 0) << c.name;
    ExpectResult(Ext(id, c.args), c.result, c.name);
  }
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(ExternalTest, TheNumberedFormsDefineAndCallWithTheirOwnArgumentOrder) {
  // Here the kinds of the arguments come first and the kind of the result last, whereas
  // external_define takes the result before the kinds.
  double add = Real("external_define2", {Str("exttest.dll"), Str("ext_add"), Num(0), Num(0), Num(0)});
  EXPECT_EQ(Real("external_call2", {Num(add), Num(1), Num(2)}), 3);
  double hello = Real("external_define0", {Str("exttest.dll"), Str("ext_hello"), Num(1)});
  EXPECT_EQ(Text(Call("external_call0", {Num(hello)})), "hello");
  double echo = Real("external_define1", {Str("exttest.dll"), Str("ext_echo"), Num(1), Num(1)});
  EXPECT_EQ(Text(Call("external_call1", {Num(echo), Str("hi")})), "hi");
  double ttt = Real("external_define3", {Str("exttest.dll"), Str("ext_ttt"), Num(1), Num(1), Num(1), Num(1)});
  EXPECT_EQ(Text(Call("external_call3", {Num(ttt), Str("a"), Str("b"), Str("c")})), "abc");
  // The last 1 is the text result; the four values before it, 1 0 1 0, are text, number, text,
  // number.
  double tntn =
      Real("external_define4", {Str("exttest.dll"), Str("ext_tntn"), Num(1), Num(0), Num(1), Num(0), Num(1)});
  EXPECT_EQ(Text(Call("external_call4", {Num(tntn), Str("a"), Num(1), Str("b"), Num(2)})), "a|1|b|2");
  // From five arguments on, the form takes no kinds, only that of the result, as all arguments are
  // numbers.
  double list = Real("external_define5", {Str("exttest.dll"), Str("ext_list5"), Num(1)});
  // Passed in falling order, so the text shows that the values arrive in the order given and are
  // not sorted or reversed.
  EXPECT_EQ(Text(Call("external_call5", {Num(list), Num(5), Num(4), Num(3), Num(2), Num(1)})), "5,4,3,2,1");
  double sum8 = Real("external_define8", {Str("exttest.dll"), Str("ext_sum8"), Num(0)});
  // Each value becomes a decimal digit, with the first argument as the lowest: 1 + 20 + 300 and so
  // on up to 80000000.
  EXPECT_EQ(Real("external_call8", {Num(sum8), Num(1), Num(2), Num(3), Num(4), Num(5), Num(6), Num(7), Num(8)}),
            87654321);
  // A numbered form with fewer values than it hands on does not call.
  double before = LibraryCalls();
  // The result 0 alone could also come from the library, so the count of calls is compared as
  // well.
  EXPECT_EQ(Real("external_call2", {Num(add), Num(1)}), 0);
  EXPECT_EQ(LibraryCalls(), before);
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(ExternalTest, ValuesAreConvertedToTheFormTheArgumentTakes) {
  double number = Define("ext_number", 0, {0});
  double echo = Define("ext_echo", 1, {1});
  // Static, so the memory behind the raw pointer stays valid for the whole test.
  static const char kViaPointer[] = "via pointer";
  RValue pointer = RValue_Undefined();
  pointer.kind = VALUE_PTR;
  pointer.ptr = const_cast<char*>(kViaPointer);
  // Two expectations per value. The 64-bit row uses 2^40, which does not fit 32 bits but is exact
  // as a double, so a cut to 32 bits on the way would be noticed. A pointer is passed on as text
  // but counts as 0 for a number.
  struct Case {
    RValue value;
    double number;
    const char* text;
  } cases[] = {
      {Num(-2.25), -2.25, "(null)"},
      {Str("12.5"), 12.5, "12.5"},
      {RValue_Bool(true), 1, "(null)"},
      {RValue_Int32(-7), -7, "(null)"},
      {RValue_Int64(1ll << 40), double(1ll << 40), "(null)"},
      {RValue_Undefined(), 0, "(null)"},
      {pointer, 0, kViaPointer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ext(number, {c.value}).real, c.number) << RValue_KindName(&c.value);
    EXPECT_EQ(Text(Ext(echo, {c.value})), c.text) << RValue_KindName(&c.value);
  }
}

// A library may return a null pointer where a text is declared. The result keeps the string kind
// but has no text, so code that reads it must expect null from RValue_GetText; an empty text gives
// a valid pointer.
TEST_F(ExternalTest, ANullTextResultIsAStringWithoutTextAndAnEmptyOneIsEmpty) {
  RValue none = Ext(Define("ext_null", 1, {}), {});
  EXPECT_EQ(none.Kind(), VALUE_STRING);
  EXPECT_EQ(RValue_GetText(&none), nullptr);
  RValue empty = Ext(Define("ext_empty", 1, {}), {});
  EXPECT_EQ(empty.Kind(), VALUE_STRING);
  ASSERT_NE(RValue_GetText(&empty), nullptr);
  EXPECT_STREQ(RValue_GetText(&empty), "");
}

TEST_F(ExternalTest, BadDefinitionsReportAndDefineNothing) {
  std::string outsidePath = outside / "exttest.dll";
  struct Case {
    std::vector<RValue> args;
    const char* error;
  };
  // Five leading arguments and 17 kinds: the count is consistent, so only the limit of 16 can
  // refuse it.
  std::vector<RValue> seventeen = {Str("exttest.dll"), Str("ext_sum16"), Num(0), Num(0), Num(17)};
  for (int i = 0; i < 17; ++i) seventeen.push_back(Num(0));
  // The first rows leave out the count, then give one kind too few and one too many. After the two
  // limits come an unknown function, an unknown library and two ways of naming the copy outside
  // the permitted folders; these last four share one message.
  std::vector<Case> cases = {
      {{Str("exttest.dll"), Str("ext_add"), Num(0), Num(0)}, "Wrong number of arguments to external_define()"},
      {{Str("exttest.dll"), Str("ext_add"), Num(0), Num(0), Num(2), Num(0)},
       "Wrong number of arguments to external_define()"},
      {{Str("exttest.dll"), Str("ext_add"), Num(0), Num(0), Num(1), Num(0), Num(0)},
       "Wrong number of arguments to external_define()"},
      {seventeen, "DLL functions can have at most 16 arguments"},
      {{Str("exttest.dll"), Str("ext_list5"), Num(0), Num(1), Num(5), Num(0), Num(0), Num(1), Num(0), Num(0)},
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {{Str("exttest.dll"), Str("ext_nothing"), Num(0), Num(0), Num(0)}, "Error defining an external function."},
      {{Str("none.dll"), Str("ext_hello"), Num(0), Num(1), Num(0)}, "Error defining an external function."},
      {{Str(outsidePath.c_str()), Str("ext_hello"), Num(0), Num(1), Num(0)}, "Error defining an external function."},
      {{Str("../outside/exttest.dll"), Str("ext_hello"), Num(0), Num(1), Num(0)},
       "Error defining an external function."},
  };
  for (Case& c : cases) {
    dstest::Errors().clear();
    EXPECT_EQ(Real("external_define", c.args), -1) << c.error;
    EXPECT_EQ(dstest::Errors(), c.error);
  }
  // None of the failed definitions has left a record behind.
  EXPECT_EQ(DLL_Count(), 0);
  // The built-in's message is the same for several causes; the output console carries the detail,
  // including the name of the library.
  EXPECT_NE(Output().find("LoadLibraryA failed with error code"), std::string::npos);
  EXPECT_NE(Output().find("none.dll"), std::string::npos);
}

// Calls DLL_Define directly, below the built-in that checks the same limits first. This layer
// reports to the debug console in its own words and returns -1.
TEST_F(ExternalTest, TheDefinitionLayerRefusesTooManyArgumentsAndTextsAmongMany) {
  int32_t numbers[17] = {};
  // The third value is a text and the rest are numbers, so five arguments are refused because of
  // that one.
  int32_t oneText[17] = {0, 0, 1};
  struct Case {
    int32_t count;
    const int32_t* kinds;
    const char* line;
  } cases[] = {
      {17, numbers, "ERROR :: DLL_Define :: function ext_sum16 has too many parameters (limit 16) - has 17\n"},
      {5, oneText, "ERROR :: DLL_Define :: function ext_sum16 has more than 4 parameters and they are not all numbers\n"},
  };
  for (const Case& c : cases) {
    // The check compares the whole console text, so lines of the previous row have to go first.
    console.text.clear();
    EXPECT_EQ(DLL_Define("exttest.dll", "ext_sum16", 0, c.count, c.kinds, 0), -1);
    EXPECT_EQ(console.text, c.line);
  }
  // A text among at most 4 arguments is fine, whatever its place.
  int32_t lastText[17] = {0, 0, 0, 1};
  EXPECT_GE(DLL_Define("exttest.dll", "ext_ntnt", 0, 4, lastText, 0), 0);
}

// For external_call a negative id gives -1, while an id beyond the definitions or a wrong number
// of values gives 0. The numbered forms give 0 in the negative case too.
TEST_F(ExternalTest, CallsWithABadIdOrCountReturnWithoutEnteringTheLibrary) {
  double add = Define("ext_add", 0, {0, 0});
  // The counter is defined after add and read before the refused calls, so any entry into a
  // counted function would show up as a difference.
  double before = LibraryCalls();
  struct Case {
    const char* builtin;
    std::vector<RValue> args;
    double result;
  } cases[] = {
      {"external_call", {Num(add), Num(1)}, 0},
      {"external_call", {Num(add), Num(1), Num(2), Num(3)}, 0},
      {"external_call", {Num(-1), Num(1), Num(2)}, -1},
      {"external_call", {Num(-5)}, -1},
      {"external_call", {Num(99), Num(1), Num(2)}, 0},
      {"external_call1", {Num(-1), Num(1)}, 0},
      {"external_call2", {Num(-1), Num(1), Num(2)}, 0},
      {"external_call3", {Num(add), Num(1), Num(2), Num(3)}, 0},
  };
  for (auto& c : cases) EXPECT_EQ(Real(c.builtin, c.args), c.result) << c.builtin << " " << c.args[0].real;
  EXPECT_EQ(LibraryCalls(), before);
  // A correct call still works and raises the count by exactly one, which also proves that the
  // counter used above really counts.
  EXPECT_EQ(Real("external_call", {Num(add), Num(1), Num(2)}), 3);
  EXPECT_EQ(LibraryCalls(), before + 1);
}

TEST_F(ExternalTest, FreeingALibraryEndsItsDefinitionsUntilItIsDefinedAgain) {
  double add = Define("ext_add", 0, {0, 0});
  // Defining the same function twice gives a second record with its own id instead of returning
  // the first.
  double again = Define("ext_add", 0, {0, 0});
  double hello = Define("ext_hello", 1, {});
  ASSERT_EQ(DLL_Count(), 3);
  EXPECT_NE(add, again);
  EXPECT_EQ(DLL_Record(0)->module, DLL_Record(2)->module);  // one load per library
  // The record holds the resolved full path, not the name used in the definition.
  EXPECT_EQ(DLL_Record(0)->path, game / "exttest.dll");
  EXPECT_EQ(Real("external_call", {Num(again), Num(1), Num(1)}), 2);

  // Freeing a library that was never defined leaves the others working.
  Call("external_free", {Str("other.dll")});
  EXPECT_EQ(Real("external_call", {Num(add), Num(1), Num(2)}), 3);

  Call("external_free", {Str((game / "exttest.dll").c_str())});
  // Freeing clears the module of each record of that library but keeps the records, so ids held by
  // scripts are never handed to another function.
  for (int32_t id = 0; id < 3; ++id) EXPECT_EQ(DLL_Record(id)->module, nullptr) << id;
  EXPECT_EQ(Real("external_call", {Num(add), Num(1), Num(2)}), 0);
  // Declared with a text result, yet a released definition gives the number 0, so a caller cannot
  // count on a string here.
  RValue released = Ext(hello, {});
  EXPECT_EQ(released.Kind(), VALUE_REAL);
  EXPECT_EQ(released.real, 0);

  double reloaded = Define("ext_add", 0, {0, 0});
  // The three released records still take up ids 0 to 2, so the new definition gets 3. Loading the
  // library again does not bring the old ids back to life, as the call through add shows.
  EXPECT_EQ(reloaded, 3);
  EXPECT_EQ(Real("external_call", {Num(reloaded), Num(1), Num(2)}), 3);
  EXPECT_EQ(Real("external_call", {Num(add), Num(1), Num(2)}), 0);
  // The name the library was defined with releases it too.
  Call("external_free", {Str("exttest.dll")});
  EXPECT_EQ(Real("external_call", {Num(reloaded), Num(1), Num(2)}), 0);
}

TEST_F(ExternalTest, WithCallsSwitchedOffLibrariesLoadButAreNeverCalled) {
  // With the switch set, definitions still succeed and return ids, but external_call answers with
  // the number 0, also for functions declared to return text.
  DLL_SetCallsOff(true);
  double add = Define("ext_add", 0, {0, 0});
  double hello = Define("ext_hello", 1, {});
  double registering = Define("ext_RegisterCallbacks", 0, {});
  EXPECT_GE(add, 0);
  EXPECT_GE(registering, 0);
  EXPECT_EQ(Real("external_call", {Num(add), Num(1), Num(2)}), 0);
  RValue text = Ext(hello, {});
  EXPECT_EQ(text.Kind(), VALUE_REAL);
  EXPECT_EQ(text.real, 0);
  // Calls are allowed again only to ask the library for its own counters: neither add nor hello
  // was entered in the meantime.
  DLL_SetCallsOff(false);
  EXPECT_EQ(LibraryCalls(), 0);
  EXPECT_EQ(Ext(Define("ext_registered", 0, {}), {}).real, 1);  // still called at its definition
}

// Defining a function of this name makes the runner call it at once with its callbacks, so the
// library counts one registration before any external_call.
TEST_F(ExternalTest, ARegisterCallbacksFunctionGetsTheMapAndEventCallbacks) {
  double registering = Define("ext_RegisterCallbacks", 0, {});
  double registered = Define("ext_registered", 0, {});
  EXPECT_EQ(Ext(registered, {}).real, 1);

  // The library builds this map through the callbacks it was given. The returned id belongs to the
  // runner's own tables, so the ds_map built-ins can read both its numbers and its texts.
  double map = Ext(Define("ext_make_map", 0, {}), {}).real;
  ASSERT_GE(map, 0);
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("a")}), 1.5);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("b")})), "bee");
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("c")}), 2.5);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("d")})), "dee");

  // Compared with a starting count, because the queue is global and need not be empty when the
  // test begins.
  int32_t queued = Async_RequestCount();
  EXPECT_EQ(Ext(Define("ext_post", 0, {0, 0}), {Num(map), Num(70)}).real, 1);
  EXPECT_EQ(Async_RequestCount(), queued + 1);
  // The event waits in the queue until this call handles it, so posting from within a library does
  // not run event code in the middle of external_call.
  ProcessAsyncEvents();
  EXPECT_EQ(Async_RequestCount(), queued);

  // Afterwards it is called like any other definition.
  Ext(registering, {});
  // The second registration comes from the explicit call; being defined does not use the function
  // up.
  EXPECT_EQ(Ext(registered, {}).real, 2);
}

TEST_F(ExternalTest, ALoadedLibraryIsHandedTheSaveArea) {
  // The library reports the folder it was given when loaded: the redirected data folder followed
  // by the game name set in SetUp.
  EXPECT_EQ(Text(Ext(Define("ext_attached", 1, {}), {})), data.path + "/Morvel/");
}

TEST_F(ExternalTest, LibrariesComeOnlyFromTheGamesFolderOrTheProgramsFolder) {
  // The same name in both folders shows the order of the search: the game's copy is chosen.
  Copy(ZB_EXTERNAL_TEST_LIB, game / "both.dll");
  Copy(ZB_EXTERNAL_TEST_LIB, program / "both.dll");
  zb::sys::MakeDirectories(game / "sub");
  Copy(ZB_EXTERNAL_TEST_LIB, game / "sub/inner.dll");
  // The save area is the one folder games can write to in this setup, and a library placed there
  // must not resolve.
  Copy(ZB_EXTERNAL_TEST_LIB, data / "saved.dll");
  std::string gameLib = game / "exttest.dll";
  // An empty path means that the name is refused. Backslashes count as separators and full paths
  // are accepted inside the two folders. A name with a parent step is refused even when, like
  // sub/../exttest.dll, it would end up inside the game's folder, and a folder is not taken for a
  // library.
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {
      {"exttest.dll", gameLib},
      {"nsfs.dll", program / "nsfs.dll"},
      {"both.dll", game / "both.dll"},
      {"sub/inner.dll", game / "sub/inner.dll"},
      {"sub\\inner.dll", game / "sub/inner.dll"},
      {gameLib, gameLib},
      {program / "nsfs.dll", program / "nsfs.dll"},
      {game.path + "\\exttest.dll", gameLib},
      {outside / "exttest.dll", ""},
      {data / "saved.dll", ""},
      {"../" + std::filesystem::path(outside.path).filename().string() + "/exttest.dll", ""},
      {"sub/../exttest.dll", ""},
      {"sub", ""},
      {"missing.dll", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DLL_ResolvePath(c.name.c_str()), c.path) << c.name;
  // A null name is treated like an empty one.
  EXPECT_EQ(DLL_ResolvePath(nullptr), "");
}

TEST_F(ExternalTest, TheDecoratedNameCountsEightBytesPerNumberAndFourPerText) {
  // Shorter rows are filled with zeros, which would mean numbers, so the count and not the array
  // decides how many kinds are read.
  int32_t kinds[][4] = {{}, {0}, {1}, {1, 0, 1, 0}};
  struct Case {
    int32_t count;
    const int32_t* kinds;
    const char* name;
  } cases[] = {{0, kinds[0], "_f@0"}, {1, kinds[1], "_f@8"}, {1, kinds[2], "_f@4"}, {4, kinds[3], "_f@24"}};
  for (const Case& c : cases) EXPECT_EQ(DLL_DecoratedName("f", c.count, c.kinds), c.name);
}

TEST_F(ExternalTest, RestrictedModeRegistersNoExternalCallBuiltIns) {
  int32_t before = Function_Count();
  // The first argument is the restricted mode. The function count is compared before and after, so
  // even a single name registered by mistake would be noticed.
  Function_External_Init(true, false);
  EXPECT_EQ(Function_Count(), before);
  Function_External_Init(false, false);
  // All 21 entries are added although the suite registered them before, because registration does
  // not look for existing names.
  EXPECT_EQ(Function_Count(), before + 21);
}

// The game's own use: the eight functions of nsfs.dll bound by name and called the way its scripts call them.
TEST_F(ExternalTest, TheFileSystemLibraryRoundTripsALevelSizedLine) {
  // The order of the rows matters: the enum below uses their positions to pick the ids.
  struct Binding {
    const char* name;
    int restype;
    std::vector<int> kinds;
  } bindings[] = {
      {"file_text_open_write_ns", 0, {1, 0}}, {"file_text_write_line_ns", 0, {0, 1}},
      {"file_text_open_read_ns", 0, {1, 0}},  {"file_text_read_line_ns", 1, {0}},
      {"file_text_close_ns", 0, {0}},         {"file_exists_ns", 0, {1}},
      {"file_find_first_ns", 1, {1}},         {"file_find_next_ns", 1, {}},
  };
  std::vector<double> id;
  for (const Binding& b : bindings) id.push_back(Define(b.name, b.restype, b.kinds, "nsfs.dll"));
  // Ids are handed out in the order of definition from 0, so the eight functions get 0 to 7. The
  // ASSERT stops the test before a failed binding is used.
  for (size_t i = 0; i < id.size(); ++i) ASSERT_EQ(id[i], double(i)) << bindings[i].name;
  enum { kOpenWrite, kWrite, kOpenRead, kRead, kClose, kExists, kFindFirst, kFindNext };

  std::string line = "{\"sections\":[";
  while (line.size() < 1200000) line += "{\"x\":16,\"y\":32,\"obj\":\"obj_goomba\"},";
  // Each section ends in a comma, so an empty object closes the list and keeps the text
  // well-formed JSON.
  line += "{}]}";
  double h = Ext(id[kOpenWrite], {Str("Level/World.json"), Num(-1)}).real;
  EXPECT_EQ(Ext(id[kWrite], {Num(h), Str(line.c_str())}).real, 1);
  EXPECT_EQ(Ext(id[kClose], {Num(h)}).real, 1);
  // Writing a line adds the newline, and the file lands in the save area under the game's name, in
  // a folder that did not exist before.
  EXPECT_EQ(ReadText(data / "Morvel/Level/World.json"), line + "\n");

  // The answer is a number, so it is judged as a script would judge a condition, true above 0.5.
  EXPECT_GT(Ext(id[kExists], {Str("Level/World.json")}).real, 0.5);
  EXPECT_LE(Ext(id[kExists], {Str("Level/Other.json")}).real, 0.5);
  // The search returns the bare file name without its folder. An empty text marks the end of the
  // matches, and also a pattern that matches nothing.
  EXPECT_EQ(Text(Ext(id[kFindFirst], {Str("Level/*.json")})), "World.json");
  EXPECT_EQ(Text(Ext(id[kFindNext], {})), "");
  EXPECT_EQ(Text(Ext(id[kFindFirst], {Str("Level/*.txt")})), "");

  h = Ext(id[kOpenRead], {Str("Level/World.json"), Num(-1)}).real;
  // Reading gives the line without the newline that writing added, so it equals the original text
  // at its full length.
  EXPECT_EQ(Text(Ext(id[kRead], {Num(h)})), line);
  EXPECT_EQ(Ext(id[kClose], {Num(h)}).real, 1);
  EXPECT_EQ(dstest::Errors(), "");
}

}  // namespace
