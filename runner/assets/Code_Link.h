// Code linking: the link record's variable and function tables, and the bytecode chunks' reference chains.
#pragma once

#include <cstdint>
#include <string>

#include "runner/assets/Form_Reader.h"
#include "runner/core/Code/Core_Services.h"

// Whether the link record was made from this game data: the data's header carries the digest of the
// record's code table (Link_Digest.h). Each load asks anew and binds the record only then (g_LoaderLinkActive).
bool Link_MadeFor(const uint8_t* data, uint64_t size);

// The one binding of the link record (g_LoaderLink), run by every load whose data it was made from.
// Before the chunk walk: the code table that code entries bind to, the stack-trace head
// (the record's, else the loader's own), name tables, instance and global names, built-in variable ids.
void Link_BindBeforeWalk();
// After the walk: every variable id and function index, and a check that every code entry has
// its generated function; false (Link_LastError) when a function or code is missing. Data that a
// present link record was not made from runs its bytecode: a code entry without any is refused.
bool Link_BindAfterWalk();
const std::string& Link_LastError();

// Function index for a name: script + 100000, extension + 500000, built-in position; -1 when none.
int32_t Link_FunctionIndex(const char* name);

bool ReadCodeChunk(FormView& form, uint64_t chunk, uint32_t length);
// Keeps the string list that bytecode pushes read (bytecode game data only).
bool ReadStringChunk(FormView& form, uint64_t chunk, uint32_t length);
// Forgets the bytecode and strings of the last load.
void Bytecode_Reset();
bool LinkVariableRefs(FormView& form, uint64_t chunk, uint32_t length);
bool LinkFunctionRefs(FormView& form, uint64_t chunk, uint32_t length);
void Bytecode_RemapOldOpcodes(uint8_t* code, uint64_t length);

// The game-data lookups the execution core calls (sprites, masks, paths, scripts).
GameDataServices Assets_GameDataServices();
