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
// An entry is filled on its first lookup and holds while its stamp is the current one; the stamp
// moves on whenever objects, their handlers or their parents change. The game data's objects have a table
// by index; objects added at run time have theirs apart, dropped whenever the stamp moves, so that the
// indices of objects added and deleted take no room.
struct Resolved {
  CEvent* event = nullptr;
  int32_t owner = -1;
  uint32_t stamp = 0;
};
using ResolvedTypes = std::array<std::vector<Resolved>, kEventTypes>;
std::vector<ResolvedTypes> s_Resolved;
std::unordered_map<int32_t, ResolvedTypes> s_ResolvedAdded;
uint32_t s_Stamp = 1;

// The entry for a lookup, or null for arguments the table does not keep (the walk answers those): a subtype
// past the game data's objects (and past 255), an object without a record.
Resolved* ResolvedSlot(int32_t o, int32_t type, int32_t subtype) {
  const int32_t objects = Object_DataCount();
  if (o < 0 || type < 0 || type >= kEventTypes || subtype < 0) return nullptr;
  if (subtype >= std::max(256, objects)) return nullptr;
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
}  // namespace

void Event_ForgetResolved() {
  s_ResolvedAdded.clear();
  if (++s_Stamp != 0) return;
  s_Resolved.clear();  // the stamp wrapped: no entry may look current
  s_Stamp = 1;
}

uint32_t Event_ResolvedStamp() { return s_Stamp; }

const std::vector<int32_t>& Event_ObjectsHandling(int32_t type, int32_t subtype) {
  struct Handling {
    int32_t type, subtype, objects;
    uint32_t stamp;
    std::vector<int32_t> list;
  };
  static std::vector<Handling> known;
  const int32_t objects = Object_Number();
  auto same = [&](const Handling& h) { return h.type == type && h.subtype == subtype; };
  auto found = std::find_if(known.begin(), known.end(), same);
  if (found == known.end()) found = known.insert(known.end(), Handling{type, subtype, -1, 0, {}});
  if (found->stamp == s_Stamp && found->objects == objects) return found->list;
  found->list.clear();
  for (int32_t o = Object_Next(-1); o >= 0; o = Object_Next(o)) {
    int32_t owner = -1;
    if (FindEventWithParents(o, type, subtype, &owner)) found->list.push_back(o);
  }
  found->stamp = s_Stamp;
  found->objects = objects;
  return found->list;
}

namespace {
// FindEventWithParents past a current entry: the entry filled by the walks, or the walks alone.
[[gnu::noinline]] CEvent* FindEventAfresh(int32_t o, int32_t type, int32_t subtype, int32_t* owner) {
  Resolved* r = ResolvedSlot(o, type, subtype);
  if (!r) return Resolve(o, type, subtype, owner);
  if (r->stamp != s_Stamp) {
    r->event = Resolve(o, type, subtype, &r->owner);
    r->stamp = s_Stamp;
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
