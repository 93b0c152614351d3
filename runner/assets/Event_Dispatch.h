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
// Forgets every resolved lookup: called whenever objects, their handlers or their parents change.
void Event_ForgetResolved();
// Moves on with every Event_ForgetResolved: what a caller worked out from lookups holds while it is unchanged.
uint32_t Event_ResolvedStamp();
// The objects that have or inherit a handler at (type, subtype), in ascending index order; worked out again
// when the lookups move on.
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
