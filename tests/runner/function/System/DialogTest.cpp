// The dialog built-ins: the prepared text, modal boxes and what they answer when none can be shown,
// the cancelled text and file dialogs, the legacy lines, and the asynchronous request queue and its maps.
#include <map>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/function/System/Dialog_Requests.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;

// The box the fake service shows answers this.
int32_t& BoxAnswer() {
  static int32_t answer = 1;
  return answer;
}

// Dialogs the fake asynchronous service was asked to show, and the maps posted, by id.
std::vector<int32_t>& Shown() {
  static std::vector<int32_t> ids;
  return ids;
}
std::map<int32_t, std::map<std::string, std::string>>& Posted() {
  static std::map<int32_t, std::map<std::string, std::string>> maps;
  return maps;
}

// Puts a fake message box under the built-ins and reads the maps of asynchronous answers as they
// are destroyed. The hooks cannot capture the fixture, so they reach it through Current() and
// record into statics that SetUp empties.
class DialogTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    BoxAnswer() = 1;
    Shown().clear();
    Posted().clear();
    // This global flag decides whether '#' in a text is converted. It is cleared here and in
    // TearDown because some tests set it.
    g_Header.version2 = false;
    g_FunctionServices.dialogBox = [](const char* text, bool question) {
      Fake().boxText = text;
      Fake().boxQuestion = question;
      return BoxAnswer();
    };
    savedAsync = g_AssetServices.async;
    // Each posted map is read before it is destroyed.
    g_AssetServices.async.destroyMap = [](int32_t map) {
      // Results are filed under the request's id. A second map with the same id would write over
      // the first, which is how a repeated answer would show up.
      auto& out = Posted()[int32_t(Current()->Real("ds_map_find_value", {Num(map), Current()->Str("id")}))];
      for (const char* key : {"result", "value", "status", "username", "password"}) {
        RValue v = Current()->Call("ds_map_find_value", {Num(map), Current()->Str(key)});
        // A key the map lacks gives neither a string nor a real and is left out, so tests can
        // check for its absence. Reals are cut to an integer: 42 becomes "42".
        if (v.Kind() == VALUE_STRING) out[key] = Text(v);
        else if (v.Kind() == VALUE_REAL) out[key] = std::to_string(int(v.real));
      }
      // The hook takes the place of the destroy service, so it frees the map itself.
      DsMap_Destroy(map);
    };
    Current() = this;
  }
  void TearDown() override {
    ProcessAsyncEvents();  // nothing is left queued for the next test
    // Put back only after the queue has been run, so maps left over from the test still pass
    // through the hook.
    g_AssetServices.async = savedAsync;
    g_Header.version2 = false;
    SystemTest::TearDown();
  }
  static DialogTest*& Current() {
    static DialogTest* t = nullptr;
    return t;
  }
  AsyncServices savedAsync{};
};

