// The prepare steps of a loaded game, the ini options, the debug companion pre-scan and graphics start-up.
#include "runner/assets/Game_Prepare.h"

#include <cstdlib>
#include <cstring>

#include "runner/assets/Code_Constant.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Extension_Main.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/TimeLine_Main.h"

// Takes a loaded game through its prepare steps in PrepareGame, then sets the display mode, starts
// the device and makes the textures in InitGraphicsAndTextures. Much of this runs through optional
// hooks in g_AssetServices; an unset hook is passed over. Options_ReadIni and DebugInfo_PreScan
// stand apart from that path and fill the two globals here.
IniSettings g_IniSettings;
DebugInfo g_DebugInfo;

namespace {
// Gives false whatever happens, so a failed step can report and leave PrepareGame in one
// statement.
bool Fail(const char* text) {
  if (g_AssetServices.prepare.messageBox) g_AssetServices.prepare.messageBox(text);
  else Loader_Log(1, "%s\n", text);
  return false;
}

// Only the exact spellings "True" and "False" count as words; other text is read as a number, so
// "1" gives true and "true", read as 0, gives false.
bool IniBool(const char* v) {
  if (std::strcmp(v, "True") == 0) return true;
  if (std::strcmp(v, "False") == 0) return false;
  return std::atoi(v) != 0;
}
}  // namespace

bool TimeLine_Prepare() {
  // The loop overwrites the global event context, so the caller's is kept and put back.
  EventContext saved = g_CurrentEvent;
  for (int32_t i = 0; i < TimeLine_Count(); ++i) {
    CTimeLine* t = TimeLine_Get(i);
    if (!t) continue;
    for (int32_t m = 0; m < t->GetCount(); ++m) g_CurrentEvent = {i, 100000, t->GetMomentTime(m)};
  }
  g_CurrentEvent = saved;
  return true;
}

// The first step that answers false ends the sequence; what the earlier steps did is not undone
// here.
bool PrepareGame() {
  Loader_Log(0, "Extension_Prepare() \n");
  if (!Extension_Prepare()) return Fail("Failed to prepare extension packages.");
  Loader_Log(0, "Code_Constant_Prepare() \n");
  if (!Code_Constant_Prepare()) return Fail("Failed to define the constants.");
  Loader_Log(0, "Script_Prepare() \n");
  if (!Script_Prepare()) return Fail("Failed to compile the scripts.");
  Loader_Log(0, "TimeLine_Prepare() \n");
  if (!TimeLine_Prepare()) return Fail("Failed to compile the actions in the time lines.");
  Loader_Log(0, "Object_Prepare() \n");
  if (!Object_Prepare()) return Fail("Failed to compile the actions in the objects.");
  Loader_Log(0, "Room_Prepare() \n");
  Room_Prepare();
  Loader_Log(0, "Sound_Prepare() \n");
  if (g_AssetServices.prepare.legacySoundStart) g_AssetServices.prepare.legacySoundStart();
  if (g_AssetServices.prepare.soundPrepare && !g_AssetServices.prepare.soundPrepare()) return Fail("Failed to prepare the sounds.");
  if (g_Options.newAudio && !g_AssetServices.prepare.audioOff && g_AssetServices.prepare.audioGroupsLoad)
    g_AssetServices.prepare.audioGroupsLoad();
  // Only logged at this point; the graphics work is done by InitGraphicsAndTextures, a separate
  // call.
  Loader_Log(0, "InitGraphics() \n");
  Loader_Log(0, "Finished PrepareGame() \n");
  return true;
}

