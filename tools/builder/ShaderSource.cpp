// Shader records from shaders.txt: index, name, and the vertex and fragment texts the runner keeps.
#include "tools/builder/ShaderSource.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zbb {
namespace fs = std::filesystem;

namespace {

// The vertex and fragment texts of this runner's target sit in source words 6 and 7.
constexpr int kVertexWord = 6, kFragmentWord = 7;

// Hands back an error text, or "" on success, as the other helpers here do, so their results can
// be chained. "a,b" appends a and b, while "a,,b" is refused after a has already been appended to
// out.
std::string Split(const std::string& s, char sep, std::vector<std::string>& out) {
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) {
    if (item.empty()) return "empty item in " + s;
    out.push_back(item);
  }
  return "";
}

// Reads one source text; an error text when it is missing or blank.
std::string ReadText(const fs::path& file, std::string& text) {
  // Binary mode keeps the shader text byte for byte, line endings included.
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot open " + file.string();
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return file.string() + " is empty";
  return "";
}

// One record line: "INDEX NAME vertex=FILE fragment=FILE [attributes=A,B,...]"; an error text or "".
std::string ReadRecord(const fs::path& dir, const std::string& line, Game& g, std::set<std::string>& names) {
  std::stringstream ss(line);
  std::vector<std::string> pos;
  std::string vertex, fragment, attributes, tok;
  while (ss >> tok) {
    auto eq = tok.find('=');
    if (eq == std::string::npos) {
      // Tokens without '=' are collected wherever they stand on the line, so INDEX and NAME may
      // also follow the key=value pairs.
      pos.push_back(tok);
      continue;
    }
    std::string key = tok.substr(0, eq), value = tok.substr(eq + 1);
    // The key picks which local string takes the value; a null slot means the key is none of the
    // three.
    std::string* slot = key == "vertex" ? &vertex : key == "fragment" ? &fragment : key == "attributes" ? &attributes : nullptr;
    if (!slot) return "unknown key " + key;
    if (!slot->empty()) return "duplicate key " + key;
    *slot = value;
  }
  if (pos.size() != 2) return "expected INDEX NAME";
  // The index is compared as text with the next free position, so with one shader read only "1"
  // passes and "01" is refused.
  if (pos[0] != std::to_string(g.shaders.size()))
    return "index " + pos[0] + " out of order (expected " + std::to_string(g.shaders.size()) + ")";
  if (!names.insert(pos[1]).second) return "duplicate name " + pos[1];
  if (vertex.empty() || fragment.empty()) return "vertex= and fragment= are required";
  Shader s;
  s.name = pos[1];
  // Each later step runs only while e is still empty, so the first failure is the one reported.
  std::string e = ReadText(dir / "shaders" / vertex, s.sources[kVertexWord]);
  if (e.empty()) e = ReadText(dir / "shaders" / fragment, s.sources[kFragmentWord]);
  if (e.empty() && !attributes.empty()) e = Split(attributes, ',', s.attributes);
  if (!e.empty()) return e;
  // The shader is added only once its texts are loaded. The table size therefore stays the index
  // expected on the next record.
  g.shaders.push_back(std::move(s));
  return "";
}

}  // namespace

bool ReadShaderSources(const std::string& dirName, Game& g, std::string& err) {
  fs::path dir(dirName);
  fs::path list = dir / "shaders.txt";
  // Clearing comes before the file is opened, so a folder without a list leaves no shaders from an
  // earlier read.
  g.shaders.clear();
  std::ifstream in(list);
  if (!in) return true;
  std::set<std::string> names;
  std::string text;
  for (int no = 1; std::getline(in, text); ++no) {
    auto hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    // Blank and comment-only lines are skipped but still counted in no, which keeps the reported
    // line numbers true to the file.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string e = ReadRecord(dir, text, g, names);
    if (!e.empty()) {
      err = list.string() + ":" + std::to_string(no) + ": " + e;
      return false;
    }
  }
  return true;
}

}  // namespace zbb
