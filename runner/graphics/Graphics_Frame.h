// The frame draw: Pre-Draw, the room through each view into the application surface, Post-Draw, the GUI and the cursor.
#pragma once

#include <cstdint>
#include "runner/graphics/Graphics_Services.h"

class CRoom;

struct GRApplicationSurface {
    bool enabled = true;
    bool enabledLastFrame = true;
    int32_t requestedW = -1, requestedH = -1;
    bool drawAutomatically = true;
};
extern GRApplicationSurface g_AppSurface;
// Wanted size of a pending application-surface resize (surface_resize).
extern int32_t g_ApplicationSurfaceWantedW;
extern int32_t g_ApplicationSurfaceWantedH;
extern bool g_ApplicationSurfaceResizePending;

// GUI size (-1: the application surface's, or the window's) and maximise mode.
struct GRGuiState {
    float width = -1, height = -1;
    bool maximise = false;
    float xscale = 1, yscale = 1;
    double xoffset = 2147483648.0, yoffset = 2147483648.0;
    float inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern GRGuiState g_Gui;

extern float g_PortScaleX, g_PortScaleY;
// The port scales of the last view update (1 without views): the mouse maps window pixels through them.
extern float g_ViewsPortScaleX, g_ViewsPortScaleY;
extern int32_t g_CurrentView;

// A new game's frame state: the application surface back to on, unsized and unrequested, the GUI layer
// following the window, no port scale, view 0.
void GR_Frame_Reset();
void GR_Draw_Frame();
void GR_UpdateViews(CRoom* room);
// At room start and after a load: the window takes the size of the room or of its enabled views' ports.
void GR_SetWindowSizeForRoom(CRoom* room);
void GR_DrawApplicationSurface(int32_t id, int x, int y, int w, int h, bool keepAspect, bool setStates);
void GR_GUI_ComputeMatrices(float view[16], float inverse[16], float* xs, float* ys, float* xo, float* yo);
void GR_GUI_SetView();
void GR_GUI_Begin();
// Under the camera system: the view becomes a rectangle through the default camera (2D builds are cached); the
// active camera stays as it is (none outside a view's drawing). Without a default camera the plain view.
void GR_View_SetRect(float x, float y, float w, float h, float angle);
// A view rectangle: by GR_View_SetRect under the camera system, else straight to the device.
void GR_Frame_SetView(float x, float y, float w, float h, float angle);
