// Ini text: sections in square brackets holding key=value lines (options.ini and the ini built-ins).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IniKey {
  std::string key;
  std::string value;
};

struct IniSection {
  std::string name;
  std::vector<IniKey> keys;  // file order; lookups and output go newest first
};

class IniFile {
 public:
  IniFile() = default;
  // Reads `name` from the save area when a copy is there, else from the bundle.
  IniFile(const std::string& name, bool load);

  bool OpenFromString(const std::string& text);
  const IniSection* FindSection(const std::string& section) const;
  const IniKey* FindKey(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t ReadInt(const std::string& section, const std::string& key, int32_t def) const;
  // False for a missing name, and for a name or value that could not be read back as
  // written (a section name with ']'; a key name with '=' or with a blank, '#' or ';'
  // at either end or '[' at its start; a value with a double quote, CR or LF), which is reported.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& section, const std::string& key);
  bool DeleteSection(const std::string& section);
  // Builds the file text; writes it to the save area when changed and named.
  std::string Flush();

  bool HasName() const { return hasName_; }
  const std::string& Name() const { return name_; }
  bool Changed() const { return changed_; }
  int Lines() const { return line_; }
  const std::vector<IniSection>& Sections() const { return sections_; }

 private:
  bool Load();
  bool ReadByName();
  void SkipBlanks();
  bool ReadSection(std::string& name);
  bool ReadKey(IniKey& key);
  IniSection* FindSectionMutable(const std::string& section);

  std::string name_;
  bool hasName_ = false;
  std::vector<IniSection> sections_;  // file order; lookups and output go newest first
  std::string text_;
  bool hasText_ = false;
  size_t pos_ = 0;
  int line_ = 0;
  bool changed_ = false;
};
