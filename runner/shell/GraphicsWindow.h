// Window services: caption, size, cursor, colour, clipboard, priority, and window-to-room mapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ViewSlot {
  uint8_t active = 0;
  float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
  float portX = 0, portY = 0, portW = 0, portH = 0;
  float angle = 0;
  int32_t camera = -1;
};

constexpr int kViewSlots = 32;
extern ViewSlot g_ViewSlots[kViewSlots];
extern int g_ViewSlotCount;

// What the mapping needs from the room, the device and the application surface.
struct WindowMappingEnv {
  bool hasRoom = false;
  int roomWidth = 0, roomHeight = 0;
  bool (*viewEligible)(int view) = nullptr;  // the room's view is visible and draws to the screen
  // Version-2 cameras (used while the game header's version-2 flag is set): false when the camera does not exist.
  bool (*cameraUnproject)(int camera, float nx, float ny, float& x, float& y) = nullptr;
  int backBufferW = 640, backBufferH = 480;
  float surfaceW = 640, surfaceH = 480;
  float scaleX = 1, scaleY = 1;
  bool keepAspect = false;
  int clientW = 640, clientH = 480;  // used when there is no window (headless)
  int displayState = 2;               // the caption is applied in states 2 and 3
  void* (*device)() = nullptr;        // the drawing device for window_device; null when there is none
};
extern WindowMappingEnv g_WindowEnv;

void Window_InitViewSlots();
void ViewSlot_Set(int slot, float portX, float portY, float portW, float portH, float viewX, float viewY,
                  float viewW, float viewH, float angle, int extra, int camera);
void ViewSlot_Clear(int slot);

void Window_GetClientSize(int& w, int& h);
void Window_GetDisplayRect(int& left, int& top, int& right, int& bottom);
bool Window_ToViewRoom(int slot, int wx, int wy, int& outX, int& outY);
int Window_FindView(int wx, int wy);
void Window_ToRoom(int wx, int wy, int& outX, int& outY);
void Window_GetMouseRoom(int device, int& x, int& y);
int Window_GetMouseX(int device);
int Window_GetMouseY(int device);
int Window_ViewMouseX(int slot);
int Window_ViewMouseY(int slot);
int Window_RawMouseX();
int Window_RawMouseY();

void Window_SetCaption(const char* text, bool force);
void Window_ApplyCaption(bool force);
std::string Window_GetCaption();
bool Window_GetFullscreen();
void Window_Center();
void Window_SetPosition(int x, int y);
void Window_SetSize(int w, int h);
void Window_SetRectangle(int x, int y, int w, int h);
int Window_GetX();
int Window_GetY();
int Window_GetClientWidth();
int Window_GetClientHeight();
void Window_SetMinWidth(int v);
void Window_SetMaxWidth(int v);
void Window_SetMinHeight(int v);
void Window_SetMaxHeight(int v);
extern int32_t g_WindowRequestedW, g_WindowRequestedH;
// The game's default window size, recorded when the window is created.
int Window_GetBaseWidth();
int Window_GetBaseHeight();
void Window_SetBaseSize(int w, int h);

// Cursor: the value is stored; -22..0 pick from the cursor table.
void Window_SetCursor(int value);
int Window_GetCursor();
int Window_CursorTableIndex(int value);  // -1 when the value changes nothing
extern bool g_WindowCursorVisible;       // the game option that shows the cursor

void Window_SetMousePosition(int x, int y);
bool Window_HasFocus();
// Per monitor: the part of the rectangle inside its work area, then the work area.
std::vector<double> Window_GetVisibleRects(int x1, int y1, int x2, int y2);

bool Clipboard_HasText();
std::string Clipboard_GetText();
// False (the built-in's 0) when no text is given.
bool Clipboard_SetText(const char* text);
// set_program_priority: -3..3 to a scheduling priority (other values: normal).
int Program_PriorityNice(int priority);
void Program_SetPriority(int priority);
// window_handle and window_device: the main window and the drawing device, null when there is none.
void* Window_Handle();
void* Window_Device();
// set_application_title: the window text from the bytes as they are.
void Window_SetApplicationTitle(const char* bytes);
// window_handle, window_device, set_program_priority, set_application_title and the clipboard built-ins.
void Window_RegisterBuiltins();
