// Objects: the "OBJT" records, event handlers, per-event object lists and collision pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Form_Reader.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/assets/Asset_Services.h"

struct CInstance;
struct CCode;

// One handler: the code entry of its first action.
class CEvent {
 public:
  CEvent() = default;
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;
  virtual ~CEvent();
  // Reads the action list at an offset: the handler takes word 8 of the first action.
  void LoadActions(FormView& form, uint64_t actionList);
  bool Compile() { return true; }
  bool Execute(CInstance* self, CInstance* other);
  bool Loaded() const { return text != nullptr; }

  int32_t codeIndex = -1;
  CCode* code = nullptr;
  const char* text = nullptr;
};

constexpr int kEventTypes = 15;

// The loader's object record; the core sees its CObject part.
struct ObjectRecord : CObject {
  std::string nameText;  // `name` points at it
  int32_t parentIndex = -1;
  bool sensor = false, kinematic = false;
  std::vector<float> vertices;
  std::vector<CEvent*> events[kEventTypes];

  ObjectRecord(int32_t objectIndex, std::string objectName);
  ObjectRecord(const ObjectRecord&) = delete;
  ObjectRecord& operator=(const ObjectRecord&) = delete;
  ~ObjectRecord();
  // Handler of this object alone (null when none); reports bad arguments.
  CEvent* GetEvent(int32_t type, int32_t subtype) const;
  bool HasAncestor(int32_t objectIndex) const;
};

bool Object_Load(FormView& form, uint64_t chunk, uint32_t length);
void Object_Free();
void Object_LinkParents();
ObjectRecord* Object_Data(int32_t index);
// The lowest index above `after` that has an object, -1 when none: for (i = Object_Next(-1); i >= 0; ...).
int32_t Object_Next(int32_t after);
// Index by name (exact), -1 when none.
int32_t Object_Find(const char* name);
// The object count: one past the highest index that has an object, and at least the game data's count.
int32_t Object_Number();
// The game data's object count: the indices below it are the data's objects (or empty), the others added ones.
int32_t Object_DataCount();
// The objects there are at most: the game data's count and the objects added and not deleted.
int32_t Object_Live();
// A new object with the next index of a counter that never gives an index twice.
int32_t Object_Add();
// The object is gone at once (its instances stay without an object); its record lasts until Object_FreeDeleted.
void Object_Delete(int32_t index);
// Frees the records of deleted objects: call where no event can be running and no walk be on their lists.
void Object_FreeDeleted();
// Empties both instance lists of every object.
bool Object_Prepare();

// Objects that handle (type, subtype), directly or through an ancestor.
const std::vector<int32_t>& Object_EventList(int32_t type, int32_t subtype);
// The same list kept whole for the holder whatever the objects' changes rebuild meanwhile: for walks that run
// events.
std::shared_ptr<const std::vector<int32_t>> Object_EventListHeld(int32_t type, int32_t subtype);
// Every lookup forgotten and the lists made again (a new game).
void BuildObjectEventLists();
// The lists made again after the objects' changes, each told to the lookups (Event_ObjectChanged).
void Object_RefillEventLists();

struct CollisionPair {
  int32_t a, b;
  ObjectRecord* objectA;
  ObjectRecord* objectB;
  uint8_t active;
};
// The pair list in (a, b) order: one record per unordered pair.
const std::vector<CollisionPair>& Object_CollisionPairs();
// The pair list as it stands now, kept whole for the holder whatever the objects' changes rebuild meanwhile.
std::shared_ptr<const std::vector<CollisionPair>> Object_CollisionPairsHeld();
// Whether the pair list as it stands now pairs the two objects (in either order).
bool Object_CollisionPairListed(int32_t a, int32_t b);

// The relative flag of the drag-and-drop action being run (cleared while a handler runs).
extern bool g_ActionRelative;
// A runner-wide marker collected from bit 31 of object sprite words.
extern bool g_ObjectSpriteMarker;
