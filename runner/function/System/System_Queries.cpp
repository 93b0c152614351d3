// System, device and locale queries: timer, configuration, the information map, language and region,
// DPI, the GUI layer's size and pointer mapping, the application surface, hashes and the player functions.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "platform/sys/MachineId.h"
#include "platform/sys/SystemInfo.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/Timer.h"
#include "runner/core/Support/Checksum.h"
#include "runner/core/Support/Encoding.h"
#include "runner/core/Support/Text.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/function/General/Function_General.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/Machine_Hash.h"
#include "runner/function/System/System_Internal.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

// Accessor for the shared service table. Its entries are function pointers that may be unset, so
// the code below tests an entry before calling it and falls back to a fixed answer.
FunctionServices& S() { return g_FunctionServices; }
// The window part of the graphics services, under the same rule: test the entry, then call it.
GRWindowServices& W() { return g_GRServices.window; }

// Marks a GUI offset that the script did not supply. The value is a power of two, exact in float
// as well as double, so storing it in either type does not change it.
constexpr double kNotGiven = 2147483648.0;

// The language codes a user's locale can give, and the locale names that differ from them.
const char* const kLanguages[] = {
    "af",  "sq",  "gsw", "am",  "ar",  "hy",  "as",  "az",  "ba",  "eu",  "be",  "bn",  "br",  "bg",  "ku",
    "chr", "ca",  "zh",  "co",  "hr",  "cs",  "da",  "prs", "dv",  "nl",  "en",  "et",  "fo",  "fil", "fi",
    "fr",  "fy",  "gl",  "ka",  "de",  "el",  "kl",  "gu",  "ha",  "haw", "he",  "hi",  "hu",  "is",  "ig",
    "id",  "iu",  "ga",  "xh",  "zu",  "it",  "ja",  "kn",  "kk",  "kh",  "qut", "rw",  "kok", "ko",  "ky",
    "lo",  "lv",  "lt",  "dsb", "lb",  "mk",  "ms",  "ml",  "mt",  "mi",  "arn", "mr",  "moh", "mn",  "ne",
    "no",  "oc",  "or",  "ps",  "pl",  "pt",  "ff",  "pa",  "quz", "ro",  "rm",  "ru",  "sah", "smn", "sa",
    "nso", "tn",  "si",  "sk",  "sl",  "es",  "sw",  "sv",  "syr", "tg",  "tzm", "ta",  "tt",  "te",  "th",
    "bo",  "ti",  "tr",  "tk",  "uk",  "ur",  "ug",  "uz",  "vi",  "cy",  "wo",  "ii",  "yo"};
const char* const kAliases[][2] = {{"km", "kh"}, {"hsb", "dsb"}, {"nb", "no"}, {"nn", "no"}, {"tl", "fil"},
                                   {"iw", "he"}, {"in", "id"}};

// The user's locale name from the environment, the way the C library chooses it for messages.
std::string LocaleName() {
  // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset, so the search goes on to the next one.
    if (v && *v) return v;
  }
  return "";
}


}  // namespace

// Cuts the locale name at its first separator, lowers it, applies the aliases and then accepts
// only a listed code. "en_US.UTF-8" gives "en", and "nb_NO" becomes "nb" and then "no". The plain
// "C" locale becomes "c", which is not listed, so it gives "--".
std::string OS_GetLanguage(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    // Territory, encoding and modifier all follow one of these separators, so the language is
    // whatever stands before the first of them.
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code += char(std::tolower(uint8_t(c)));
  }
  // Aliases are resolved before the lookup, because names such as "nb" are not in kLanguages and
  // would otherwise end as "--".
  for (const auto& alias : kAliases)
    if (code == alias[0]) code = alias[1];
  for (const char* known : kLanguages)
    if (code == known) return code;
  return "--";
}

// Takes the letters after the first underscore, in upper case: "pt_br.UTF-8" gives "BR". Without
// an underscore the region is empty.
std::string OS_GetRegion(const std::string& locale) {
  size_t start = locale.find('_');
  if (start == std::string::npos) return "";
  std::string region;
  // Stopping at the first character that is not a letter drops the encoding and modifier without
  // searching for them.
  for (size_t i = start + 1; i < locale.size() && std::isalpha(uint8_t(locale[i])); ++i)
    region += char(std::toupper(uint8_t(locale[i])));
  return region;
}

