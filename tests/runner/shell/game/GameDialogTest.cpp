// Dialogs in the running program, stepped headless: asynchronous dialogs answered through the window
// layer's test interface arrive as dialog events; the modal forms take queued answers or none.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/sys/ConsoleOut.h"
#include "platform/window/Dialogs.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Dialogs.h"
#include "runner/shell/GraphicsWindow.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;
namespace zw = zb::window;

namespace {

// One posted dialog event: the frame it ran in and its map's entries (reals as whole numbers).
struct Posted {
  // Value of g_Frame when the event ran; the tests compare it with the frame in which they gave
  // the answer.
  int frame = 0;
  // Holds just the keys that had a text or a real value, so comparing the whole map also shows
  // that no other queried entry was present.
  std::map<std::string, std::string> map;
};

// Gives the logging object a dialog event and collects release console text. Each test sets
// g_React, opens dialogs in Begin Step, answers them in a later frame by handle, and reads the
// results in the dialog event.
class GameDialogTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    // Event 7/63 is the one IsDialogEvent recognises. It has to be in the game data, and Write()
    // called after it, before a test runs the program.
    game.objects[0].events.push_back({7, 63, game.CodeIndex("zbl_Object_obj_logger_7_63")});
    Write();
    // The text is a static shared by the tests of this fixture, so what an earlier test logged
    // must go first.
    Log().clear();
    // The tap is a global; the previous one is kept here so that TearDown can put it back for
    // other tests.
    savedTap = zb::sys::g_ConsoleTap;
    zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind kind, const std::string& text) {
      if (kind == zb::sys::ConsoleKind::Release) Log() += text;
    };
    // Queued answers outlive a single call, so they are cleared before and after each test; a
    // leftover one could answer another test's modal form.
    zw::Dialogs_ClearModalAnswers();
  }
  void TearDown() override {
    zb::sys::g_ConsoleTap = savedTap;
    zw::Dialogs_ClearModalAnswers();
    GameRunTest::TearDown();
  }
  // A function-local static lets the console tap reach the text without capturing the fixture.
  static std::string& Log() {
    static std::string text;
    return text;
  }
  // The dialog event's map, read while the event runs.
  static Posted Read(CInstance* self) {
    Posted p;
    p.frame = g_Frame;
    // Holds the map's index, taken from the built-in variable async_load; the lookups below pass
    // it on as a real.
    RValue map = RValue_Undefined();
    Variable_GetValue_Direct(self, Variable_BuiltIn_Find("async_load"), ARRAY_INDEX_WHOLE, &map);
    for (const char* key : {"id", "status", "result", "value", "username", "password"}) {
      RValue v = CallBuiltin(self, "ds_map_find_value", {RValue_Real(map.real), Text(key)});
      // A value that is neither text nor a real, such as undefined for a missing key, matches
      // neither branch and leaves no entry. A text without characters is stored as an empty
      // string, which keeps it distinct from a missing key.
      if (v.Kind() == VALUE_STRING) p.map[key] = v.str && v.str->text ? v.str->text : "";
      else if (v.Kind() == VALUE_REAL) p.map[key] = std::to_string(int64_t(v.real));
      // The entry above holds its own copy of the text, so the value can be released here.
      RValue_Clear(&v);
    }
    return p;
  }
  // Tests the event's name as well as its subtype, because a subtype number alone does not
  // identify an event.
  static bool IsDialogEvent(const std::string& e) { return e == "Other" && g_CurrentEvent.subtype == 63; }
  zb::sys::ConsoleTapFn savedTap = nullptr;
};

