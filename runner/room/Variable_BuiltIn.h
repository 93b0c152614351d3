// Built-in variables of instances and of the game: registration, and the runner state their getters read.
#pragma once

#include <cstdint>
#include <string>
#include "runner/room/Room_Services.h"

struct RValue;
struct RefString;
struct CInstance;

// Fills the built-in variable table: instance group, global group, operating-system group.
void Variable_BuiltIn_RegisterAll();
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobal();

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
  int32_t pendingRoomChange = -1;  // used when no room-change hook is set
};
extern BuiltinState g_BuiltinState;



// The physics body queries the phy_* variables use (physics subsystem); null: no body data.
enum PhysicsProperty : int32_t {
  PHY_ANGLE,            // radians; written in degrees
  PHY_POSITION_X,       // metres
  PHY_POSITION_Y,
  PHY_ANGULAR_VELOCITY, // radians per second; written in degrees per second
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

// Shared conversions of the setters: the value as a real, rounded halves-to-even and cut to 32 bits.
double BuiltinValue_Real(const RValue* v);
int32_t BuiltinValue_Round(double d);
