// The debug overlay: frame timing marks, frame-rate statistics, timing bars, the menu and the debug font drawing.
#pragma once

#include <cstdint>

// One named, coloured span of a frame (colour 0xAABBGGRR).
struct TimingMark {
  uint64_t start;
  uint64_t end;
  uint32_t colour;
  const char* name;
};

constexpr int kTimingMarkCount = 1024;
constexpr int kTimingMarkStack = 20;
constexpr int kOverlayTabStop = 64;

// Bits of the overlay flag word.
enum : uint32_t {
  kOverlayMenu = 1,       // the menu is shown
  kOverlayFps = 2,        // frame rate and timing bars
  kOverlayUnlocked = 8,   // the menu's entries answer taps
  kOverlayAudio = 16,     // the audio debug display
  kOverlayAudioSync = 32  // the second audio debug display
};
extern uint32_t g_DebugOverlayFlags;

// Frame rates over the whole run.
struct OverlayFpsStats {
  int32_t minFps = 0x7FFFFFFF;
  int32_t maxFps = int32_t(0x80000000u);
  int32_t avgFps = 30;
  int32_t frames = 0;
  int32_t lastFps = 0;
  float realFps = 0;
};
extern OverlayFpsStats g_OverlayFps;

// What the overlay calls around it; every entry may be left empty (the clock then is TimeNowMicros).
struct DebugOverlayHooks {
  int64_t (*now)() = nullptr;
  void (*audioDisplay)() = nullptr;       // flag bit 4
  void (*audioSyncDisplay)() = nullptr;   // flag bit 5
  bool (*waitingForDebugger)() = nullptr; // no timing bars while true
};
extern DebugOverlayHooks g_DebugOverlayHooks;

// The frame: started by the renderer's frame start, or by a mark before it (the frame wait), ended (and drawn) before
// its frame end.
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
// Marks: a 21st open mark and marks past 1,024 in a frame are ignored; an end without an open mark does nothing.
void DebugOverlay_BeginMark(uint32_t colour, const char* name);
void DebugOverlay_EndMark();
// Logs the minimum, maximum and average frame rates on the error console (once, at shutdown).
void DebugOverlay_PrintFPSStats();

// Drawing in window pixels: (0, 0) the top-left pixel, y downwards.
void DebugOverlay_BeginScreenSpace();
void DebugOverlay_EndScreenSpace();
void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour);
// Draws at most maxChars characters (below 0: all); returns the advance. Tabs stop at multiples of 64.
int DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int maxChars);
int DebugOverlay_Printf(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DebugOverlay_PrintfCentred(float y, int width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int DebugOverlay_TextWidth(const char* text, int maxChars);
int DebugOverlay_LineHeight();

void DebugOverlay_DrawTimingBars();
void DebugOverlay_DrawMenu();
void DebugOverlay_HandleInput();

// One tap of a debug-lock sequence of {column, row, tolerance, unused} entries over a 10 x 10 grid of the base
// window; true when the tap completes the sequence. The counter is shared by both sequences.
bool DebugOverlay_TapSequenceStep(int32_t& counter, const uint8_t (*sequence)[4], int steps, float px, float py);
// The two lock sequences: opening the menu (7 taps) and unlocking its entries (8 taps).
const uint8_t (*DebugOverlay_OpenSequence())[4];
const uint8_t (*DebugOverlay_UnlockSequence())[4];
constexpr int kOverlayOpenSteps = 7;
constexpr int kOverlayUnlockSteps = 8;

// Inspection.
int DebugOverlay_MarksUsed();
const TimingMark* DebugOverlay_Mark(int index);
int DebugOverlay_OpenMarks();
uint64_t DebugOverlay_FrameStart();

// A new run: flags, statistics and marks as at process start. Shutdown frees the font texture.
void DebugOverlay_Reset();
void DebugOverlay_Shutdown();
