// Window services and the mapping of window pixels to room positions.
#include "runner/shell/GraphicsWindow.h"

#include "platform/sys/Process.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/WindowInput.h"

#include <algorithm>
#include <cmath>

// Keeps a table of view slots and uses it to turn window pixels into room positions, next to thin
// services for the window, cursor, clipboard and process priority. A pixel first loses the bars
// around the picture, is then scaled to the surface, and last goes through a slot's port and view
// or its camera. The mouse getters and the view search share that path, reading g_WindowEnv for
// sizes and optional callbacks. Register the built-ins through Window_RegisterBuiltins before
// scripts can call the handlers at the end.
ViewSlot g_ViewSlots[kViewSlots];
int g_ViewSlotCount = 0;
WindowMappingEnv g_WindowEnv;
int32_t g_WindowRequestedW = 0, g_WindowRequestedH = 0;
bool g_WindowCursorVisible = true;

namespace {
std::string g_caption;
int g_cursor = 0;
int g_baseW = 0, g_baseH = 0;
int g_minW = 0, g_maxW = 0, g_minH = 0, g_maxH = 0;

// Rounds by the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int Round(float v) { return int(std::lrintf(v)); }

// Slots from 8 up are never found by the view search, though Window_ToViewRoom still accepts them.
// Without a viewEligible callback, being active is enough.
bool Eligible(int slot) {
  const ViewSlot& s = g_ViewSlots[slot];
  return s.active && slot < 8 && (!g_WindowEnv.viewEligible || g_WindowEnv.viewEligible(slot));
}

void ApplyLimits() { zb::window::SetSizeLimits(g_minW, g_minH, g_maxW, g_maxH); }
}  // namespace

void Window_InitViewSlots() {
  for (auto& s : g_ViewSlots) s = ViewSlot();
  g_ViewSlotCount = 0;
}

void ViewSlot_Set(int slot, float portX, float portY, float portW, float portH, float viewX, float viewY,
                  float viewW, float viewH, float angle, int /*extra*/, int camera) {
  if (slot < 0 || slot >= kViewSlots) return;
  ViewSlot& s = g_ViewSlots[slot];
  // Counts only the change from inactive to active, so setting the same slot twice keeps
  // g_ViewSlotCount equal to the number of active slots. ViewSlot_Clear mirrors this.
  if (!s.active) ++g_ViewSlotCount;
  s.active = 1;
  s.portX = portX; s.portY = portY; s.portW = portW; s.portH = portH;
  s.viewX = viewX; s.viewY = viewY; s.viewW = viewW; s.viewH = viewH;
  s.angle = angle;
  s.camera = camera;
}

void ViewSlot_Clear(int slot) {
  if (slot < 0 || slot >= kViewSlots) return;
  if (g_ViewSlots[slot].active) --g_ViewSlotCount;
  g_ViewSlots[slot] = ViewSlot();
}

// When the platform can't give a size, the figures in g_WindowEnv stand in, so callers always
// receive a width and height.
void Window_GetClientSize(int& w, int& h) {
  if (!zb::window::GetClientSize(w, h)) {
    w = g_WindowEnv.clientW;
    h = g_WindowEnv.clientH;
  }
}

void Window_GetDisplayRect(int& left, int& top, int& right, int& bottom) {
  int cwI, chI;
  Window_GetClientSize(cwI, chI);
  left = top = 0;
  right = cwI;
  bottom = chI;
  // Without aspect keeping the picture fills the client area. The zero checks also protect the two
  // divisions below.
  if (!g_WindowEnv.keepAspect || g_WindowEnv.surfaceH == 0 || g_WindowEnv.surfaceW == 0) return;
  float aw = g_WindowEnv.surfaceW, ah = g_WindowEnv.surfaceH, cw = float(cwI), ch = float(chI);
  float r = aw / ah;
  // A client area taller than the surface's shape gets bars above and below, otherwise left and
  // right. A 640x480 surface in a 1280x720 client is 960 wide, so left is 160 and right is 1120.
  if (ch > cw / r) {
    float ih = (ah / aw) * cw;
    top = int(std::trunc((ch - ih) * 0.5f));
    bottom = int(std::trunc(float(top) + ih));
  } else {
    float iw = ch * r;
    left = int(std::trunc((cw - iw) * 0.5f));
    right = int(std::trunc(float(left) + iw));
  }
}

