// The world built-ins: registration and the cores that drag-and-drop actions and direct calls share.
#pragma once

#include "runner/core/Code/Room_Change.h"
#include <cstdint>
#include <ctime>

#include "runner/core/Code/RValue.h"

struct CInstance;

// Registers every world built-in (instances, collisions, geometry).
void Function_World_Init();

// Instance creation and destruction.
CInstance* Command_Create(int32_t object, float x, float y);
CInstance* Command_CreateDepth(int32_t object, float x, float y, int32_t depth);
CInstance* Command_CreateLayer(int32_t object, float x, float y, int32_t layerId);
CInstance* Command_CreateLayerNamed(int32_t object, float x, float y, const char* layerName);
void Command_Destroy(CInstance* inst);
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool executeEvent);
void Command_ChangeObject(CInstance* inst, int32_t object, bool performEvents);
void Command_SetSprite(CInstance* inst, int32_t sprite);
int32_t Command_InstanceCount(int32_t target);
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool performEvents);
int32_t Instance_Create_Direct(float x, float y, int32_t object);
void Instance_Destroy_Direct(CInstance* self, CInstance* other, int32_t argc, RValue** args);
bool Instance_Exists_Direct(CInstance* self, CInstance* other, int32_t target);
int32_t Instance_Number_Direct(CInstance* self, CInstance* other, int32_t target);

// Collision queries.
bool Command_PlaceFree(CInstance* inst, float x, float y);
bool Command_PlaceEmpty(CInstance* inst, float x, float y);
bool Command_PlaceMeeting(CInstance* inst, int32_t target, float x, float y);
bool Command_PlaceFreeFor(CInstance* inst, float x, float y, int32_t target, bool all);
bool Position_Meeting_Direct(CInstance* self, CInstance* other, float x, float y, int32_t target);

// Room and game control: each only sets the room-change code that the frame loop acts on (Room_Change.h).
void Command_GotoRoom(int32_t room, int32_t transition);
void Command_GotoPreviousRoom(int32_t transition);
void Command_GotoNextRoom(int32_t transition);
void Command_RestartRoom(int32_t transition);
void Command_RestartGame();
void RequestGameEnd();
void Game_End_Direct();
// Writes the back buffer as a PNG file (action_snapshot).
void Command_SaveScreen(const char* filename);

// Motion cores shared with the drag-and-drop actions.
// Random free place: move_random tries 100 times; the action tries 99 and takes each range's length as
// its absolute value (absoluteSpan).
constexpr int32_t kMoveRandomTries = 100, kMoveRandomActionTries = 99;
void Command_MoveRandom(CInstance* inst, int32_t hsnap, int32_t vsnap, int32_t tries = kMoveRandomTries,
                        bool absoluteSpan = false);
void Command_Snap(CInstance* inst, float hsnap, float vsnap);
void Move_Snap_Direct(CInstance* self, float hsnap, float vsnap);
void Command_MoveTowards(CInstance* inst, float x, float y, float speed);
void Command_MoveContact(CInstance* inst, float dir, float maxdist, bool all);
bool Command_MoveOutside(CInstance* inst, float dir, float maxdist, bool all);
void Command_Bounce(CInstance* inst, bool advanced, bool all);
void Command_Wrap(CInstance* inst, bool hor, bool vert);

// Event entries of generated code: perform on self's own object; user event n is type 7, subtype 10 + n.
void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
void Event_User(CInstance* self, CInstance* other, int32_t n);

// Debug output: a message line (long texts in pieces of 1,023 bytes), and a debug command word.
void Debug_WriteMessage(const char* text);
void Debug_Event(const char* text);
// Flags that debug_event sets: bad references ignored, multithreaded collection.
extern bool g_VMBadRefsIgnore;
extern bool g_MultithreadGC;

// The current time taken apart in the date zone setting (local time or UTC); false when it cannot be.
bool Date_CurrentTm(std::tm* out);
// Back to local time (the setting at start).
void Date_ResetTimezone();

// Keyboard and mouse: the held-key test of generated code (0 no key, 1 any key), the mouse button test over a
// table (0 held, 1 pressed, 2 released; button -1 any, 0 none), and the stored double-click setting.
bool Keyboard_Check(int32_t key);
double IO_MouseCheckButtonTable(int32_t table, int32_t button, int32_t device);
bool Input_DoubleClickEnabled();
// Lets go of every key the game pressed with keyboard_key_press and has not released (its room ended).
void Input_ReleaseInjectedKeys();

// Motion planning: one step towards a goal (true when it reaches it), routes into paths (self left as it was).
float Command_PointDirection(float x1, float y1, float x2, float y2);
bool Command_LinearStep(CInstance* inst, float x, float y, float s, int32_t target, bool all);
bool Command_PotentialStep(CInstance* inst, float x, float y, float s, int32_t target, bool all);
void Command_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot);
// Back to the start settings (30, 10, 3, rotate on the spot).
void Planning_ResetSettings();
bool Command_LinearPath(CInstance* inst, int32_t path, float xg, float yg, float s, int32_t target, bool all);
bool Command_PotentialPath(CInstance* inst, int32_t path, float xg, float yg, float s, float factor, int32_t target,
                           bool all);

// Motion planning grids: a new grid's index (a freed slot first), and the shutdown release of every grid.
int32_t Grid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
void Grid_FreeAll();

// Barycentric point-in-triangle: edges from the first vertex inside, the far edge outside.
bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy);

// Family registrations.
void Function_Instance_Init();
void Function_Collision_Init();
void Function_Geometry_Init();
void Function_Room_Init();
void Function_Motion_Init();
void Function_Activation_Init();
void Function_Event_Init();
void Function_Variable_Init();
void Function_Date_Init();
void Function_Input_Init();
void Function_Planning_Init();
void Function_Grid_Init();
