// Event dispatch: handler lookup along the parent chain, the nesting guard, the current event and event names.
#pragma once

#include <cstdint>
#include <vector>
#include "runner/assets/Asset_Services.h"

class CEvent;
struct CInstance;

// The event being performed (object that owns the handler, type, subtype).
struct EventContext {
  int32_t object = -1;
  int32_t type = -1;
  int32_t subtype = -1;
};
extern EventContext g_CurrentEvent;
// Events being performed now (outermost = 1); limit 32.
extern int32_t g_EventDepth;

// The handler an object has or inherits at (type, subtype); owner gets the object holding it.
CEvent* FindEventWithParents(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner);
// Forgets every resolved lookup: called when the objects are read or freed, or changed wholesale.
void Event_ForgetResolved();
// The object was added (`added`), deleted, or its handlers or its parent changed: the lookups of the object and
// of every object whose parent chain reaches it are worked out again, and so are the collision lookups whose
// subtype is one of them; the others hold.
void Event_ObjectChanged(int32_t object, bool added = false);
// The objects whose parent index is `object` (which may name no object yet, or none any more).
const std::vector<int32_t>& Event_ChildrenOf(int32_t object);
// Moves on whenever the lookups of an object that was there before may have changed (an object added with
// nothing naming it as parent changes none): what a caller worked out from lookups holds while it is unchanged.
uint32_t Event_ResolvedStamp();
// Where the record of changed objects stands now: a reader that worked out something for every object keeps it.
uint64_t Event_ChangesNow();
// The objects changed (Event_ObjectChanged, with each object whose chain reaches one) since `since`, each
// maybe more than once, in `count`; null when they are no longer known (after Event_ForgetResolved, or after
// so many changes that the record was dropped): then work everything out again.
const int32_t* Event_ChangedSince(uint64_t since, size_t* count);
// The objects that have or inherit a handler at (type, subtype), in ascending index order; brought up to date
// for the objects changed since it was last asked.
const std::vector<int32_t>& Event_ObjectsHandling(int32_t type, int32_t subtype);
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent with its handler already found: e and its owner as FindEventWithParents gave them.
void Event_PerformFound(CInstance* self, CInstance* other, CEvent* e, int32_t owner, int32_t type, int32_t subtype);
// Whether the dispatch rules let an event of the type run on self now (PerformEventFiltered's filter): while a
// room change is pending only create, pre-create, destroy, alarm and other events run, and only for a
// persistent instance or room; no asynchronous event after an error.
bool Event_MayPerform(const CInstance* self, int32_t type);
void PerformEventFiltered(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
void EventPerformOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
void PerformEventAll(int32_t type, int32_t subtype);
// event_inherited: the current event for the parent of the current event object.
void Event_Inherited(CInstance* self, CInstance* other);

const char* Event_GetName(int32_t type, int32_t subtype);
const char* Event_KeyName(int32_t key);
const char* Event_MouseName(int32_t subtype);
const char* Event_OtherName(int32_t subtype);
const char* Event_AsyncName(int32_t subtype);