// Gives surface units per back buffer pixel, after taking the bar off both sides. With a 1280 wide
// buffer, a bar of 160, a 640 wide surface and scale 1, rx is 640 / 960, about 0.67. False means
// no usable ratio, and callers must not go on with rx and ry.
static bool SurfaceRatios(int ox, int oy, float& rx, float& ry) {
  int dw = g_WindowEnv.backBufferW - 2 * ox, dh = g_WindowEnv.backBufferH - 2 * oy;
  if (dw == 0 || dh == 0 || g_WindowEnv.scaleX == 0 || g_WindowEnv.scaleY == 0) return false;
  rx = g_WindowEnv.surfaceW / float(dw) / g_WindowEnv.scaleX;
  ry = g_WindowEnv.surfaceH / float(dh) / g_WindowEnv.scaleY;
  return std::isfinite(rx) && std::isfinite(ry);
}

// Writes the outputs only when it returns true, so callers that ignore the result must preset
// them. The position need not lie inside the port; points beyond it are mapped by the same scale.
bool Window_ToViewRoom(int slot, int wx, int wy, int& outX, int& outY) {
  if (slot < 0 || slot >= kViewSlots) return false;
  const ViewSlot& s = g_ViewSlots[slot];
  if (!s.active || s.portW == 0 || s.portH == 0) return false;
  int l, t, r, b;
  Window_GetDisplayRect(l, t, r, b);
  float rx, ry;
  if (!SurfaceRatios(l, t, rx, ry)) return false;
  int sx = int(std::trunc(rx * float(wx - l))) - int(std::trunc(s.portX));
  int sy = int(std::trunc(ry * float(wy - t))) - int(std::trunc(s.portY));
  if (g_Header.version2) {
    // Maps the port to the range -1 to 1 on both axes, with -1 at its left and top edges, as input
    // for the camera callback. If there is no callback or it fails, the position relative to the
    // port is returned unchanged.
    float nx = (float(sx) / s.portW) * 2 - 1, ny = (float(sy) / s.portH) * 2 - 1, x, y;
    if (g_WindowEnv.cameraUnproject && g_WindowEnv.cameraUnproject(s.camera, nx, ny, x, y)) {
      outX = int(std::trunc(x));
      outY = int(std::trunc(y));
    } else {
      outX = sx;
      outY = sy;
    }
    return true;
  }
  float dx = float(sx) * s.viewW / s.portW, dy = float(sy) * s.viewH / s.portH;
  if (std::fabs(s.angle) < 0.0001f) {
    outX = Round(s.viewX + dx);
    outY = Round(s.viewY + dy);
  } else {
    // Turns the offset about the view's centre, not its corner. At an angle of 90, a point 10 to
    // the right of the centre lands 10 below it, because sin(a) is -1.
    float a = -s.angle * float(M_PI) / 180.0f;
    float ex = dx - s.viewW / 2, ey = dy - s.viewH / 2;
    outX = Round(s.viewX + s.viewW / 2 + std::cos(a) * ex + std::sin(a) * ey);
    outY = Round(s.viewY + s.viewH / 2 - std::sin(a) * ex + std::cos(a) * ey);
  }
  return true;
}

