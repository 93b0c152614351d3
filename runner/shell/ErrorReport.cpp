// Error reports and the "Code Error" dialog.
#include "runner/shell/ErrorReport.h"

#include "platform/sys/Clock.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "runner/shell/WindowInput.h"
#include "runner/shell/Shell_Services.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Turns an error message into a report, then logs it, shows it and, if need be, ends the run.
// ShowErrorTrace gets the context through a hook, ErrorReport_Build lays out the text, and
// ShowError follows the switches kept here, opening ShowErrorDialog where they allow it. Once an
// abort has set abortFlag, ShowError returns at once, so later errors are neither logged nor kept.
ErrorReportState g_ErrorReport;

namespace {
const char kHashRow[] =
    "############################################################################################\n";
const char kDashRow[] =
    "--------------------------------------------------------------------------------------------\n";

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, first to measure and then to write; the second pass needs its own va_list because
// the first one is used up. The extra byte holds the terminator and the last resize drops it. A
// failed or empty format gives an empty string.
std::string Printf(const char* format, ...) {
  va_list a, b;
  va_start(a, format);
  va_copy(b, a);
  int n = std::vsnprintf(nullptr, 0, format, a);
  va_end(a);
  std::string s(n > 0 ? size_t(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size(), format, b);
  va_end(b);
  s.resize(n > 0 ? size_t(n) : 0);
  return s;
}

void LeaveFullscreen() {
  if (g_ShellServices.errorReport.leaveFullscreen) {
    g_ShellServices.errorReport.leaveFullscreen();
  } else if (zb::window::IsFullscreen()) {
    zb::window::SetFullscreen(false);
  }
}

// Walks back over the digits that end the name: "Step_12" gives 12, and a name without final
// digits gives 0.
int TrailingNumber(const std::string& name) {
  size_t i = name.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  if (i == name.size()) return 0;
  return std::atoi(name.c_str() + i);
}
}  // namespace

std::string ErrorReport_Build(const char* textIn, bool fatal, const ErrorContext& ctx) {
  std::string text = textIn ? textIn : "";
  std::string prefix = fatal ? "FATAL " : "";
  int action = ctx.actionIndex + 1;
  std::string foundScript;
  if (ctx.codeRunning && ctx.hasDebugInfo) {
    foundScript = ctx.scriptName;
    // Here the number that ends the script's name replaces the action number, so a name ending in
    // _3 reports action 3 whatever actionIndex holds.
    if (foundScript.compare(0, 10, "zbl_Object") == 0) action = TrailingNumber(foundScript);
  }
  std::string stack = kDashRow;
  for (const auto& [name, line] : ctx.stack)
    stack += line >= 0 ? Printf("called from - %s (line %d)\n", name.c_str(), line)
                       : Printf("called from - %s\n", name.c_str());
  std::string header;
  // The first match wins: a shader error hides the room and event fields, and a room's creation
  // code hides the event type.
  if (!ctx.shaderName.empty()) {
    // A shader's compile error, which names its shader.
    const char* form = ctx.fragmentShaderFailed ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
    header = Printf("%s%s\n\n\n%s\n", form, ctx.shaderName.c_str(), text.c_str());
  } else if (!ctx.roomCode.empty()) {
    header = Printf("%sERROR in\nthe creation code\nof room %s:\n\n\n%s", prefix.c_str(), ctx.roomCode.c_str(),
                    text.c_str());
  } else if (ctx.eventType == -1) {
    // Outside any event: the runner's own work, such as a save game's restore.
    header = Printf("%sERROR\n\n\n%s", prefix.c_str(), text.c_str());
  } else if (ctx.eventType == 100000) {
    header = Printf("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix.c_str(),
                    action, ctx.eventSubtype, ctx.objectName.c_str(), text.c_str());
  } else {
    header = Printf("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix.c_str(), action,
                    ctx.eventName.c_str(), ctx.objectName.c_str(), text.c_str());
  }
  // Only the header is cut; the code line and the stack are added afterwards and stay whole.
  if (header.size() > 32767) header.resize(32767);
  std::string report = kHashRow;
  report += header + "\n";
  if (ctx.codeRunning) {
    if (ctx.hasDebugInfo) {
      const std::string& name = foundScript.empty() ? ctx.codeName : foundScript;
      report += Printf(" at %s (line %d) - %s\n", name.c_str(), ctx.line, ctx.sourceLine.substr(0, 255).c_str());
    } else {
      report += Printf("at %s\n", ctx.codeName.c_str());
    }
  }
  report += kHashRow;
  report += stack;
  return report;
}

void ShowErrorTrace(const char* text, bool fatal) {
  ErrorContext ctx;
  // A hook that returns false may have filled some fields already, so the context goes back to its
  // defaults, which select the plain header without an event.
  if (g_ShellServices.errorReport.getContext && !g_ShellServices.errorReport.getContext(ctx)) ctx = ErrorContext();
  std::string report = ErrorReport_Build(text, fatal, ctx);
  if (!g_ErrorReport.abortFlag) ShowError(report.c_str(), fatal);
}

void ShowError(const char* textIn, bool fatal) {
  if (g_ErrorReport.abortFlag) return;
  std::string text = textIn ? textIn : "";
  // With abortOnAllErrors set, a non-fatal error ends the run too, and the dialog then has no
  // Ignore button.
  bool abort = g_ErrorReport.abortOnAllErrors ? true : fatal;
  if (!g_ErrorReport.noDialog) {
    LeaveFullscreen();
    if (g_ErrorReport.showErrors) {
      if (abort) {
        // The answer is dropped because the abort is already decided.
        ShowErrorDialog(text, false);
      } else {
        abort = ShowErrorDialog(text, true);
      }
    }
  }
  if (g_ShellServices.errorReport.clearInput) {
    g_ShellServices.errorReport.clearInput();
  } else {
    IO_Clear();
  }
  g_ErrorReport.lastError = text;
  // A caught error skips only the log: lastError and errorOccurred are still set, and the abort
  // below still applies.
  if (!g_ErrorReport.errorCaught) {
    ReleaseConsole("ERROR!!! :: %s\n", text.c_str());
    // The release console prints nothing headless: the report also goes to the standard error stream,
    // so that a headless run shows every report, fatal or not, without -output.
    if (g_ErrorReport.noDialog) {
      std::fprintf(stderr, "ERROR!!! :: %s\n", text.c_str());
      std::fflush(stderr);
    }
  }
  g_ErrorReport.errorOccurred = true;
  if (abort) {
    g_ErrorReport.abortFlag = true;
    g_NewRoom = kRoomChangeAbort;
    Window_PostQuit();
  }
}

// Two break characters in a row count as one break, so CR LF gives a single one and three line
// feeds give two. The last line gets no break after it.
std::string ErrorDialog_LayoutText(const std::string& text) {
  std::string out = "\r\n" + std::string(43, '_') + "\r\n";
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += line + "\r\n";
      line.clear();
      if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
    } else if (c == '\t') {
      line += "       ";
    } else {
      line += c;
    }
  }
  out += line;
  return out;
}

