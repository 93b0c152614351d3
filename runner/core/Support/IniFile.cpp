// Ini file reader and writer.
#include "runner/core/Support/IniFile.h"

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"

#include <cstdlib>

namespace {
// Parses ini text into a list of sections, answers lookups, applies edits and turns the list back
// into text. Load drives one cursor, pos_, over text_: ReadSection finds a header, ReadKey takes
// the keys after it, and both first call SkipBlanks, which also counts lines. Lookups run from the
// back, so the last of several equal names wins, and edits act on that same entry. Edits stay in
// memory until Flush writes them to the save area under the file's name.
bool IsSkip(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';'; }

// A section header runs to the first ']'.
bool SectionNameReadsBack(const std::string& name) { return name.find(']') == std::string::npos; }

// A key line starts after the blanks and comments, is cut at the first '=' and loses the
// blanks before it; a '[' at its start begins a section.
bool KeyNameReadsBack(const std::string& key) {
  // The key must not be empty, as front() and back() need a character; WriteString turns empty
  // names away before calling this.
  return !IsSkip(key.front()) && key.front() != '[' && !IsSkip(key.back()) && key.find('=') == std::string::npos;
}
}  // namespace

IniFile::IniFile(const std::string& name, bool load) : name_(name), hasName_(true) {
  // With `load` the file is read here; otherwise the parse reads it by name. Both end parsed.
  if (load) ReadByName();
  Load();
}

bool IniFile::ReadByName() {
  std::vector<uint8_t> data;
  // A copy in the save area hides the bundled file of the same name completely; the two are not
  // merged.
  bool ok = LoadSave_SaveFileExists(name_) ? LoadSave_ReadSaveFile(name_, data) : LoadSave_ReadBundleFile(name_, data);
  if (!ok) return false;
  text_.assign(data.begin(), data.end());
  hasText_ = true;
  return true;
}

bool IniFile::OpenFromString(const std::string& text) {
  text_ = text;
  hasText_ = true;
  // Load adds to sections_ without clearing it, so sections from an earlier text remain and the
  // new ones win lookups.
  return Load();
}

void IniFile::SkipBlanks() {
  while (pos_ < text_.size() && IsSkip(text_[pos_])) {
    char c = text_[pos_];
    if (c == '#' || c == ';') {
      while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
      // CR and LF are taken together, so a comment line ending in CRLF counts as one line.
      if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
    } else {
      if (c == '\n') ++line_;
      ++pos_;
    }
  }
}

bool IniFile::ReadSection(std::string& name) {
  SkipBlanks();
  // Text that belongs to no section is passed over up to the next '['.
  if (pos_ < text_.size() && text_[pos_] != '[') {
    size_t b = text_.find('[', pos_);
    pos_ = b == std::string::npos ? text_.size() : b;
  }
  if (pos_ >= text_.size()) return false;
  size_t close = text_.find(']', pos_ + 1);
  // A header without its ']' ends the parse, since moving to the end of the text stops the loop in
  // Load.
  if (close == std::string::npos) {
    pos_ = text_.size();
    return false;
  }
  name = text_.substr(pos_ + 1, close - pos_ - 1);
  pos_ = close + 1;
  return true;
}

bool IniFile::ReadKey(IniKey& key) {
  SkipBlanks();
  // Stopping in front of '[' leaves the cursor where Load expects it for the next ReadSection.
  if (pos_ >= text_.size() || text_[pos_] == '[') return false;
  size_t eq = text_.find('=', pos_);
  if (eq == std::string::npos) {
    pos_ = text_.size();
    return false;
  }
  size_t end = eq;
  while (end > pos_ && IsSkip(text_[end - 1])) --end;
  key.key = text_.substr(pos_, end - pos_);
  pos_ = eq + 1;
  int lineBefore = line_;
  SkipBlanks();
  // A changed line count means nothing but blanks or a comment followed the '='. The key is then
  // not stored, and the cursor already stands on the next line's content.
  if (line_ != lineBefore) return false;
  key.value.clear();
  if (pos_ >= text_.size()) {
    return true;
  }
  char q = text_[pos_];
  // A quoted value may hold '#', ';' and outer blanks. It ends at the same quote character or at
  // the line end, and the rest of the line after a closing quote is ignored.
  if (q == '"' || q == '\'') {
    ++pos_;
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != q && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    key.value = text_.substr(start, pos_ - start);
    if (pos_ < text_.size() && text_[pos_] == q) {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    }
    return true;
  }
  size_t start = pos_;
  // An unquoted value is cut at a comment sign: a=1 ;x gives "1" once the blank before the ';' is
  // trimmed.
  while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n' && text_[pos_] != '#' &&
         text_[pos_] != ';')
    ++pos_;
  size_t vend = pos_;
  while (vend > start && (text_[vend - 1] == ' ' || text_[vend - 1] == '\t')) --vend;
  key.value = text_.substr(start, vend - start);
  return true;
}

