// Pair types of the link record's variable and function tables, and the generated tables.
#pragma once

#include <cstdint>

// {name, id}: id 0.. a game variable before load, -1 a built-in variable; rewritten at load.
struct LinkVariablePair {
  const char* name;
  int32_t id;
};

// {name, index}: the function index found at load (-1 none).
struct LinkFunctionPair {
  const char* name;
  int32_t index;
};

// Tables emitted by the game-data builder (a generated source defines them).
extern const int32_t g_LinkGlobalCount;
extern const int32_t g_LinkInstanceCount;
extern const int32_t g_LinkCodeCount;
extern const char* const g_LinkCodeNames[];
extern LinkVariablePair* g_LinkVariables[];
extern LinkFunctionPair* g_LinkFunctions[];

struct LoaderLinkRecord;
struct LinkRecord;
// Defined by the generated source: fills both views of the link record
// (the stack-trace head and the embedded data are the program's to set).
void Link_FillRecord(LoaderLinkRecord* loader, LinkRecord* code);
