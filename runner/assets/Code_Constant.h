// The runner's table of named constants: built-in constants, option and extension constants, and lookups.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/assets/Asset_Services.h"

// Fills the table with the built-in constants (version-2 and DLL-call groups as the header says).
void Code_Constant_Init();
void Code_Constant_Free();
void Code_Constant_Add(const char* name, const RValue& value);
void Code_Constant_AddReal(const char* name, double value);
// Trims the text, checks the name and adds it with the value 0; false after the message box.
bool Code_Constant_Define(const char* text);
// Defines every option constant of the options chunk; false at the first failure.
bool Code_Constant_Prepare();
bool Code_Constant_ValidName(const char* text);
// Newest definition first, letters compared without regard to case; null when none.
const RValue* Code_Constant_Find(const char* name);
// Newest definition first, exact case; the out value starts as -1 and stays so when none.
bool Code_Constant_Lookup(const char* name, RValue* out);
int32_t Code_Constant_Count();
// Entry i of the table in the order of adding (false when there is none).
bool Code_Constant_At(int32_t index, const char** name, const RValue** value);
