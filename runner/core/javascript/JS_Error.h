// Error prototypes, their constructors, Error.prototype.toString and the four error throwers.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

extern QbObjectBase* g_JSErrorPrototype;
extern QbObjectBase* g_JSEvalErrorPrototype;
extern QbObjectBase* g_JSRangeErrorPrototype;
extern QbObjectBase* g_JSReferenceErrorPrototype;
extern QbObjectBase* g_JSSyntaxErrorPrototype;
extern QbObjectBase* g_JSTypeErrorPrototype;
extern QbObjectBase* g_JSURIErrorPrototype;

// Each leaves an exception pending and returns; the caller returns at once.
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowTypeErrorFunction(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Error_prototype_toString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_InitErrorPrototypes();