TEST_F(DialogTest, ShowMessagePreparesItsText) {
  // Whole numbers print without decimals and others with two: 2.5 gives "2.50". With the flag off,
  // '#' becomes a carriage return and a backslash before it keeps it as '#'. With the flag on, the
  // text is shown unchanged, backslash included.
  struct Case {
    RValue value;
    bool layered;
    const char* shown;
  } cases[] = {
      {Num(3), false, "3"},
      {Num(2.5), false, "2.50"},
      {Str("one#two"), false, "one\rtwo"},
      {Str("one\\#two"), false, "one#two"},
      {Str("one#two"), true, "one#two"},
      {Str("one\\#two"), true, "one\\#two"},
  };
  for (auto& c : cases) {
    g_Header.version2 = c.layered;
    // Set to zero for each case, so the check below counts a single call.
    Fake().clears = 0;
    EXPECT_EQ(Call("show_message", {c.value}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Fake().boxText, c.shown);
    EXPECT_FALSE(Fake().boxQuestion);
    EXPECT_EQ(Fake().clears, 1);
  }
}

TEST_F(DialogTest, ABoxThatCannotBeShownLogsItsTextAndAnswersNo) {
  // An answer of 1 is yes and 0 is no. -1 means that no box could be shown: the built-in then
  // answers 0 like a refusal, but also logs the text.
  struct Case {
    int32_t box;
    double question;
    bool logged;
  } cases[] = {{1, 1, false}, {0, 0, false}, {-1, 0, true}};
  for (auto& c : cases) {
    BoxAnswer() = c.box;
    released.text.clear();
    EXPECT_DOUBLE_EQ(Real("show_question", {Str("Sure?")}), c.question) << c.box;
    EXPECT_TRUE(Fake().boxQuestion);
    // For the answers 1 and 0 the log only has to differ from this line; for -1 it has to match it
    // exactly.
    EXPECT_EQ(released.text == "Sure?\n", c.logged) << c.box;
  }
  // With no service at all the text goes to the log too, after its '#' has been converted.
  g_FunctionServices.dialogBox = nullptr;
  released.text.clear();
  Call("show_message", {Str("a#b")});
  EXPECT_EQ(released.text, "a\rb\n");
}

TEST_F(DialogTest, TextEntryIsCancelledAndLogged) {
  EXPECT_EQ(TextOf("get_string", {Str("Name#?"), Str("Mira#Lee")}), "");
  // Only the default text in brackets has its '#' converted; the prompt keeps it.
  EXPECT_EQ(released.text, "get_string: Name#? [Mira\rLee]\n");
  // Cancelling gives undefined here, while the text forms give an empty string.
  EXPECT_EQ(Call("get_integer", {Str("How many?"), Num(5)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(TextOf("get_open_filename", {Str("*.txt"), Str("a.txt")}), "");
  // The file built-ins open the platform's file dialogs, which answer as cancelled and log what was asked.
  released.text.clear();
  EXPECT_EQ(TextOf("get_save_filename_ext", {Str("Text|*.txt"), Str("a.txt"), Str("/tmp"), Str("Keep it")}), "");
  EXPECT_NE(released.text.find("Save file dialog \"Keep it\" (filter \"Text|*.txt\", file \"a.txt\", folder \"/tmp\")"),
            std::string::npos)
      << released.text;
  // One for each of the four calls above, the file dialogs included.
  EXPECT_EQ(Fake().clears, 4);
}

// What the fake modal prompt was shown, and what it answers.
struct PromptSeen {
  std::string caption, prompt, defaultText;
};
// Kept outside the test because the prompt hook cannot capture. The loop sets the answer and the
// text before each call.
PromptSeen g_Prompt;
int32_t g_PromptAnswer = 1;
std::string g_PromptText;

TEST_F(DialogTest, TextEntryAnswersWithWhatTheUserEntered) {
  // The caption of the game window is expected to become the title of the prompt.
  g_GRServices.window.getCaption = [] { return std::string("Morvel"); };
  g_FunctionServices.inputQuery = [](const char* caption, const char* prompt, const char* def, std::string* out) {
    g_Prompt = {caption, prompt, def};
    *out = g_PromptText;
    // The text has been handed over even when the answer is 0, so the "ignored" case shows that a
    // cancelled prompt's text is dropped.
    return g_PromptAnswer;
  };
  // get_integer takes the number at the start of the text: "12abc" gives 12 and "abc" gives 0. It
  // does not round, so "1.5" stays 1.5. Only a cancelled prompt gives undefined.
  struct Case {
    const char* fn;
    int32_t answer;
    const char* entered;
    const char* result;  // "undefined", else the text or the number as text
  } cases[] = {
      {"get_string", 1, "Mira Lee", "Mira Lee"}, {"get_string", 0, "ignored", ""},
      {"get_integer", 1, "12abc", "12"},         {"get_integer", 1, "1.5", "1.5"},
      {"get_integer", 1, "abc", "0"},            {"get_integer", 0, "7", "undefined"},
  };
  for (auto& c : cases) {
    g_PromptAnswer = c.answer;
    g_PromptText = c.entered;
    released.text.clear();
    Fake().clears = 0;
    RValue r = Call(c.fn, {Str("Name#?"), Str("Mira#Lee")});
    // The kind of the value returned picks the comparison: reals as numbers, strings as text, and
    // other kinds as the word "undefined".
    if (r.Kind() == VALUE_REAL) EXPECT_DOUBLE_EQ(r.real, std::stod(c.result)) << c.fn << " " << c.entered;
    else EXPECT_EQ(r.Kind() == VALUE_STRING ? Text(r) : "undefined", c.result) << c.fn << " " << c.entered;
    EXPECT_EQ(g_Prompt.caption, "Morvel");
    EXPECT_EQ(g_Prompt.prompt, "Name#?") << "the prompt is shown unchanged";
    EXPECT_EQ(g_Prompt.defaultText, "Mira\rLee");
    EXPECT_EQ(released.text, "") << "an answered form logs nothing";
    EXPECT_EQ(Fake().clears, 1);
  }
}

TEST_F(DialogTest, ShowErrorReportsTheTextUnchangedWithItsAbortFlag) {
  // Static locals can be used in a lambda without a capture, which the service pointer needs.
  static std::string seen;
  static int kind = -1;
  g_CoreServices.showErrorTrace = [](const char* t, int k) {
    seen = t;
    kind = k;
  };
  Call("show_error", {Str("bad#thing"), Num(1)});
  // Unlike show_message, '#' is not converted here even though the flag is off.
  EXPECT_EQ(seen, "bad#thing");
  EXPECT_EQ(kind, 1);
  Call("show_error", {Str("x"), Num(0)});
  EXPECT_EQ(kind, 0);
  // Neither call touched the counter that the other dialog built-ins raise.
  EXPECT_EQ(Fake().clears, 0);
}

TEST_F(DialogTest, LegacyBuiltinsPrintTheirLine) {
  // The lines are compared byte for byte, spelling and spacing included, so a change to a printed
  // text has to be made here as well.
  struct Case {
    const char* fn;
    std::vector<RValue> args;
    const char* line;
    const char* result;  // "" undefined, "empty" the empty string, else a real
    int clears;
  } cases[] = {
      {"load_info", {Str("f")}, "load_info(str) not supported\n", "0", 0},
      {"show_menu", {Str("a|b"), Num(0)}, "show_menu(str,default) not implemented.\n", "0", 1},
      {"show_message_ext", {Str("m"), Str("1"), Str("2"), Str("3")}, "show_message_ext(str,but1,but2,but3) not impleneted\n", "1", 1},
      {"get_directory", {Str("d")}, "get_directory(dname) not implemented.\n", "empty", 1},
      {"show_info", {}, "show_info(str) not supported\n", "", 1},
      {"message_size", {Num(1), Num(2)}, "message_size(w,h)not impleneted\n", "", 0},
  };
  for (auto& c : cases) {
    console.text.clear();
    Fake().clears = 0;
    RValue r = Call(c.fn, c.args);
    EXPECT_EQ(console.text, c.line) << c.fn;
    EXPECT_EQ(Fake().clears, c.clears) << c.fn;
    // Turned into a std::string so that the comparisons below look at characters and not at
    // pointers.
    std::string want = c.result;
    if (want.empty()) EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.fn;
    else if (want == "empty") EXPECT_EQ(Text(r), "") << c.fn;
    else EXPECT_DOUBLE_EQ(r.real, std::stod(want)) << c.fn;
  }
}

TEST_F(DialogTest, TextValuesReadTheNumberAtTheStart) {
  // Leading blanks and a sign are accepted, and reading stops at the first character that does not
  // fit: "  -3e2x" gives -300. An exponent without digits is dropped, so "1e" gives 1. "inf" gives
  // 0, although strtod would read it as infinity.
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"42", 42}, {"12abc", 12}, {"abc", 0}, {"1.5", 1.5}, {"  -3e2x", -300},
               {".5", 0.5}, {".", 0},     {"1e", 1},    {"", 0},     {"+7", 7}, {"inf", 0}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(Dialog_TextValue(c.text), c.value) << c.text;
}

TEST_F(DialogTest, WithoutADialogServiceAsyncRequestsAnswerAsCancelled) {
  double first = Real("show_message_async", {Str("one")});
  double second = Real("show_message_async", {Str("two")});
  // Ids are handed out in sequence, one per request.
  EXPECT_EQ(second, first + 1);
  double prompt = Real("get_integer_async", {Str("How many?"), Str("3")});
  // Three passes for three requests, so the test also holds if a pass posts a single map.
  ProcessAsyncEvents();
  ProcessAsyncEvents();
  ProcessAsyncEvents();
  ASSERT_EQ(Posted().size(), 3u);
  EXPECT_EQ(Posted()[int32_t(first)]["status"], "0");
  // A message's map has no "result" key at all, whereas the cancelled prompt below has an empty
  // one with a "value" of 0.
  EXPECT_EQ(Posted()[int32_t(first)].count("result"), 0u);
  EXPECT_EQ(Posted()[int32_t(prompt)]["result"], "");
  EXPECT_EQ(Posted()[int32_t(prompt)]["value"], "0");
  EXPECT_NE(released.text.find("show_message_async: two\n"), std::string::npos);
}

// A service that shows one dialog at a time; the test answers it.
class AsyncDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Replaces the service after the base SetUp has run. Returning true accepts the dialog and
    // leaves the request open until the test calls Dialog_Finish.
    g_FunctionServices.showDialog = [](int32_t id, int32_t, const char*, const char*, const char*) {
      Shown().push_back(id);
      return true;
    };
  }
};

TEST_F(AsyncDialogTest, DialogsShowOneAtATimeOldestFirst) {
  int32_t a = int32_t(Real("show_message_async", {Str("one")}));
  int32_t b = int32_t(Real("show_message_async", {Str("two")}));
  // The first dialog is shown within the request call itself, before any asynchronous pass; the
  // second has to wait.
  EXPECT_EQ(Shown(), std::vector<int32_t>{a});
  ProcessAsyncEvents();
  // A pass with no answer posts nothing, so an open dialog does not count as cancelled.
  EXPECT_TRUE(Posted().empty());
  Dialog_Finish(a, 1, "OK");
  ProcessAsyncEvents();
  EXPECT_EQ(Posted()[a]["status"], "1");
  // By the end of the pass that posts the first answer, the second dialog has been shown.
  EXPECT_EQ(Shown(), (std::vector<int32_t>{a, b}));
  Dialog_Finish(b, 1, "OK");
  Dialog_Finish(b, 0, "");  // a second answer to the same request is ignored
  ProcessAsyncEvents();
  // Had the second answer counted, its map would have turned this into "0".
  EXPECT_EQ(Posted()[b]["status"], "1");
}

TEST_F(AsyncDialogTest, AnswersBecomeTheirMaps) {
  // "status" is passed on only for the forms that are not logins. A login takes just a name and a
  // password, and its map shows "4" when they are filled in and "0" when both are empty. "value"
  // is the number at the start of the text, so "Mira" gives 0.
  struct Case {
    const char* fn;
    bool login;
    const char* user;
    const char* text;
    int32_t status;
    std::map<std::string, std::string> map;
  } cases[] = {
      {"get_integer_async", false, nullptr, "42", 1, {{"result", "42"}, {"value", "42"}, {"status", "1"}}},
      {"get_string_async", false, nullptr, "Mira", 1, {{"result", "Mira"}, {"value", "0"}, {"status", "1"}}},
      {"show_question_async", false, nullptr, "", 0, {{"result", ""}, {"value", "0"}, {"status", "0"}}},
      {"get_login_async", true, "bob", "secret", 0, {{"username", "bob"}, {"password", "secret"}, {"status", "4"}}},
      {"get_login_async", true, "", "", 0, {{"username", ""}, {"password", ""}, {"status", "0"}}},
  };
  for (auto& c : cases) {
    std::vector<RValue> args = {Str("a"), Str("b")};
    // The question form takes only its text, so the second argument is dropped.
    if (std::string(c.fn) == "show_question_async") args.pop_back();
    int32_t id = int32_t(Real(c.fn, args));
    if (c.login) Dialog_FinishLogin(id, c.user, c.text);
    else Dialog_Finish(id, c.status, c.text);
    ProcessAsyncEvents();
    // Compares the whole set of keys the hook looks for, so a login map that also carried "result"
    // would fail.
    EXPECT_EQ(Posted()[id], c.map) << c.fn;
  }
}

}  // namespace
