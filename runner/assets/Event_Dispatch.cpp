// Event lookup with parents, performing events under the dispatch rules, and event names.
#include "runner/assets/Event_Dispatch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Instance.h"

EventContext g_CurrentEvent;
int32_t g_EventDepth = 0;

namespace {
// Handler at (type, subtype) of object o or its ancestors; owner gets the holder.
CEvent* WalkParents(int32_t o, int32_t type, int32_t subtype, int32_t* owner) {
  *owner = o;
  for (int32_t guard = 0; guard <= Object_Number(); ++guard) {
    ObjectRecord* rec = Object_Data(o);
    if (!rec) return nullptr;
    CEvent* e = rec->GetEvent(type, subtype);
    if (e) return e;
    if (rec->parentIndex < 0 || !Object_Data(rec->parentIndex)) return nullptr;
    o = rec->parentIndex;
    *owner = o;
  }
  return nullptr;
}

// The walks above: the handler at (type, subtype) on o's chain, then through the other object's ancestors.
CEvent* Resolve(int32_t o, int32_t type, int32_t subtype, int32_t* owner) {
  if (CEvent* e = WalkParents(o, type, subtype, owner)) return e;
  if (type == 4 && Object_Data(subtype)) {
    int32_t guard = 0;
    for (ObjectRecord* a = Object_Data(Object_Data(subtype)->parentIndex); a && guard++ <= Object_Number();
         a = Object_Data(a->parentIndex)) {
      if (CEvent* e = WalkParents(o, 4, a->index, owner)) return e;
    }
  }
  *owner = o;
  return nullptr;
}

// Resolved handlers: per object and event type, by subtype, the handler the walks find and its owner.
// An entry is filled on its first lookup and holds while its stamp is the current one (the stamp moves on when
// every lookup is forgotten) and, for a collision lookup, while its subtype's chain is as it was (`chain`). A
// change to an object drops the entries of the object and of every object whose chain reaches it, and moves
// on the chain version of each. The game data's objects have a table by index; objects added at run time have
// theirs apart, dropped with the object, so that the indices of objects added and deleted take no room.
struct Resolved {
  CEvent* event = nullptr;
  int32_t owner = -1;
  uint32_t stamp = 0;
  uint32_t chain = 0;  // collision lookups: the subtype's chain version when filled
};
using ResolvedTypes = std::array<std::vector<Resolved>, kEventTypes>;
std::vector<ResolvedTypes> s_Resolved;
std::unordered_map<int32_t, ResolvedTypes> s_ResolvedAdded;
uint32_t s_Stamp = 1;
// By object index, below the subtypes the table keeps: moves on whenever the object's parent chain (or the
// object itself) changes, so that collision lookups with it as subtype are made again.
std::vector<uint32_t> s_ChainVersion;
uint32_t s_ChainVersions = 0;
// Moves on with every change that may alter a lookup of an object that was there (Event_ResolvedStamp).
uint32_t s_Changes = 1;
// The objects changed since s_ChangedBase (the place of the first); a reader before that place lost track.
std::vector<int32_t> s_Changed;
uint64_t s_ChangedBase = 1;
// By parent index, the objects naming it (kept once asked, until every lookup is forgotten), and the parent
// each was filed under.
std::unordered_map<int32_t, std::vector<int32_t>> s_Children;
std::unordered_map<int32_t, int32_t> s_FiledParent;
bool s_ChildrenKnown = false;

// The subtypes the table keeps lie below this.
int32_t KeptSubtypes() { return std::max(256, Object_DataCount()); }

uint32_t ChainVersion(int32_t subtype) {
  return uint32_t(subtype) < s_ChainVersion.size() ? s_ChainVersion[size_t(subtype)] : 0;
}

// The entry for a lookup, or null for arguments the table does not keep (the walk answers those): a subtype
// past the game data's objects (and past 255), an object without a record.
Resolved* ResolvedSlot(int32_t o, int32_t type, int32_t subtype) {
  const int32_t objects = Object_DataCount();
  if (o < 0 || type < 0 || type >= kEventTypes || subtype < 0) return nullptr;
  if (subtype >= KeptSubtypes()) return nullptr;
  ResolvedTypes* types;
  if (o < objects) {
    if (s_Resolved.size() < size_t(objects)) s_Resolved.resize(size_t(objects));
    types = &s_Resolved[size_t(o)];
  } else {
    if (!Object_Data(o)) return nullptr;
    types = &s_ResolvedAdded[o];
  }
  std::vector<Resolved>& slots = (*types)[size_t(type)];
  if (slots.size() <= size_t(subtype)) slots.resize(size_t(subtype) + 1);
  return &slots[size_t(subtype)];
}

// Files the object under the parent it names now (none when it has no record).
void FileChild(int32_t o) {
  const ObjectRecord* rec = Object_Data(o);
  const int32_t parent = rec ? rec->parentIndex : -1;
  auto filed = s_FiledParent.find(o);
  const int32_t was = filed != s_FiledParent.end() ? filed->second : -1;
  if (was == parent) return;
  if (was >= 0) {
    auto list = s_Children.find(was);
    if (list != s_Children.end()) {
      std::erase(list->second, o);
      if (list->second.empty()) s_Children.erase(list);
    }
    s_FiledParent.erase(filed);
  }
  if (parent >= 0) {
    s_Children[parent].push_back(o);
    s_FiledParent[o] = parent;
  }
}

void KnowChildren() {
  if (s_ChildrenKnown) return;
  s_Children.clear();
  s_FiledParent.clear();
  for (int32_t o = Object_Next(-1); o >= 0; o = Object_Next(o)) FileChild(o);
  s_ChildrenKnown = true;
}

// Drops what the lookups of one object hold and notes it changed.
void ForgetObject(int32_t o) {
  if (uint32_t(o) < s_Resolved.size()) {
    for (std::vector<Resolved>& slots : s_Resolved[size_t(o)]) slots.clear();
  } else {
    s_ResolvedAdded.erase(o);
  }
  if (o < KeptSubtypes()) {
    if (s_ChainVersion.size() <= size_t(o)) s_ChainVersion.resize(size_t(KeptSubtypes()), 0);
    if (++s_ChainVersions == 0) {  // wrapped: no entry may look current
      s_ChainVersion.assign(s_ChainVersion.size(), 0);
      ++s_Stamp;
      s_ChainVersions = 1;
    }
    s_ChainVersion[size_t(o)] = s_ChainVersions;
  }
  s_Changed.push_back(o);
}

// Drops the record of changes: readers that had not read it work everything out again.
void LoseChanges() {
  s_ChangedBase += s_Changed.size() + 1;
  s_Changed.clear();
}
}  // namespace

