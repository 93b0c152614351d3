// The debug overlay: timing marks, frame rates, timing bars, the screen-space mode, debug text, the menu and its taps.
#include "runner/shell/DebugOverlay.h"

#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Platform/Timer.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/DebugFont.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "runner/graphics_api/ColourConvert.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Measures each frame with nested timing marks and draws the debug overlay on top of it.
// BeginFrame opens a "Total" mark, BeginMark and EndMark nest others inside it, and EndFrame
// closes it, updates the frame-rate statistics, handles taps and then draws the displays whose
// flags are set. Drawing takes place between BeginScreenSpace and EndScreenSpace, which swap in
// pixel coordinates and put the saved states back; the rectangle and text functions emit no
// vertices outside that pair. Flags, marks, tap counter and font are shared static state, with no
// locking.
uint32_t g_DebugOverlayFlags = 0;
OverlayFpsStats g_OverlayFps;
// Each hook is optional and is tested before it is called.
DebugOverlayHooks g_DebugOverlayHooks;

namespace {

// The whole width of the bars spans this many microseconds (about four frames at 60 per second).
constexpr float kBarSpanMicros = 66666.664f;
constexpr uint32_t kTotalColour = 0xFF000080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Render states of the renderer's own numbering, and its "no culling" (1 and 2 cull one winding).
enum { kRsZTest = 1, kRsCullMode = 8, kRsBlend = 12, kRsFog = 13, kRsLighting = 21 };
constexpr uint32_t kCullNone = 0;

TimingMark s_Marks[kTimingMarkCount];
// Open marks, innermost last, as pointers into s_Marks. s_Used counts the marks made this frame
// and s_Depth the ones still open.
TimingMark* s_Stack[kTimingMarkStack];
int s_Used = 0;
int s_Depth = 0;
bool s_FrameStarted = false;
uint64_t s_FrameStart = 0;
// Progress through the current tap sequence; opening and unlocking the menu share it.
int32_t s_TapCounter = 0;
DeviceTexture* s_Font = nullptr;
bool s_InScreenSpace = false;

struct SavedStates {
  uint32_t cull = 0, zTest = 0, lighting = 0, fog = 0;
  float world[16] = {};
  float view[16] = {};
} s_Saved;

// {column, row, tolerance, unused} over a 10 x 10 grid of the window.
const uint8_t kOpenSequence[kOverlayOpenSteps][4] = {{0, 0, 1, 0}, {9, 0, 1, 0}, {9, 9, 1, 0}, {0, 9, 1, 0},
                                                     {0, 0, 1, 0}, {9, 9, 1, 0}, {5, 5, 1, 0}};
// Tolerance 0 demands the exact cell, 1 also accepts the neighbouring cells. The first six taps
// here are exact and the last two are not.
const uint8_t kUnlockSequence[kOverlayUnlockSteps][4] = {{0, 9, 0, 0}, {0, 9, 0, 0}, {9, 9, 0, 0}, {9, 9, 0, 0},
                                                         {0, 9, 0, 0}, {9, 9, 0, 0}, {5, 9, 1, 0}, {5, 5, 1, 0}};

using V16 = BatchVertex16;
using V24 = BatchVertex24;

uint64_t Now() { return uint64_t(g_DebugOverlayHooks.now ? g_DebugOverlayHooks.now() : TimeNowMicros()); }

bool CanDraw() { return g_GfxDevice != nullptr && s_InScreenSpace; }

// Creates the font texture on first use and keeps it until DebugOverlay_Shutdown. The built-in
// image table is registered first if it is not yet known, since the texture is made from it.
void EnsureFont() {
  if (s_Font) return;
  const std::vector<uint8_t>& table = InternalImages_Default();
  if (!InternalImages_Contains(table.data())) InternalImages_Set(table.data(), table.size());
  s_Font = DeviceTexture_CreateFromInternalImage(15);
}

// Frames per second from microseconds, rounded down: 12000 of work and 4667 of presenting make
// 16667, which gives 59. An empty span gives 0 and avoids a division by zero.
int32_t FrameRate(int64_t total, int64_t present) {
  int64_t span = total + present;
  return span > 0 ? int32_t(1000000 / span) : 0;
}

void UpdateStatistics(int32_t rate) {
  OverlayFpsStats& s = g_OverlayFps;
  // The test comes before the increment, so rates only start to count after more than 100 earlier
  // frames, which keeps start-up out of the figures.
  if (s.frames > 100) {
    if (rate < s.minFps) s.minFps = rate;
    if (rate > s.maxFps) s.maxFps = rate;
    // A running average in which the newest rate weighs half: 60 followed by a rate of 30 gives
    // 45.
    s.avgFps = int32_t((int64_t(s.avgFps) + rate) / 2);
  }
  ++s.frames;
  s.lastFps = rate;
}

bool AnyDisplay() { return (g_DebugOverlayFlags & (kOverlayMenu | kOverlayFps | kOverlayAudio | kOverlayAudioSync)) != 0; }

// The next multiple of the tab stop; a position already on one stays.
float NextTabStop(float x) {
  float stops = std::floor(x / float(kOverlayTabStop));
  float on = stops * float(kOverlayTabStop);
  return on == x ? x : on + float(kOverlayTabStop);
}

// A negative maxChars means the whole text; otherwise it is an upper limit.
size_t TextLength(const char* text, int maxChars) {
  size_t n = std::strlen(text);
  if (maxChars >= 0 && n > size_t(maxChars)) n = size_t(maxChars);
  return n;
}

// The pointer in room pixels: the window's pointer scaled by the room's (or view 0's port) width over the back buffer's.
void PointerPosition(float& px, float& py) {
  // A back buffer without a size counts as 1, as both values are divisors below. With a room 640
  // wide and a back buffer 1280 wide, a pointer at 400 becomes 200.
  float backW = float(g_Display.backW > 0 ? g_Display.backW : 1), backH = float(g_Display.backH > 0 ? g_Display.backH : 1);
  float w = backW, h = backH;
  if (CRoom* room = g_CurrentRoom) {
    w = float(room->width);
    h = float(room->height);
    if (room->viewsEnabled && room->views[0] && room->views[0]->visible) {
      w = float(room->views[0]->portW);
      h = float(room->views[0]->portH);
    }
  }
  px = float(g_PointerBlockCopy[0].x) * (w / backW);
  py = float(g_PointerBlockCopy[0].y) * (h / backH);
}

void HandleOpenMenu(float px, float py) {
  float w = float(Window_GetBaseWidth());
  uint32_t& f = g_DebugOverlayFlags;
  // The box around the CLOSE text that DebugOverlay_DrawMenu puts at (w - 80, 80). Closing also
  // locks the menu again, so the unlock taps are needed after the next opening.
  if (w - 80 < px && px < w - 16 && 81 <= py && py <= 95) f &= ~(kOverlayMenu | kOverlayUnlocked);
  if ((f & kOverlayUnlocked) == 0) {
    if (DebugOverlay_TapSequenceStep(s_TapCounter, kUnlockSequence, kOverlayUnlockSteps, px, py)) f |= kOverlayUnlocked;
    return;
  }
  // These two boxes match the FPS and AUDIO lines drawn at (10, 10) and (10, 30) by
  // DebugOverlay_DrawMenu; move the text and the boxes together.
  if (11 <= px && px <= 73 && 11 <= py && py <= 25) {
    f ^= kOverlayFps;
    return;
  }
  if (10 < px && px < 74 && 30 < py && py < 46) f ^= kOverlayAudio;
}

// Text beyond 2047 characters is cut, and vsnprintf still terminates the buffer.
int VPrintf(char (&buf)[2048], const char* format, va_list ap) {
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  return n < 0 ? 0 : n;
}

}  // namespace

