// Game instances: the record, its lifetime, the id map and the room services instances use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Core_Services.h"

struct IBuffer;

// Intrusive list node; an empty node links to itself with a null owner.
struct InstanceLink {
  InstanceLink* next;
  InstanceLink* previous;
  void* owner;
  CInstance* instance;
  void MakeLone() { next = this; previous = this; owner = nullptr; }
};

// Growable array of instance pointers (object-change, depth-change and pending activation lists).
struct InstanceArray {
  CInstance** items = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  // The bit this list sets in its members' `onLists` (0: none), so that membership is known without a scan.
  uint8_t mark = 0;
  InstanceArray() = default;
  explicit InstanceArray(uint8_t listMark) : mark(listMark) {}
  void Add(CInstance* inst);
  bool Contains(CInstance* inst) const;
  void AddUnique(CInstance* inst) { if (!Contains(inst)) Add(inst); }
  void Remove(CInstance* inst);
  void Clear();
};

// The bit of `onLists` that no instance array uses: the room's depth refile marks the instances it moves.
constexpr uint8_t kInstanceRefiling = 0x80;

// The fields the step's walks over all instances read (the active list, the event, alarm and motion stages,
// the collision pass, the grid, drawing) come first, in about four cache lines after the base's slots and
// property map; what only collision tests read follows, then the rest.
struct CInstance : QbObjectBase {
  uint8_t bboxDirty = 1;
  uint8_t visible = 0;
  uint8_t solid = 0;
  uint8_t persistent = 0;
  uint8_t marked = 0;
  uint8_t deactivated = 0;
  uint8_t destroyed = 0;
  uint8_t carriedOver = 0;
  uint8_t created = 0;
  uint8_t timelineRunning = 0, timelineLoop = 0, wasOutside = 0;
  uint8_t onLists = 0;  // the marks of the instance arrays that hold it
  uint8_t preciseCollision = 0;
  bool gridLoose = false;  // its box changed since the grid last filed it
  uint8_t onLayer = 0;
  int64_t createStamp = 0;
  CInstance* nextActive = nullptr;
  CInstance* previousActive = nullptr;
  float x = 0, y = 0, xPrevious = 0, yPrevious = 0;
  float imageIndex = 0, imageSpeed = 1;
  int32_t spriteIndex = -1;
  int32_t maskIndex = -1;
  int32_t pathIndex = -1;
  int32_t gridSlot = -1;  // the instance grid's entry; -1 while the grid does not know it
  float pathPosition = 0, pathPositionPrevious = 0;
  float speed = 0, friction = 0, gravity = 0, hspeed = 0, vspeed = 0, gravityDirection = 270;
  float direction = 0;
  int32_t id = 0;
  int32_t objectIndex = 0;
  float depth = 0;
  CObject* object = nullptr;
  ObjectInstanceNode* listNodes = nullptr;  // its nodes in object instance lists, in filing order
  void* skeleton = nullptr;
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  float imageXScale = 1, imageYScale = 1, imageAngle = 0, imageAlpha = 1;
  uint32_t imageBlend = 0xFFFFFF;

