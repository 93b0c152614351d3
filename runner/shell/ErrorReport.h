// Error reports: the traced report, the log line, the "Code Error" dialog and abort.
#pragma once

#include <string>
#include <utility>
#include <vector>

// What the running game was doing when an error was reported.
struct ErrorContext {
  int eventType = -1;              // -1 no event, 100000 a time-line moment
  int eventSubtype = 0;            // the time step for a time line
  std::string eventName;           // of the event being run
  std::string objectName;          // or the time line's name
  int actionIndex = 0;
  bool codeRunning = false;
  std::string codeName;
  bool hasDebugInfo = false;
  std::string scriptName;          // found in the debug information; empty: none
  int line = 0;
  std::string sourceLine;          // "<unknown source line>" when it cannot be read
  std::string sourceText;          // the whole source of the running code, when known
  std::vector<std::pair<std::string, int>> stack;  // innermost first; line -1: none
  std::string roomCode;            // the room whose creation code runs (no event); empty: none
  std::string shaderName;           // the shader whose compile error is reported; empty: none
  bool fragmentShaderFailed = false;
};

struct ErrorReportHooks {
  // Fills the context; null or false: no event, no code, no stack.
  bool (*getContext)(ErrorContext& ctx) = nullptr;
  void (*leaveFullscreen)() = nullptr;
  // When a debugger is connected it takes the error instead of the dialog.
  bool (*debuggerTakesError)(const std::string& text) = nullptr;
  void (*clearInput)() = nullptr;  // IO_Clear by default
  void (*pumpMessages)() = nullptr;
};

struct ErrorReportState {
  bool abortFlag = false;
  bool showErrors = true;        // set by the game options, cleared by -noerrors
  bool noDialog = false;         // -headless
  bool abortOnAllErrors = false; // game option
  bool errorCaught = false;      // the caller handles the error itself
  bool errorOccurred = false;    // error_occurred
  std::string lastError;         // error_last
};
extern ErrorReportState g_ErrorReport;

// Builds the report with its context and passes it to ShowError.
void ShowErrorTrace(const char* text, bool fatal);
// Logs, keeps, shows and aborts as the switches say.
void ShowError(const char* text, bool fatal);
// True when the user chose Abort.
bool ShowErrorDialog(const std::string& text, bool canIgnore);
// The text as the dialog's edit box shows it (header row, CR LF breaks, tabs as seven blanks).
std::string ErrorDialog_LayoutText(const std::string& text);
// Builds the traced report without showing it.
std::string ErrorReport_Build(const char* text, bool fatal, const ErrorContext& ctx);
// The execution core's reporting hook (kind != 0: fatal).
void Shell_ErrorTraceHook(const char* text, int kind);
// What a headless crash prints before the exception line: the script call stack and
// the failing code's source.
void Shell_PrintCrashContext();
// The last step of a headless crash report: the line naming the exception, reported as a runtime error.
void Shell_ReportCrash(const char* line);
// The fatal-error report of headless runs (the terminate handler): prints the error and exits with code 1.
[[noreturn]] void FatalErrorHandler(int errorType, const char* file, int line, const char* module);
