// The execution core's one services table: what the core calls on the subsystems above it.
// Every member is filled in the shell's wiring file; a null member means the service is absent.
#pragma once

#include <cstddef>
#include <cstdint>

struct BBox;
struct CCode;
struct CInstance;
struct CRoom;
struct MaskPose;
struct PhysicsFixtureDef;
struct QbObjectBase;
struct RValue;
struct SpriteGeometry;
struct VMBuffer;
struct VMExec;

// Sprites, masks, paths and scripts of the loaded game data. Null entries answer "none".
struct GameDataServices {
  const SpriteGeometry* (*spriteData)(int32_t index);
  // The mask tests of a sprite, given by the geometry spriteData gave for it.
  bool (*maskTestPoint)(const SpriteGeometry* sprite, const MaskPose& pose, int32_t px, int32_t py);
  bool (*maskTestRect)(const SpriteGeometry* sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*maskTestEllipse)(const SpriteGeometry* sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
  bool (*maskTestLine)(const SpriteGeometry* sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*maskTestMask)(const SpriteGeometry* sprite, const MaskPose& pose, const SpriteGeometry* otherSprite,
                       const MaskPose& otherPose);
  bool (*pathExists)(int32_t index);
  double (*pathLength)(int32_t index);
  // Point at a fraction of the path, with its point speed in percent.
  void (*pathPosition)(int32_t index, double fraction, double* x, double* y, double* speed);
  int32_t (*scriptFind)(const char* name);
  const char* (*scriptName)(int32_t index);
  int32_t (*scriptFindByCode)(const char* codeName);
  // Runs script `index` with the caller's arguments (kept by the caller) into result; false: no such script.
  bool (*scriptCall)(int32_t index, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
  // Code entry of script `index` (null: no such script).
  CCode* (*scriptCode)(int32_t index);
  // Runs extension function `id` with argc contiguous values into result; false: none.
  bool (*extensionCall)(int32_t id, int32_t argc, RValue* args, RValue* result);
  // Resources by kind (0 objects, 1 sprites, 2 sounds, 3 audio, 4 backgrounds, 5 paths, 6 fonts,
  // 7 timelines, 8 scripts, 9 rooms, 10 shaders): the index count and the name of an index that
  // exists (null when none).
  int32_t (*resourceCount)(int32_t kind);
  const char* (*resourceName)(int32_t kind, int32_t index);
  // The runner's named-constant table: its entry count, and entry i's name and value (false: none).
  int32_t (*constantCount)();
  bool (*constantAt)(int32_t index, const char** name, const RValue** value);
  // Whether object `object` has a handler of event (type, subtype), its own or a parent's.
  bool (*objectHandles)(int32_t object, int32_t type, int32_t subtype);
  // The objects that have a handler of event (type, subtype), their own or a parent's, in ascending index
  // order; *count is their number.
  const int32_t* (*objectsHandling)(int32_t type, int32_t subtype, int32_t* count);
};

// Skeleton animation state of skeleton sprites (drawing subsystem). Null entries: no skeletons.
struct SkeletonServices {
  void* (*create)(void* skeletonData);
  void* (*copy)(void* state);
  void (*free)(void* state);
  int32_t (*frameCount)(void* state);
  bool (*boundingBox)(void* state, BBox* out, int32_t frame, float x, float y, float xs, float ys, float angle);
  bool (*testPoint)(void* state, float px, float py);
  bool (*testRect)(void* state, float x1, float y1, float x2, float y2);
  bool (*testEllipse)(void* state, float x1, float y1, float x2, float y2);
  bool (*testLine)(void* state, float x1, float y1, float x2, float y2);
  bool (*testInstance)(void* state, CInstance* self, CInstance* other);
};

// The room's physics world (physics subsystem). Null entries: no world.
struct PhysicsServices {
  bool (*roomHasWorld)();
  float (*pixelToMetre)();
  void* (*createBody)(CInstance* inst, const PhysicsFixtureDef& def);
  void (*destroyBody)(void* body);
  // The world of a room loaded with physics on (scale, room speed, stored gravity); null: none.
  void* (*makeWorld)(float scale, int32_t updateSpeed, float gravityX, float gravityY);
  // Tears a room's world down (deferred while that world is stepping).
  void (*deleteWorld)(void* world);
};

// The current room's instance lists and the room services (room subsystem). Null entries: an empty room.
struct RoomServices {
  CInstance* (*firstActive)();       // walk with nextActive
  CInstance* (*firstDeactivated)();  // walk with nextActive
  void (*collisionMarkDirty)(CInstance* inst);
  void (*spatialTreeRemove)(CInstance* inst);
  void (*spatialTreeReinsert)(CInstance* inst);
  void (*layerSetInstanceActive)(CInstance* inst);
  // Unlinks the instance from the active list and files it again by depth.
  void (*refileByDepth)(CInstance* inst);
  CInstance* (*layerScriptInstance)();
  CInstance* (*scriptInstance)();
};

// End of the main loop: sound back-end end, legacy sound stop, profiler report.
struct RunEndHooks {
  void (*soundHardwareEnd)();
  void (*legacySoundStop)();
  void (*profilerWriteReport)();
};

// The shell's profiler (kind 0 built-in index, 1 code index).
struct ProfilerHooks {
  void (*push)(int32_t kind, int32_t id);
  void (*pop)();
};

// The grids of the data structures that the CSV reader fills. Null members: no grids.
struct CsvGridHooks {
  // A cleared width x height grid in a free slot; its index (DsGrid_New).
  int32_t (*newGrid)(int32_t width, int32_t height);
  // The grid's size; false when the index names no grid.
  bool (*getSize)(int32_t index, int32_t* width, int32_t* height);
  // Stores a value in cell (x, y), keeping its own reference (CDS_Grid::SetCell).
  void (*setCell)(int32_t index, int32_t x, int32_t y, const RValue* value);
  // Releases the grid's cells, frees it and clears its slot.
  void (*destroyGrid)(int32_t index);
};

using ShowErrorFn = void (*)(const char* text, bool fatal);
using ShowErrorTraceFn = void (*)(const char* text, int kind);
using ShowMessageBoxFn = void (*)(const char* text);
using GameEndFn = void (*)();
using RuntimeErrorHookFn = void (*)(const char* text);
using CaptureTraceFn = char* (*)();
using OutOfMemoryBoxFn = void (*)(const char* text, const char* caption);
using SystemAllocFn = void* (*)(size_t bytes);
using BackTraceCaptureFn = int (*)(void** frames, int max);
using BackTraceSymbolFn = bool (*)(void* address, char* name, int nameSize);
using ProcessMessagesFn = void (*)();
using ExtensionFindFn = int32_t (*)(const char* name);
using RoomDeleteFn = void (*)(CRoom* room);
using GCMarkStructuresFn = void (*)(uint32_t* bitmap, int32_t entryCount);
using GCClearRootsFn = void (*)();
using VMExecuteFn = bool (*)(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argc);
using VMBufferDeleteFn = void (*)(VMBuffer* buffer);
using VMEndFrameFn = void (*)(VMExec* frame);
using RegexFreeFn = void (*)(void*);
// True when the object had a "dispose" method and it ran.
using DisposeHookFn = bool (*)(QbObjectBase* object);
using ObjectToTextFn = void (*)(char** cursor, char** start, int32_t* capacity, QbObjectBase* obj);
using ToPrimitiveFn = int (*)(RValue* out, const RValue* in);

struct CoreServices {
  // Errors and messages of the shell.
  ShowErrorFn showError;  // physics and other plain error texts
  // The report of a runtime error (object event, call stack, dialog). The core's default
  // writes "ERROR!!! :: %s" and the "called from" lines on stderr.
  ShowErrorTraceFn showErrorTrace;
  ShowMessageBoxFn showMessageBox;  // the too-many-variables report
  // Ends the game instead of the process when a game switch is active.
  GameEndFn gameEnd;
  // Test seam: when set, every runtime error text goes here and the reporter
  // returns as if errors were set to continue.
  RuntimeErrorHookFn runtimeErrorHook;
  // The platform: native call-stack text for leak tracing, the out-of-memory dialog (the default
  // prints to stderr; the handler then prints the request size and exits with -1), stack capture for
  // CaptureBackTrace (return addresses, at most max; the symbol of one address, false when unknown),
  // and the message pump run during the busy part of a wait.
  CaptureTraceFn captureNativeTrace;
  OutOfMemoryBoxFn outOfMemoryBox;
  // The system heap under the memory manager's heap blocks (malloc); null when it has no room.
  SystemAllocFn systemAlloc;
  BackTraceCaptureFn backTraceCapture;
  BackTraceSymbolFn backTraceSymbol;
  ProcessMessagesFn processMessages;
  RunEndHooks runEnd;
  ProfilerHooks profiler;

  // The loaded game data, the room and the other subsystems.
  GameDataServices gameData;
  RoomServices room;
  RoomDeleteFn roomDelete;          // rooms that may hold instances are destroyed by the room module
  ExtensionFindFn extensionFind;    // extension functions of the loaded extensions
  GCMarkStructuresFn gcMarkStructures;  // data structures mark their objects under their own lock
  CsvGridHooks csvGrid;
  SkeletonServices skeleton;
  PhysicsServices physics;

  // The bytecode machine: its entry (bytecode entries report that they cannot run without it),
  // deleting a VMBuffer, and ending a frame (pc = code size, call depth 0).
  VMExecuteFn vmExecute;
  VMBufferDeleteFn vmBufferDelete;
  VMEndFrameFn vmEndFrame;

  // The script object model: clearing its roots at shutdown, releasing compiled RegExp data,
  // "dispose" on plain objects, the text of an object value (it calls "toString"; it guards cycles
  // with RValue_TextMark/Unmark; absent, objects append nothing) and ToPrimitive with the Number
  // hint (0 and a primitive in out, 1 failed, 2 an exception is pending; absent, objects fail).
  GCClearRootsFn gcClearRoots;
  RegexFreeFn regexFree;
  DisposeHookFn disposeHook;
  ObjectToTextFn objectToText;
  ToPrimitiveFn toPrimitiveNumber;

  // The debugger link: its service during long code, the wait while paused (true: a step was asked),
  // a breakpoint condition's evaluation into out (the error flag set on failure), whether the game
  // data is of the version-2 runtime, and whether the debugger wants a global's name sent.
  void (*debugUpdate)();
  bool (*debugWaitWhilePaused)();
  void (*debugEvaluateCondition)(const uint8_t* bytes, uint32_t size, RValue* out);
  bool (*debugVersion2)();
  bool (*debugWantGlobalName)(int32_t id);
  // The text of a string of the debugger's watch code (type 7 operands); null when it has none of that index.
  const char* (*debugString)(int32_t index);
  // Every text the runner's consoles write, for the debugger's console capture.
  void (*debugConsoleAppend)(const char* text);
};
extern CoreServices g_CoreServices;

// The core's own defaults, used by the table's initial state.
void ErrorTrace_DefaultShow(const char* text, int kind);
void MemoryManager_DefaultOutOfMemoryBox(const char* text, const char* caption);
void* MemoryManager_SystemAlloc(size_t bytes);
