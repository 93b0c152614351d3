// Scripts: the "SCPT" table, the global initialisation code of "GLOB" and the name hash.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"
#include "runner/core/Code/RValue.h"
#include "runner/assets/Asset_Services.h"

struct CInstance;
struct CCode;
struct LinkCodeEntry;

class CScript {
 public:
  virtual ~CScript();
  // Binds the script to its code-table pair (compiled) or a code entry (bytecode); false with neither.
  bool Compile();
  CCode* GetCode() const { return code; }

  CCode* code = nullptr;
  const LinkCodeEntry* entry = nullptr;
  int32_t codeIndex = -1;
  const char* name = "";
  uint32_t flags = 0;
};

// Arguments handed to a script: capacity and the values.
struct ScriptArguments {
  int32_t capacity;
  RValue* values;
};

// Runs script `index`; the argument values belong to the call and are undefined afterwards.
// A compiled script gets result and pointers to the arguments; false: no such script, or its code failed.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                    ScriptArguments* arguments);
// Runs script `index` for a call by function index: the arguments stay the caller's. False: no such script.
bool Script_Call(int32_t index, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
// Compiles every script and runs the global initialisation code; false on the first failure.
bool Script_Prepare();

bool Script_Load(FormView& form, uint64_t chunk, uint32_t length);
bool Script_LoadGlob(FormView& form, uint64_t chunk, uint32_t length);
// The code indices of the global initialisation code ("GLOB"), in order.
const std::vector<int32_t>& Script_GlobalInitCodes();
void Script_Free();
int32_t Script_Count();
bool Script_Exists(int32_t index);
const char* Script_Name(int32_t index);
CScript* Script_Data(int32_t index);
// Highest index with that name, -1 when none.
int32_t Script_Find(const char* name);

// Runs a script with no arguments and drops its result (a time line's moment).
void Script_RunSimple(int32_t index, CInstance* self, CInstance* other);