TEST_F(GameDialogTest, TwoMessagesShowOneAfterTheOther) {
  double first = -1, second = -1;
  bool secondWaited = false, secondShownAfter = false;
  std::vector<Posted> posted;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (IsDialogEvent(e)) {
      posted.push_back(Read(self));
      // Looked up inside the first dialog's event: a handle other than 0 means the second dialog
      // is already on screen at that moment.
      if (posted.size() == 1) secondShownAfter = GameDialogs_HandleOf(int32_t(second)) != 0;
      return;
    }
    if (e != "BeginStep") return;
    if (g_Frame == 1) {
      first = CallBuiltin(self, "show_message_async", {Text("one")}).real;
      second = CallBuiltin(self, "show_message_async", {Text("two")}).real;
      // Both calls return an id at once, but a dialog that is still waiting has handle 0. This
      // must be read before the first is answered.
      secondWaited = GameDialogs_HandleOf(int32_t(first)) != 0 && GameDialogs_HandleOf(int32_t(second)) == 0;
    }
    // The answers are given in Begin Step of frames 2 and 3, and each event is expected within
    // that same frame.
    if (g_Frame == 2) zw::Dialogs_Click(GameDialogs_HandleOf(int32_t(first)), 1);
    if (g_Frame == 3) zw::Dialogs_Key(GameDialogs_HandleOf(int32_t(second)), 13);
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(secondWaited);
  EXPECT_TRUE(secondShownAfter) << "the second shows once the first was posted";
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].frame, 2);
  // The whole map is compared: a message delivers an id and a status, with no result, value or
  // login entries.
  EXPECT_EQ(posted[0].map, (std::map<std::string, std::string>{{"id", std::to_string(int(first))}, {"status", "1"}}));
  EXPECT_EQ(posted[1].frame, 3);
  EXPECT_EQ(posted[1].map["id"], std::to_string(int(second)));
  EXPECT_NE(Log().find(": one\n"), std::string::npos) << "headless: caption and text are logged";
}

