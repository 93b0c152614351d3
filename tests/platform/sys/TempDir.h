// Test helpers: a temporary folder removed at the end of a test, small files, the environment and the current folder.
#pragma once

#include "platform/sys/Files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

inline std::string ReadText(const std::string& path) {
  std::vector<uint8_t> d;
  zb::sys::ReadWholeFile(path, d);
  return std::string(d.begin(), d.end());
}

// Changes the current folder for the lifetime of the object.
struct ScopedCwd {
  std::string old;
  explicit ScopedCwd(const std::string& to) : old(zb::sys::CurrentDirectory()) { zb::sys::SetCurrentDirectory(to); }
  ~ScopedCwd() { zb::sys::SetCurrentDirectory(old); }
};

// Sets an environment variable for the lifetime of the object.
struct ScopedEnv {
  std::string name, old;
  bool had;
  ScopedEnv(const char* n, const std::string& v) : name(n) {
    had = zb::sys::HasEnv(n);
    old = zb::sys::GetEnv(n);
    zb::sys::SetEnv(n, v);
  }
  ~ScopedEnv() {
    if (had) zb::sys::SetEnv(name.c_str(), old);
    else zb::sys::UnsetEnv(name.c_str());
  }
};
