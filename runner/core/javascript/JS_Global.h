// The global object's own functions (parseInt, parseFloat, the unimplemented URI functions).
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;

// The engine namespace object ("zb"); null until the library is built.
struct QbObjectBase;
extern QbObjectBase* g_JSNamespaceObject;

void F_JS_parseInt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_parseFloat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Raises ReferenceError "unimplemented function".
void JS_Unimplemented(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
