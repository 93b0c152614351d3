// Console streams and their copies in the -output and -debugoutput files.
#include "platform/sys/ConsoleOut.h"

#include <cstdio>
#include <mutex>

namespace zb::sys {

ConsoleTapFn g_ConsoleTap = nullptr;

namespace {
std::recursive_mutex g_lock;  // a tap may write a console line itself
std::string g_outputFile;
std::string g_debugOutputFile;
bool g_headless = false;

void AppendToFile(const std::string& file, const std::string& text) {
  if (file.empty()) return;
  if (FILE* f = std::fopen(file.c_str(), "a+")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

// Flushed line by line: a program stopped by a signal still leaves every line it wrote.
void WriteOut(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}
}  // namespace

void ConsoleConfigure(const std::string& outputFile, const std::string& debugOutputFile, bool headless) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g_outputFile = outputFile;
  g_debugOutputFile = debugOutputFile;
  g_headless = headless;
}

void ConsoleWrite(ConsoleKind kind, const std::string& text) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (g_ConsoleTap) g_ConsoleTap(kind, text);
  switch (kind) {
    case ConsoleKind::Debug:
      if (g_debugOutputFile.empty()) return;
      if (!g_headless) WriteOut(text);
      AppendToFile(g_debugOutputFile, text);
      break;
    case ConsoleKind::Error:
      std::fputs(text.c_str(), stderr);
      AppendToFile(g_debugOutputFile, text);
      break;
    case ConsoleKind::Release:
      if (!g_headless) WriteOut(text);
      AppendToFile(g_outputFile, text);
      break;
  }
}

}  // namespace zb::sys