void DebugOverlay_BeginFrame() {
  // The counters are cleared even when a mark has already opened the frame, so they cover only
  // what is drawn from here on.
  g_GRFrameStats.textureSwitches = 0;
  g_GRFrameStats.drawCalls = 0;
  // A mark made before the renderer's frame start (the frame wait) opened this frame: it stays in it.
  if (s_FrameStarted) return;
  s_Depth = 0;
  // Must be set before DebugOverlay_BeginMark is called below, which would otherwise call back
  // into this function without end.
  s_FrameStarted = true;
  s_FrameStart = Now();
  s_Used = 0;
  // With s_Used just set to 0 this takes s_Marks[0], the entry from which DebugOverlay_EndFrame
  // reads the frame time.
  DebugOverlay_BeginMark(kTotalColour, "Total");
}

void DebugOverlay_BeginMark(uint32_t colour, const char* name) {
  if (!s_FrameStarted) DebugOverlay_BeginFrame();
  // When either array is full the mark is not recorded, which keeps both writes below in bounds.
  if (s_Used >= kTimingMarkCount || s_Depth >= kTimingMarkStack) return;
  TimingMark* m = &s_Marks[s_Used++];
  s_Stack[s_Depth++] = m;
  m->start = Now();
  m->colour = colour;
  m->name = name;
}