// Tries the eligible slots from the highest down; returns the matching slot or -1,
// leaving in (x, y) the mapping through the last slot tried. `tried` tells whether any was.
static int SearchViews(int wx, int wy, int& x, int& y, bool& tried) {
  tried = false;
  if (!g_WindowEnv.hasRoom) return -1;
  int l, t, r, b;
  Window_GetDisplayRect(l, t, r, b);
  // Going downwards makes the highest slot win where views overlap.
  for (int slot = kViewSlots - 1; slot >= 0; --slot) {
    if (!Eligible(slot)) continue;
    int mx, my;
    // A slot that can't be mapped is skipped before x and y are touched, so they keep the result
    // of the slot tried before it.
    if (!Window_ToViewRoom(slot, wx, wy, mx, my)) continue;
    tried = true;
    x = mx;
    y = my;
    const ViewSlot& s = g_ViewSlots[slot];
    // The two modes test different spaces: version2 compares a surface position with the port, the
    // other compares the mapped room position with the view. Far edges are excluded, so adjoining
    // areas don't both claim a shared edge.
    if (g_Header.version2) {
      float rx, ry;
      if (!SurfaceRatios(l, t, rx, ry)) continue;
      int px = int(std::trunc(rx * float(wx))), py = int(std::trunc(ry * float(wy)));
      if (s.portX <= float(px) && float(px) < s.portX + s.portW && s.portY <= float(py) && float(py) < s.portY + s.portH)
        return slot;
    } else if (s.viewX <= float(mx) && float(mx) < s.viewX + s.viewW && s.viewY <= float(my) &&
               float(my) < s.viewY + s.viewH) {
      return slot;
    }
  }
  return -1;
}

int Window_FindView(int wx, int wy) {
  int x, y;
  bool tried;
  return SearchViews(wx, wy, x, y, tried);
}

// A point outside every view still gets a position, through the lowest slot that could be mapped,
// so the mouse keeps moving in room terms beyond the views.
void Window_ToRoom(int wx, int wy, int& outX, int& outY) {
  bool tried;
  int x = 0, y = 0;
  SearchViews(wx, wy, x, y, tried);
  if (tried) {
    outX = x;
    outY = y;
    return;
  }
  int l, t, r, b;
  Window_GetDisplayRect(l, t, r, b);
  int dw = g_WindowEnv.backBufferW - 2 * l, dh = g_WindowEnv.backBufferH - 2 * t;
  // With no slot to map through, the whole room is stretched over the picture. A 1920 wide room
  // over 960 pixels gives fx 2, so wx 400 with a bar of 160 becomes 480. Without a room, or with a
  // zero extent, the factor is 1.
  double fx = (g_WindowEnv.hasRoom && dw != 0) ? double(g_WindowEnv.roomWidth) / dw : 1.0;
  double fy = (g_WindowEnv.hasRoom && dh != 0) ? double(g_WindowEnv.roomHeight) / dh : 1.0;
  outX = int(std::trunc(double(wx - l) * fx));
  outY = int(std::trunc(double(wy - t) * fy));
}

void Window_GetMouseRoom(int device, int& x, int& y) {
  if (device < 0 || device >= kIODevices) {
    x = y = 0;
    return;
  }
  int wx = g_IOState.mouseX[device], wy = g_IOState.mouseY[device];
  // Without a room the raw window position is returned, bars included.
  if (g_WindowEnv.hasRoom) {
    Window_ToRoom(wx, wy, x, y);
  } else {
    x = wx;
    y = wy;
  }
}

int Window_GetMouseX(int device) {
  int x, y;
  Window_GetMouseRoom(device, x, y);
  return x;
}

int Window_GetMouseY(int device) {
  int x, y;
  Window_GetMouseRoom(device, x, y);
  return y;
}

// Reads device 0 only. A slot that can't be mapped yields 0 through the preset values.
int Window_ViewMouseX(int slot) {
  int x = 0, y = 0;
  Window_ToViewRoom(slot, g_IOState.mouseX[0], g_IOState.mouseY[0], x, y);
  return x;
}

int Window_ViewMouseY(int slot) {
  int x = 0, y = 0;
  Window_ToViewRoom(slot, g_IOState.mouseX[0], g_IOState.mouseY[0], x, y);
  return y;
}

int Window_RawMouseX() { return g_IOState.mouseX[0]; }
int Window_RawMouseY() { return g_IOState.mouseY[0]; }

void Window_SetCaption(const char* text, bool force) {
  g_caption = text ? text : "";
  Window_ApplyCaption(force);
}

void Window_ApplyCaption(bool force) {
  // The text is already stored by then, so a caption held back here can be sent by a later call.
  if (force || g_WindowEnv.displayState == 2 || g_WindowEnv.displayState == 3) zb::window::SetCaption(g_caption);
}

