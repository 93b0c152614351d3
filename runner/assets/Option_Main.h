// Game options ("OPTN") and extension packages ("EXTN").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/Form_Reader.h"

struct GameOptions {
  bool fullScreen = false;
  bool flag1 = false;
  bool newAudio = false;
  bool flag3 = false;
  bool showCursor = true;
  int32_t wordA = 100;
  bool flag5 = false, flag6 = false;
  uint32_t windowColour = 0xFFFFFF;
  bool changeDisplayMode = false;
  int32_t colourDepth = 0, resolution = 0, frequency = 0;
  bool flag8 = false;
  int32_t wordB = 0;
  bool altEnterFullScreen = true;
  bool flags10to14[5] = {true, true, true, true, true};
  int32_t wordC = 0;
  bool freezeWhenInactive = false;
  bool flag16 = true;
  uint32_t optionReference = 0;
  bool flag17 = false;
  int32_t wordD = 255;
  bool flag18 = true, flag20 = false;
  bool errorsAlwaysAbort = false;
  bool flag22 = false, flag23 = false, flag24 = false, flag25 = false;
  bool fastCollision = false;
  bool collisionVariant = false;
  // Runner settings carried as option constants.
  int32_t sleepMargin = -1;      // -1: not given
  bool drawColourSet = false;
  uint32_t drawColour = 0;
  int32_t versionMajor = 0, versionMinor = 0;
  // Other option constants (name, value), defined as game constants at preparation.
  std::vector<std::pair<std::string, std::string>> constants;
};
extern GameOptions g_Options;

// Defaults before every chunk walk (fast collision and its variant keep their values); the error report's
// show-errors switch goes back to 1 as well, so -noerrors holds only until the game data is read.
void Option_Init();
// Sets the error report's show-errors switch to 1 (the shell's error report; null: nothing to reset).
extern void (*g_OptionShowErrorsReset)();
bool Option_Load(FormView& form, uint64_t chunk, uint32_t length);

struct CExtensionFunction {
  std::string name, externalName;
  int32_t callConvention = 0, id = -1, argumentCount = -1, returnType = 0;
  int32_t argumentTypes[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};
struct CExtensionFile {
  std::string fileName, initFunction, finalFunction;
  int32_t kind = 0;
  std::vector<CExtensionFunction> functions;
};
struct CExtensionPackage {
  std::string name, second, third;
  std::vector<CExtensionFile> files;
};

bool Extension_Load(FormView& form, uint64_t chunk, uint32_t length);
void Extension_Free();
const std::vector<CExtensionPackage>& Extension_Packages();
// Id of the first function of that name with an id of 0 or more, else -1.
int32_t Extension_FindFunction(const char* name);
