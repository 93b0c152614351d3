// Display, window and screen-saving built-ins: thin calls into the device and the window services.
#include <algorithm>
#include <cstdlib>

#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

using namespace grb;


namespace {

// Returns the live table by reference, so a hook installed later is seen at the next call. The
// hooks may be null, and each use below tests the one it needs first.
const GRWindowServices& Ws() { return g_GRServices.window; }

// Holds 0 or 1; the setter ignores other numbers.
int g_TimingMethod = 0;
int g_SleepMarginHere = 10;  // used when the shell keeps no sleep margin of its own
// Reported by window_get_visible. The matching setter name is registered with F_Nothing, so script
// calls do not change it.
bool g_WindowVisible = true;
// Remembers the last cursor a script asked for, and is the answer when the window has no getCursor
// hook.
int g_CursorHere = 0;

void ClientSize(int* w, int* h) {
    *w = g_Display.clientW;
    *h = g_Display.clientH;
    // Later sources override earlier ones: first the size kept in g_Display, then the window's own
    // report, then the service hooks. Width and height are overridden separately, since a host may
    // supply only one of them.
    if (g_GRWindow.clientSize) g_GRWindow.clientSize(w, h);
    if (Ws().clientWidth) *w = Ws().clientWidth();
    if (Ws().clientHeight) *h = Ws().clientHeight();
}

// The screen size; without a desktop (headless) the client area stands for it.
void ScreenSize(int* w, int* h) {
    // Both outputs are filled with the client size first, so they hold a usable value when
    // desktopSize is missing.
    ClientSize(w, h);
    if (g_GRWindow.desktopSize) g_GRWindow.desktopSize(w, h);
}

// Without a hook the window counts as standing at 0, which makes display and window mouse
// positions the same.
int WindowX() { return Ws().windowX ? Ws().windowX() : 0; }
int WindowY() { return Ws().windowY ? Ws().windowY() : 0; }
// No hook counts as no focus, so the mouse-moving built-ins do nothing then.
bool HasFocus() { return Ws().hasFocus && Ws().hasFocus(); }
// An unknown depth is -1. ModeMatches tests only positive requests, so asking for a definite depth
// fails when the real one is not known.
int ColourDepth() { return Ws().displayColourDepth ? Ws().displayColourDepth() : -1; }
int Frequency() { return Ws().displayFrequency ? Ws().displayFrequency() : -1; }

// Display modes cannot be switched here: a request succeeds only when it asks for the current mode.
bool ModeMatches(int w, int h, int frequency, int depth) {
    int sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    // Zero or less means that the caller does not care about that value. On a 1920 by 1080 screen
    // a request for 1920, 0, 0, 0 matches and one for 1280, 0, 0, 0 does not.
    if (w > 0 && w != sw) return false;
    if (h > 0 && h != sh) return false;
    if (frequency > 0 && frequency != Frequency()) return false;
    if (depth > 0 && depth != ColourDepth()) return false;
    return true;
}

void SetMode(RValue& result, int w, int h, int frequency, int depth) {
    // The result says only whether the request equals the present mode. The device reset that
    // follows does not depend on it and runs after a refused request too, provided there is a
    // device.
    SetReal(result, ModeMatches(w, h, frequency, depth) ? 1 : 0);
    if (g_GfxDevice) GR_D3D_ResetAfterDisplayChange();
}

// Only sets the countdown; the built-in that calls this returns without having reset anything
// itself.
void RequestReset() { g_Display.displayChangeCountdown = 1; }

GR_BUILTIN(F_DisplayGetWidth) {
    GR_UNUSED;
    int w = 0, h = 0;
    // ScreenSize fills both values at once, so the unused one still needs a variable.
    ScreenSize(&w, &h);
    SetReal(result, w);
}
GR_BUILTIN(F_DisplayGetHeight) {
    GR_UNUSED;
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    SetReal(result, h);
}
GR_BUILTIN(F_DisplayGetColourDepth) { GR_UNUSED; SetReal(result, ColourDepth()); }
GR_BUILTIN(F_DisplayGetFrequency) { GR_UNUSED; SetReal(result, Frequency()); }
GR_BUILTIN(F_DisplayGetOrientation) { GR_UNUSED; SetReal(result, 0); }
// The partial setters pass 0 for what they do not set, which ModeMatches skips.
GR_BUILTIN(F_DisplaySetSize) { GR_UNUSED; SetMode(result, I(args, argc, 0), I(args, argc, 1), 0, 0); }
GR_BUILTIN(F_DisplaySetColourDepth) { GR_UNUSED; SetMode(result, 0, 0, 0, I(args, argc, 0)); }
GR_BUILTIN(F_DisplaySetFrequency) { GR_UNUSED; SetMode(result, 0, 0, I(args, argc, 0), 0); }
GR_BUILTIN(F_DisplaySetAll) {
    GR_UNUSED;
    SetMode(result, I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
GR_BUILTIN(F_DisplayTestAll) {
    GR_UNUSED;
    // Makes the same comparison as display_set_all but never touches the device.
    SetReal(result, ModeMatches(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3)) ? 1 : 0);
}
GR_BUILTIN(F_DisplayReset) {
    GR_UNUSED;
    // The multisample and vsync settings are put in place before the reset is requested, so that
    // they are ready when it happens.
    GR_D3D_SetMultisample(uint8_t(I(args, argc, 0)));
    GR_D3D_SetVsync(B(args, argc, 1));
    RequestReset();
}
// The mouse hook counts from the window, so the window position is added: a window at 200 with the
// mouse at 30 gives 230.
GR_BUILTIN(F_DisplayMouseGetX) { GR_UNUSED; SetReal(result, WindowX() + (Ws().mouseX ? Ws().mouseX() : 0)); }
GR_BUILTIN(F_DisplayMouseGetY) { GR_UNUSED; SetReal(result, WindowY() + (Ws().mouseY ? Ws().mouseY() : 0)); }
GR_BUILTIN(F_DisplayMouseSet) {
    GR_UNUSED;
    int x = I(args, argc, 0), y = I(args, argc, 1);
    // The reverse of the getters: screen position 230 with the window at 200 is sent on as 30.
    // Nothing moves while the window lacks focus.
    if (HasFocus() && Ws().setMouse) Ws().setMouse(x - WindowX(), y - WindowY());
}

// Vertex-buffer method: options 2 (system memory) is "no vertex buffer", 1 is "several vertex buffers".
GR_BUILTIN(F_DisplayGetVertexBufferMethod) {
    GR_UNUSED;
    int m = g_GROptions.vertexBufferMethod;
    // Turns the stored option into the script's number: 2 gives 0, 1 gives 2, and the rest give 1.
    SetReal(result, m == 2 ? 0 : m == 1 ? 2 : 1);
}
GR_BUILTIN(F_DisplaySetVertexBufferMethod) {
    GR_UNUSED;
    // What is already batched has to go out under the method it was collected for, so the flush
    // comes before the change. It also happens when the number is then refused.
    BatchFlush();
    SetReal(result, 0);
    // Exact inverse of the getter's mapping, indexed by the script's number: 0 stores 2, 1 stores
    // 0 and 2 stores 1. Change both together, or a script will read back another method than it
    // set.
    static const int kOption[3] = {2, 0, 1};
    int method = I(args, argc, 0);
    // The range check guards the table index. The result is 0 already, so a refused number looks
    // the same to the script as an accepted one.
    if (method < 0 || method > 2) return;
    g_GROptions.vertexBufferMethod = kOption[method];
    Batch_SetMethod(g_GROptions.vertexBufferMethod);
}
GR_BUILTIN(F_DisplayGetAlternateSync) { GR_UNUSED; SetReal(result, g_GROptions.manualVsync ? 1 : 0); }
GR_BUILTIN(F_DisplaySetAlternateSync) {
    GR_UNUSED;
    // The option is written first and the reset only requested, as in display_reset.
    g_GROptions.manualVsync = B(args, argc, 0);
    RequestReset();
    SetReal(result, 0);
}
GR_BUILTIN(F_DisplaySetUiVisibility) { GR_UNUSED; SetReal(result, 0); }
GR_BUILTIN(F_DisplaySetTimingMethod) {
    GR_UNUSED;
    int m = I(args, argc, 0);
    // Other numbers are ignored without a message and the earlier method stays.
    if (m == 0 || m == 1) g_TimingMethod = m;
}
GR_BUILTIN(F_DisplayGetTimingMethod) { GR_UNUSED; SetReal(result, g_TimingMethod); }
GR_BUILTIN(F_DisplaySetSleepMargin) {
    GR_UNUSED;
    int ms = I(args, argc, 0);
    // Stored here even when the shell takes the value as well, so the getter has an answer if
    // there is no getSleepMargin hook.
    g_SleepMarginHere = ms;
    if (Ws().setSleepMargin) Ws().setSleepMargin(ms);
}
GR_BUILTIN(F_DisplayGetSleepMargin) {
    GR_UNUSED;
    int ms = Ws().getSleepMargin ? Ws().getSleepMargin() : g_SleepMarginHere;
    // Going through unsigned makes a negative margin read back as a large positive number: -1
    // becomes 4294967295.
    SetReal(result, double(uint32_t(ms)));
}

GR_BUILTIN(F_WindowSetFullscreen) { GR_UNUSED; GR_Window_SetFullscreen(B(args, argc, 0)); }
GR_BUILTIN(F_WindowGetFullscreen) {
    GR_UNUSED;
    // Without a hook the answer is the mode that was asked for, which need not be the one on
    // screen.
    bool full = Ws().getFullscreen ? Ws().getFullscreen() : g_Display.fullscreenWanted;
    SetReal(result, full ? 1 : 0);
}
GR_BUILTIN(F_WindowGetVisible) { GR_UNUSED; SetReal(result, g_WindowVisible ? 1 : 0); }
// Stands behind several window names that are accepted without effect. It reads no arguments, so
// it can be registered with any count, and it leaves the result alone.
GR_BUILTIN(F_Nothing) { GR_UNUSED; }
GR_BUILTIN(F_Zero) { GR_UNUSED; SetReal(result, 0); }
GR_BUILTIN(F_WindowSetCaption) {
    GR_UNUSED;
    const char* text = Arg_GetString(args, argc, 0);
    // A missing string is passed on as an empty caption, so the hook never gets a null pointer.
    if (Ws().setCaption) Ws().setCaption(text ? text : "");
}
GR_BUILTIN(F_WindowGetCaption) {
    GR_UNUSED;
    // The local copy keeps the characters alive until InitString has used them; a pointer into a
    // temporary would be gone by then.
    std::string caption = Ws().getCaption ? Ws().getCaption() : std::string();
    // Clears what the result held before InitString writes over it.
    RValue_Clear(&result);
    RValue::InitString(&result, caption.c_str());
}
GR_BUILTIN(F_WindowSetMinWidth) { GR_UNUSED; if (Ws().setMinWidth) Ws().setMinWidth(I(args, argc, 0)); }
GR_BUILTIN(F_WindowSetMaxWidth) { GR_UNUSED; if (Ws().setMaxWidth) Ws().setMaxWidth(I(args, argc, 0)); }
GR_BUILTIN(F_WindowSetMinHeight) { GR_UNUSED; if (Ws().setMinHeight) Ws().setMinHeight(I(args, argc, 0)); }
GR_BUILTIN(F_WindowSetMaxHeight) { GR_UNUSED; if (Ws().setMaxHeight) Ws().setMaxHeight(I(args, argc, 0)); }
GR_BUILTIN(F_WindowSetCursor) {
    GR_UNUSED;
    g_CursorHere = I(args, argc, 0);
    // The hook gets the stored copy, so the fallback and the window always receive the same
    // number.
    if (Ws().setCursor) Ws().setCursor(g_CursorHere);
}
GR_BUILTIN(F_WindowGetCursor) { GR_UNUSED; SetReal(result, Ws().getCursor ? Ws().getCursor() : g_CursorHere); }
GR_BUILTIN(F_WindowSetColour) { GR_UNUSED; if (Ws().setColour) Ws().setColour(uint32_t(I(args, argc, 0))); }
GR_BUILTIN(F_WindowGetColour) { GR_UNUSED; SetReal(result, Ws().getColour ? double(Ws().getColour()) : 0.0); }
GR_BUILTIN(F_WindowSetPosition) {
    GR_UNUSED;
    if (Ws().setPosition) Ws().setPosition(I(args, argc, 0), I(args, argc, 1));
}
GR_BUILTIN(F_WindowSetSize) {
    GR_UNUSED;
    int w = I(args, argc, 0), h = I(args, argc, 1);
    // Both sides must be positive or the whole call is dropped, so a window is never given a new
    // width with its old height.
    if (w > 0 && h > 0 && Ws().setSize) Ws().setSize(w, h);
}
GR_BUILTIN(F_WindowSetRectangle) {
    GR_UNUSED;
    // All four values go to the hook as they are, without the positive-size test of
    // window_set_size.
    if (Ws().setRectangle) Ws().setRectangle(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
GR_BUILTIN(F_WindowCenter) { GR_UNUSED; if (Ws().center) Ws().center(); }
GR_BUILTIN(F_WindowGetX) { GR_UNUSED; SetReal(result, WindowX()); }
GR_BUILTIN(F_WindowGetY) { GR_UNUSED; SetReal(result, WindowY()); }
GR_BUILTIN(F_WindowGetWidth) {
    GR_UNUSED;
    int w = 0, h = 0;
    ClientSize(&w, &h);
    SetReal(result, w);
}
GR_BUILTIN(F_WindowGetHeight) {
    GR_UNUSED;
    int w = 0, h = 0;
    ClientSize(&w, &h);
    SetReal(result, h);
}
GR_BUILTIN(F_WindowGetVisibleRects) {
    GR_UNUSED;
    std::vector<double> v;
    // The coordinates are cut towards zero by the conversion to int, so 10.9 becomes 10. Without
    // the hook v stays empty and the script receives an empty array.
    if (Ws().visibleRects)
        v = Ws().visibleRects(int(Arg_GetReal(args, argc, 0)), int(Arg_GetReal(args, argc, 1)),
                              int(Arg_GetReal(args, argc, 2)), int(Arg_GetReal(args, argc, 3)));
    RValue_Clear(&result);
    // Built by hand so that CreateArrayOfReals is not called with a count of 0 and a data pointer
    // that may be null. The kind is set last, once the array pointer is in place.
    if (v.empty()) {  // no monitors: an empty array
        result.arr = RefArray_New(&result);
        result.flags = 0;
        result.kind = VALUE_ARRAY;
        return;
    }
    CreateArrayOfReals(result, int(v.size()), v.data());
}
GR_BUILTIN(F_WindowMouseGetX) { GR_UNUSED; SetReal(result, Ws().mouseX ? Ws().mouseX() : 0); }
GR_BUILTIN(F_WindowMouseGetY) { GR_UNUSED; SetReal(result, Ws().mouseY ? Ws().mouseY() : 0); }
GR_BUILTIN(F_WindowMouseSet) {
    GR_UNUSED;
    int x = I(args, argc, 0), y = I(args, argc, 1);
    // Coordinates are already relative to the window here, so unlike display_mouse_set nothing is
    // subtracted.
    if (HasFocus() && Ws().setMouse) Ws().setMouse(x, y);
}
GR_BUILTIN(F_WindowViewMouseGetX) {
    GR_UNUSED;
    // The view number goes to the hook unchecked; without the hook the position is 0.
    SetReal(result, Ws().viewMouseX ? Ws().viewMouseX(I(args, argc, 0)) : 0);
}
GR_BUILTIN(F_WindowViewMouseGetY) {
    GR_UNUSED;
    SetReal(result, Ws().viewMouseY ? Ws().viewMouseY(I(args, argc, 0)) : 0);
}
GR_BUILTIN(F_WindowViewsMouseGetX) { GR_UNUSED; SetReal(result, Ws().viewsMouseX ? Ws().viewsMouseX() : 0); }
GR_BUILTIN(F_WindowViewsMouseGetY) { GR_UNUSED; SetReal(result, Ws().viewsMouseY ? Ws().viewsMouseY() : 0); }

// Reads a rectangle of the back buffer and writes it as an opaque PNG file.
void SaveScreenRect(const char* name, int x, int y, int w, int h) {
    // Also turns away the empty or negative sizes that clipping in F_ScreenSavePart can produce.
    if (!g_GfxDevice || !name || w < 1 || h < 1) return;
    // Drawing that is still batched has not reached the back buffer, so without this flush it
    // would be absent from the picture.
    BatchFlush();
    zb::gfx::Texture* back = g_GfxDevice->BackBuffer();
    if (!back) return;
    // Passed by pointer, so the read can change them. From there on rw and rh describe the block,
    // and w and h must not be used for it.
    int rw = w, rh = h;
    uint32_t* px = GR_D3D_ReadScreenPixels(back->Width(), back->Height(), x, y, &rw, &rh);
    if (!px) return;
    // Both steps alter the block in place and have to come before the write, which takes the bytes
    // as they stand.
    Pixels_SwapRedBlue(px, rw, rh);
    Pixels_SetOpaque(px, rw, rh);
    // An empty block is not written, but it is still released below; from the null check on, each
    // path has to reach GR_FreePixelBlock.
    if (rw > 0 && rh > 0) write_png_file(name, reinterpret_cast<const uint8_t*>(px), rw, rh);
    GR_FreePixelBlock(px);
}

GR_BUILTIN(F_ScreenSave) {
    GR_UNUSED;
    const char* name = Arg_GetString(args, argc, 0);
    int l = 0, t = 0, r = 0, b = 0;
    // Starts from the whole client area as edges 0, 0, width and height. The displayRect hook may
    // then replace all four, and the size is taken from their differences.
    ClientSize(&r, &b);
    if (Ws().displayRect) Ws().displayRect(l, t, r, b);
    SaveScreenRect(name, l, t, r - l, b - t);
}

GR_BUILTIN(F_ScreenSavePart) {
    GR_UNUSED;
    const char* name = Arg_GetString(args, argc, 0);
    int x = I(args, argc, 1), y = I(args, argc, 2), w = I(args, argc, 3), h = I(args, argc, 4);
    // Cuts off the part left of the edge. The size must be reduced while x is still negative: x
    // -10 with width 100 becomes x 0 with width 90.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    int cw = 0, ch = 0;
    ClientSize(&cw, &ch);
    // Cuts off the far side: x 600 with width 100 in a client area of 640 leaves 40. If x lies
    // beyond the edge the width turns negative and SaveScreenRect writes nothing.
    w = std::min(w, cw - x);
    h = std::min(h, ch - y);
    SaveScreenRect(name, x, y, w, h);
}

// Same layout as the records of the other built-in sources; argc is passed on to Function_Add and
// is not checked by the routines here.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Several names may share one routine, as with the two spellings of window colour and the names
// that lead to F_Nothing or F_Zero. A new routine is out of reach for scripts until it has a row
// here.
const Entry kTable[] = {
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_colordepth", F_DisplayGetColourDepth, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_set_size", F_DisplaySetSize, 2},
    {"display_set_colordepth", F_DisplaySetColourDepth, 1},
    {"display_set_frequency", F_DisplaySetFrequency, 1},
    {"display_set_all", F_DisplaySetAll, 4},
    {"display_test_all", F_DisplayTestAll, 4},
    {"display_reset", F_DisplayReset, 2},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
    {"display_get_windows_vertex_buffer_method", F_DisplayGetVertexBufferMethod, 0},
    {"display_set_windows_vertex_buffer_method", F_DisplaySetVertexBufferMethod, 1},
    {"display_get_windows_alternate_sync", F_DisplayGetAlternateSync, 0},
    {"display_set_windows_alternate_sync", F_DisplaySetAlternateSync, 1},
    {"display_set_ui_visibility", F_DisplaySetUiVisibility, 1},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_set_visible", F_Nothing, 1},
    {"window_set_showborder", F_Nothing, 1},
    {"window_set_showicons", F_Nothing, 1},
    {"window_set_stayontop", F_Nothing, 1},
    {"window_set_sizeable", F_Nothing, 1},
    {"window_get_showborder", F_Zero, 0},
    {"window_get_showicons", F_Zero, 0},
    {"window_get_stayontop", F_Zero, 0},
    {"window_get_sizeable", F_Zero, 0},
    {"window_default", F_Nothing, 0},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_set_min_width", F_WindowSetMinWidth, 1},
    {"window_set_max_width", F_WindowSetMaxWidth, 1},
    {"window_set_min_height", F_WindowSetMinHeight, 1},
    {"window_set_max_height", F_WindowSetMaxHeight, 1},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_set_colour", F_WindowSetColour, 1},
    {"window_set_color", F_WindowSetColour, 1},
    {"window_get_colour", F_WindowGetColour, 0},
    {"window_get_color", F_WindowGetColour, 0},
    {"window_set_position", F_WindowSetPosition, 2},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_rectangle", F_WindowSetRectangle, 4},
    {"window_center", F_WindowCenter, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_view_mouse_set", F_Nothing, 3},
    {"window_views_mouse_set", F_Nothing, 2},
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
};

} // namespace

// Only registers names; no window or device is touched, so this does not depend on either being
// there.
void Function_Display_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
