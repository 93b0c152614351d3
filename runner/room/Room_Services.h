// The room subsystem's one services table: what rooms and the built-in variables call on the subsystems above.
// Every member is filled in the shell's wiring file; a null member means the service is absent.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct CInstance;
struct IBuffer;
class CRoom;

// Input values of device 0 that the variables read and write through the input module.
enum class InputValue : int32_t { MouseButton, MouseLastButton, KeyboardKey, KeyboardLastKey, LastChar };

// What the built-in variables read and write elsewhere. Null entries read 0 or "" and ignore writes,
// except setRoomChange (falls back to g_BuiltinState.pendingRoomChange) and performEventAll (falls
// back to the dispatcher's PerformEventAll).
struct BuiltinHooks {
  void (*setRoomChange)(int32_t code);   // the frame loop's room-change code
  void (*invalidateCullArea)();          // drawing: the visible area is stale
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
  // Date built-ins: the current time broken down in their time zone (the current_ variables); without it
  // the platform's local calendar.
  bool (*currentTm)(std::tm* out);
};

// The layer system (version-2 runtime); null entries do nothing.
struct RoomLayerHooks {
  void (*addInstance)(CRoom* room, CInstance* inst);     // onto the layer for its depth
  void (*removeInstance)(CRoom* room, CInstance* inst);  // off its layer
  void (*placeFromRecord)(CRoom* room, CInstance* inst); // onto the layer whose element holds its id
  bool (*layerIsStatic)(int32_t layerId);                         // exists and was not made automatically
  void (*addToLayer)(CRoom* room, CInstance* inst, int32_t layerId);  // when that layer exists
  void (*depthChanged)(CRoom* room, CInstance* inst);               // moves it to a layer of its depth
  bool (*layerDepth)(CRoom* room, int32_t layerId, int32_t* depth);  // false when no such layer
  void (*writeLayers)(CRoom* room, IBuffer* buffer);                // count, then each layer record
  bool (*readLayer)(CRoom* room, IBuffer* buffer);                  // one layer record
};

// An instance's physics body (physics subsystem), read and written by the phy_ variables.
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

struct RoomModuleServices {
  BuiltinHooks builtins;
  RoomLayerHooks layers;
  PhysicsBodyHooks physicsBody;
  // The physics subsystem's copy of a room's world (room_assign of a physics room); null: not copied.
  void* (*physicsWorldCopy)(void* world);
};
extern RoomModuleServices g_RoomModuleServices;
