// The program's dialogs: asynchronous ones for the request queue, the modal prompt and question, each
// laid out, fitted and answered as the runner's dialog procedures do.
#include "runner/shell/Game/Game_Dialogs.h"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "platform/window/Dialogs.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/Runner.h"
#include "runner/shell/Shell_Services.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics_api/DebugFont.h"
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/function/System/Dialog_Requests.h"
#endif

namespace zw = zb::window;

namespace {

// Control ids of the dialog templates.
enum : int {
  // RunModal reports "no button" as 0, so a button's id may not be 0.
  kOk = 1, kCancel = 2,
  kPromptEdit = 1061, kPromptText = 1055,
  kYes = 1066, kNo = 1067, kQuestionText = 1068,
  kMessageText = 1084,
  kLoginUser = 1070, kLoginPassword = 1062,
};

// The answer buffers hold 8,194 bytes: texts are cut to 8,193, at a character boundary.
std::string Cut(const char* text) {
  // A null text counts as empty.
  std::string s = text ? text : "";
  if (s.size() <= 8193) return s;
  // Continuation bytes of UTF-8 have the form 10xxxxxx. If byte 8,193 of an 8,200-byte text is the
  // second byte of a character that starts at 8,192, n steps back to 8,192 and the whole character
  // is left out rather than split.
  size_t n = 8193;
  while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

bool Headless() { return g_CommandLine.sw.headless || zw::IsHeadless(); }

// The hook in the shell services takes precedence when one is set; the window layer is asked
// directly only without it.
void LeaveFullscreen() {
  if (g_ShellServices.errorReport.leaveFullscreen) g_ShellServices.errorReport.leaveFullscreen();
  else if (zw::IsFullscreen()) zw::SetFullscreen(false);
}

// The prompt text has to be set before Dialog_FitText, which is given the text read back from the
// control. A null caption or prompt becomes an empty string, and only the editable default goes
// through Cut.
zw::Dialog PromptDialog(const char* caption, const char* prompt, const char* defaultText) {
  zw::Dialog d(zw::Dialog_Template(zw::DialogForm::InputQuery));
  d.title = caption ? caption : "";
  d.SetText(kPromptEdit, Cut(defaultText));
  d.SetText(kPromptText, prompt ? prompt : "");
  zw::Dialog_FitText(d, d.Text(kPromptText), kPromptText, {kOk, kCancel, kPromptEdit});
  d.Focus(kPromptEdit);
  return d;
}

zw::Dialog QuestionDialog(const char* caption, const char* question) {
  zw::Dialog d(zw::Dialog_Template(zw::DialogForm::Question));
  d.title = caption ? caption : "";
  d.SetText(kQuestionText, question ? question : "");
  zw::Dialog_FitText(d, d.Text(kQuestionText), kQuestionText, {kYes, kNo});
  return d;
}

zw::Dialog MessageDialog(const char* caption, const char* message) {
  zw::Dialog d(zw::Dialog_Template(zw::DialogForm::MessageAsync));
  d.title = caption ? caption : "";
  d.SetText(kMessageText, message ? message : "");
  zw::Dialog_FitText(d, d.Text(kMessageText), kMessageText, {kOk});
  return d;
}

// User and password both start in edit fields, so both are cut to the buffer size. No text is
// fitted here, as the form receives no message of variable length.
zw::Dialog LoginDialog(const char* user, const char* password) {
  zw::Dialog d(zw::Dialog_Template(zw::DialogForm::LoginAsync));
  d.SetText(kLoginUser, Cut(user));
  d.SetText(kLoginPassword, Cut(password));
  return d;
}

// ---------------------------------------------------------------- modal forms

bool IsInput(zw::EventType t) {
  using T = zw::EventType;
  return t == T::KeyDown || t == T::KeyUp || t == T::Char || t == T::MouseMove || t == T::MouseDown ||
         t == T::MouseUp || t == T::WheelUp || t == T::WheelDown;
}

// Runs a dialog until a button is pressed; returns that button (0 when none could be shown). Input meant
// for the main window is dropped meanwhile; its other events wait for the main loop.
int RunModal(zw::Dialog dialog, std::string* editText, int editId) {
  // Done before the headless and video tests, so fullscreen is left even when no dialog can be
  // shown afterwards.
  LeaveFullscreen();
  zw::ModalAnswer answer;
  if (Headless()) {
    // The queued answer is taken before the dialog opens. Without one there would be nobody to
    // press a button, and the wait loop below would not end.
    if (!zw::Dialogs_TakeModalAnswer(answer)) return 0;
  } else if (!zw::IsVideoUp()) {
    return 0;
  }
  // No callback is passed: the loop below polls Pressed() instead.
  zw::DialogHandle h = zw::Dialogs_Open(dialog, nullptr);
  if (Headless()) {
    // An empty answer text types nothing, so the default text set by PromptDialog stays as the
    // answer.
    if (!answer.text.empty() && editId) zw::Dialogs_Type(h, editId, answer.text);
    // When the queued button id cannot be clicked on this form, the Escape key (27) is sent
    // instead.
    if (!zw::Dialogs_Click(h, answer.buttonId)) zw::Dialogs_Key(h, 27);
  } else if (!zw::Dialogs_HasWindow(h)) {
    zw::Dialogs_Close(h);
    return 0;
  }
  std::vector<zw::Event> later;
  // PollEvents has to run here because the main loop is blocked until this function returns. The
  // second test of Pressed() skips the sleep once a button has been pressed.
  while (zw::Dialogs_Get(h)->Pressed() == 0) {
    std::vector<zw::Event> events;
    zw::PollEvents(events);
    for (const zw::Event& e : events)
      if (!IsInput(e.type)) later.push_back(e);
    if (zw::Dialogs_Get(h)->Pressed() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Button and text are both read before Dialogs_Close, while the handle still leads to the
  // dialog. The text is copied out whichever button was pressed; the caller decides whether it
  // counts.
  int pressed = zw::Dialogs_Get(h)->Pressed();
  if (editText && editId) *editText = zw::Dialogs_Get(h)->Text(editId);
  zw::Dialogs_Close(h);
  // The kept events go back in their order of arrival, and only after the loop, whose own
  // PollEvents could otherwise pick them up again.
  for (const zw::Event& e : later) zw::InjectEvent(e);
  return pressed;
}

// ---------------------------------------------------------------- asynchronous dialogs

struct Shown {
  // The id of the request in the queue, which Dialog_Finish needs; it is not the dialog's handle.
  int32_t id;
  int32_t kind;
};
// Links an open asynchronous dialog to its request. GameDialogs_ShowQueued adds the entry, and
// Answered or GameDialogs_Shutdown removes it.
std::map<zw::DialogHandle, Shown>& ShownDialogs() {
  static std::map<zw::DialogHandle, Shown> shown;
  return shown;
}

#ifdef ZB_SHELL_HAS_FUNCTION
// A button of an asynchronous dialog: the request is finished with the answer and the dialog closes.
void Answered(zw::DialogHandle h, int button) {
  auto it = ShownDialogs().find(h);
  zw::Dialog* d = zw::Dialogs_Get(h);
  // A handle without an entry or without a dialog has no request to finish, so the press is
  // ignored.
  if (it == ShownDialogs().end() || !d) return;
  Shown s = it->second;
  // The request is finished while the dialog is still open, because the prompt and login answers
  // are read from its controls. Other buttons than OK or Yes count as a refusal, except on a
  // message, where whichever button is pressed answers "OK".
  switch (s.kind) {
    case kDialogPrompt:
      if (button == kOk) Dialog_Finish(s.id, 1, d->Text(kPromptEdit).c_str());
      else Dialog_Finish(s.id, 0, "");
      break;
    case kDialogQuestion:
      if (button == kYes) {
        Dialog_Finish(s.id, 1, "1");
        DebugConsole("Finished dialog - IDOK\n");
      } else {
        Dialog_Finish(s.id, 0, "");
        DebugConsole("Finished dialog - IDCANCEL\n");
      }
      break;
    case kDialogMessage: Dialog_Finish(s.id, 1, "OK"); break;
    case kDialogLogin:
      if (button == kOk) Dialog_FinishLogin(s.id, d->Text(kLoginUser).c_str(), d->Text(kLoginPassword).c_str());
      else Dialog_FinishLogin(s.id, "", "");
      break;
    default: break;
  }
  // The entry goes before the dialog closes, so GameDialogs_HandleOf no longer returns a handle
  // that is about to end.
  ShownDialogs().erase(it);
  zw::Dialogs_Close(h);
}
#endif

}  // namespace

void GameDialogs_Init() {
#ifdef ZB_SHELL_HAS_GRAPHICS
  std::vector<uint8_t> raw;
  DebugFont_AppendImage(raw);  // "RAW ", width, height, 0, then RGBA
  zw::DialogFont font;
  font.width = kDebugFontWidth;
  font.height = kDebugFontHeight;
  // Only the alpha of each pixel is kept. The header takes 16 bytes and alpha is the fourth byte
  // of a pixel, so the loop reads bytes 19, 23, 27 and so on.
  for (size_t i = 16 + 3; i < raw.size(); i += 4) font.alpha.push_back(raw[i]);
  font.first = kDebugFontFirst;
  // Glyphs are stored without gaps from kDebugFontFirst on, so character c has index c -
  // kDebugFontFirst.
  for (int c = kDebugFontFirst; c <= kDebugFontLast; ++c) {
    const DebugGlyph* g = DebugFont_Glyph(c);
    font.glyphs.push_back({g->u, g->v, g->advance, g->height});
  }
  const DebugGlyph* w = DebugFont_Glyph('W');
  font.cellWidth = w->advance;
  font.cellHeight = w->height;
  zw::Dialog_SetFont(std::move(font));
#endif
}

// Dialogs still open are closed without an answer; Dialog_ForgetAll then drops their requests.
// Modal answers that were queued but not used go as well.
void GameDialogs_Shutdown() {
  for (const auto& [handle, shown] : ShownDialogs()) zw::Dialogs_Close(handle);
  ShownDialogs().clear();
  zw::Dialogs_ClearModalAnswers();
#ifdef ZB_SHELL_HAS_FUNCTION
  Dialog_ForgetAll();
#endif
}

bool GameDialogs_ShowQueued(int32_t id, int32_t kind, const char* text1, const char* text2, const char* text3) {
#ifdef ZB_SHELL_HAS_FUNCTION
  // With neither a headless run nor a window to draw in, nothing is opened and the caller learns
  // that the request is not on screen.
  if (!Headless() && !zw::IsVideoUp()) return false;
  // The meaning of the texts depends on the kind: caption, prompt and default for a prompt,
  // caption and text for a question or message, user and password for a login. A kind other than
  // the first three is treated as a login.
  zw::Dialog d = kind == kDialogPrompt     ? PromptDialog(text1, text2, text3)
                 : kind == kDialogQuestion ? QuestionDialog(text1, text2)
                 : kind == kDialogMessage  ? MessageDialog(text1, text2)
                                           : LoginDialog(text1, text2);
  // Nobody sees it headless: its caption and text (never a password) go to the log.
  if (Headless()) ReleaseConsole("%s: %s\n", d.title.c_str(), kind == kDialogLogin ? text1 : text2);
  else LeaveFullscreen();
  zw::DialogHandle h = zw::Dialogs_Open(d, Answered);
  // A dialog that got no window could not be answered, so it is closed again and not recorded in
  // ShownDialogs.
  if (!Headless() && !zw::Dialogs_HasWindow(h)) {
    zw::Dialogs_Close(h);
    return false;
  }
  ShownDialogs()[h] = Shown{id, kind};
  return true;
#else
  (void)id, (void)kind, (void)text1, (void)text2, (void)text3;
  return false;
#endif
}

// Searches by request id, the reverse of the map's key, so it walks the entries.
int GameDialogs_HandleOf(int32_t id) {
  for (const auto& [handle, shown] : ShownDialogs())
    if (shown.id == id) return handle;
  return 0;
}

// The text goes into a local first, so `out` keeps its old value on Cancel or when no dialog was
// shown.
int InputQuery_Show(const char* caption, const char* prompt, const char* defaultText, std::string* out) {
  std::string text;
  int pressed = RunModal(PromptDialog(caption, prompt, defaultText), &text, kPromptEdit);
  if (pressed == 0) return -1;
  if (pressed != kOk) return 0;
  if (out) *out = text;
  return 1;
}

int Question_Show(const char* caption, const char* question) {
  int pressed = RunModal(QuestionDialog(caption, question), nullptr, 0);
  // A button other than Yes gives 0; only the absence of a pressed button gives -1.
  return pressed == 0 ? -1 : pressed == kYes ? 1 : 0;
}