std::string Window_GetCaption() { return g_caption; }
bool Window_GetFullscreen() { return zb::window::IsFullscreen(); }

void Window_Center() {
  int w, h;
  // Asks the platform directly instead of using Window_GetClientSize, so the window isn't moved on
  // the strength of fallback figures. A client larger than the screen gets a negative position.
  if (!zb::window::GetClientSize(w, h)) return;
  zb::window::SetPosition((zb::window::GetScreenWidth() - w) / 2, (zb::window::GetScreenHeight() - h) / 2);
}

// The platform places the client area itself, so no frame sizes are subtracted.
void Window_SetPosition(int x, int y) { zb::window::SetPosition(x, y); }

// Doesn't resize at once: it records the wanted size and arms a countdown. Sizes of zero or less
// are dropped whole, leaving earlier requests in force.
void Window_SetSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  g_WindowRequestedW = w;
  g_WindowRequestedH = h;
  g_PendingClientW = w;
  g_PendingClientH = h;
  int cw, ch;
  Window_GetClientSize(cw, ch);
  if ((w != cw || h != ch) && !zb::window::IsFullscreen()) {
    // A countdown of 1 or above 10 is left to run; others go to 10. So 4 becomes 10, while 1 and
    // 25 stay.
    if (!(g_DisplayChangeCountdown == 1 || g_DisplayChangeCountdown > 10)) g_DisplayChangeCountdown = 10;
  }
}

void Window_SetRectangle(int x, int y, int w, int h) {
  Window_SetPosition(x, y);
  Window_SetSize(w, h);
}

int Window_GetX() {
  int x = 0, y = 0;
  zb::window::GetPosition(x, y);
  return x;
}

int Window_GetY() {
  int x = 0, y = 0;
  zb::window::GetPosition(x, y);
  return y;
}

int Window_GetClientWidth() {
  int w, h;
  Window_GetClientSize(w, h);
  return w;
}

int Window_GetClientHeight() {
  int w, h;
  Window_GetClientSize(w, h);
  return h;
}

int Window_GetBaseWidth() { return g_baseW; }
int Window_GetBaseHeight() { return g_baseH; }
void Window_SetBaseSize(int w, int h) {
  g_baseW = w;
  g_baseH = h;
}

// Each of these four setters stores one limit and sends all four again, since the platform call
// takes them together.
void Window_SetMinWidth(int v) { g_minW = v; ApplyLimits(); }
void Window_SetMaxWidth(int v) { g_maxW = v; ApplyLimits(); }
void Window_SetMinHeight(int v) { g_minH = v; ApplyLimits(); }
void Window_SetMaxHeight(int v) { g_maxH = v; ApplyLimits(); }

// Several cursor values share a shape, such as 0 and -2. A result of -1 means the value has no
// shape in the table.
int Window_CursorTableIndex(int value) {
  switch (value) {
    case 0: case -2: return 0;
    case -1: case -5: return 1;
    case -3: return 2;
    case -4: return 3;
    case -6: return 4;
    case -7: return 5;
    case -8: return 6;
    case -9: return 7;
    case -10: return 8;
    case -11: return 9;
    case -12: case -21: return 10;
    case -13: case -14: case -15: case -16: case -17: case -18: return 11;
    case -19: return 12;
    case -20: return 13;
    case -22: return 14;
    default: return -1;
  }
}

void Window_SetCursor(int value) {
  g_cursor = value;
  int idx = Window_CursorTableIndex(value);
  // A value without a shape, or one set while the cursor is hidden, is still remembered for
  // Window_GetCursor, but the shape on screen isn't changed.
  if (idx >= 0 && g_WindowCursorVisible) zb::window::SetCursorShape(idx);
}

int Window_GetCursor() { return g_cursor; }


void Window_SetMousePosition(int x, int y) { zb::window::WarpCursor(x, y); }
bool Window_HasFocus() { return zb::window::HasFocus(); }

