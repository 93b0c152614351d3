// A temporary folder removed at the end of a test.
#pragma once

#include "platform/sys/Files.h"

#include <cstdlib>
#include <string>

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/zbtestXXXXXX";
    const char* p = mkdtemp(tmpl);
    path = p ? p : "";
  }
  ~TempDir() {
    if (!path.empty()) zb::sys::DeleteTree(path);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};