// Closes the innermost open mark, so marks must end in the reverse order of their start. Without
// an open mark it does nothing.
void DebugOverlay_EndMark() {
  if (s_Depth <= 0) return;
  s_Stack[--s_Depth]->end = Now();
}

void DebugOverlay_EndFrame() {
  if (!s_FrameStarted) DebugOverlay_BeginFrame();
  // Closes a single mark, meant to be "Total"; marks begun during the frame must have ended by
  // now, or s_Marks[0] gets no end time for this frame.
  DebugOverlay_EndMark();
  int64_t total = int64_t(s_Marks[0].end - s_Marks[0].start);
  int32_t rate = FrameRate(total, g_GRFrameStats.presentMicros);
  // Unlike the rate above, this leaves out the presenting time and keeps the fraction.
  g_OverlayFps.realFps = total > 0 ? 1000000.0f / float(total) : 0.0f;
  s_Depth = 0;
  UpdateStatistics(rate);
  // Taps are handled before drawing, so a display switched on or off by one changes in this same
  // frame.
  DebugOverlay_HandleInput();
  if (AnyDisplay()) {
    DebugOverlay_BeginScreenSpace();
    if (g_DebugOverlayFlags & kOverlayFps) {
      DebugOverlay_DrawTimingBars();
      DebugOverlay_DrawTextOutlined(0, 0, 0xFF000000u, kWhite, "%dfps\t\t(%d)(%d)", rate,
                                    int(g_GRFrameStats.textureSwitches), int(g_GRFrameStats.drawCalls));
    }
    if (g_DebugOverlayFlags & kOverlayMenu) DebugOverlay_DrawMenu();
    if ((g_DebugOverlayFlags & kOverlayAudio) && g_DebugOverlayHooks.audioDisplay) g_DebugOverlayHooks.audioDisplay();
    if ((g_DebugOverlayFlags & kOverlayAudioSync) && g_DebugOverlayHooks.audioSyncDisplay)
      g_DebugOverlayHooks.audioSyncDisplay();
    DebugOverlay_EndScreenSpace();
  }
  s_FrameStarted = false;
}

void DebugOverlay_PrintFPSStats() {
  const OverlayFpsStats& s = g_OverlayFps;
  if (s.frames == 0) return;  // no frame was shown: there is no rate to report
  const char* dashes = "---------------------------------------------------------------\n";
  ErrorConsole("%s", dashes);
  ErrorConsole("minFPS, maxFPS, avgFPS\n");
  // The two extreme values mean that no rate has been counted yet, as in a short run; the average
  // is printed in their place.
  ErrorConsole("%d, %d, %d\n", s.minFps == 0x7FFFFFFF ? s.avgFps : s.minFps,
               s.maxFps == int32_t(0x80000000u) ? s.avgFps : s.maxFps, s.avgFps);
  ErrorConsole("%s", dashes);
}

void DebugOverlay_BeginScreenSpace() {
  // Does not nest: a second call would overwrite the saved states with the overlay's own.
  if (!g_GfxDevice || s_InScreenSpace) return;
  EnsureFont();
  g_States.PushStates();
  s_Saved.cull = g_States.GetRenderState(kRsCullMode);
  s_Saved.zTest = g_States.GetRenderState(kRsZTest);
  s_Saved.lighting = g_States.GetRenderState(kRsLighting);
  s_Saved.fog = g_States.GetRenderState(kRsFog);
  GR_D3D_GetTransform(kSlotWorld, s_Saved.world);
  GR_D3D_GetTransform(kSlotView, s_Saved.view);
  float w = float(g_Display.backW > 0 ? g_Display.backW : 1), h = float(g_Display.backH > 0 ? g_Display.backH : 1);
  float m[16];
  // Moves the origin from the top left corner to the centre, with a tiny offset of 1/w and 1/h,
  // and places the drawing at depth 16000, about midway between the near and far limits of 1 and
  // 32000 below.
  Matrix_BuildTranslation(m, -w / 2 - 1 / w, -h / 2 + 1 / h, 16000.0f);
  GR_D3D_SetTransform(kSlotWorld, m);
  // The negated height makes y grow downwards. The whole mapping sits in the view slot, so the
  // projection is set to identity.
  Matrix_BuildOrtho(m, w, -h, 1.0f, 32000.0f);
  GR_D3D_SetTransform(kSlotView, m);
  Matrix_Identity(m);
  GR_D3D_SetTransform(kSlotProjection, m);
  g_States.SetRenderState(kRsCullMode, kCullNone);
  g_States.SetRenderState(kRsZTest, 0);
  g_States.SetRenderState(kRsLighting, 0);
  g_States.SetRenderState(kRsFog, 0);
  g_States.SetRenderState(kRsBlend, 1);
  DeviceTexture_Bind(0, s_Font);
  s_InScreenSpace = true;
}

