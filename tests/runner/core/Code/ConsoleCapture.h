// A console for tests that keeps everything written to it, as one text and as one entry per output.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"

namespace consoletest {

struct ConsoleCapture : tagIConsole {
  std::string text;
  std::vector<std::string> lines;
  void Output(const char* format, ...) override {
    char buffer[8192];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buffer, sizeof buffer, format, a);
    va_end(a);
    text += buffer;
    lines.push_back(buffer);
  }
};

}  // namespace consoletest