bool IniFile::Load() {
  // Text already held is used first; otherwise the file is read by name. Without either there is
  // nothing to parse.
  if (!hasText_ && !(hasName_ && ReadByName())) return false;
  pos_ = 0;
  line_ = 0;
  // compare shortens its range to the text's size, so a text under three bytes simply does not
  // match.
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
  std::string name;
  if (ReadSection(name)) {
    sections_.push_back(IniSection{name, {}});
    // The section pushed above makes back() valid here. Each pass consumes a key, opens a section
    // or moves the cursor on, which ends the loop.
    while (pos_ < text_.size()) {
      IniKey k;
      if (ReadKey(k)) {
        sections_.back().keys.push_back(std::move(k));
      } else if (pos_ < text_.size() && text_[pos_] == '[') {
        if (ReadSection(name)) sections_.push_back(IniSection{name, {}});
      }
    }
  }
  text_.clear();
  text_.shrink_to_fit();
  hasText_ = false;
  return true;
}

IniSection* IniFile::FindSectionMutable(const std::string& section) {
  for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
    if (it->name == section) return &*it;
  return nullptr;
}

const IniSection* IniFile::FindSection(const std::string& section) const {
  return const_cast<IniFile*>(this)->FindSectionMutable(section);
}

const IniKey* IniFile::FindKey(const std::string& section, const std::string& key) const {
  const IniSection* s = FindSection(section);
  if (!s) return nullptr;
  for (auto it = s->keys.rbegin(); it != s->keys.rend(); ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const IniKey* k = FindKey(section, key);
  return k ? k->value : def;
}

int32_t IniFile::ReadInt(const std::string& section, const std::string& key, int32_t def) const {
  const IniKey* k = FindKey(section, key);
  // Decimal as the C library reads it: leading blanks, a sign, digits up to the first other character.
  return k ? int32_t(std::strtol(k->value.c_str(), nullptr, 10)) : def;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (section == "SYSTEM_COMMAND") {
    // Marking the file changed first makes the Flush below write it, provided it has a name.
    changed_ = true;
    if (key == "INI_FILE_FLUSH" && value == "NOW") Flush();
    return true;
  }
  if (section.empty() || key.empty()) {
    changed_ = true;
    return false;
  }
  if (!SectionNameReadsBack(section)) {
    ErrorConsole("Ini file: the section name '%s' holds ']' and cannot be written\n", section.c_str());
    return false;
  }
  if (!KeyNameReadsBack(key)) {
    ErrorConsole("Ini file: the key name '%s' in section '%s' holds '=', begins with a blank, '#', ';' or '[', "
                 "or ends with a blank, '#' or ';', and cannot be written\n", key.c_str(), section.c_str());
    return false;
  }
  // Flush puts values in double quotes on one line, so these characters would end the value early
  // when it is read again.
  if (value.find_first_of("\"\r\n") != std::string::npos) {
    ErrorConsole("Ini file: the value of key '%s' in section '%s' holds a double quote or a line break and "
                 "cannot be written\n", key.c_str(), section.c_str());
    return false;
  }
  changed_ = true;
  IniKey* k = const_cast<IniKey*>(FindKey(section, key));
  if (!k) {
    IniSection* s = FindSectionMutable(section);
    if (!s) {
      sections_.push_back(IniSection{section, {}});
      // The pointer is taken after push_back, because growing the vector can move its elements.
      s = &sections_.back();
    }
    s->keys.push_back(IniKey{key, std::string()});
    k = &s->keys.back();
  }
  k->value = value;
  return true;
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
  changed_ = true;
  IniSection* s = FindSectionMutable(section);
  if (!s) return false;
  for (auto it = s->keys.rbegin(); it != s->keys.rend(); ++it) {
    if (it->key == key) {
      // A reverse iterator's base() points one element further on, so the next iterator's base()
      // is the match itself. For the last of three keys that is index 2, not the end.
      s->keys.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

bool IniFile::DeleteSection(const std::string& section) {
  changed_ = true;
  for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
    if (it->name == section) {
      sections_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

std::string IniFile::Flush() {
  std::string out;
  for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
    out += "[" + s->name + "]\r\n";
    // Quoting keeps an empty value alive: key="" reads back as empty, while a bare key= followed
    // by a line break would be dropped.
    for (auto k = s->keys.rbegin(); k != s->keys.rend(); ++k) out += k->key + "=\"" + k->value + "\"\r\n";
  }
  // The text is returned in every case; the write needs both a change and a name.
  if (changed_ && hasName_) {
    LoadSave_WriteSaveFile(name_, out.data(), out.size());
    changed_ = false;
  }
  return out;
}
