// Modal and asynchronous dialog built-ins, the dialog request queue, and the legacy message and menu built-ins.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Input/Dialog_File.h"
#include "runner/function/System/Dialog_Requests.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/System_Internal.h"
#include "runner/graphics/Graphics_Services.h"

namespace {

// Gives games their dialogs in two ways. Modal built-ins block inside the debugger bracket and
// return the answer directly. Asynchronous ones open a request, return its id and show one dialog
// at a time from a queue; an answer only marks the request, and the asynchronous stage later runs
// ProcessDialog, which builds the event map and shows the next in line. The open requests and the
// queue are shared under the request-list lock. Legacy built-ins only print a line and return a
// fixed value.
FunctionServices& S() { return g_FunctionServices; }

// Extends the shared request context so a dialog can be linked into the same request list and
// picked up by the asynchronous stage. Status 7 marks it as answered.
struct DialogRequest : HTTP_REQ_CONTEXT {
  DialogKind kind = kDialogMessage;
  std::string text1, text2, text3;
  int32_t answerStatus = 0;
  std::string answer, password;
};

// Open requests by id, and the queue of dialogs (oldest first); guarded by the request-list lock.
std::map<int32_t, DialogRequest*> s_Open;
std::deque<int32_t> s_Queue;

// A dialog that cannot be shown: its text goes to the log and it answers as cancelled.
void CancelLocked(DialogRequest* d) {
  // Indexed by DialogKind, so the order must match the enum. get_integer_async also opens a prompt
  // and is therefore logged as get_string_async.
  static const char* const kNames[] = {"get_string_async", "show_question_async", "show_message_async",
                                       "get_login_async"};
  // A login keeps the user name in text1 and the password in text2, so text1 is the one logged.
  // The other kinds hold the window caption in text1 and their message in text2.
  const std::string& text = d->kind == kDialogLogin ? d->text1 : d->text2;
  ReleaseConsole("%s: %s\n", kNames[d->kind], text.c_str());
  d->answerStatus = 0;
  d->answer.clear();
  d->password.clear();
  // The request stays in the queue until ProcessDialog removes it; the status only shows that an
  // answer is present.
  d->status = 7;
}

// Shows the oldest queued dialog; one the service cannot show is answered as cancelled.
void ShowNext() {
  DialogRequest* d = nullptr;
  {
    std::lock_guard<std::mutex> lock(Http_Mutex());
    if (s_Queue.empty()) return;
    auto it = s_Open.find(s_Queue.front());
    if (it == s_Open.end()) return;
    d = it->second;
  }
  // The lock is released before this call because Dialog_Finish takes the same mutex, and an
  // answer given from inside showDialog would otherwise block on it.
  bool shown = S().showDialog &&
               S().showDialog(d->id, d->kind, d->text1.c_str(), d->text2.c_str(), d->text3.c_str());
  if (shown) return;
  std::lock_guard<std::mutex> lock(Http_Mutex());
  CancelLocked(d);
}

// Turns an answered request into the map of the dialog event, then retires its id. The map is
// handed to the caller through mapId, and the return value is the event subtype.
int32_t ProcessDialog(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
  auto* d = static_cast<DialogRequest*>(request);
  int32_t map = DsMap_Create();
  DsMap_AddReal(map, "id", d->id);
  if (d->kind == kDialogLogin) {
    DsMap_AddString(map, "username", d->answer.c_str());
    DsMap_AddString(map, "password", d->password.c_str());
  } else if (d->kind != kDialogMessage) {
    // Prompts and questions carry the answer both as text and as a number, so one map layout
    // serves the string and the integer form. A plain message gets only the id and the status.
    DsMap_AddString(map, "result", d->answer.c_str());
    DsMap_AddReal(map, "value", Dialog_TextValue(d->answer.c_str()));
  }
  DsMap_AddReal(map, "status", d->answerStatus);
  *mapId = map;
  // The asynchronous stage holds the request-list lock while it posts.
  s_Open.erase(d->id);
  bool showNext = false;
  for (auto it = s_Queue.begin(); it != s_Queue.end(); ++it)
    if (*it == d->id) {
      // The next dialog is due only when the front one leaves. With 5, 6, 7 queued, finishing 5
      // brings up 6, while removing 6 first leaves 5 as the current dialog.
      showNext = it == s_Queue.begin();
      s_Queue.erase(it);
      break;
    }
  if (showNext && !s_Queue.empty()) {
    // The next dialog may answer at once; it is then posted in a later stage.
    auto next = s_Open.find(s_Queue.front());
    if (next != s_Open.end()) {
      DialogRequest* n = next->second;
      bool shown = S().showDialog &&
                   S().showDialog(n->id, n->kind, n->text1.c_str(), n->text2.c_str(), n->text3.c_str());
      if (!shown) CancelLocked(n);
    }
  }
  return 63;
}

}  // namespace

