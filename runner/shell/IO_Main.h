// Keyboard and mouse state: pending and live copies, pointers, virtual keys, recording and playback.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kIODevices = 10;
constexpr int kPointerRecords = 128;
constexpr int kVirtualKeys = 128;
constexpr int kTypedTextUnits = 1025;
constexpr size_t kInputRecordSize = 3034;

struct PointerRecord {
  uint32_t status;  // bit 31: down
  int32_t x, y;
  uint32_t third;
  uint32_t fourth;
};

struct VirtualKeyRecord {
  int16_t flags;  // bit 0 in use, bit 1 shown
  int16_t index;
  int32_t x1, y1, x2, y2, w, h, u, v;
  int32_t key;
  int32_t button;
};

struct IOState {
  uint8_t keyDown[256];
  uint8_t keyPressed[256];
  uint8_t keyReleased[256];
  int32_t keyboardKey;
  int32_t lastKey;
  uint16_t lastChar;
  uint16_t typedText[kTypedTextUnits];
  int32_t button[kIODevices];
  int32_t lastButton[kIODevices];
  uint8_t buttonDown[kIODevices][3];
  uint8_t buttonPressed[kIODevices][3];
  uint8_t buttonReleased[kIODevices][3];
  uint8_t wheelUp[kIODevices];
  uint8_t wheelDown[kIODevices];
  int32_t mouseX[kIODevices];
  int32_t mouseY[kIODevices];
  int32_t cursorScreen[2];
  int32_t mouseCopyX, mouseCopyY;
  int32_t keyMap[256];
  uint32_t virtualHitMask;
};

struct IOPendingState {
  uint8_t keyDown[256];
  uint8_t keyPressed[256];
  uint8_t keyReleased[256];
  int32_t keyboardKey;
  int32_t previousKey;
  int32_t lastKey;
  uint16_t lastChar;
  uint16_t typedText[kTypedTextUnits];
  int32_t button;
  int32_t lastButton;
  uint8_t buttonDown[3];
  uint8_t buttonPressed[3];
  uint8_t buttonReleased[3];
  uint8_t wheelUp;
  uint8_t wheelDown;
  int32_t mouseX, mouseY;
};

extern IOState g_IOState;
extern IOPendingState g_IOPending;
extern int32_t g_IOTypedLength;
extern PointerRecord g_PointerBlock[kPointerRecords];      // written by message handling
extern PointerRecord g_PointerBlockCopy[kPointerRecords];  // the frame's copy

// Platform and neighbour hooks (null: identity transform, no gamepads, no constants,
// the platform window's cursor position and polled keys).
struct IOHooks {
  void (*windowToGui)(int x, int y, int& gx, int& gy) = nullptr;
  void (*gamepadUpdate)() = nullptr;
  void (*gamepadShutdown)() = nullptr;
  bool (*findConstant)(const char* name, double& value) = nullptr;
  bool (*cursorScreenPosition)(int& x, int& y) = nullptr;
  bool (*isKeyHeld)(int vk) = nullptr;  // polled state of 160 and 161
  void (*windowDeactivated)() = nullptr;  // the main window lost activation to another program
};

// Accessors.
bool IO_Key_Check(int key);
bool IO_Key_CheckPressed(int key);
bool IO_Key_CheckReleased(int key);
void IO_Key_Clear(int key);
int IO_GetCurrentKey();
void IO_SetCurrentKey(int key);
int IO_GetLastKey();
void IO_SetLastKey(int key);
int IO_GetLastChar();
void IO_SetLastChar(uint8_t byte);
std::string IO_GetTypedText();
void IO_SetTypedText(const char* text);
int IO_GetMouseButton(int device);
void IO_SetMouseButton(int button, int device);
int IO_GetMouseLastButton(int device);
void IO_SetMouseLastButton(int button, int device);
bool IO_Button_Check(int button, int device);
bool IO_Button_CheckPressed(int button, int device);
bool IO_Button_CheckReleased(int button, int device);
bool IO_Wheel_Up(int device);
bool IO_Wheel_Down(int device);
void IO_Button_Clear(int button, int device);
int IO_GetKeyMap(int key);
void IO_SetKeyMap(int key, int value);
void IO_ResetKeyMap();

// Message side.
void IO_OnKeyDown(int code, bool wasDown);
void IO_OnKeyUp(int code);
void IO_OnChar(uint16_t unit);
void IO_OnMouseDown(int button, int x, int y);
void IO_OnMouseUp(int button, int x, int y);
void IO_OnMouseMove(int x, int y);
void IO_OnWheelUp();
void IO_OnWheelDown();

// Step side.
struct IORecordOptions {
  bool record = false;
  bool playback = false;
  std::string file;
};
void IO_Init(const IORecordOptions& opts);
void IO_StartStep();
void IO_TransferPending();
void IO_UpdateVirtualKeys();
void IO_Clear();
void IO_ClearKeys();
void IO_End();
bool IO_IsRecording();
bool IO_IsPlayingBack();
void IO_RecordStep();
void IO_PlaybackStep();

// Virtual keys.
VirtualKeyRecord* IO_VirtualKeys();  // null before IO_Init / after IO_End
int IO_VirtualKey_FindFree();        // -1 when none
void IO_VirtualKey_Delete(int index);
void IO_VirtualKey_ClearAll();
void IO_VirtualKey_Save(std::vector<uint8_t>& out);
// Reads a block written by IO_VirtualKey_Save at `pos`; false when the mark is not 851
// or the block is cut short (the records are then left as they were).
bool IO_VirtualKey_Load(const uint8_t* data, size_t size, size_t& pos);
class IniFile;
void IO_VirtualKey_LoadIni(const IniFile& ini);
// True when any record has its shown bit.
bool IO_VirtualKeysShown();
// Draws the shown keys: `quad` gets window corners (x1, y1, x2, y2).
void IO_DrawVirtualKeys(int guiW, int guiH, int clientW, int clientH, int ox, int oy,
                        void (*quad)(float x1, float y1, float x2, float y2));
