// The debugger's views of the data structures and of one instance, and the edits of one structure element.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct IBuffer;

// Structure kinds of the debugger's requests.
enum DebugDsKind : uint32_t { DEBUG_DS_LIST = 0, DEBUG_DS_MAP = 1, DEBUG_DS_STACK = 2, DEBUG_DS_QUEUE = 3, DEBUG_DS_PRIORITY = 4, DEBUG_DS_GRID = 5 };

// u32 slot counts of the list, stack, map, queue, priority and grid tables.
void DebugWrite_DsCounts(IBuffer* b);
// A missing structure writes u32 0xFFFFFFFF; else the range header and a window of the entries.
void DebugWrite_DsList(IBuffer* b, int32_t index, int32_t start);
void DebugWrite_DsStack(IBuffer* b, int32_t index, int32_t start);
void DebugWrite_DsQueue(IBuffer* b, int32_t index, int32_t start);
void DebugWrite_DsPriority(IBuffer* b, int32_t index, int32_t start);
void DebugWrite_DsMap(IBuffer* b, int32_t index, int32_t start);
// Width, height, the columns sent, then their cells row by row.
void DebugWrite_DsGrid(IBuffer* b, int32_t index, int32_t startColumn);
// The block of one structure by kind; false for an unknown kind (nothing written).
bool DebugWrite_DsBlock(IBuffer* b, uint32_t kind, int32_t index, int32_t start);

// Overwrite one element with a copy of the value; false (nothing changed) when it does not exist.
bool DebugSet_DsListValue(int32_t index, int32_t position, const RValue& value);
bool DebugSet_DsStackValue(int32_t index, int32_t position, const RValue& value);
bool DebugSet_DsQueueValue(int32_t index, int32_t position, const RValue& value);
bool DebugSet_DsPriorityValue(int32_t index, int32_t position, const RValue& value);
bool DebugSet_DsMapValue(int32_t index, int32_t position, const RValue& value);
bool DebugSet_DsGridValue(int32_t index, int32_t x, int32_t y, const RValue& value);
// The setter of a kind; false for an unknown kind.
bool DebugSet_DsValue(uint32_t kind, int32_t index, int32_t a, int32_t b, const RValue& value);

// The built-in state of an instance, then its own variables.
void DebugWrite_InstanceDetails(IBuffer* b, CInstance* instance, bool version2);
// u32 0 unless sent; else u32 38, the display block, the draw colour and alpha, and the draw-loop flag.
void DebugWrite_GraphicsState(IBuffer* b, bool send);
