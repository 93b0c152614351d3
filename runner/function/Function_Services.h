// Services the built-ins need from the shell; null entries answer "not available".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRoom;

// One reading of an XInput-type pad: button bits, triggers 0..255, thumbs (y up).
struct PadInput {
  uint16_t buttons;
  uint8_t leftTrigger, rightTrigger;
  int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};
// A legacy joystick's capabilities and position (axes 0..65535, pov in hundredths of degrees, 65535 centred).
struct JoystickInfo {
  char name[260];
  int32_t axes, buttons;
  uint32_t flags;  // non-zero: z, r, u, v axes or a point of view
};
struct JoystickState {
  uint32_t axis[6];  // x y z r u v
  uint32_t buttons;  // bit n: button n+1
  uint32_t pov;
};
// A joystick behind gamepad slots 4-11: an id standing for its instance GUID, its ids and names.
struct DInputDeviceInfo {
  int32_t id = -1;
  uint16_t vendor = 0, product = 0;
  std::string name, productName;
};
// A joystick's state: axes X, Y, Z, Rx, Ry, Rz, slider 0, slider 1 (-1000..1000), four point-of-view values
// (hundredths of degrees, 0xFFFF centred), button bytes (non-zero held); byte offsets 0, 32 and 48.
struct DInputState {
  int32_t axis[8];
  uint32_t pov[4];
  uint8_t buttons[128];
};
static_assert(sizeof(DInputState) == 176, "the object offsets depend on this layout");
// A display adapter as the system summary and the information map show it.
struct DisplayAdapter {
  std::string description;
  int32_t width = 0, height = 0, refresh = 0, bits = 0;  // its current mode
  uint32_t videoMemory = 0;                              // bytes; 0 when unknown
};

struct FunctionServices {
  // Layer id of a room's layer by name, case-insensitive; false when none.
  bool (*layerIdByName)(CRoom* room, const char* name, int32_t* id);
  // Saved game state: to and from a file, into a buffer, and a load from a buffer queued for the frame's end.
  void (*gameSaveToFile)(const char* name);
  void (*gameLoadFromFile)(const char* name);
  void (*gameSaveToBuffer)(int32_t buffer);
  void (*gameQueueLoadBuffer)(int32_t buffer);
  // The output console (null: standard output); the text carries its own line end.
  void (*outputConsole)(const char* text);
  // Bit 1 of the debug overlay flags.
  void (*setDebugOverlay)(bool show);
  // Writes a debug_event text to the recording stream when one is open.
  void (*recordDebugEvent)(const char* text);
  // Seconds since 1970 of the runner's clock (null: the system calendar).
  int64_t (*calendarSeconds)();

  // The game's input state (keyboard and mouse). Tables: 0 held, 1 pressed this step, 2 released this step.
  bool (*keyState)(int32_t table, int32_t key);                    // one entry, key 0..255
  void (*clearKey)(int32_t key);                                   // live and pending entries of one key
  bool (*buttonState)(int32_t table, int32_t button, int32_t device);  // one button 1..3
  void (*clearButton)(int32_t button, int32_t device);
  bool (*wheel)(bool up, int32_t device);
  void (*clearAll)();                                              // every key and button state
  void (*processMessages)();                                       // pumps the window messages
  int32_t (*getKeyMap)(int32_t key);
  void (*setKeyMap)(int32_t key, int32_t value);
  void (*resetKeyMap)();
  // A key message made by the game itself: it reaches only the game's own input state.
  void (*injectKey)(int32_t key, bool down);
  // The key held at this moment, as the system sees it (not the step's state).
  bool (*keyHeldNow)(int32_t key);
  bool (*numLock)();
  void (*setNumLock)(bool on);
  // The last key and the last button of device 0: cleared in both live and pending state, and the pending value.
  void (*clearLastKey)();
  int32_t (*pendingLastKey)();
  void (*clearLastButton)();
  int32_t (*pendingLastButton)();
  void (*sleepMicros)(int64_t us);  // the runner's clock (virtual under test switches)
  // The -testseed switch: true, with its value, when the run was given one (null: never).
  bool (*testSeed)(uint32_t* seed);
  // The command-line tokens recorded at start-up: their count and one by index (null outside).
  int32_t (*parameterCount)();
  const char* (*parameterString)(int32_t index);
  // The pad layer behind gamepad slots 0-3 (XInput user indexes): start and stop (null: no pad library),
  // a refresh of the devices' states that tells whether a device came or went, a reading, the sub-type, motors.
  bool (*padStart)();
  void (*padStop)();
  bool (*padRefresh)();
  bool (*padRead)(int32_t user, PadInput* out);
  int32_t (*padSubType)(int32_t user);
  void (*padVibrate)(int32_t user, uint16_t left, uint16_t right);
  bool (*padWindowActive)();  // the main window is the active one (null: yes)
  bool (*noDirectInput)();    // -nodirectinput was given
  // The legacy joysticks 1 and 2; false when the joystick does not answer.
  bool (*joystickInfo)(int32_t which, JoystickInfo* out);
  bool (*joystickState)(int32_t which, JoystickState* out);