void Event_ForgetResolved() {
  s_ResolvedAdded.clear();
  s_ChildrenKnown = false;
  s_Children.clear();
  s_FiledParent.clear();
  LoseChanges();
  ++s_Changes;
  if (++s_Stamp != 0) return;
  s_Resolved.clear();  // the stamp wrapped: no entry may look current
  s_Stamp = 1;
}

void Event_ObjectChanged(int32_t object, bool added) {
  KnowChildren();
  FileChild(object);
  // The object, then every object whose chain reaches it, each once.
  static std::vector<int32_t> reached;
  static std::unordered_map<int32_t, bool> seen;
  reached.assign(1, object);
  seen.clear();
  seen[object] = true;
  for (size_t k = 0; k < reached.size(); ++k) {
    auto children = s_Children.find(reached[k]);
    if (children == s_Children.end()) continue;
    for (int32_t c : children->second)
      if (seen.emplace(c, true).second) reached.push_back(c);
  }
  for (int32_t o : reached) ForgetObject(o);
  if (!added || reached.size() > 1) ++s_Changes;
  // Readers catch up one object at a time until that costs about what working everything out does.
  if (s_Changed.size() > 4096 + 2 * size_t(Object_Live())) LoseChanges();
}

const std::vector<int32_t>& Event_ChildrenOf(int32_t object) {
  static const std::vector<int32_t> none;
  KnowChildren();
  auto children = s_Children.find(object);
  return children != s_Children.end() ? children->second : none;
}

uint32_t Event_ResolvedStamp() { return s_Changes; }

uint64_t Event_ChangesNow() { return s_ChangedBase + s_Changed.size(); }

const int32_t* Event_ChangedSince(uint64_t since, size_t* count) {
  *count = 0;
  if (since < s_ChangedBase || since > Event_ChangesNow()) return nullptr;
  *count = size_t(Event_ChangesNow() - since);
  return s_Changed.data() + (since - s_ChangedBase);
}

