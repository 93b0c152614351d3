// Object definitions and the game-data services (sprites, paths, scripts, skeletons, physics) the core reads.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct CInstance;
struct CCode;
struct RValue;
struct CScript;

struct ObjectInstanceList;

// One node of an object's instance list. An instance chains its own nodes in filing order
// (CInstance::listNodes), so it leaves a list without a walk of the list.
struct ObjectInstanceNode {
  ObjectInstanceNode* next;
  ObjectInstanceNode* previous;
  CInstance* instance;
  ObjectInstanceList* list;             // the list holding the node; null once its instance is deleted
  ObjectInstanceNode* nextOfInstance;   // the instance's next node
};

struct ObjectInstanceList {
  ObjectInstanceNode* first = nullptr;
  ObjectInstanceNode* last = nullptr;
  void Append(CInstance* inst);
  // Takes out the instance's first node in this list, if any.
  void Remove(CInstance* inst);
  // The same while a walk may stand on the node: the node keeps its way on to the next one until
  // Object_FreeRetiredNodes.
  void Retire(CInstance* inst);
  void Clear();

 private:
  // Takes the instance's first node in this list out of the list; null when it has none.
  ObjectInstanceNode* Unlink(CInstance* inst);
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
  // The alarm numbers (bit n for alarm n) that an instance of its own list may have running; the alarm
  // stage skips the list for the others.
  uint16_t alarmsRunning = 0;
  bool usesPhysics = false;
  PhysicsShape shape;
  PhysicsProperties physics;
  // The instance grid's row for the object (-1: none yet), given back when its record is freed.
  mutable int32_t gridRow = -1;
};

// Appends the instance to the object's list and the recursive lists of it and its ancestors.
void CObject_AddInstance(CObject* object, CInstance* inst);
void CObject_RemoveInstance(CObject* object, CInstance* inst);

// The object-definition map (object index -> definition); definitions stay owned by the loader.
void Object_Register(CObject* object);
void Object_Unregister(int32_t index);
void Object_ClearAll();
CObject* Object_Find(int32_t index);
// Before a definition goes: its instances, wherever they are kept, have no object from now on, and they and
// its descendants' instances leave the lists of its ancestors (its parent links must still stand). Its own
// lists keep their nodes and the nodes taken out are retired: a walk may be on them now.
void Object_ForgetDefinition(CObject* object);
// Before a forgotten definition is freed, where no walk or event can be under way: no instance keeps it as the
// object it is changing from, and its lists let their instances go.
void Object_Release(CObject* object);
// Frees the nodes that lists retired.
void Object_FreeRetiredNodes();
bool Object_Exists(int32_t index);
const char* Object_Name(int32_t index);  // "<undefined>" when none
// True when the definition or one of its ancestors has the index.
bool Object_IsOrDescends(const CObject* object, int32_t index);

// Box of an instance, inclusive.
struct BBox {
  int32_t left, top, right, bottom;
};

// The sprite fields the instance code reads. A sprite of the game data is one: these are its own fields, so a
// sprite's geometry follows every change of the sprite (its mask count is brought up to date on each query).
struct SpriteGeometry {
  int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;
  int32_t xOrigin, yOrigin;
  int32_t frameCount;
  int32_t maskCount;
  bool precise;      // collision kind 1
  bool rotatedRect;  // collision kind 2
  int32_t kind;      // 2 skeleton sprite
  void* skeleton;    // the skeleton sprite of kind 2
};

struct MaskPose {
  int32_t frame;
  BBox box;
  int32_t x, y;
  float xscale, yscale, angle;
};


const SpriteGeometry* Sprite_Geometry(int32_t index);


// A fixture made for an instance's physics body.
struct PhysicsFixtureDef {
  bool circle = false;
  float radius = 0;
  int32_t pointCount = 0;
  float points[2 * 64];
  PhysicsProperties properties;
};


