// Shell helpers: opening documents and addresses, and starting programs.
#pragma once

#include <string>

// Opens a document or address with the desktop: http, https and mailto URLs, or
// an existing file; with parameters the file is started as a program with those
// words as its arguments (no shell). `folder` may be empty.
bool ExecuteShell(const std::string& file, const std::string& parameters, const std::string& folder);
// Starts `program` with the blank-separated `arguments` (double quotes group words)
// as separate arguments, without a shell; with `wait`, pumps `pump` (the message pump when
// null) until it ends.
bool Process_Execute(const std::string& program, const std::string& arguments, const std::string& folder,
                     bool wait, void (*pump)() = nullptr);