bool InitGraphicsAndTextures() {
  const GameOptions& o = g_Options;
  if (o.changeDisplayMode && g_AssetServices.prepare.changeDisplayMode) {
    // Settings outside the known values become -1. Resolution 3, frequency 2 and colour depth 2
    // ask for 800 x 600, rate 70 and depth 32; resolution 9 falls back to row 0, which is -1 by
    // -1.
    int32_t depth = o.colourDepth == 1 ? 16 : o.colourDepth == 2 ? 32 : -1;
    static const int32_t sizes[7][2] = {{-1, -1}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    int32_t r = o.resolution >= 1 && o.resolution <= 6 ? o.resolution : 0;
    static const int32_t rates[6] = {-1, 60, 70, 85, 100, 120};
    int32_t f = o.frequency >= 1 && o.frequency <= 5 ? o.frequency : 0;
    g_AssetServices.prepare.changeDisplayMode(sizes[r][0], sizes[r][1], rates[f], depth);
  }
  Loader_Log(0, "GR_D3D_Init()\n");
  // A device that fails to start ends the start-up before any texture hook runs.
  if (g_AssetServices.prepare.deviceInit &&
      !g_AssetServices.prepare.deviceInit(g_Header.defaultWidth, g_Header.defaultHeight, g_Header.infoFlags))
    return false;
  Loader_Log(0, "Background_InitTextures()\n");
  if (g_AssetServices.prepare.backgroundTextures) g_AssetServices.prepare.backgroundTextures();
  Loader_Log(0, "Sprite_InitTextures()\n");
  if (g_AssetServices.prepare.spriteTextures) g_AssetServices.prepare.spriteTextures();
  Loader_Log(0, "Font_InitTextures()\n");
  if (g_AssetServices.prepare.fontTextures) g_AssetServices.prepare.fontTextures();
  return true;
}

void Options_ReadIni(IniLookupFn lookup) {
  // Each read says afresh whether its file gives "Debug" and "Trace".
  g_IniSettings.debugGiven = false;
  g_IniSettings.traceGiven = false;
  if (!lookup) return;
  static const char* const keys[4] = {"OrientLandscape", "OrientPortrait", "OrientLandscapeFlipped",
                                      "OrientPortraitFlipped"};
  // The keys stand in the order of orient[]; an absent key leaves its earlier value.
  for (int i = 0; i < 4; ++i)
    if (const char* v = lookup("DEFAULT", keys[i])) g_IniSettings.orient[i] = IniBool(v);
  if (const char* v = lookup("DEFAULT", "Debug")) {
    g_IniSettings.debug = std::atoi(v) != 0;
    g_IniSettings.debugGiven = true;
  }
  if (const char* v = lookup("DEFAULT", "Trace")) {
    g_IniSettings.trace = std::atoi(v) != 0;
    g_IniSettings.traceGiven = true;
  }
}

void DebugInfo_PreScan(const uint8_t* data, uint64_t size) {
  g_DebugInfo = DebugInfo{};
  // Kept even when the container check below fails. The pointers lead into the caller's buffer,
  // which must outlive their use.
  g_DebugInfo.file = size > 0 ? data : nullptr;
  g_DebugInfo.fileSize = data ? size : 0;
  if (!data || size < 9) return;
  uint32_t len;
  std::memcpy(&len, data + 4, 4);
  // The length word counts what follows the 8-byte header, so a 28-byte file must say 20.
  if (uint64_t(len) != size - 8) return;
  for (uint64_t off = 8; off + 8 <= size;) {
    uint32_t clen;
    std::memcpy(&clen, data + off + 4, 4);
    // Compared with the bytes left, so a huge length cannot wrap. In a 28-byte file a chunk at 8
    // may hold up to 12 bytes.
    if (uint64_t(clen) > size - off - 8) return;  // a chunk that leaves the file ends the walk
    const uint8_t* c = data + off + 8;
    Loader_Log(0, "Process Chunk: %.4s   %d\n", reinterpret_cast<const char*>(data + off), int(clen));
    if (clen > 0) {
      // The kept address skips the chunk's first word; if a chunk name repeats, the last one wins.
      if (std::memcmp(data + off, "DBGI", 4) == 0 && clen >= 4) g_DebugInfo.dbgi = c + 4;
      else if (std::memcmp(data + off, "SCPT", 4) == 0 && clen >= 4) g_DebugInfo.scpt = c + 4;
      else if (std::memcmp(data + off, "INST", 4) == 0 && clen >= 4) {
        std::memcpy(&g_DebugInfo.instCount, c, 4);
        g_DebugInfo.inst = c + 4;
      }
    }
    off += 8 + uint64_t(clen);
  }
}