void DebugOverlay_EndScreenSpace() {
  if (!s_InScreenSpace) return;
  // Pending vertices must be drawn while the overlay's states, matrices and font are still in
  // force, so the flush comes before anything is restored.
  BatchFlush();
  DeviceTexture_Bind(0, nullptr);
  g_States.SetRenderState(kRsCullMode, s_Saved.cull);
  g_States.SetRenderState(kRsZTest, s_Saved.zTest);
  g_States.SetRenderState(kRsLighting, s_Saved.lighting);
  g_States.SetRenderState(kRsFog, s_Saved.fog);
  g_States.SetRenderState(kRsBlend, 1);
  GR_D3D_SetTransform(kSlotWorld, s_Saved.world);
  GR_D3D_SetTransform(kSlotView, s_Saved.view);
  g_States.PopStates();
  s_InScreenSpace = false;
}

void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour) {
  if (!CanDraw()) return;
  auto* v = static_cast<V16*>(BatchAllocVerts(5, nullptr, 16, 4));
  if (!v) return;
  // The corners run in zigzag order, bottom left, top left, bottom right, top right, so that four
  // vertices cover the rectangle.
  v[0] = {x, y + h, 0, colour};
  v[1] = {x, y, 0, colour};
  v[2] = {x + w, y + h, 0, colour};
  v[3] = {x + w, y, 0, colour};
}

// Returns how far the pen moved, in pixels. The pen advances even when nothing can be drawn, so
// the result is the same outside screen space.
int DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int maxChars) {
  if (!text) return 0;
  const size_t n = TextLength(text, maxChars);
  const float x0 = std::trunc(x), top = std::trunc(y);
  const uint32_t c = Colour_SwapRedBlue(colour);
  // A long text goes in pieces, so no allocation asks the batcher for more than it holds.
  constexpr size_t kPiece = 1024;
  float pen = x0;
  for (size_t first = 0; first < n; first += kPiece) {
    const size_t count = n - first < kPiece ? n - first : kPiece;
    // Reserves six vertices, two triangles, for every character of the piece, before it is known
    // which of them are visible.
    V24* v = CanDraw() ? static_cast<V24*>(BatchAllocVerts(4, s_Font, 24, int(count) * 6)) : nullptr;
    int drawn = 0;
    for (size_t i = first; i < first + count; ++i) {
      const int ch = static_cast<unsigned char>(text[i]);
      if (ch == '\t') {
        pen = NextTabStop(pen);
        continue;
      }
      const DebugGlyph* g = DebugFont_Glyph(ch);
      if (!g) continue;
      const float right = pen + float(g->advance) * sx, bottom = top + float(g->height) * sy;
      if (ch != ' ' && v) {
        // Texture coordinates on a font sheet of 256 x 128: a glyph at u = 32 with an advance of 8
        // spans 0.125 to 0.15625.
        const float u0 = float(g->u) / 256.0f, u1 = float(g->u + g->advance) / 256.0f;
        const float v0 = float(g->v) / 128.0f, v1 = float(g->v + g->height) / 128.0f;
        V24* q = v + size_t(drawn) * 6;
        q[0] = {pen, top, 0.7f, c, u0, v0};
        q[1] = {right, top, 0.7f, c, u1, v0};
        q[2] = {right, bottom, 0.7f, c, u1, v1};
        q[3] = {right, bottom, 0.7f, c, u1, v1};
        q[4] = {pen, bottom, 0.7f, c, u0, v1};
        q[5] = {pen, top, 0.7f, c, u0, v0};
        ++drawn;
      }
      pen = right;
    }
    // Hands back the room of spaces, tabs and characters without a glyph. For "a b" 18 vertices
    // were reserved and 12 used, so 6 go back.
    if (v) BatchUnallocVerts((int(count) - drawn) * 6);
  }
  return int(pen - x0);
}

