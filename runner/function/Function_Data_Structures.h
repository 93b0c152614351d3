// Data-structure built-ins: registration, the collector's marking pass, shutdown and the C-side entry points.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// Registers every ds_* built-in (flag 1), in the family's fixed order.
void Function_Data_Structures_Init();
// gpu_get_state and gpu_set_state (the version-2 runtime's; they carry the render states in a ds map).
void Function_GPUState_Init();
// Binds ds_grid_set and ds_grid_get to the checked (true) or bare (false) implementations.
void DsGrid_SelectAccessors(bool checked);
// Marks the objects held by every structure; fits the collector's g_CoreServices.gcMarkStructures hook.
void DataStructures_MarkObjects(uint32_t* bitmap, int32_t entryCount);
// Frees every structure (shutdown); async_load and the networking event map read -1 afterwards.
void DataStructures_FreeAll();
// The networking event map index, set to -1 by DataStructures_FreeAll when not null.
extern int32_t* g_DsNetworkEventMap;
// Type code (1 map ... 6 priority queue) and index: whether the structure exists.
bool Ds_Exists(int32_t index, int32_t type);

// Table access.
int32_t DsMap_AllocIndex();
int32_t DsList_AllocIndex();
int32_t DsStack_New();
class CDS_List;
class CDS_Map;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;
class CDS_Grid;
// The list of a valid index, else the missing-structure report and null.
CDS_List* DsList_FromIndex(int32_t index);
// The map of an index inside the table (a destroyed slot gives null); no report.
CDS_Map* DsMap_FromIndex(int32_t index);
CDS_Stack** DsStack_GetTable(int32_t* count);
CDS_Queue** DsQueue_GetTable(int32_t* count);
CDS_Priority** DsPriority_GetTable(int32_t* count);
CDS_Grid** DsGrid_GetTable(int32_t* count);

// Grids for other subsystems (the CSV reader's hooks take these four).
int32_t DsGrid_New(int32_t width, int32_t height);
bool DsGrid_GetSize(int32_t index, int32_t* width, int32_t* height);
void DsGrid_SetCell(int32_t index, int32_t x, int32_t y, const RValue* value);
void DsGrid_Destroy(int32_t index);

// Maps. Text may be null in the pair groups: the double is stored instead.
// DsMap_CreateFromPairs(n, then n groups of const char* key, double, const char* text).
int32_t DsMap_CreateFromPairs(int32_t n, ...);
bool DsMap_PutReal(int32_t map, const char* key, double value);
bool DsMap_PutString(int32_t map, const char* key, const char* value);
bool DsMap_AddValue(int32_t map, const RValue* key, const RValue* value);
int32_t DsMap_Create();
void DsMap_Clear(int32_t map);
void DsMap_Destroy(int32_t map);
void DsMap_AddReal(int32_t map, const char* key, double value);
void DsMap_AddInt64(int32_t map, const char* key, int64_t value);
void DsMap_AddString(int32_t map, const char* key, const char* value);
void DsMap_AddList(int32_t map, const char* key, int32_t list);

// Lists.
int32_t DsList_Create();
void DsList_Clear(int32_t list);
void DsList_AddInt64(int32_t list, int64_t value);
void DsList_AddMap(int32_t list, int32_t map);

// Queues.
int32_t DsQueue_Create();
void DsQueue_Clear(int32_t queue);
int32_t DsQueue_Size(int32_t queue);
void DsQueue_Dequeue(int32_t queue, RValue* out);
