// Reading the machine identifier from the machine-id files.
#include "platform/sys/MachineId.h"

#include <fstream>
#include <sstream>

namespace {
// Reads the identifier from the first of two files that gives non-blank text, afresh on each call.
// Both public queries go through ReadFirstId, so they apply the same rule, and the paths can be
// replaced at run time.
std::string s_First = "/etc/machine-id";
std::string s_Second = "/var/lib/dbus/machine-id";

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\r\n");
  // A file of nothing but white space counts as empty, which sends ReadFirstId on to the second
  // one.
  if (from == std::string::npos) return "";
  size_t to = text.find_last_not_of(" \t\r\n");
  return text.substr(from, to - from + 1);
}

std::string ReadId(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return Trimmed(text.str());
}

std::string ReadFirstId() {
  for (const std::string* path : {&s_First, &s_Second}) {
    std::string id = ReadId(*path);
    if (!id.empty()) return id;
  }
  return "";
}
}  // namespace

std::string Platform_MachineId() {
  std::string id = ReadFirstId();
  return id.empty() ? "NOT SUPPORTED" : id;
}

bool Platform_HasMachineId() { return !ReadFirstId().empty(); }

void Platform_SetMachineIdFiles(const std::string& first, const std::string& second) {
  // An empty argument restores the default path.
  s_First = first.empty() ? "/etc/machine-id" : first;
  s_Second = second.empty() ? "/var/lib/dbus/machine-id" : second;
}