int32_t Dialog_Open(DialogKind kind, const char* text1, const char* text2, const char* text3) {
  auto* d = new DialogRequest;
  d->id = Async_TakeRequestId();
  d->kind = kind;
  // The texts are copied, so callers may pass pointers into temporary strings; null becomes the
  // empty text.
  d->text1 = text1 ? text1 : "";
  d->text2 = text2 ? text2 : "";
  d->text3 = text3 ? text3 : "";
  d->process = ProcessDialog;
  int32_t id = d->id;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(Http_Mutex());
    s_Open[id] = d;
    s_Queue.push_back(id);
    // True only when nothing else was waiting. Otherwise the dialog stays queued until
    // ProcessDialog has retired those ahead of it.
    first = s_Queue.size() == 1;
  }
  // Linking comes before showing, so a dialog that answers at once already belongs to the request
  // list.
  Async_LinkRequest(d, false);
  if (first) ShowNext();
  return id;
}

void Dialog_Finish(int32_t id, int32_t status, const char* text) {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  auto it = s_Open.find(id);
  // An unknown id, such as one already posted or dropped, is ignored, and so is a second answer:
  // the first one stands.
  if (it == s_Open.end() || it->second->status == 7) return;
  it->second->answerStatus = status;
  it->second->answer = text ? text : "";
  it->second->status = 7;
}

void Dialog_FinishLogin(int32_t id, const char* user, const char* password) {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  auto it = s_Open.find(id);
  if (it == s_Open.end() || it->second->status == 7) return;
  DialogRequest* d = it->second;
  d->answer = user ? user : "";
  d->password = d->answer.empty() ? "" : (password ? password : "");
  // An empty user name counts as cancelled and drops the password too. Otherwise the status is the
  // length of the name in bytes plus one, so "anna" gives 5.
  d->answerStatus = d->answer.empty() ? 0 : int32_t(d->answer.size()) + 1;
  d->status = 7;
}

void Dialog_ForgetAll() {
  std::map<int32_t, DialogRequest*> open;
  {
    std::lock_guard<std::mutex> lock(Http_Mutex());
    // Emptying the shared map under the lock means a late answer finds no such id and cannot reach
    // a request that is about to be deleted.
    open.swap(s_Open);
    s_Queue.clear();
  }
  for (auto& [id, request] : open) {
    // Unlinked before the delete, so the request list is not left with a pointer to freed memory.
    Async_UnlinkRequest(request);
    delete request;
  }
}

// Finds the longest decimal number at the start by hand and passes only that part to strtod, which
// alone would also accept forms such as hexadecimal or "inf". " -12.5e3abc" gives -12500, and
// "0x10" gives 0.
double Dialog_TextValue(const char* text) {
  const char* p = text ? text : "";
  while (std::isspace(uint8_t(*p))) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(uint8_t(*p))) ++p;
  if (*p == '.') {
    ++p;
    while (std::isdigit(uint8_t(*p))) ++p;
  }
  // Rejects text without a digit, such as "-" or a lone ".". ".5" passes because the scan moved
  // two characters, and "5" passes because its single character is not the point.
  if (p == digits || (p == digits + 1 && *digits == '.')) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    // An exponent counts only when a digit follows, so "3e+" is read as 3.
    if (std::isdigit(uint8_t(*e))) {
      while (std::isdigit(uint8_t(*e))) ++e;
      p = e;
    }
  }
  return std::strtod(std::string(start, p).c_str(), nullptr);
}

