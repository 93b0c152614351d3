// The general built-ins: kind tests, conversions, arrays; registration and the typed entries.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// Registers the kind, conversion and array built-ins.
void Function_Math_Init();

// Registration of each family, in the order Function_Math_Init calls them.
void Function_Types_Init();
void Function_Types_Conversions_Init();
