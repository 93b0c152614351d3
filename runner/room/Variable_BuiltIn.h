// Built-in variables of instances and of the game: registration, and the runner state their getters read.
#pragma once

#include <cstdint>
#include <string>

struct RValue;
struct RefString;
struct CInstance;

// Fills the built-in variable table: instance group, global group, operating-system group.
void Variable_BuiltIn_RegisterAll();
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobal();
// Index of the first global variable.
int32_t Variable_BuiltIn_GlobalStart();

// The index of the room being run (set by the room transitions).
extern int32_t g_CurrentRoomIndex;

// Runner values read and written by built-in variables that no other subsystem owns.
struct BuiltinState {
  int64_t deltaTime = 0;
  int32_t displayAA = 0;
  int32_t fontTexturePageSize = 2048;
  // Folders, set by the shell at start-up of each pass (empty: "/").
  std::string gameSaveId, workingDirectory, tempDirectory, programDirectory;
  int32_t eventData = -1;
  int32_t eventAction = 0;
  bool captionDisplaySet = false;
  int32_t osVersion = 0, browserWidth = 0, browserHeight = 0;
  double gameSpeed = 60;         // the timing source's game speed (version-2 runtime)
  int32_t pendingRoomChange = -1;  // used when no room-change hook is set
};
extern BuiltinState g_BuiltinState;

// Input values of device 0 that the variables read and write through the input module.
enum class InputValue : int32_t { MouseButton, MouseLastButton, KeyboardKey, KeyboardLastKey, LastChar };

// Services of higher subsystems the variables call (filled by the shell's wiring). Null entries read 0
// or "" and ignore writes, except setRoomChange (falls back to g_BuiltinState.pendingRoomChange) and
// performEventAll (falls back to the dispatcher's PerformEventAll).
struct BuiltinHooks {
  void (*setRoomChange)(int32_t code);   // the frame loop's room-change code
  void (*invalidateCullArea)();          // drawing: the visible area is stale
  void (*setGameSpeed)(double speed);    // timing source (version-2 runtime)
  void (*performEventAll)(int32_t type, int32_t subtype);
  // Input module: mouse position of device 0 in room coordinates, the values above, the typed text.
  int32_t (*mouseRoomX)();
  int32_t (*mouseRoomY)();
  int32_t (*inputGet)(InputValue which);
  void (*inputSet)(InputValue which, int32_t value);
  std::string (*typedText)();
  void (*setTypedText)(const char* text);
  // Frame loop and drawing: frames counted over the last second, the real rate, the view being
  // drawn, the application surface.
  double (*fps)();
  double (*fpsReal)();
  int32_t (*viewCurrent)();
  int32_t (*applicationSurface)();
  // Error reports: the error flag and the last error text.
  bool (*errorOccurred)();
  void (*setErrorOccurred)(bool flag);
  std::string (*errorLast)();
  void (*setErrorLast)(const char* text);
};
extern BuiltinHooks g_BuiltinHooks;

// The physics body queries the phy_* variables use (physics subsystem); null: no body data.
enum PhysicsProperty : int32_t {
  PHY_ANGLE,            // radians
  PHY_POSITION_X,       // metres
  PHY_POSITION_Y,
  PHY_ANGULAR_VELOCITY, // radians per second
  PHY_VELOCITY_X,       // metres per second
  PHY_VELOCITY_Y,
  PHY_ANGULAR_DAMPING,
  PHY_LINEAR_DAMPING,
  PHY_BULLET,
  PHY_FIXED_ROTATION,
  PHY_ACTIVE,
  PHY_MASS,
  PHY_INERTIA,          // about the centre of mass
  PHY_LOCAL_CENTRE_X,
  PHY_LOCAL_CENTRE_Y,
  PHY_WORLD_CENTRE_X,
  PHY_WORLD_CENTRE_Y,
  PHY_TYPE,             // 0 static, 1 kinematic, 2 dynamic
  PHY_AWAKE,
  PHY_PREVIOUS_X,       // metres, kept by the physics object
  PHY_PREVIOUS_Y,
};
struct PhysicsBodyHooks {
  double (*get)(void* body, int32_t property);
  // Sets one property (angle keeps the position; position and velocity set both axes given).
  void (*set)(void* body, int32_t property, double a, double b);
  void (*wake)(void* body);
  // Contacts of the collision being performed with this instance; false when there is no such point.
  int32_t (*contactCount)(CInstance* inst);
  bool (*contactPoint)(CInstance* inst, int32_t i, double* x, double* y);
  bool (*contactNormal)(CInstance* inst, int32_t i, double* x, double* y);
};
extern PhysicsBodyHooks g_PhysicsBody;

// Shared conversions of the setters: the value as a real, rounded halves-to-even and cut to 32 bits.
double BuiltinValue_Real(const RValue* v);
int32_t BuiltinValue_Round(double d);