const std::vector<int32_t>& Event_ObjectsHandling(int32_t type, int32_t subtype) {
  struct Handling {
    int32_t type, subtype;
    uint64_t place;  // Event_ChangesNow() when brought up to date; 0: never
    std::vector<int32_t> list;
  };
  static std::vector<Handling> known;
  auto same = [&](const Handling& h) { return h.type == type && h.subtype == subtype; };
  auto found = std::find_if(known.begin(), known.end(), same);
  if (found == known.end()) found = known.insert(known.end(), Handling{type, subtype, 0, {}});
  auto handles = [&](int32_t o) {
    int32_t owner = -1;
    return Object_Data(o) && FindEventWithParents(o, type, subtype, &owner);
  };
  size_t count = 0;
  const int32_t* changed = found->place ? Event_ChangedSince(found->place, &count) : nullptr;
  std::vector<int32_t>& list = found->list;
  if (!changed) {
    list.clear();
    for (int32_t o = Object_Next(-1); o >= 0; o = Object_Next(o))
      if (handles(o)) list.push_back(o);
  }
  for (size_t k = 0; changed && k < count; ++k) {
    const int32_t o = changed[k];
    auto at = std::lower_bound(list.begin(), list.end(), o);
    const bool listed = at != list.end() && *at == o;
    if (handles(o) == listed) continue;
    if (listed) list.erase(at);
    else list.insert(at, o);
  }
  found->place = Event_ChangesNow();
  return list;
}

namespace {
// FindEventWithParents past a current entry: the entry filled by the walks, or the walks alone.
[[gnu::noinline]] CEvent* FindEventAfresh(int32_t o, int32_t type, int32_t subtype, int32_t* owner) {
  Resolved* r = ResolvedSlot(o, type, subtype);
  if (!r) return Resolve(o, type, subtype, owner);
  if (r->stamp != s_Stamp || (type == 4 && r->chain != ChainVersion(subtype))) {
    r->event = Resolve(o, type, subtype, &r->owner);
    r->stamp = s_Stamp;
    r->chain = type == 4 ? ChainVersion(subtype) : 0;
  }
  *owner = r->owner;
  return r->event;
}
}  // namespace

namespace {
// The current entry for a lookup, or null (none made yet, or arguments the table does not keep). A current
// entry answers at once: it was made for arguments the table keeps, and the stamp moves on whenever the
// objects change.
const Resolved* KnownEntry(int32_t o, int32_t type, int32_t subtype) {
  if (uint32_t(o) >= s_Resolved.size() || uint32_t(type) >= uint32_t(kEventTypes)) return nullptr;
  const std::vector<Resolved>& slots = s_Resolved[size_t(o)][size_t(type)];
  if (uint32_t(subtype) >= slots.size() || slots[size_t(subtype)].stamp != s_Stamp) return nullptr;
  if (type == 4 && slots[size_t(subtype)].chain != ChainVersion(subtype)) return nullptr;
  return &slots[size_t(subtype)];
}
}  // namespace

CEvent* FindEventWithParents(int32_t o, int32_t type, int32_t subtype, int32_t* owner) {
  if (const Resolved* known = KnownEntry(o, type, subtype)) {
    *owner = known->owner;
    return known->event;
  }
  return FindEventAfresh(o, type, subtype, owner);
}

void PerformEvent(CInstance* self, CInstance* other, int32_t o, int32_t type, int32_t subtype) {
  int32_t owner;
  if (CEvent* e = FindEventWithParents(o, type, subtype, &owner)) Event_PerformFound(self, other, e, owner, type, subtype);
}

void Event_PerformFound(CInstance* self, CInstance* other, CEvent* e, int32_t owner, int32_t type, int32_t subtype) {
  ++g_EventDepth;
  if (g_EventDepth > 32) {
    ShowRuntimeError("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    --g_EventDepth;
    return;
  }
  EventContext saved = g_CurrentEvent;
  g_CurrentEvent = {owner, type, subtype};
  e->Execute(self, other);
  --g_EventDepth;
  g_CurrentEvent = saved;
}

bool Event_MayPerform(const CInstance* self, int32_t type) {
  if (type == 12) return !g_ErrorFlag;
  if (!Assets_RoomChangePending()) return true;
  bool persistent = (Instance_Is(self) && self->persistent) || Assets_CurrentRoomPersistent();
  return persistent && (type == 0 || type == 14 || type == 1 || type == 2 || type == 7);
}

void PerformEventFiltered(CInstance* self, CInstance* other, int32_t o, int32_t type, int32_t subtype) {
  // Many calls find no handler (the pre-create and clean-up events of most objects): a known miss needs no
  // look at the rules.
  const Resolved* known = KnownEntry(o, type, subtype);
  if (known && !known->event) return;
  if (!Event_MayPerform(self, type)) return;
  if (known) Event_PerformFound(self, other, known->event, known->owner, type, subtype);
  else PerformEvent(self, other, o, type, subtype);
}

void EventPerformOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
  if (!Instance_Is(self)) return;
  PerformEventFiltered(self, other, self->objectIndex, type, subtype);
}