// Each case opens one dialog in frame 1, answers it in frame 2 and expects exactly one event. For
// a number prompt, "lots" comes back unchanged as the result while the value is 0; Escape gives an
// empty result and status 0.
TEST_F(GameDialogTest, AnswersReachTheGameAsTheUserGaveThem) {
  struct Case {
    const char* name;
    const char* fn;
    std::vector<const char*> args;
    std::function<void(zw::DialogHandle)> answer;
    std::map<std::string, std::string> expect;  // besides "id"
    const char* title;                         // null: the window caption
  } cases[] = {
      {"integer 42", "get_integer_async", {"How many?", ""},
       [](zw::DialogHandle h) { zw::Dialogs_Type(h, 1061, "42"), zw::Dialogs_Click(h, 1); },
       {{"result", "42"}, {"value", "42"}, {"status", "1"}}, nullptr},
      {"integer text", "get_integer_async", {"How many?", ""},
       [](zw::DialogHandle h) { zw::Dialogs_Type(h, 1061, "lots"), zw::Dialogs_Click(h, 1); },
       {{"result", "lots"}, {"value", "0"}, {"status", "1"}}, nullptr},
      {"prompt Enter keeps the default", "get_string_async", {"Name?", "7"},
       [](zw::DialogHandle h) { zw::Dialogs_Key(h, 13); }, {{"result", "7"}, {"value", "7"}, {"status", "1"}},
       nullptr},
      {"prompt Escape", "get_string_async", {"Name?", "Mira"}, [](zw::DialogHandle h) { zw::Dialogs_Key(h, 27); },
       {{"result", ""}, {"value", "0"}, {"status", "0"}}, nullptr},
      {"question No", "show_question_async", {"Sure?"}, [](zw::DialogHandle h) { zw::Dialogs_Click(h, 1067); },
       {{"result", ""}, {"value", "0"}, {"status", "0"}}, nullptr},
      {"question Yes", "show_question_async", {"Sure?"}, [](zw::DialogHandle h) { zw::Dialogs_Click(h, 1066); },
       {{"result", "1"}, {"value", "1"}, {"status", "1"}}, nullptr},
      {"login defaults", "get_login_async", {"bob", "secret"}, [](zw::DialogHandle h) { zw::Dialogs_Click(h, 1); },
       {{"username", "bob"}, {"password", "secret"}, {"status", "4"}}, "Login"},
      {"login typed", "get_login_async", {"", ""},
       [](zw::DialogHandle h) { zw::Dialogs_Type(h, 1070, "amy"), zw::Dialogs_Type(h, 1062, "pw"), zw::Dialogs_Key(h, 13); },
       {{"username", "amy"}, {"password", "pw"}, {"status", "4"}}, "Login"},
      {"login Cancel", "get_login_async", {"bob", "secret"}, [](zw::DialogHandle h) { zw::Dialogs_Key(h, 27); },
       {{"username", ""}, {"password", ""}, {"status", "0"}}, "Login"},
  };
  for (const Case& c : cases) {
    // These are fresh for each case, and g_React is set again below because it captures them by
    // reference.
    double id = -1;
    std::string title, caption;
    std::vector<Posted> posted;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (IsDialogEvent(e)) posted.push_back(Read(self));
      if (e != "BeginStep") return;
      if (g_Frame == 1) {
        std::vector<RValue> args;
        for (const char* a : c.args) args.push_back(Text(a));
        id = CallBuiltin(self, c.fn, args).real;
        // The title has to be read while the dialog is open, so it is taken in the frame that
        // opens it, one frame before the answer.
        zw::Dialog* d = zw::Dialogs_Get(GameDialogs_HandleOf(int32_t(id)));
        title = d ? d->title : "(none)";
        caption = Window_GetCaption();
      }
      if (g_Frame == 2) c.answer(GameDialogs_HandleOf(int32_t(id)));
    };
    ASSERT_EQ(Run({"-testframes", "3"}), 0) << c.name;
    EXPECT_EQ(title, c.title ? c.title : caption) << c.name;
    ASSERT_EQ(posted.size(), 1u) << c.name;
    std::map<std::string, std::string> expect = c.expect;
    // The id is known only once the dialog was opened, so the table cannot hold it.
    expect["id"] = std::to_string(int(id));
    EXPECT_EQ(posted[0].map, expect) << c.name;
  }
  // The log is cleared in SetUp and not between cases, so this covers the login cases, where
  // "secret" is the default password.
  EXPECT_EQ(Log().find("secret"), std::string::npos) << "a password is never logged";
}

TEST_F(GameDialogTest, ADialogOpenedFromADialogEventIsShownAndAnswered) {
  double first = -1, second = -1;
  bool shownAtOnce = false;
  std::vector<Posted> posted;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (IsDialogEvent(e)) {
      posted.push_back(Read(self));
      // Limited to the first event; otherwise the answer to the question would open yet another
      // dialog.
      if (posted.size() == 1) {
        second = CallBuiltin(self, "show_question_async", {Text("Again?")}).real;
        // Read while the first dialog's event is still running, to show that the new question need
        // not wait for that event to end.
        shownAtOnce = GameDialogs_HandleOf(int32_t(second)) != 0;
      }
      return;
    }
    if (e != "BeginStep") return;
    if (g_Frame == 1) first = CallBuiltin(self, "show_message_async", {Text("Hello")}).real;
    if (g_Frame == 2) zw::Dialogs_Key(GameDialogs_HandleOf(int32_t(first)), 13);
    if (g_Frame == 3) zw::Dialogs_Click(GameDialogs_HandleOf(int32_t(second)), 1066);
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_TRUE(shownAtOnce);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].frame, 3);
  EXPECT_EQ(posted[1].map["id"], std::to_string(int(second)));
  EXPECT_EQ(posted[1].map["status"], "1");
}