 private:
  // Written only by SetAlarm and the alarm stage: the stage counts down only the alarms it was told of,
  // so a write past SetAlarm would leave an alarm that never runs. -1 before anything files the instance.
  int32_t alarm[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  friend void HandleAlarms();

 public:
  // The cosine and sine of the direction last turned into hspeed and vspeed, under its bits.
  struct DirectionTurn {
    uint32_t key = 0;  // +0.0
    double cosine = 1, sine = 0;
  };
  DirectionTurn directionTurn;
  // The corners of the mask box as KeepCorners last made them, with everything they were made from (two
  // fields a word, bit for bit).
  struct CornerKey {
    const SpriteGeometry* geometry;  // null: never made
    uint64_t box[3];                 // the geometry's box and origin
    uint64_t place, scale;           // x and y, the two scales
    uint32_t angle;
  };
  CornerKey cornerKey{};
  float corners[8] = {};
  float cornerAxes[4] = {};   // the normals of the kept corners' first two edges
  float cornerSpans[4] = {};  // the kept corners' own least and most projection on each of those normals
  float cornerBox[4] = {};    // their least and most x, their least and most y
  uint8_t cornersUpright = 0;  // they make an upright box whose normals are exactly the unit axes

  void* physicsBody = nullptr;
  float xStart = 0, yStart = 0;
  float pathSpeed = 0, pathScale = 1, pathOrientation = 0;
  int32_t pathEndAction = 0;
  float pathXStart = 0, pathYStart = 0;
  int32_t timelineIndex = -1;
  float timelinePrevPosition = 0, timelinePosition = 0, timelineSpeed = 1;
  CCode* creationCode = nullptr;
  CCode* preCreationCode = nullptr;
  CObject* previousObject = nullptr;
  int32_t layerId = -1;
  float filedDepth = 0;
  int32_t collisionStamp = -1;
  InstanceLink collisionLink;
  InstanceLink treeDirtyLink;
  InstanceLink withCollectLink;

  CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
  ~CInstance() override;
  // Records come from slabs, the free one at the lowest place first (see Instance.cpp).
  static void* operator new(size_t bytes);
  static void operator delete(void* record, size_t bytes);

  bool Active() const { return !marked && !deactivated; }

  void SetObjectIndex(int32_t index, bool addToObjectList);
  void ChangeObject(int32_t index);
  void Relink();
  void SetSpriteIndex(int32_t sprite);
  void SetDeactivated(bool flag);
  void RecreatePhysicsBody();

  // Motion and geometry.
  void SetSpeed(float s);
  void SetHSpeed(float h);
  void SetVSpeed(float v);
  void SetDirection(float d);
  void SetImageXScale(float v);
  void SetImageYScale(float v);
  void SetImageAngle(float v);
  void SetMaskIndex(int32_t m);
  void SetPosition(float nx, float ny);
  void SetPathPosition(float p);
  void SetPathPositionPrevious(float p);
  void SetPathSpeed(float s) { pathSpeed = s; }
  void UpdateSpeedDirection();
  void UpdateHVSpeed();
  void AddMotion(float dir, float length);
  void ApplyFrictionAndGravity();
  int32_t GetAlarm(int32_t i) const;
  void SetAlarm(int32_t i, int32_t value);
  // Tells the objects whose lists hold it (its object, and the one it leaves) which of its alarms run.
  void NoteRunningAlarms();
  void* GetSkeleton();
  int32_t GetImageNumber();
  void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
  bool AdvancePath();
  void Compute_BoundingBox(bool tellTree);
  void GetRotatedCorners(float out[8]);
  bool CollisionPoint(float px, float py, bool precise);
  bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
  bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
  bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
  bool CollisionInstance(CInstance* other, bool precise);
  void CreatePhysicsBody();

  // Save records.
  void Serialise(IBuffer* buffer);
  bool DeSerialise(IBuffer* buffer, bool addToObjectList);
  // Whether the record holds the count and values of the declared instance variables.
  bool HasVariableRecord() const;
  void Assign(CInstance* other, bool addToObjectList);

  // Mask sprite: maskIndex when not negative, else spriteIndex.
  int32_t MaskSprite() const { return maskIndex >= 0 ? maskIndex : spriteIndex; }
  void TellTree();

 private:
  // Notes alarm numbers (bit n for alarm n) as running on the objects whose lists hold it.
  void NoteAlarms(uint16_t numbers);
  bool PrepareShapeTest();
  // Brings the kept corners and their normals up to the pose of the mask geometry `g` (not null).
  void KeepCorners(const SpriteGeometry* g);
  void MakeCorners(const SpriteGeometry* g);
};

// Code can run with a script object as self and other (the global object, a struct): it travels as an
// instance pointer, so that variable access on it reads its object record. Nothing else may read it as
// an instance: code that needs one tests it with Instance_Is or takes Instance_Only (null otherwise).
inline CInstance* Instance_ObjectAsSelf(QbObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline bool Instance_Is(const CInstance* self) {
  return self && reinterpret_cast<const QbObjectBase*>(self)->objectKind == OBJECT_KIND_INSTANCE;
}
inline CInstance* Instance_Only(CInstance* self) { return Instance_Is(self) ? self : nullptr; }

// Instance-variable count of the game data (slot count of every instance).
extern int32_t g_InstanceVariableCount;
// 64-bit instance-creation counter.
extern int64_t g_InstanceCreateCounter;
// Instances that changed object during this step.
extern InstanceArray g_ObjectChangeList;
// Room-owned lists the core searches.
extern InstanceArray g_PendingActivationList;
extern InstanceArray g_DepthChangeList;

// Instance id map.
void InstanceIdMap_Add(CInstance* inst);
bool InstanceIdMap_Remove(int32_t id);
// Takes out the node that maps this very instance, whatever else the map holds under its id.
bool InstanceIdMap_RemoveInstance(CInstance* inst);
CInstance* CInstance_FindByIdFast(int32_t id);
int32_t InstanceIdMap_Count();
// Calls fn on every instance of the id map, bucket by bucket, each chain from its first node.
void InstanceIdMap_Walk(void (*fn)(CInstance* inst, void* context), void* context);
// Empties the id map; the instances it held are left as they are.
void InstanceIdMap_Clear();
// Deletes every instance of the id map and empties it.
void CInstance_DeleteAll();

// For walks that run code on most instances they pass (the step and draw walks), whose records and variables
// lie scattered in memory: starts loading what an event of the instances ahead reads first, the record of the
// third, the variable map of the second, the map's entries of the next, each found from what the call for the
// instance before loaded. Any may be null.
void Instance_LoadAhead(const CInstance* next, const CInstance* second, const CInstance* third);

inline CInstance* Room_FirstActive() { return g_CoreServices.room.firstActive ? g_CoreServices.room.firstActive() : nullptr; }
// Removes an instance from the pending activation, depth-change and object-change lists.
void Room_ForgetPendingInstance(CInstance* inst);
// Script model: adds the built-in variable accessors to a new instance (null: model absent).
extern void (*g_ScriptModelInstanceInit)(CInstance* inst);