void PerformEventAll(int32_t type, int32_t subtype) {
  if (Assets_RoomChangePending()) return;
  for (CInstance* i = Room_FirstActive(); i;) {
    CInstance* next = i->nextActive;
    if (!i->marked && !i->deactivated) PerformEventFiltered(i, i, i->objectIndex, type, subtype);
    i = next;
  }
}

void Event_Inherited(CInstance* self, CInstance* other) {
  ObjectRecord* o = Object_Data(g_CurrentEvent.object);
  if (!o || !Object_Data(o->parentIndex)) return;
  PerformEventFiltered(self, other, o->parentIndex, g_CurrentEvent.type, g_CurrentEvent.subtype);
}

const char* Event_KeyName(int32_t k) {
  static char text[64];
  switch (k) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  if ((k >= 48 && k <= 57) || (k >= 65 && k <= 90)) std::snprintf(text, sizeof text, "%c-key", char(k));
  else if (k >= 96 && k <= 105) std::snprintf(text, sizeof text, "Keypad-%d", k - 96);
  else if (k >= 112 && k <= 123) std::snprintf(text, sizeof text, "F%d", k - 111);
  else return "<unknown>";
  return text;
}

const char* Event_MouseName(int32_t s) {
  static char text[64];
  static const char* const fixed[] = {"Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed",
                                      "Right Pressed", "Middle Pressed", "Left Released", "Right Released",
                                      "Middle Released", "Mouse Enter", "Mouse Leave"};
  if (s >= 0 && s <= 11) return fixed[s];
  static const char* const dirs[] = {"Left", "Right", "Up", "Down"};
  if (s >= 16 && s <= 19) { std::snprintf(text, sizeof text, "Joystick 1 %s", dirs[s - 16]); return text; }
  if (s >= 21 && s <= 28) { std::snprintf(text, sizeof text, "Joystick 1 Button %d", s - 20); return text; }
  if (s >= 31 && s <= 34) { std::snprintf(text, sizeof text, "Joystick 2 %s", dirs[s - 31]); return text; }
  if (s >= 36 && s <= 43) { std::snprintf(text, sizeof text, "Joystick 2 Button %d", s - 35); return text; }
  static const char* const glob[] = {"Glob Left Button", "Glob Right Button", "Glob Middle Button",
                                     "Glob Left Pressed", "Glob Right Pressed", "Glob Middle Pressed",
                                     "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  if (s >= 50 && s <= 58) return glob[s - 50];
  if (s == 60) return "Mouse Wheel Up";
  if (s == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

const char* Event_OtherName(int32_t s) {
  static char text[64];
  static const char* const fixed[] = {"Outside Room", "Intersect Boundary", "Game Start", "Game End", "Room Start",
                                      "Room End", "No More Lives", "Animation End", "End Of Path", "No More Health"};
  if (s >= 0 && s <= 9) return fixed[s];
  if (s >= 10 && s <= 25) { std::snprintf(text, sizeof text, "User Defined %d", s - 10); return text; }
  if (s == 30) return "Close Button";
  if (s >= 40 && s <= 47) { std::snprintf(text, sizeof text, "Outside View %d", s - 40); return text; }
  if (s >= 50 && s <= 57) { std::snprintf(text, sizeof text, "Boundary View %d", s - 50); return text; }
  if (s == 58) return "Animation Update";
  return "<unknown>";
}

const char* Event_AsyncName(int32_t s) {
  switch (s) {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    default: return "<unknown>";
  }
}

const char* Event_GetName(int32_t type, int32_t s) {
  static char text[512];
  switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: std::snprintf(text, sizeof text, "Alarm Event for alarm %d", s); break;
    case 3: std::snprintf(text, sizeof text, " Step Event%d", s); break;
    case 4: std::snprintf(text, sizeof text, " Step Event%s", Object_Name(s)); break;
    case 5: std::snprintf(text, sizeof text, "%s%s%s", "Keyboard Event for ", Event_KeyName(s), " Key"); break;
    case 6: std::snprintf(text, sizeof text, "%s%s", "Mouse Event for ", Event_MouseName(s)); break;
    case 7:
      if (s < 60) std::snprintf(text, sizeof text, "Other Event: %s", Event_OtherName(s));
      else std::snprintf(text, sizeof text, "Async Event: %s", Event_AsyncName(s));
      break;
    case 8: return "Draw Event";
    case 9: std::snprintf(text, sizeof text, "Key Press Event for %s Key", Event_KeyName(s)); break;
    case 10: std::snprintf(text, sizeof text, "Key Release Event for %s Key", Event_KeyName(s)); break;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
  }
  return text;
}
