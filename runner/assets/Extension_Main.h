// Extension packages at run time: binding their functions, their init and final functions, and calls by id.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/assets/Asset_Services.h"

struct CExtensionFunction;


bool Extension_Prepare();
bool Extension_RunInitFunctions();
// Runs every final function (none is skipped); false when one failed or was not found.
bool Extension_RunFinalFunctions();
bool Extension_CallFunction(int32_t id, int32_t argc, RValue* args, RValue* result);
// Highest function id + 1 (the size of the id-indexed tables).
int32_t Extension_TableSize();
