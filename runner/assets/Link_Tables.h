// The tables a generated link source defines, and the call that hands them to the loader.
#pragma once

#include <cstdint>

#include "runner/core/Code/Code_Main.h"
#include "runner/core/Interface/Game_Code.h"

struct StackTraceFrame;

// Tables emitted by the game-data builder (a generated source defines them).
extern const int32_t g_LinkGlobalCount;
extern const int32_t g_LinkInstanceCount;
extern const int32_t g_LinkCodeCount;
extern LinkVariablePair* g_LinkVariables[];
extern LinkFunctionPair* g_LinkFunctions[];
extern const LinkCodeEntry g_LinkCodes[];
extern StackTraceFrame* g_LinkStackTraceHead;

struct LinkRecord;
// Defined by the generated source: fills the link record with the tables, the code table and
// the generated code's stack-trace head (the embedded data is the program's to set).
void Link_FillRecord(LinkRecord* record);
