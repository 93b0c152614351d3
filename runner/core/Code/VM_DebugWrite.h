// The debugger's payload writers of the execution core: values, ranges, variable maps, globals, instances
// and the bytecode call stack, with the table of handles that value payloads hand out.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct IBuffer;
struct QbObjectBase;
struct RefArray;
struct VMExec;

// Typed writes of the debugger buffers (every number passes as a double or a 64-bit integer).
void DebugPut_U8(IBuffer* b, uint32_t n);
void DebugPut_U16(IBuffer* b, uint32_t n);
void DebugPut_U32(IBuffer* b, uint32_t n);
void DebugPut_S32(IBuffer* b, int32_t n);
void DebugPut_F32(IBuffer* b, double d);
void DebugPut_F64(IBuffer* b, double d);
void DebugPut_U64(IBuffer* b, uint64_t n);
// A u32 length counting the terminator, then the bytes and a zero; null is "<null>".
void Debug_WriteString(IBuffer* b, const char* text);

// A count written as u32 0 now and patched when the items are written.
struct DebugCountPatch {
  IBuffer* buffer;
  int32_t position;
  explicit DebugCountPatch(IBuffer* b);
  void Finish(uint32_t count);
};

// Handles that stand for arrays and objects in value payloads. An array handed out keeps one
// reference until the table is cleared; an object is found again only while the object table holds it.
uint64_t DebugHandle_ForArray(RefArray* array);
uint64_t DebugHandle_ForObject(QbObjectBase* object);
uint64_t DebugHandle_ForPointer(void* pointer);
RefArray* DebugHandle_Array(uint64_t handle);
QbObjectBase* DebugHandle_Object(uint64_t handle);
void DebugHandles_Clear();

void DebugWrite_Value(const RValue* value, IBuffer* b);
// The range header of a window of at most 50 entries; gives the count sent. *start becomes 0 when negative.
int32_t DebugWrite_Range(IBuffer* b, int32_t size, int32_t* start);
// Every entry of the object's variable map: s32 id + offset, then the value.
void DebugWrite_SlotMap(IBuffer* b, QbObjectBase* object, bool send, int32_t idOffset = 0);
// As the slot map, only the entries whose value is set.
void DebugWrite_ObjectVariables(IBuffer* b, QbObjectBase* object, bool send, int32_t idOffset);
// Own properties of a script object: name, then value.
void DebugWrite_ObjectProperties(IBuffer* b, QbObjectBase* object, bool send);
void DebugWrite_Globals(IBuffer* b, bool send);
void DebugWrite_InstanceList(IBuffer* b, bool send);
void DebugWrite_VMFrames(IBuffer* b, VMExec* current, bool withHeader);
