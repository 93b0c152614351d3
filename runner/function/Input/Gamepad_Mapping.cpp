// Controller mappings: one line or a whole text parsed into the list, files, lookup by product GUID, listing.
#include "runner/function/Input/Gamepad_Mapping.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"

namespace {

// Parses controller mapping lines of the form guid,name,key:value,... into a singly linked list,
// finds the entry for a product GUID and writes the list back out in the same format. A single
// string, a whole text and a file all end up in GamepadMapping_AddFromString, which pushes at the
// head, so lookup and listing meet the newest mapping first. The list owns its nodes: pointers
// handed out are valid until GamepadMapping_Clear. The built-in text is only generated here and
// has to be passed to GamepadMapping_AddFromText before a lookup can find its rows.
CGamepadMapping* s_Head = nullptr;

// The position in this table is the index into CGamepadMapping::elements, for parsing and listing
// alike, so reordering it changes what every stored element means.
const char* const kElementNames[kGpMappingElements] = {
    "a",     "b",        "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide", "start", "leftstick", "rightstick", "dpup", "dpdown",
    "dpleft", "dpright", "leftx",     "lefty",      "rightx",       "righty",        "back"};

// Compares without regard to case. The unsigned char casts matter because std::tolower is
// undefined for negative values, which bytes above 127 can be as plain char.
bool SameText(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Decimal with an optional sign, stopping at the first other character; no digits give 0.
int32_t ReadInt(const char* s) {
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    // Clamping after each digit keeps the 64-bit value from overflowing however long the number
    // is; "-99999999999" ends as -2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return int32_t(negative ? -v : v);
}

// Any text other than these two names, "Windows" included, gives 0.
int32_t PlatformOf(const std::string& value) {
  if (SameText(value, "mac os x")) return 1;
  if (SameText(value, "linux")) return 6;
  return 0;
}

// The first letter picks the kind and is case-sensitive, unlike the keys: "b3" is button 3, while
// "B3" is only reported. A reported value leaves the element as it was.
void ParseValue(GamepadMappingElement& e, const std::string& value) {
  switch (value[0]) {
    case 'a':
      e.kind = 1;
      e.index = ReadInt(value.c_str() + 1);
      return;
    case 'b':
      e.kind = 2;
      e.index = ReadInt(value.c_str() + 1);
      return;
    case 'h':
      e.kind = 3;
      e.index = ReadInt(value.c_str() + 1);
      // Offset 3 skips the letter, a one-digit hat number and the dot: "h0.4" gives index 0 and
      // mask 4, and a bare "h0" gives mask 0.
      e.hatMask = value.size() > 3 ? ReadInt(value.c_str() + 3) : 0;
      return;
    default:
      ReleaseConsole("Unable to parse gamepad mapping value - %s", value.c_str());
  }
}

int32_t ElementPosition(const std::string& key) {
  for (int32_t i = 0; i < kGpMappingElements; ++i)
    if (SameText(key, kElementNames[i])) return i;
  return -1;
}

// One "key:value" field; false when it has no colon (which ends the walk).
bool ApplyField(CGamepadMapping& m, const std::string& field) {
  size_t colon = field.find(':');
  if (colon == std::string::npos) return false;
  std::string key = field.substr(0, colon), value = field.substr(colon + 1);
  if (SameText(key, "platform")) {
    m.platform = PlatformOf(value);
    return true;
  }
  // Tested after the platform branch, so "platform:" with nothing behind it still sets 0, while
  // "a:" leaves its element unmapped and the walk goes on.
  if (value.empty()) return true;
  int32_t position = ElementPosition(key);
  // Unknown keys are dropped silently and do not stop the line.
  if (position >= 0) ParseValue(m.elements[position], value);
  return true;
}

// The rows of the built-in text: the product word's bytes, the controller's name and its elements.
struct BuiltInRow {
  // Eight hexadecimal digits; null marks the row whose line MakeBuiltInText spells out itself.
  const char* product;
  const char* name;
  const char* elements;
};

// Each element set must end in a comma, because MakeBuiltInText appends the platform field
// directly behind it.
const char* const kFaceA = "a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,"
                           "leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,"
                           "righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,";
// Against kFaceA, the a/b and x/y buttons are exchanged, the two right stick axes too, and there
// is no guide button.
const char* const kFaceB = "a:b2,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,"
                           "leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,"
                           "righttrigger:b7,rightx:a3,righty:a2,start:b9,x:b3,y:b0,";
// Differs from kFaceA only in the triggers, which are axes 3 and 4 here, and in righty, which
// moves to axis 5.
const char* const kSony = "a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,"
                          "leftstick:b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,"
                          "righttrigger:a4,rightx:a2,righty:a5,start:b9,x:b0,y:b3,";
// The one set whose directional pad is made of buttons instead of hat masks.
const char* const kPs3 = "a:b14,b:b13,back:b0,dpdown:b6,dpleft:b7,dpright:b5,dpup:b4,guide:b16,leftshoulder:b10,"
                         "leftstick:b1,lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b11,rightstick:b2,"
                         "righttrigger:b9,rightx:a2,righty:a3,start:b3,x:b15,y:b12,";
const char* const kSnes = "a:b1,b:b0,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,"
                          "rightshoulder:b5,start:b7,x:b3,y:b2,";
// The same as kSnes but with a/b and x/y exchanged; neither set maps sticks or triggers.
const char* const kTwoAxis = "a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,"
                             "rightshoulder:b5,start:b7,x:b2,y:b3,";

// Rows are added in this order and pushed at the head, so of two rows with the same product word
// the later one would be found.
const BuiltInRow kRows[] = {
    {"6f0e1402", "Afterglow PS3 Controller", kPs3},
    {"6f0e1f01", "GameStop Gamepad", kFaceA},
    {nullptr, nullptr, nullptr},  // the quoted generic row
    {"0d0f5500", "HORIPAD 4", kSony},
    {"6d0419c2", "Logitech F710 Gamepad", kFaceA},
    {"4c056802", "PS3 Controller", kPs3},
    {"88880803", "PS3 Controller", kPs3},
    {"25098888", "PS3 DualShock", kFaceB},
    {"4c05c405", "Sony DualShock 4", kSony},
    {"4c05cc09", "Sony DualShock 4", kSony},
    {"4c05a00b", "Sony DualShock 4 Wireless Adaptor", kSony},
    {"6d0418c2", "Logitech RumblePad 2 USB", kFaceA},
    {"36280100", "OUYA Controller", kFaceA},
    {"4f0400b3", "Thrustmaster Firestorm Dual Power", kFaceB},
    {"00f00300", "RetroUSB RetroPad", kTwoAxis},
    {"00f0f100", "RetroUSB Super RetroPort", kTwoAxis},
    {"28040140", "GamePad Pro USB", kFaceB},
    {"ff113133", "SVEN X-PAD", kFaceB},
    {"4f0423b3", "Piranha xtreme", kFaceB},
    {"0d0f4900", "Multilaser JS071 USB", kFaceB},
    {"10080100", "PS2 USB", kFaceB},
    {"79000600", "G-Shark GS-GP702", kFaceB},
    {"ad1b0dfa", "NYKO AIRFLO", kFaceA},
    {"d6200601", "PowerA Pro Ex", kFaceA},
    {"a3060cff", "Saitek P2500", kFaceB},
    {"4f0415b3", "Thrustmaster Dual Analog 3.2", kFaceB},
    {"6f0e1e01", "Rock Candy Gamepad for PS3", kPs3},
    {"83056020", "iBuffalo USB 2-axis 8-button Gamepad", kSnes},
    {"10080300", "PS1 USB", kFaceB},
    {"49190204", "Ipega PG-9023", kFaceA},
    {"6f0e0b01", "Dual Trigger 3-in-1", kFaceA},
    {"0d0f4d00", "Hatsune Miku Sho Controller", kFaceB},
    {"79004318", "Mayflash GameCube Controller Adapter", kFaceB},
    {"79004418", "Mayflash WiiU Pro Game Controller Adapter (DInput)", kFaceB},
    {"d2040018", "Mayflash Wii Classic Controller", kFaceB},
    {"a30623f6", "Saitek P480 Rumble Pad", kFaceB},
    {"09283000", "8Bitdo SFC30 GamePad", kSnes},
    {"25090500", "USB Vibration Joystick (BM)", kFaceB},
    {"c82d0090", "8Bitdo NES30 PRO Wireless", kFaceA},
    {"c82d0190", "8Bitdo NES30 PRO USB", kFaceA},
    {"11111931", "Gembird JPD-DualForce", kFaceB},
    {"79001100", "EXEQ RF USB Gamepad 8206", kSnes},
    {"83051060", "Battalife Joystick", kFaceB},
    {"79000b18", "NEXT Classic USB Game Controller", kSnes},
    {"6d0417c2", "NGS Phantom", kFaceA},
};

std::string MakeBuiltInText() {
  std::string t = "# Windows - DINPUT\n";
  t += "8f0e1200000000000000504944564944,Acme,platform:Windows,x:b2,a:b0,b:b1,y:b3,back:b8,start:b9,dpleft:h0.8,"
       "dpdown:h0.4,dpright:h0.2,dpup:h0.1,leftshoulder:b4,lefttrigger:b5,rightshoulder:b6,righttrigger:b7,"
       "leftstick:b10,rightstick:b11,leftx:a0,lefty:a1,rightx:a3,righty:a2,\n";
  for (const BuiltInRow& r : kRows) {
    // The literal line equals kFaceA without the guide button.
    if (!r.product) {
      t += "6d0416c2000000000000504944564944,Generic DirectInput Controller,a:b1,b:b2,back:b8,dpdown:h0.4,"
           "dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,"
           "rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
           "platform:Windows,\n";
      continue;
    }
    // The eight product digits and the 24 fixed ones make up the 32 that GamepadMapping_Find
    // compares; a product word of another length would never match.
    t += std::string(r.product) + "000000000000504944564944," + r.name + "," + r.elements + "platform:Windows,\n";
  }
  return t;
}

void AppendElement(std::string& out, int32_t position, const GamepadMappingElement& e) {
  // Unmapped elements are left out of the listing; parsing the line again leaves them at kind 0.
  if (e.kind == 0) return;
  out += kElementNames[position];
  out += ':';
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  if (e.kind == 1) out += "a" + std::to_string(e.index);
  else if (e.kind == 2) out += "b" + std::to_string(e.index);
  else out += "h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
#pragma GCC diagnostic pop
  out += ',';
}

// A mapping that never had a platform field (-1) is listed as Windows too.
const char* PlatformName(int32_t platform) {
  if (platform == 1) return "Mac OS X";
  if (platform == 6) return "linux";
  return "Windows";
}

}  // namespace

CGamepadMapping* GamepadMapping_AddFromString(const char* line) {
  if (!line) return nullptr;
  std::string copy = line;
  size_t first = copy.find(',');
  if (first == std::string::npos) return nullptr;
  size_t second = copy.find(',', first + 1);
  // Both commas are checked before anything is allocated, so a refused line leaves the list
  // unchanged.
  if (second == std::string::npos) return nullptr;
  auto* m = new CGamepadMapping;
  m->guid = copy.substr(0, first);
  m->name = copy.substr(first + 1, second - first - 1);
  // No check for duplicates: an older mapping with the same guid and platform stays in the list,
  // but GamepadMapping_Find now stops at this one.
  m->next = s_Head;
  s_Head = m;
  size_t pos = second + 1;
  while (pos < copy.size()) {
    size_t end = copy.find(',', pos);
    // The last field needs no closing comma.
    if (end == std::string::npos) end = copy.size();
    // Fields read before the stop are kept: "g,n,a:b0,x,b:b1" maps a, stops at x and never reaches
    // b. An empty field between two commas stops the walk as well.
    if (!ApplyField(*m, copy.substr(pos, end - pos))) break;
    pos = end + 1;
  }
  return m;
}

int32_t GamepadMapping_AddFromText(const char* text, size_t length) {
  if (!text) return 0;
  // A terminated copy: no line is read past the length, the last one ends at the end of the text.
  std::string copy(text, length);
  int32_t count = 0;
  size_t pos = 0;
  while (pos < length) {
    size_t end = copy.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = length;
    // A run of line breaks counts as one, so CR LF endings and blank lines between mappings
    // produce no empty lines.
    size_t next = copy.find_first_not_of("\r\n", end);
    if (next == std::string::npos) next = length;
    std::string line(copy.c_str() + pos);  // a zero inside the text also ends the line
    // The copy above runs to the next zero byte, usually across the following lines, and is cut
    // back to this line here.
    if (line.size() > end - pos) line.resize(end - pos);
    pos = next;
    if (!line.empty() && line[0] == '#') continue;
    // Fails only for want of two commas, so a line with unreadable values still counts as added.
    if (GamepadMapping_AddFromString(line.c_str())) ++count;
    else ReleaseConsole("Unable to parse mapping string - %s\n", line.c_str());
  }
  return count;
}

int32_t GamepadMapping_AddFromFile(const char* name) {
  if (!name) return 0;
  std::vector<uint8_t> bytes;
  bool read = false;
  // A file in the save area hides the bundled one of the same name; if it exists but cannot be
  // read, the bundle is not tried.
  if (LoadSave_SaveFileExists(name)) read = LoadSave_ReadSaveFile(name, bytes);
  else if (LoadSave_BundleFileExists(name)) read = LoadSave_ReadBundleFile(name, bytes);
  if (!read) return 0;
  // The bytes have no terminator, so the size goes along. An empty file gives 0, even if its data
  // pointer is null.
  return GamepadMapping_AddFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int32_t GamepadMapping_PlatformCode() {
  // The runner reports itself to the game as the Windows system (os_type 0).
  return 0;
}

CGamepadMapping* GamepadMapping_Find(const uint8_t productGuid[16]) {
  char digits[33];
  // Bytes are printed in memory order, so 0x6d, 0x04 start the text with "6d04". Each call's
  // terminating zero is overwritten by the next, and the last one fills digits[32].
  for (int i = 0; i < 16; ++i) std::snprintf(digits + 2 * i, 3, "%02x", productGuid[i]);
  int32_t platform = GamepadMapping_PlatformCode();
  // A mapping without a platform field keeps -1 and is therefore never returned.
  for (CGamepadMapping* m = s_Head; m; m = m->next)
    if (m->platform == platform && SameText(m->guid, digits)) return m;
  return nullptr;
}

CGamepadMapping* GamepadMapping_Head() { return s_Head; }

std::string GamepadMapping_List() {
  std::string out;
  // The result can be passed to GamepadMapping_AddFromText, but since that pushes each line at the
  // head, the order comes out reversed.
  for (const CGamepadMapping* m = s_Head; m; m = m->next) {
    out += m->guid + "," + m->name + ",";
    out += std::string("platform:") + PlatformName(m->platform) + ",";
    for (int32_t i = 0; i < kGpMappingElements; ++i) AppendElement(out, i, m->elements[i]);
    out += '\n';
  }
  return out;
}

void GamepadMapping_Clear() {
  while (s_Head) {
    // Read before the delete, as the node's memory is gone afterwards.
    CGamepadMapping* next = s_Head->next;
    delete s_Head;
    s_Head = next;
  }
}

const char* GamepadMapping_BuiltInText() {
  // Built on the first call and kept for the rest of the program, so the returned pointer stays
  // valid.
  static const std::string text = MakeBuiltInText();
  return text.c_str();
}
