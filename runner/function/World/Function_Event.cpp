// Event built-ins: performing a named, user, other object's or inherited event on self at once.
#include "runner/assets/Event_Dispatch.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/function/World/Function_World.h"

namespace {
constexpr int32_t kEventOther = 7, kUserBase = 10;
}

void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
  EventPerformOnInstance(self, other, type, subtype);
}

// User events share one event type and start at subtype 10, so n = 3 performs type 7, subtype 13.
// n is passed on without a range check.
void Event_User(CInstance* self, CInstance* other, int32_t n) {
  EventPerformOnInstance(self, other, kEventOther, kUserBase + n);
}

namespace {

void F_EventPerform(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  Event_Perform(self, other, Arg_GetInt32(a, argc, 0), Arg_GetInt32(a, argc, 1));
}
void F_EventUser(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  Event_User(self, other, Arg_GetInt32(a, argc, 0));
}
// Unlike event_perform, the first argument names an object and the type and subtype follow it;
// self and other remain the current instances.
void F_EventPerformObject(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t object = Arg_GetInt32(a, argc, 0), type = Arg_GetInt32(a, argc, 1), subtype = Arg_GetInt32(a, argc, 2);
  PerformEventFiltered(self, other, object, type, subtype);
}
void F_EventInherited(RValue&, CInstance* self, CInstance* other, int32_t, RValue*) { Event_Inherited(self, other); }

}  // namespace

void Function_Event_Init() {
  Function_Add("event_perform", F_EventPerform, 2, 1);
  Function_Add("event_user", F_EventUser, 1, 1);
  Function_Add("event_perform_object", F_EventPerformObject, 3, 1);
  Function_Add("event_inherited", F_EventInherited, 0, 1);
  // All four act on the calling instance, so each name added above is listed here as needing one.
  // A new event function that uses self belongs in both places.
  Function_RequireInstance({"event_perform", "event_user", "event_perform_object", "event_inherited"});
}
