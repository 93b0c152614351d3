// Starting programs without a shell, and handing URLs to the desktop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zb::sys {

struct SpawnResult {
  bool started = false;
  int exitCode = -1;  // set when waited for and the program exited normally
};

// Starts `program` (a path, or a name looked up in PATH) with `args` as its own
// arguments (argv[1..]); no shell is involved. `folder` (may be empty) is its
// working folder. With `wait`, polls every 50 ms and calls `whileWaiting`.
SpawnResult SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, bool wait,
                         const std::function<void()>& whileWaiting = {});

// True for http:, https: and mailto: URLs (scheme compared without case).
bool IsOpenableUrl(const std::string& url);
// Starts xdg-open with the URL as one argument; only the schemes above.
bool OpenUrl(const std::string& url);
// Starts xdg-open on an existing file given by its absolute path (one argument).
bool OpenLocalFile(const std::string& absolutePath);
// Test seam: what OpenUrl and OpenLocalFile start in place of xdg-open (null: xdg-open); it gets the one
// argument and says whether it started, so that no browser is launched.
using UrlOpener = bool (*)(const std::string& argument);
extern UrlOpener g_UrlOpener;

// Scheduling priority of this process (-20 highest .. 19 lowest); false when refused.
bool SetProcessNice(int nice);

}  // namespace zb::sys
