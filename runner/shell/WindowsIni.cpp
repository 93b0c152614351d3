// The "Windows" options of options.ini, where the command line does not give them.
#include "runner/shell/WindowsIni.h"

#include "runner/shell/CommandLine.h"

// Overlays the caller's options with the keys present in the ini, so an absent key leaves the
// earlier value standing. Three of the four keys also give way to a command-line switch;
// CreateTexturesOnDemand has no such test.
void Options_ReadWindowsIni(const IniFile* ini, const CommandLineSwitches& sw, WindowsIniOptions& out) {
  if (!ini) return;
  const char* sec = "Windows";
  if (ini->FindKey(sec, "CreateTexturesOnDemand"))
    out.createTexturesOnDemand = ini->ReadInt(sec, "CreateTexturesOnDemand", 0) != 0;
  if (!sw.vertexBufferMethodGiven && ini->FindKey(sec, "VertexBufferMethod")) {
    // Both flags are set together so they never contradict; an unknown number changes neither.
    switch (ini->ReadInt(sec, "VertexBufferMethod", -1)) {
      case 0: out.singleVertexBuffer = true; out.noVertexBuffers = false; break;
      case 1: out.singleVertexBuffer = false; out.noVertexBuffers = false; break;
      case 2: out.singleVertexBuffer = false; out.noVertexBuffers = true; break;
      default: break;
    }
  }
  if (!sw.manualVSyncGiven && ini->FindKey(sec, "AlternateSyncMethod"))
    out.alternateSync = ini->ReadInt(sec, "AlternateSyncMethod", 0) != 0;
  if (!sw.sleepMarginGiven && ini->FindKey(sec, "SleepMargin")) {
    // Negative margins become 0, so -5 is stored as 0.
    int32_t m = ini->ReadInt(sec, "SleepMargin", 10);
    out.sleepMargin = m < 0 ? 0 : m;
  }
}