  // Virtual key records: a new in-use record (its index, -1 when all are taken); 0 delete, 1 show, 2 hide one.
  int32_t (*virtualKeyAdd)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key);
  void (*virtualKeyChange)(int32_t index, int32_t change);
  // Pointer of a device 0..9: 0 room x, 1 room y, 2 window x, 3 window y.
  int32_t (*deviceMouse)(int32_t device, int32_t which);
  // url_open on its text (files of the save area or bundle, or a URL).
  void (*openUrl)(const char* text);
  // A modal box with the window caption: OK, or Yes and No. 1 OK or Yes, 0 No, -1 when none can be shown.
  int32_t (*dialogBox)(const char* text, bool question);
  // Display adapters, and the screen DPI (96 when unknown).
  std::vector<DisplayAdapter> (*displayAdapters)();
  float (*displayDpi)(bool vertical);
  // The player functions: launch text, whether this is a later pass, and a game switch request.
  std::string (*launchArgs)();
  bool (*restarted)();
  void (*runGame)(const char* game, const char* saveFolder);
  // Shows a queued asynchronous dialog (kind 0 prompt, 1 question, 2 message, 3 login) that answers later
  // through Dialog_Finish (never from inside this call); null or false: it cannot be shown and is answered
  // as cancelled.
  bool (*showDialog)(int32_t id, int32_t kind, const char* text1, const char* text2, const char* text3);
  bool (*gameQuitting)();  // the game has been told to end (the frame loop stops)
  // url_open on its text with its result: 0 started or refused after a report, 1 when the start failed.
  int32_t (*urlOpen)(const char* text);
  // Whether a debugger is connected, and the debugger's bracket around a blocking dialog (true: begin).
  bool (*debuggerConnected)();
  void (*debugModal)(bool begin);
  // The modal text prompt: 1 OK (the entered text in *out), 0 Cancel, -1 when none can be shown.
  int32_t (*inputQuery)(const char* caption, const char* prompt, const char* defaultText, std::string* out);
  // The modal question under a title of its own: 1 Yes, 0 No, -1 when none can be shown.
  int32_t (*questionBox)(const char* caption, const char* text);
  // Joysticks behind gamepad slots 4-11: every attached one, whether an attached one with these ids is an
  // Xbox 360 or Xbox One type, open (with its counts of axes, buttons and hats), close and read one by id.
  std::vector<DInputDeviceInfo> (*joyList)();
  bool (*joyXInputType)(uint16_t vendor, uint16_t product);
  bool (*joyOpen)(int32_t id, int32_t* axes, int32_t* buttons, int32_t* hats);
  void (*joyClose)(int32_t id);
  bool (*joyRead)(int32_t id, DInputState* out);
};
extern FunctionServices g_FunctionServices;