// Returns eight numbers per adapter: the overlap with the given rectangle, then the work area,
// both as left, top, right, bottom. An x range of 1800 to 2200 over two adjoining 1920 wide
// screens gives 1800 to 1920 and 1920 to 2200.
std::vector<double> Window_GetVisibleRects(int x1, int y1, int x2, int y2) {
  std::vector<double> out;
  for (const auto& a : zb::window::EnumerateAdapters()) {
    int wl = a.workX, wt = a.workY, wr = a.workX + a.workW, wb = a.workY + a.workH;
    int l = std::max(x1, wl), t = std::max(y1, wt), r = std::min(x2, wr), b = std::min(y2, wb);
    // An adapter without overlap keeps its eight places with four zeros, so readers can step
    // through the list by eight.
    if (l >= r || t >= b) l = t = r = b = 0;
    for (int v : {l, t, r, b, wl, wt, wr, wb}) out.push_back(v);
  }
  return out;
}

bool Clipboard_HasText() { return zb::window::HasClipboardText(); }
std::string Clipboard_GetText() { return zb::window::GetClipboardText(); }

bool Clipboard_SetText(const char* text) {
  if (!text) return false;
  zb::window::SetClipboardText(text);
  return true;
}

// Nice values run the other way: a higher priority needs a lower number. Zero and values outside
// -3 to 3 give the normal 0.
int Program_PriorityNice(int priority) {
  switch (priority) {
    case -3: return 19;
    case -2: return 10;
    case -1: return 5;
    case 1: return -5;
    case 2: return -10;
    case 3: return -20;
    default: return 0;
  }
}

void Program_SetPriority(int priority) {
  // Raising the priority needs privileges; a refusal leaves it as it is.
  zb::sys::SetProcessNice(Program_PriorityNice(priority));
}

void* Window_Handle() { return zb::window::NativeHandle(); }
void* Window_Device() { return g_WindowEnv.device ? g_WindowEnv.device() : nullptr; }

// Leaves g_caption alone, so the next Window_ApplyCaption that takes effect puts the stored
// caption back.
void Window_SetApplicationTitle(const char* bytes) { zb::window::SetCaption(bytes ? bytes : ""); }

namespace {
void SetPointer(RValue& r, void* p) {
  RValue_Clear(&r);
  // Assigning the undefined value replaces the whole of r, so the pointer and its kind must be set
  // after it.
  r = RValue_Undefined();
  r.ptr = p;
  r.kind = VALUE_PTR;
}

void F_WindowHandle(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetPointer(r, Window_Handle()); }
void F_WindowDevice(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetPointer(r, Window_Device()); }

// The string's bytes go to the window as they are; the caption that window_get_caption reads is not changed.
void F_SetApplicationTitle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Window_SetApplicationTitle(Arg_GetText(args, argc, 0));
}

void F_SetProgramPriority(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Program_SetPriority(Arg_GetInt32(args, argc, 0));
}

void F_ClipboardHasText(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  r = RValue_Real(Clipboard_HasText() ? 1 : 0);
}

void F_ClipboardGetText(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  // The temporary string lives until SetString returns, which keeps the pointer valid during the
  // call.
  RValue::SetString(&r, Clipboard_GetText().c_str());
}

// Anything but a string changes nothing and gives 0.
void F_ClipboardSetText(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* text = argc > 0 && args[0].Kind() == VALUE_STRING ? Arg_GetString(args, argc, 0) : nullptr;
  if (Clipboard_SetText(text)) return;
  RValue_Clear(&r);
  r = RValue_Real(0);
}
}  // namespace

// The third argument matches the number of script arguments each handler reads, so change both
// together.
void Window_RegisterBuiltins() {
  Function_Add("window_handle", F_WindowHandle, 0, 1);
  Function_Add("window_device", F_WindowDevice, 0, 1);
  Function_Add("set_program_priority", F_SetProgramPriority, 1, 1);
  Function_Add("set_application_title", F_SetApplicationTitle, 1, 1);
  Function_Add("clipboard_has_text", F_ClipboardHasText, 0, 1);
  Function_Add("clipboard_set_text", F_ClipboardSetText, 1, 1);
  Function_Add("clipboard_get_text", F_ClipboardGetText, 0, 1);
}