// The kernel's version in the shape of the Windows number: major * 65536 + minor; -1 when unknown.
int32_t OS_GetVersion() { return zb::sys::KernelVersion(); }

namespace zbsys {

// Stores the version once in the built-in state, so a later read of that field does not query the
// kernel again.
void SetOsVersion() { g_BuiltinState.osVersion = OS_GetVersion(); }

namespace {

// ---------------------------------------------------------------- system queries

ZB_BUILTIN(F_Zero) { SetReal(r, 0); }
// Fixed answers like this one are bound to script names in the tables further down. F_Zero serves
// several names, so changing its value changes all of them.
ZB_BUILTIN(F_One) { SetReal(r, 1); }
ZB_BUILTIN(F_MinusOne) { SetReal(r, -1); }
// A double holds whole numbers exactly up to 2^53, which in microseconds is about 285 years, so
// the conversion loses nothing in practice.
ZB_BUILTIN(F_GetTimer) { SetReal(r, double(TimeNowMicros())); }
ZB_BUILTIN(F_GetConfig) { SetText(r, g_Header.configName.c_str()); }
// The temporary string lives until the end of the statement, so the pointer is valid during the
// SetText call but not after it.
ZB_BUILTIN(F_Language) { SetText(r, OS_GetLanguage(LocaleName()).c_str()); }
ZB_BUILTIN(F_Region) { SetText(r, OS_GetRegion(LocaleName()).c_str()); }

// The adapter keys, then "udid": the machine's hash (never its identifier), "NOT SUPPORTED" when the identifier
// cannot be read.
ZB_BUILTIN(F_OsGetInfo) {
  // The script receives this map's id as the result, and nothing here destroys the map.
  int32_t map = DsMap_Create();
  // Without an adapter service the list is empty: the map then has no video keys but still gets
  // "udid".
  std::vector<DisplayAdapter> adapters = S().displayAdapters ? S().displayAdapters() : std::vector<DisplayAdapter>{};
  char key[256], value[256];
  for (size_t n = 0; n < adapters.size(); ++n) {
    std::snprintf(key, sizeof key, "video_adapter_%d_name", int(n));
    DsMap_AddString(map, key, adapters[n].description.c_str());
    std::snprintf(key, sizeof key, "video_adapter_%d_device_name", int(n));
    // Keys count adapters from 0 but display names count from 1, so video_adapter_0_device_name
    // holds \\.\DISPLAY1.
    std::snprintf(value, sizeof value, "\\\\.\\DISPLAY%d", int(n) + 1);
    DsMap_AddString(map, key, value);
    std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", int(n));
    DsMap_AddReal(map, key, 0);
    std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", int(n));
    DsMap_AddReal(map, key, 0);
    std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", int(n));
    DsMap_AddString(map, key, "{00000000-0000-0000-0000-000000000000}");
  }
  DsMap_AddString(map, "udid", Platform_HasMachineId() ? Machine_UsageHash().c_str() : "NOT SUPPORTED");
  SetReal(r, map);
}

// The flag passed to displayDpi picks the axis, false here and true in F_DpiY. Without the service
// both answer 96.
ZB_BUILTIN(F_DpiX) { SetReal(r, S().displayDpi ? S().displayDpi(false) : 96.0f); }
ZB_BUILTIN(F_DpiY) { SetReal(r, S().displayDpi ? S().displayDpi(true) : 96.0f); }

// A negative width means no size is set, and the window's client width is reported instead.
// F_SetGuiMaximise relies on this by storing -1.
ZB_BUILTIN(F_GuiWidth) {
  if (g_Gui.width >= 0) SetReal(r, g_Gui.width);
  else SetReal(r, W().clientWidth ? W().clientWidth() : 0);
}
ZB_BUILTIN(F_GuiHeight) {
  if (g_Gui.height >= 0) SetReal(r, g_Gui.height);
  else SetReal(r, W().clientHeight ? W().clientHeight() : 0);
}

// Sets a fixed GUI size and resets offsets, scales and the maximise flag, so nothing from an
// earlier F_SetGuiMaximise call carries over.
ZB_BUILTIN(F_SetGuiSize) {
  int32_t w = Arg_GetInt32(args, 0), h = Arg_GetInt32(args, 1);
  g_Gui.width = float(w);
  g_Gui.height = float(h);
  g_Gui.xoffset = g_Gui.yoffset = kNotGiven;
  g_Gui.xscale = g_Gui.yscale = 1;
  g_Gui.maximise = false;
  // During the GUI pass the view is set again at once so that the rest of the pass uses the new
  // values. Outside it only the state changes here.
  if (g_GUIPassRunning) GR_GUI_SetView();
  SetReal(r, 0);
}

// Defaults are stored first, then overwritten from the left by the arguments present. With two
// arguments (2, 2) both scales become 2 and both offsets stay kNotGiven.
ZB_BUILTIN(F_SetGuiMaximise) {
  g_Gui.xoffset = g_Gui.yoffset = kNotGiven;
  g_Gui.xscale = g_Gui.yscale = 1;
  g_Gui.maximise = true;
  g_Gui.width = g_Gui.height = -1;
  if (argc > 0) g_Gui.xscale = Arg_GetFloat(args, 0);
  if (argc > 1) g_Gui.yscale = Arg_GetFloat(args, 1);
  if (argc > 2) g_Gui.xoffset = Arg_GetFloat(args, 2);
  if (argc > 3) g_Gui.yoffset = Arg_GetFloat(args, 3);
  if (g_GUIPassRunning) GR_GUI_SetView();
}

// ---------------------------------------------------------------- pointer to GUI

// Window position of a device through the window-to-GUI transform; devices above 9 set nothing.
void MouseToGui(RValue& r, RValue* args, bool vertical) {
  uint32_t device = Arg_GetUInt32(args, 0);
  if (device > 9) return;
  // Both coordinates are read even though one axis is returned, because the transform may mix x
  // and y.
  float x = S().deviceMouse ? float(S().deviceMouse(int32_t(device), 2)) : 0.0f;
  float y = S().deviceMouse ? float(S().deviceMouse(int32_t(device), 3)) : 0.0f;
  // The translation sits in elements 12 and 13. With m[0] = 0.5, m[4] = 0 and m[12] = -10, an x of
  // 101 gives 50.5 - 10 = 40.5, which is floored to 40.
  const float* m = g_Gui.inverse;
  double sum = vertical ? double(m[1]) * x + double(m[5]) * y + double(m[13])
                        : double(m[0]) * x + double(m[4]) * y + double(m[12]);
  SetReal(r, Math_FloorF(float(sum)));
}
ZB_BUILTIN(F_MouseXToGui) { MouseToGui(r, args, false); }
ZB_BUILTIN(F_MouseYToGui) { MouseToGui(r, args, true); }

// ---------------------------------------------------------------- focus and hashes

ZB_BUILTIN(F_HasFocus) { SetReal(r, W().hasFocus && W().hasFocus() ? 1 : 0); }

ZB_BUILTIN(F_Base64Encode) {
  const char* text = Arg_GetText(args, 0);
  uint32_t n = uint32_t(std::strlen(text));
  // Every started group of three bytes becomes four characters: 5 bytes give 4 * (7 / 3) = 8. The
  // sum is done in 64 bits so that it cannot wrap for a large n.
  uint64_t length = 4 * ((uint64_t(n) + 2) / 3);
  // The length is checked before the buffer is allocated, and a text that does not fit yields an
  // empty result.
  if (!RefString_Fits(length, "base64_encode")) {
    SetText(r, "");
    return;
  }
  // The buffer is zero-filled and one byte longer than the encoded text, so the text ends at a
  // zero byte.
  std::string out(size_t(length) + 1, '\0');
  Base64Encode(reinterpret_cast<const uint8_t*>(text), n, out.data());
  SetText(r, out.c_str());
}

ZB_BUILTIN(F_Base64Decode) {
  const char* text = Arg_GetText(args, 0);
  // Four characters decode to at most three bytes. For 8 characters this gives 24 / 4 + 4 = 10
  // bytes for at most 6 decoded ones, and the zeros left over end the text.
  uint32_t size = uint32_t(3 * std::strlen(text) / 4 + 4);
  std::vector<uint8_t> out(size, 0);
  Base64Decode(text, size, out.data(), true);
  SetText(r, reinterpret_cast<const char*>(out.data()));
}

std::string Md5Hex(const std::vector<uint8_t>& bytes) { return MD5_Hex(bytes.data(), uint32_t(bytes.size())); }

std::string Sha1Hex(const std::vector<uint8_t>& bytes) {
  SHA1Context ctx;
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, bytes.data(), uint32_t(bytes.size()));
  SHA1_Result(&ctx);
  char hex[41];
  // Each word prints 8 digits and a terminator that the next word overwrites. The last one starts
  // at 32 and ends with its terminator at 40, the final byte of hex.
  for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08x", ctx.state[i]);
  return hex;
}

// The bytes of the text without its terminator, so a digest covers the characters alone.
std::vector<uint8_t> Utf8Bytes(RValue* args) {
  const char* text = Arg_GetText(args, 0);
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Each character as one little-endian 16-bit unit, no terminator.
std::vector<uint8_t> Utf16Bytes(RValue* args) {
  const char* cursor = Arg_GetText(args, 0);
  std::vector<uint8_t> out;
  while (*cursor) {
    uint32_t ch = UTF8_GetChar(&cursor);
    if (ch == 0) break;
    // Low byte first: "A" gives 41 00 and the euro sign, U+20AC, gives AC 20.
    out.push_back(uint8_t(ch));
    out.push_back(uint8_t(ch >> 8));
  }
  return out;
}

// A file of the save area, else of the bundle; false when it is in neither.
bool FileBytes(RValue* args, std::vector<uint8_t>& out) {
  // The save area is asked first, so a saved file hides a bundled one of the same name.
  std::string name = Arg_GetText(args, 0);
  // A read that fails part way digests what was read.
  if (InSaveArea(name)) LoadSave_ReadSaveFile(name, out);
  else if (LoadSave_BundleFileExists(name)) LoadSave_ReadBundleFile(name, out);
  else return false;
  return true;
}

// The UTF-8 and Unicode variants digest different bytes for the same text: U+00E9 is C3 A9 in one
// and E9 00 in the other, so their results are not interchangeable.
ZB_BUILTIN(F_Md5Utf8) { SetText(r, Md5Hex(Utf8Bytes(args)).c_str()); }
ZB_BUILTIN(F_Md5Unicode) { SetText(r, Md5Hex(Utf16Bytes(args)).c_str()); }
ZB_BUILTIN(F_Sha1Utf8) { SetText(r, Sha1Hex(Utf8Bytes(args)).c_str()); }
ZB_BUILTIN(F_Sha1Unicode) { SetText(r, Sha1Hex(Utf16Bytes(args)).c_str()); }
ZB_BUILTIN(F_Md5File) {
  std::vector<uint8_t> bytes;
  // FileBytes runs as the condition, so bytes is filled before it is hashed. A file in neither
  // place gives empty text, while an existing empty file gives the digest of no bytes.
  SetText(r, FileBytes(args, bytes) ? Md5Hex(bytes).c_str() : "");
}
ZB_BUILTIN(F_Sha1File) {
  std::vector<uint8_t> bytes;
  SetText(r, FileBytes(args, bytes) ? Sha1Hex(bytes).c_str() : "");
}

// ---------------------------------------------------------------- application surface and player

ZB_BUILTIN(F_SurfaceDrawEnable) { g_AppSurface.drawAutomatically = Arg_GetReal(args, 0) > 0.5; }
ZB_BUILTIN(F_SurfaceEnable) {
  bool on = Arg_GetReal(args, 0) > 0.5;
  // The current surface size is recorded before the flag changes, so disabling the surface keeps
  // its last size in requestedW and requestedH. If it was already disabled, the recorded size is
  // left alone.
  if (g_AppSurface.enabled) {
    g_AppSurface.requestedW = g_ApplicationSurfaceWidth;
    g_AppSurface.requestedH = g_ApplicationSurfaceHeight;
  }
  g_AppSurface.enabled = on;
}
ZB_BUILTIN(F_SurfaceIsEnabled) { SetReal(r, g_AppSurface.enabled ? 1 : 0); }

ZB_BUILTIN(F_GetPosition) {
  // The zeros remain when there is no displayRect service, so the script still gets an array of
  // four numbers.
  int left = 0, top = 0, right = 0, bottom = 0;
  if (W().displayRect) W().displayRect(left, top, right, bottom);
  // The result is cleared before its fields are overwritten by hand, and it is marked as an array
  // before values are stored through it.
  RValue_Clear(&r);
  r.int64Value = 0;
  r.flags = 0;
  r.kind = VALUE_ARRAY;
  r.arr = RefArray_New(&r);
  const double corners[] = {double(left), double(top), double(right), double(bottom)};
  // Writing index 3 first brings the array to its full length, so the later writes fall inside it.
  // The script reads left, top, right, bottom at 0 to 3.
  for (int32_t i = 3; i >= 0; --i) {
    RValue v = RValue_Real(corners[i]);
    RefArray_SetValue(&r, &v, i);
  }
}

ZB_BUILTIN(F_PlayerLaunchArgs) { SetText(r, S().launchArgs ? S().launchArgs().c_str() : ""); }
ZB_BUILTIN(F_PlayerRestarted) { SetReal(r, S().restarted && S().restarted() ? 1 : 0); }
ZB_BUILTIN(F_PlayerRun) {
  // Both texts are copied into local strings, so the pointers given to runGame stay valid for the
  // whole call.
  std::string game = Arg_GetText(args, 0);
  std::string folder = Arg_GetText(args, 1);
  if (S().runGame) S().runGame(game.c_str(), folder.c_str());
}

}  // namespace

// Binds script names to the functions above. Names in pairs, such as the two spellings of
// maximise, share one function, so they cannot drift apart.
void RegisterSystemQueries() {
  const Builtin table[] = {
      {"get_timer", F_GetTimer, 0},
      {"Tamsil_GetTimer", F_GetTimer, 0},
      {"Tamsil_GetPlatform", F_Zero, 0},
      {"Tamsil_GetCPUDetails", F_Zero, 0},
      {"Tamsil_GetDevice", F_MinusOne, 0},
      {"os_get_config", F_GetConfig, 0},
      {"Tamsil_GetConfig", F_GetConfig, 0},
      {"os_get_info", F_OsGetInfo, 0},
      {"os_get_language", F_Language, 0},
      {"os_get_region", F_Region, 0},
      {"os_request_permission", F_Zero, 1},
      {"os_check_permission", F_Zero, 1},
      {"code_is_compiled", F_One, 0},
      {"display_get_dpi_x", F_DpiX, 0},
      {"display_get_dpi_y", F_DpiY, 0},
      {"display_get_gui_width", F_GuiWidth, 0},
      {"display_get_gui_height", F_GuiHeight, 0},
      {"display_set_gui_size", F_SetGuiSize, 2},
      {"display_set_gui_maximise", F_SetGuiMaximise, 2},
      {"display_set_gui_maximize", F_SetGuiMaximise, 2},
  };
  AddAll(table, 0);
}

void RegisterDeviceQueries() {
  const Builtin table[] = {
      {"device_mouse_x_to_gui", F_MouseXToGui, 1},
      {"device_mouse_y_to_gui", F_MouseYToGui, 1},
  };
  AddAll(table, 0);
}

void RegisterFocusAndHashes() {
  const Builtin table[] = {
      {"window_has_focus", F_HasFocus, 0},     {"base64_encode", F_Base64Encode, 1},
      {"base64_decode", F_Base64Decode, 1},    {"md5_string_unicode", F_Md5Unicode, 1},
      {"md5_string_utf8", F_Md5Utf8, 1},       {"md5_file", F_Md5File, 1},
      {"sha1_string_unicode", F_Sha1Unicode, 1}, {"sha1_string_utf8", F_Sha1Utf8, 1},
      {"sha1_file", F_Sha1File, 1},
  };
  AddAll(table, 0);
}

// Two tables are needed because AddAll applies one flag to a whole table: the surface functions
// take 1 and the others 0.
void RegisterApplication() {
  const Builtin flagged[] = {
      {"application_surface_draw_enable", F_SurfaceDrawEnable, 1},
      {"application_surface_enable", F_SurfaceEnable, 1},
      {"application_surface_is_enabled", F_SurfaceIsEnabled, 0},
  };
  AddAll(flagged, 1);
  const Builtin table[] = {
      {"application_get_position", F_GetPosition, 0},
      {"qbt_player_run", F_PlayerRun, 4},
      {"qbt_player_restarted", F_PlayerRestarted, 0},
      {"qbt_player_launch_args", F_PlayerLaunchArgs, 0},
  };
  AddAll(table, 0);
}

}  // namespace zbsys