int DebugOverlay_Printf(float x, float y, uint32_t colour, const char* format, ...) {
  if (!format) return 0;
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  VPrintf(buf, format, ap);
  va_end(ap);
  return DebugOverlay_DrawText(x, y, 1, 1, colour, buf, -1);
}

void DebugOverlay_PrintfCentred(float y, int width, uint32_t colour, const char* format, ...) {
  if (!format) return;
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  VPrintf(buf, format, ap);
  va_end(ap);
  // Centres by the measured width: in 640 pixels a text 41 wide starts at (641 - 41) / 2 = 300.
  int x = (width + 1 - DebugOverlay_TextWidth(buf, -1)) / 2;
  DebugOverlay_DrawText(float(x), y, 1, 1, colour, buf, -1);
}

int DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
  if (!format) return 0;
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  VPrintf(buf, format, ap);
  va_end(ap);
  // Four copies shifted by one pixel along the diagonals form the outline. They are drawn first so
  // that the text itself lies on top; the 2 added to the result accounts for the pixel on either
  // side.
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
    DebugOverlay_DrawText(x + float(dx), y + float(dy), 1, 1, outline, buf, -1);
  return DebugOverlay_DrawText(x, y, 1, 1, colour, buf, -1) + 2;
}

// Adds up the unscaled glyph advances. Tab stops are not applied here, so a text with tabs can
// measure differently from what DebugOverlay_DrawText returns.
int DebugOverlay_TextWidth(const char* text, int maxChars) {
  if (!text) return 0;
  int width = 0;
  const size_t n = TextLength(text, maxChars);
  for (size_t i = 0; i < n; ++i)
    if (const DebugGlyph* g = DebugFont_Glyph(static_cast<unsigned char>(text[i]))) width += g->advance;
  return width;
}

// Uses '@' as the reference height and needs the font to have that glyph, as the pointer is not
// tested.
int DebugOverlay_LineHeight() { return DebugFont_Glyph('@')->height + 2; }

void DebugOverlay_DrawTimingBars() {
  if (!CanDraw() || s_Used <= 0) return;
  if (g_DebugOverlayHooks.waitingForDebugger && g_DebugOverlayHooks.waitingForDebugger()) return;
  const float w = float(Window_GetBaseWidth());
  if (auto* v = static_cast<V16*>(BatchAllocVerts(4, nullptr, 16, s_Used * 6))) {
    for (int i = 0; i < s_Used; ++i) {
      const TimingMark& m = s_Marks[i];
      // Time since the frame start becomes a share of the width: with w = 1280, a mark that starts
      // after 16667 microseconds begins at about x = 320.
      const float x0 = float(int64_t(m.start - s_FrameStart)) / kBarSpanMicros * w;
      const float x1 = float(int64_t(m.end - s_FrameStart)) / kBarSpanMicros * w;
      const uint32_t c = Colour_SwapRedBlue(m.colour);
      V16* q = v + size_t(i) * 6;
      q[0] = {x0, 10, 0.5f, c};
      q[1] = {x1, 10, 0.5f, c};
      q[2] = {x1, 20, 0.5f, c};
      q[3] = {x1, 20, 0.5f, c};
      q[4] = {x0, 20, 0.5f, c};
      q[5] = {x0, 10, 0.5f, c};
    }
  }
  // White ticks at each quarter of the width, both ends included, so neighbouring ticks are about
  // 16667 microseconds apart, one frame at 60 per second.
  const int quarter = Window_GetBaseWidth() / 4;
  if (auto* v = static_cast<V16*>(BatchAllocVerts(2, nullptr, 16, 10)))
    for (int k = 0; k < 5; ++k) {
      v[2 * k] = {float(k * quarter), 8, 0.4f, kWhite};
      v[2 * k + 1] = {float(k * quarter), 20, 0.4f, kWhite};
    }
}

