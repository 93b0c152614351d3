// Object definitions and the game-data services (sprites, paths, scripts, skeletons, physics) the core reads.
#pragma once

#include <cstdint>

struct CInstance;
struct CCode;
struct RValue;
struct CScript;

// One node of an object's instance list.
struct ObjectInstanceNode {
  ObjectInstanceNode* next;
  void* reserved;
  CInstance* instance;
};

struct ObjectInstanceList {
  ObjectInstanceNode* first = nullptr;
  ObjectInstanceNode* last = nullptr;
  void Append(CInstance* inst);
  void Remove(CInstance* inst);
  void Clear();
};

enum : uint8_t { OBJECT_SOLID = 1, OBJECT_VISIBLE = 2, OBJECT_PERSISTENT = 4 };

struct PhysicsShape {
  int32_t kind = 0;  // 0 circle, 1 box, 2 polygon
  int32_t pointCount = 0;
  float* points = nullptr;  // x, y pairs (circle: centre x, centre y, radius)
};

struct PhysicsProperties {
  float density = 0.5f, restitution = 0.1f;
  int32_t group = 0;
  float linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
  bool sensor = false, startAwake = true;
};

// An object definition, filled by the game-data loader.
struct CObject {
  uint8_t flags = 0;
  int32_t spriteIndex = -1;
  int32_t depth = 0;
  int32_t maskIndex = -1;
  int32_t index = 0;
  CObject* parent = nullptr;
  const char* name = nullptr;
  ObjectInstanceList instances;
  ObjectInstanceList recursive;
  bool usesPhysics = false;
  PhysicsShape shape;
  PhysicsProperties physics;
};

// Appends the instance to the object's list and the recursive lists of it and its ancestors.
void CObject_AddInstance(CObject* object, CInstance* inst);
void CObject_RemoveInstance(CObject* object, CInstance* inst);

// The object-definition map (object index -> definition); definitions stay owned by the loader.
void Object_Register(CObject* object);
void Object_ClearAll();
CObject* Object_Find(int32_t index);
bool Object_Exists(int32_t index);
const char* Object_Name(int32_t index);  // "<undefined>" when none
int32_t Object_Count();
// True when the definition or one of its ancestors has the index.
bool Object_IsOrDescends(const CObject* object, int32_t index);

// Box of an instance, inclusive.
struct BBox {
  int32_t left, top, right, bottom;
};

// The sprite fields the instance code reads.
struct SpriteGeometry {
  int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;
  int32_t originX, originY;
  int32_t frameCount;
  int32_t maskCount;
  bool precise;     // collision kind 1
  bool rotatedBox;  // collision kind 2
  int32_t kind;     // 2 skeleton sprite
  void* skeletonData;
};

struct MaskPose {
  int32_t frame;
  BBox box;
  int32_t x, y;
  float xscale, yscale, angle;
};

// Sprites, masks, paths and scripts of the loaded game data. Null entries answer "none".
struct GameDataServices {
  const SpriteGeometry* (*spriteData)(int32_t index);
  bool (*maskTestPoint)(int32_t sprite, const MaskPose& pose, int32_t px, int32_t py);
  bool (*maskTestRect)(int32_t sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*maskTestEllipse)(int32_t sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*maskTestLine)(int32_t sprite, const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool (*maskTestMask)(int32_t sprite, const MaskPose& pose, int32_t otherSprite, const MaskPose& otherPose);
  bool (*pathExists)(int32_t index);
  double (*pathLength)(int32_t index);
  // Point at a fraction of the path, with its point speed in percent.
  void (*pathPosition)(int32_t index, double fraction, double* x, double* y, double* speed);
  int32_t (*scriptFind)(const char* name);
  const char* (*scriptName)(int32_t index);
  int32_t (*scriptFindByCode)(const char* codeName);
  // Runs script `index` with the caller's arguments (kept by the caller) into result; false: no such script.
  bool (*scriptCall)(int32_t index, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
};
extern GameDataServices g_GameData;

const SpriteGeometry* Sprite_Geometry(int32_t index);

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
extern SkeletonServices g_Skeleton;

// A fixture made for an instance's physics body.
struct PhysicsFixtureDef {
  bool circle = false;
  float radius = 0;
  int32_t pointCount = 0;
  float points[2 * 64];
  PhysicsProperties properties;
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
extern PhysicsServices g_Physics;

// Error text of the shell (physics messages).
using ShowErrorFn = void (*)(const char* text, bool fatal);
extern ShowErrorFn g_ShowError;
