// Start-up of the script object model: the records its operations need, instance accessors and seams.
#pragma once

#include <cstdint>

struct CInstance;
struct QbObjectBase;
struct RValue;

// Builds the prototype records this model's operations use (Object, Function, Array, Boolean,
// Number, String and the error kinds) and gives the global object its prototype and hooks.
void JS_InitModel();
// Forgets the records of JS_InitModel (they belong to the collector); for a new run.
void JS_ResetModel();
// Gives a new instance an accessor property for each built-in variable outside the global table.
void JS_InstanceInit(CInstance* inst);
// "dispose" of a plain object that the collector frees: called with the object as this when callable.
bool JS_DisposeObject(QbObjectBase* object);
// An accessor pair met in the global scope chain: its getter's result into out, or its setter called
// with the value; the scope where it was found is this.
bool JS_ScopeAccessorGet(QbObjectBase* pair, QbObjectBase* scope, RValue* out);
void JS_ScopeAccessorSet(QbObjectBase* pair, QbObjectBase* scope, RValue* value);
// The text of an object value: its "toString" called, cycles cut (the core's value text).
void JS_ObjectToText(char** cursor, char** start, int32_t* capacity, QbObjectBase* obj);