void DebugOverlay_DrawMenu() {
  const int w = Window_GetBaseWidth();
  DebugOverlay_DrawRect(0, 0, float(w), 100, 0xC0000000u);
  DebugOverlay_PrintfCentred(40, w, kWhite, "Tamsil Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908",
                             g_ObjectSpriteMarker ? '*' : ' ');
  if (g_Header.headerRead)
    DebugOverlay_PrintfCentred(54, w, kWhite, "Game : %s v%d.%d", g_Header.fileName.c_str(), g_Options.versionMajor,
                               g_Options.versionMinor);
  DebugOverlay_Printf(float(w - 80), 80, kWhite, "%s", "CLOSE");
  // The switches stay hidden until the unlock taps are done; HandleOpenMenu ignores their boxes
  // under the same condition.
  if ((g_DebugOverlayFlags & kOverlayUnlocked) == 0) return;
  DebugOverlay_Printf(10, 10, kWhite, "%s", (g_DebugOverlayFlags & kOverlayFps) ? "FPS : ON" : "FPS : OFF");
  DebugOverlay_Printf(10, 30, kWhite, "%s", (g_DebugOverlayFlags & kOverlayAudio) ? "AUDIO : ON" : "AUDIO : OFF");
}

void DebugOverlay_HandleInput() {
  if (!IO_Button_CheckReleased(1, 0)) return;
  float px = 0, py = 0;
  PointerPosition(px, py);
  // One release serves either the opening sequence or the open menu, so the tap that opens the
  // menu cannot also press something in it.
  if ((g_DebugOverlayFlags & kOverlayMenu) == 0) {
    if (DebugOverlay_TapSequenceStep(s_TapCounter, kOpenSequence, kOverlayOpenSteps, px, py))
      g_DebugOverlayFlags |= kOverlayMenu;
    return;
  }
  HandleOpenMenu(px, py);
}

bool DebugOverlay_TapSequenceStep(int32_t& counter, const uint8_t (*sequence)[4], int steps, float px, float py) {
  const int bw = Window_GetBaseWidth(), bh = Window_GetBaseHeight();
  if (bw <= 0 || bh <= 0 || steps <= 0) return false;
  // Turns the position into a cell from 0 to 9: 700 of 1280 pixels gives 5.47, so column 5. A
  // pointer on the far edge gives 10 and is turned away below.
  const float fc = std::trunc(px / float(bw) * 10), fr = std::trunc(py / float(bh) * 10);
  // Written as a negated range test so that a NaN is rejected too, before the conversion to int. A
  // tap outside the grid leaves the counter as it was.
  if (!(fc >= 0 && fc <= 9 && fr >= 0 && fr <= 9)) return false;
  // The counter is shared with a longer sequence: one past this sequence's end starts it again.
  if (counter < 0 || counter >= steps) counter = 0;
  const int column = int(fc), row = int(fr);
  const uint8_t* e = sequence[counter];
  // A wrong tap starts the sequence over and is not itself tried as the first step.
  if (std::abs(column - e[0]) > e[2] || std::abs(row - e[1]) > e[2]) {
    counter = 0;
    return false;
  }
  if (++counter < steps) return false;
  counter = 0;
  return true;
}

const uint8_t (*DebugOverlay_OpenSequence())[4] { return kOpenSequence; }
const uint8_t (*DebugOverlay_UnlockSequence())[4] { return kUnlockSequence; }

int DebugOverlay_MarksUsed() { return s_Used; }
// The pointer leads into the static array, whose entries are reused from the next frame on.
const TimingMark* DebugOverlay_Mark(int index) { return index >= 0 && index < s_Used ? &s_Marks[index] : nullptr; }
int DebugOverlay_OpenMarks() { return s_Depth; }
uint64_t DebugOverlay_FrameStart() { return s_FrameStart; }

// Clears flags, statistics, marks and tap progress, but keeps the font texture and the hooks.
void DebugOverlay_Reset() {
  g_DebugOverlayFlags = 0;
  g_OverlayFps = OverlayFpsStats{};
  s_Used = s_Depth = 0;
  s_FrameStarted = false;
  s_TapCounter = 0;
  std::memset(s_Marks, 0, sizeof s_Marks);
}

// Frees the font; clearing the pointer lets EnsureFont create it again later. Screen space is
// marked as left without restoring any states.
void DebugOverlay_Shutdown() {
  if (s_Font) DeviceTexture_Free(s_Font);
  s_Font = nullptr;
  s_InScreenSpace = false;
}