TEST_F(GameDialogTest, DialogsLeftOpenEndWithTheGame) {
  // Both lists collect one entry from each of the two runs, as the same g_React serves both.
  std::vector<double> ids;
  std::vector<bool> shown;
  int events = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // Counted ahead of the frame check below, so a dialog event in any frame of either run is
    // noticed.
    if (IsDialogEvent(e)) ++events;
    if (e != "BeginStep" || g_Frame != 1) return;
    ids.push_back(CallBuiltin(self, "show_message_async", {Text("left open")}).real);
    shown.push_back(GameDialogs_HandleOf(int32_t(ids.back())) != 0);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_TRUE(zw::Dialogs_List().empty()) << "closed with the game";
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, true})) << "the next game's dialog does not wait behind it";
  EXPECT_EQ(events, 0) << "nothing of the first game is posted in the second";
}

TEST_F(GameDialogTest, ModalFormsTakeQueuedAnswersOrAnswerAtOnce) {
  // With a queued answer the form gives back what was entered: "Lee" typed after the default
  // "Mira" gives "MiraLee", and "12abc" as an integer gives 12. Without one, the expected results
  // are an empty text, undefined or 0, depending on the function.
  struct Case {
    const char* fn;
    std::vector<const char*> args;
    bool queued;
    zw::ModalAnswer answer;
    const char* result;  // "undefined", or the text or whole number given back
  } cases[] = {
      {"get_string", {"Name?", "Mira"}, true, {1, "Lee"}, "MiraLee"},
      {"get_string", {"Name?", "Mira"}, true, {2, "Lee"}, ""},
      {"get_string", {"Name?", "Mira"}, false, {}, ""},
      {"get_integer", {"How many?", ""}, true, {1, "12abc"}, "12"},
      {"get_integer", {"How many?", ""}, false, {}, "undefined"},
      {"show_question", {"Quit?"}, true, {1066, ""}, "1"},
      {"show_question", {"Quit?"}, false, {}, "0"},
      {"action_if_question", {"Quit?"}, true, {1066, ""}, "1"},
      {"action_if_question", {"Quit?"}, true, {0, ""}, "0"},
  };
  for (const Case& c : cases) {
    // Differs from every expected result, including the empty text, so a callback that did not run
    // cannot pass.
    std::string result = "(not run)";
    bool closed = false;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
      // Queued before the call, since a modal form has its result ready when the builtin returns
      // and leaves no later frame to answer in.
      if (c.queued) zw::Dialogs_QueueModalAnswer(c.answer);
      std::vector<RValue> args;
      for (const char* a : c.args) args.push_back(Text(a));
      RValue r = CallBuiltin(self, c.fn, args);
      // Brings the three possible kinds to one text form, so that the table can tell an empty text
      // from undefined.
      result = r.Kind() == VALUE_STRING ? std::string(r.str && r.str->text ? r.str->text : "")
               : r.Kind() == VALUE_REAL ? std::to_string(int64_t(r.real))
                                        : "undefined";
      RValue_Clear(&r);
      // Checked right after the call, within the same event, so the end of the game cannot be what
      // closed the form.
      closed = zw::Dialogs_List().empty();
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0) << c.fn;
    EXPECT_EQ(result, c.result) << c.fn << " queued " << c.queued << " button " << c.answer.buttonId;
    EXPECT_TRUE(closed) << c.fn << ": a modal form closes";
  }
}

// A modal form first takes the renderer out of full screen: the device is asked for a window again.
TEST_F(GameDialogTest, AModalFormLeavesFullScreenFirst) {
  // Both start opposite to what is expected, so the test fails if frame 3 is not reached.
  bool before = false, after = true;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) CallBuiltinReal(self, "window_set_fullscreen", {1});
    if (g_Frame != 3) return;
    // Full screen was requested in frame 1; reading the flag just before the question shows that
    // it still held until then.
    before = g_Display.fullscreenWanted;
    // The queued Yes lets the question return, so the flag can be read again in the same event.
    zw::Dialogs_QueueModalAnswer({1066, ""});
    RValue answer = CallBuiltin(self, "show_question", {Text("Quit?")});
    RValue_Clear(&answer);
    after = g_Display.fullscreenWanted;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
}

}  // namespace
