// The level document: a new document and its sections, saving and loading it as one JSON line under
// "Level/", and the list of stored levels.
#include <string>

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::kMostCells;
using game::Script;
using game::Value;

namespace {

// The five sub-maps of a section, in the order they are added.
const char* const kSubMaps[] = {"TILES", "TILES_BG", "OBJECTS", "MODIFIERS", "MARKERS"};

// The settings of a section with their defaults, in the order they are added.
struct Setting {
  const char* key;
  double number;
  const char* text;  // null for a number
};
const Setting kSettings[] = {
    {"HEIGHT", 32, nullptr},    {"WIDTH", 250, nullptr},  {"MUSIC", 0, "Sick"},   {"BACKGROUND", 0, "Wall"},
    {"RAIN", 0, nullptr},       {"DARKNESS", 0, nullptr}, {"WATER_LEVEL", 0, nullptr}, {"WATER_COLOR", 0, "Red"},
};

// "Level/" + name + ".json"; empty when the name is no text or could leave the level folder. A name
// holds no separator, so ".." inside it names no other folder.
std::string LevelFile(const Value& name) {
  if (!name.isText()) return {};
  std::string n = name.text();
  if (n.empty() || n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return {};
  return "Level/" + n + ".json";
}

void Report(Code& c, const std::string& text) { c.call(F_show_debug_message, {text}); }

// A WIDTH or HEIGHT: a number of cells from 1 to kMostCells.
bool CellCount(const Value& v) { return v.isNumber() && v.real() >= 1 && v.real() <= kMostCells; }

// Why a sub-map cannot be used, or empty when it can: every entry names something by a text.
std::string SubMapFault(Code& c, const Value& map) {
  std::string fault;
  Walk(c, map, [&](const Value& key, const Value& value) {
    if (fault.empty() && !value.isText()) fault = "an entry \"" + key.text() + "\" that is no name";
  });
  return fault;
}

// Why a section cannot be used, or empty when it can: a map holding the settings with their kinds
// and the five sub-maps of names.
std::string SectionFault(Code& c, const Value& map) {
  if (!IsMap(c, map)) return "is not a map";
  for (const Setting& s : kSettings) {
    if (!MapHas(c, map, s.key)) return std::string("has no ") + s.key;
    Value v = Entry(c, map, s.key);
    if (s.text ? !v.isText() : !v.isNumber()) return std::string("has a ") + s.key + " of the wrong kind";
  }
  for (const char* key : {"WIDTH", "HEIGHT"})
    if (!CellCount(Entry(c, map, key)))
      return std::string("has a ") + key + " outside 1 to " + Value(kMostCells).text();
  for (const char* key : kSubMaps) {
    if (!MapHas(c, map, key) || !IsMap(c, Entry(c, map, key))) return std::string("has no map ") + key;
    std::string fault = SubMapFault(c, Entry(c, map, key));
    if (!fault.empty()) return std::string("has in ") + key + " " + fault;
  }
  return {};
}

// Why a decoded document cannot be used, or empty when it can: every entry a usable section, and a
// section "Main".
std::string DocumentFault(Code& c, const Value& root) {
  if (!IsMap(c, root)) return "it is not JSON";
  if (!MapHas(c, root, "Main")) return "it has no section \"Main\"";
  for (Value section = c.call(F_ds_map_find_first, {root}); section.isText();
       section = c.call(F_ds_map_find_next, {root, section})) {
    std::string fault = SectionFault(c, Entry(c, root, section));
    if (!fault.empty()) return "section \"" + section.text() + "\" " + fault;
  }
  return {};
}

}  // namespace

void zbl_Script_scr_level_new(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_level_new", self, other, result, argc, args);
  Value old = Script::global(V_leveldata);
  if (IsMap(s, old)) s.call(F_ds_map_destroy, {old});
  Script::setGlobal(V_leveldata, s.call(F_ds_map_create));
  s.script(zbl_Script_scr_level_add_section, {"Main"});
}

void zbl_Script_scr_level_add_section(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                      RValue** args) {
  Script s("zbl_Script_scr_level_add_section", self, other, result, argc, args);
  Value section = s.call(F_ds_map_create);
  for (const Setting& setting : kSettings)
    s.call(F_ds_map_add, {section, setting.key, setting.text ? Value(setting.text) : Value(setting.number)});
  for (const char* key : kSubMaps) s.call(F_ds_map_add_map, {section, key, s.call(F_ds_map_create)});
  s.call(F_ds_map_add_map, {Script::global(V_leveldata), s.arg(0), section});
}

// Returns whether the file was written and put in place; a failed write leaves the old file.
void zbl_Script_scr_level_save(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_level_save", self, other, result, argc, args);
  std::string file = LevelFile(s.arg(0));
  Value document = Script::global(V_leveldata);
  if (file.empty()) {
    Report(s, "Level \"" + s.arg(0).text() + "\" not saved: the name cannot be a file name");
    return;
  }
  if (!IsMap(s, document)) {
    Report(s, "Level \"" + s.arg(0).text() + "\" not saved: there is no level open");
    return;
  }
  Value handle = s.script(zbl_Script_FS_file_text_open_write, {file});
  if (!handle.isNumber() || handle.real() < 0) {
    Report(s, "Level \"" + s.arg(0).text() + "\" not saved: " + file + " cannot be written");
    return;
  }
  Value written = s.script(zbl_Script_FS_file_text_write_string, {handle, s.call(F_json_encode, {document})});
  Value closed = s.script(zbl_Script_FS_file_text_close, {handle});
  bool saved = written.isNumber() && written.real() > 0 && closed.isNumber() && closed.real() > 0;
  if (!saved) Report(s, "Level \"" + s.arg(0).text() + "\" not saved: writing " + file + " failed");
  s.ret(saved);
}

// Returns whether the level was loaded. A level that is missing or cannot be used is reported and
// leaves the open document as it was.
void zbl_Script_scr_level_load(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_level_load", self, other, result, argc, args);
  std::string file = LevelFile(s.arg(0));
  if (file.empty()) {
    Report(s, "Level \"" + s.arg(0).text() + "\" not loaded: the name cannot be a file name");
    return;
  }
  Value handle = s.script(zbl_Script_FS_file_text_open_read, {file});
  if (!handle.isNumber() || handle.real() < 0) {
    Report(s, "Level \"" + s.arg(0).text() + "\" not loaded: " + file + " cannot be opened");
    return;
  }
  Value line = s.script(zbl_Script_FS_file_text_read_string, {handle});
  s.script(zbl_Script_FS_file_text_close, {handle});
  Value decoded = line.isText() ? s.call(F_json_decode, {line}) : Value(-1);
  std::string fault = DocumentFault(s, decoded);
  if (!fault.empty()) {
    if (IsMap(s, decoded)) s.call(F_ds_map_destroy, {decoded});
    Report(s, "Level \"" + s.arg(0).text() + "\" not loaded: " + file + " " + fault);
    return;
  }
  Value old = Script::global(V_leveldata);
  if (IsMap(s, old)) s.call(F_ds_map_destroy, {old});
  Script::setGlobal(V_leveldata, decoded);
  s.ret(true);
}

// A new list of the stored levels' names, in the order the library finds them; the caller owns it.
void zbl_Script_scr_level_get_levels(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                     RValue** args) {
  Script s("zbl_Script_scr_level_get_levels", self, other, result, argc, args);
  Value list = s.call(F_ds_list_create);
  // A library that failed to bind answers -1, not text: the walk ends there too.
  for (Value name = s.script(zbl_Script_FS_file_find_first, {"Level/*.json"}); name.isText() && !name.text().empty();
       name = s.script(zbl_Script_FS_file_find_next))
    s.call(F_ds_list_add, {list, s.call(F_string_replace, {name, ".json", ""})});
  s.ret(list);
}