namespace zbsys {
namespace {

// The text of a value with the line-break rule of the runtime ("#" a line break in the legacy runtime).
std::string Prepared(const RValue& v) {
  int32_t capacity = 16;
  char* start = static_cast<char*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  char* cursor = start;
  // Takes the cursor, the start and the capacity by address, so the buffer may be replaced while
  // it grows. Later steps must use start as it stands after the call, for the copy and for the
  // release.
  RValue_AppendText(&cursor, &start, &capacity, &v);
  String_HashToNewline(start);
  std::string text = start;
  MemoryManager::Free(start);
  return text;
}

std::string Caption() { return g_GRServices.window.getCaption ? g_GRServices.window.getCaption() : ""; }

// Runs a blocking dialog inside the debugger's modal bracket while one is connected; message boxes
// also leave the debugger a tag.
template <class Show>
auto InDebuggerBracket(bool tag, Show show) {
  // Decided once, so the closing call always matches the opening one even if the debugger connects
  // or disconnects while the dialog is up.
  bool bracket = S().debuggerConnected && S().debuggerConnected() && S().debugModal;
  if (bracket) {
    if (tag && g_GRServices.debugTag) g_GRServices.debugTag(kDebugTagMessage, "Show modal dialog");
    S().debugModal(true);
  }
  auto result = show();
  if (bracket) S().debugModal(false);
  return result;
}

void ClearInput() {
  if (S().clearAll) S().clearAll();
}

// A modal box; -1 when none can be shown, and then its text goes to the log.
int32_t ModalBox(const std::string& text, bool question) {
  int32_t answer = S().dialogBox ? S().dialogBox(text.c_str(), question) : -1;
  if (answer < 0) ReleaseConsole("%s\n", text.c_str());
  return answer;
}

// A dialog that cannot be shown logs its text and answers as cancelled.
void LogCancelled(const char* what, const std::string& text) { ReleaseConsole("%s: %s\n", what, text.c_str()); }

// The modal prompt: 1 OK with the entered text, 0 Cancel; one that cannot be shown is logged and cancelled.
int32_t Prompt(const char* what, const std::string& prompt, const std::string& defaultText, std::string* out) {
  std::string caption = Caption();
  int32_t answer = InDebuggerBracket(false, [&] {
    return S().inputQuery ? S().inputQuery(caption.c_str(), prompt.c_str(), defaultText.c_str(), out) : -1;
  });
  if (answer < 0) LogCancelled(what, prompt + " [" + defaultText + "]");
  // A negative answer is passed on unchanged; the callers test for exactly 1, which makes it a
  // cancel.
  return answer;
}

ZB_BUILTIN(F_ShowMessage) {
  std::string text = Prepared(args[0]);
  InDebuggerBracket(true, [&] { return ModalBox(text, false); });
  ClearInput();
}

ZB_BUILTIN(F_ShowQuestion) {
  std::string text = Prepared(args[0]);
  // Only an answer of 1 is a yes. A No and a box that could not be shown both give 0.
  SetReal(r, InDebuggerBracket(true, [&] { return ModalBox(text, true); }) == 1 ? 1 : 0);
  ClearInput();
}

ZB_BUILTIN(F_ShowError) {
  std::string text = Arg_GetText(args, 0);
  bool abort = Arg_GetBool(args, 1);
  // The text goes to the error trace rather than a message box, so neither the debugger bracket
  // nor the input clearing applies.
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text.c_str(), abort ? 1 : 0);
  if (g_GRServices.debugTag) g_GRServices.debugTag(kDebugTagMessage, "Show error");
}

ZB_BUILTIN(F_GetString) {
  std::string text;
  // Only the default text follows the line-break rule; the prompt is passed as it was given. A
  // cancel returns the empty string, the same as confirming an empty entry.
  bool ok = Prompt("get_string", Arg_GetText(args, 0), Prepared(args[1]), &text) == 1;
  SetText(r, ok ? text.c_str() : "");
  ClearInput();
}

ZB_BUILTIN(F_GetInteger) {
  std::string text;
  bool ok = Prompt("get_integer", Arg_GetText(args, 0), Prepared(args[1]), &text) == 1;
  RValue_Clear(&r);
  // The number is not rounded, so "7.5" returns 7.5. A cancel returns undefined, which keeps it
  // apart from an entered 0.
  if (ok) SetReal(r, Dialog_TextValue(text.c_str()));
  else r = RValue_Undefined();
  ClearInput();
}

ZB_BUILTIN(F_MessageAsync) {
  std::string caption = Caption();
  SetReal(r, Dialog_Open(kDialogMessage, caption.c_str(), Prepared(args[0]).c_str(), nullptr));
  ClearInput();
}

ZB_BUILTIN(F_QuestionAsync) {
  std::string caption = Caption();
  SetReal(r, Dialog_Open(kDialogQuestion, caption.c_str(), Prepared(args[0]).c_str(), nullptr));
  ClearInput();
}

ZB_BUILTIN(F_InputAsync) {
  std::string caption = Caption();
  std::string prompt = Arg_GetText(args, 0);
  // The default text travels in text3, which the other kinds leave empty. Unlike the message and
  // question forms, this one does not clear input.
  SetReal(r, Dialog_Open(kDialogPrompt, caption.c_str(), prompt.c_str(), Prepared(args[1]).c_str()));
}

ZB_BUILTIN(F_LoginAsync) {
  std::string user = Arg_GetText(args, 0);
  std::string password = Arg_GetText(args, 1);
  SetReal(r, Dialog_Open(kDialogLogin, user.c_str(), password.c_str(), nullptr));
}

// The file dialogs: filter, default name and, in the _ext forms, folder and title; a chosen path joins the
// read (open) or write (save) list; a cancelled dialog gives the empty string.
void FileDialog(RValue& r, RValue* args, int32_t argc, bool save) {
  std::string filter = Arg_GetText(args, 0), name = Arg_GetText(args, 1);
  std::string folder = argc > 2 ? Arg_GetText(args, 2) : "", title = argc > 2 ? Arg_GetText(args, 3) : "";
  // The short forms pass null for folder and title, which keeps "not given" distinct from an empty
  // text. Here argc is the 2 or 4 set by the wrappers below.
  const char* dir = argc > 2 ? folder.c_str() : nullptr;
  const char* caption = argc > 2 ? title.c_str() : nullptr;
  const char* path = save ? Dialog_GetSaveFileName(filter.c_str(), name.c_str(), dir, caption)
                          : Dialog_GetOpenFileName(filter.c_str(), name.c_str(), dir, caption);
  // Null and the empty path both mean no choice, so nothing is added to a list.
  if (path && *path) {
    if (save) LoadSave_AddWriteListEntry(path);
    else LoadSave_AddReadListEntry(path);
  }
  SetText(r, path ? path : "");
  ClearInput();
}
ZB_BUILTIN(F_OpenFilename) { FileDialog(r, args, 2, false); }
ZB_BUILTIN(F_SaveFilename) { FileDialog(r, args, 2, true); }
ZB_BUILTIN(F_OpenFilenameExt) { FileDialog(r, args, 4, false); }
ZB_BUILTIN(F_SaveFilenameExt) { FileDialog(r, args, 4, true); }

// The legacy built-ins print one line; some return a fixed value and some clear input.
struct Legacy {
  // Both the name registered with the runtime and the key by which F_Legacy finds its row.
  const char* name;
  int32_t count;
  const char* line;
  int32_t result;  // -1 none, -2 the empty string, else that real
  bool clears;
};

const Legacy kLegacy[] = {
    {"get_directory", 1, "get_directory(dname) not implemented.\n", -2, true},
    {"get_directory_alt", 2, "get_directory_alt(capt,root) not implemented.\n", -2, true},
    {"show_info", 0, "show_info(str) not supported\n", -1, true},
    {"load_info", 1, "load_info(str) not supported\n", 0, false},
    {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", 1, true},
    {"show_menu", 2, "show_menu(str,default) not implemented.\n", 0, true},
    {"show_menu_pos", 4, "show_menu_pos(X,Y,str,default) not implemented.\n", 0, true},
    {"get_color", 1, "get_color(def) is not implemented\n", 0, true},
    {"message_background", 1, "message_background(back) not impleneted\n", -1, false},
    {"message_button", 1, "message_button(spr) not impleneted\n", -1, false},
    {"message_alpha", 1, "message_alpha(alpha) not impleneted\n", -1, false},
    {"message_text_font", 4, "message_text_font(name,size,color,style) not impleneted\n", -1, false},
    {"message_button_font", 4, "message_button_font(name,size,color,style) not impleneted\n", -1, false},
    {"message_input_font", 4, "message_input_font(name,size,color,style) not impleneted\n", -1, false},
    {"message_mouse_color", 1, "message_mouse_color(col) not impleneted\n", -1, false},
    {"message_input_color", 1, "message_input_color(col) not impleneted\n", -1, false},
    {"message_position", 2, "message_position(x,y) not impleneted\n", -1, false},
    {"message_size", 2, "message_size(w,h)not impleneted\n", -1, false},
    {"message_caption", 2, "message_caption(show,str) not impleneted\n", -1, false},
};

// An exact, case-sensitive match; null when the name has no row.
const Legacy* LegacyOf(const char* name) {
  for (const Legacy& l : kLegacy)
    if (!std::strcmp(l.name, name)) return &l;
  return nullptr;
}

// One routine for every legacy entry; the running built-in's name picks its line.
ZB_BUILTIN(F_Legacy) {
  // Every legacy name shares this routine, so it depends on the running built-in being recorded.
  // Without it, or without a matching row, the call prints nothing and leaves the result
  // untouched.
  const Legacy* l = g_CurrentBuiltin ? LegacyOf(g_CurrentBuiltin->name) : nullptr;
  if (!l) return;
  DebugConsole("%s", l->line);
  if (l->result == -2) SetText(r, "");
  else if (l->result >= 0) SetReal(r, l->result);
  if (l->clears) ClearInput();
}

}  // namespace
}  // namespace zbsys

void Function_Dialog_Init() {
  using namespace zbsys;
  // The string and integer prompts share one asynchronous routine, since their event carries both
  // the text and its value.
  const Builtin table[] = {
      {"show_message", F_ShowMessage, 1},
      {"show_question", F_ShowQuestion, 1},
      {"show_error", F_ShowError, 2},
      {"show_message_async", F_MessageAsync, 1},
      {"show_question_async", F_QuestionAsync, 1},
      {"get_string", F_GetString, 2},
      {"get_integer", F_GetInteger, 2},
      {"get_string_async", F_InputAsync, 2},
      {"get_integer_async", F_InputAsync, 2},
      {"get_login_async", F_LoginAsync, 2},
      {"get_open_filename", F_OpenFilename, 2},
      {"get_save_filename", F_SaveFilename, 2},
      {"get_open_filename_ext", F_OpenFilenameExt, 4},
      {"get_save_filename_ext", F_SaveFilenameExt, 4},
  };
  AddAll(table, 0);
  // Names and argument counts come straight from the table, so a new row there is enough to
  // register another legacy built-in.
  for (const Legacy& l : kLegacy) Function_Add(l.name, F_Legacy, l.count, 0);
}
