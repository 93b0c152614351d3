// Native call-stack capture with symbol names where available.
#pragma once

#include <string>
#include <vector>

namespace zb::sys {

// Names of the callers (innermost first), "name+0xoff" or the address when no name is known.
std::vector<std::string> CaptureStackNames(int skip = 1, int maxFrames = 64);

// With `on`, fatal signals print a headless crash report and exit with code 1.
// `extra` (may be null) is called to print the script call stack; `report` (may be null: the line is
// printed) takes the line naming the signal and the address.
using CrashExtraFn = void (*)();
using CrashReportFn = void (*)(const char* line);
void InstallCrashHandlers(bool on, CrashExtraFn extra, CrashReportFn report = nullptr);

}  // namespace zb::sys