bool ShowErrorDialog(const std::string& text, bool canIgnore) {
  LeaveFullscreen();
  std::string shown = ErrorDialog_LayoutText(text);
  // False means no abort was chosen here; for a fatal error ShowError aborts all the same.
  if (g_ShellServices.errorReport.debuggerTakesError && g_ShellServices.errorReport.debuggerTakesError(shown)) return false;
  // Two rounds of a 0.1 second sleep and a message pump let pending window messages be handled
  // before the box opens.
  for (int i = 0; i < 2; ++i) {
    zb::sys::SleepUs(100000);
    if (g_ShellServices.errorReport.pumpMessages) {
      g_ShellServices.errorReport.pumpMessages();
    } else {
      ProcessMessages();
    }
  }
  std::vector<std::string> buttons = {"Abort"};
  if (canIgnore) buttons.push_back("Ignore");
  buttons.push_back("Copy");
  buttons.push_back("Clear");
  // Button ids follow the order of the list: with Ignore, Copy is 2 and Clear 3; without it they
  // are 1 and 2.
  const int copyId = canIgnore ? 2 : 1, clearId = copyId + 1;
  std::string current = shown;
  bool hasText = true;
  // Copy and Clear open the box again; any other result leaves the loop.
  for (;;) {
    int pressed = zb::window::ShowMessageBox(zb::window::MessageBoxKind::Error, "Code Error", current, buttons, 0);
    if (pressed == 0) return true;
    if (canIgnore && pressed == 1) return false;
    if (pressed == copyId) {
      if (hasText) zb::window::SetClipboardText(current);
      continue;
    }
    if (pressed == clearId) {
      // After Clear the box shows a single blank, and this flag keeps Copy from replacing the
      // clipboard with it.
      hasText = false;
      current.assign(1, ' ');
      continue;
    }
    // No box could be shown (or it was closed): as Abort when Ignore is not offered.
    return !canIgnore;
  }
}

void Shell_PrintCrashContext() {
  ErrorContext ctx;
  if (!g_ShellServices.errorReport.getContext || !g_ShellServices.errorReport.getContext(ctx)) return;
  // Prints the names only; the line numbers of the stack are left out.
  for (const auto& frame : ctx.stack) std::printf("%s\n", frame.first.c_str());
  if (ctx.codeRunning && !ctx.sourceText.empty()) std::printf("Failing function is\n%s", ctx.sourceText.c_str());
  std::fflush(stdout);
}

void Shell_ErrorTraceHook(const char* text, int kind) { ShowErrorTrace(text, kind != 0); }

// The line goes in as an argument, so a percent sign in it is not read as a format.
void Shell_ReportCrash(const char* line) { ShowRuntimeError("%s", line ? line : ""); }

void FatalErrorHandler(int errorType, const char* file, int line, const char* module) {
  std::printf("Error type %d at %s line %d in %s", errorType, file ? file : "", line, module ? module : "");
  std::fflush(stdout);
  std::exit(1);
}
