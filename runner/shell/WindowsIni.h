// The "Windows" section of options.ini: vertex buffers, sync method, sleep margin, textures on demand.
#pragma once

#include <cstdint>

#include "runner/core/Support/IniFile.h"

struct CommandLineSwitches;

// The "Windows" options of options.ini.
struct WindowsIniOptions {
  bool createTexturesOnDemand = false;
  bool singleVertexBuffer = true;
  bool noVertexBuffers = false;
  bool alternateSync = false;
  int32_t sleepMargin = 10;
};

// Reads section "Windows" (keys given on the command line are left alone); nothing with no ini.
void Options_ReadWindowsIni(const IniFile* ini, const CommandLineSwitches& sw, WindowsIniOptions& out);
