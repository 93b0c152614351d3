// The debugger's views of the data structures and of one instance, and the edits of one structure element.
#include "runner/networking/Debug_Data.h"

#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/networking/Debug_Link.h"
#include "runner/room/Room_Services.h"

#include <vector>

namespace {

// Writes the debugger's binary views of data structures, one instance, the graphics state and the
// surfaces into a buffer, and applies its edits to single structure elements. The fields carry no
// names, so the reader depends on their order and on zeros standing in for absent parts. Views and
// edits use the same positions: what a view lists as position n is what an edit of n changes. A
// structure that does not exist answers with this marker alone.
constexpr uint32_t kMissing = 0xFFFFFFFFu;

// A window of count values from first on, each read by at(i).
template <class At>
void WriteWindow(IBuffer* b, int32_t size, int32_t start, At at) {
  // DebugWrite_Range gets start by address and may move it, so the loop must use start after the
  // call. The second loop test keeps reads inside the structure: 10 elements read from 8 stop
  // after two values, even for a larger count.
  int32_t count = DebugWrite_Range(b, size, &start);
  for (int32_t i = 0; i < count && start + i < size; ++i) DebugWrite_Value(at(start + i), b);
}

void Overwrite(RValue* cell, const RValue& value) { cell->CopyFrom(value); }

}  // namespace

// The order is fixed: lists, stacks, maps, queues, priorities, grids. It differs from the case
// order in DebugWrite_DsBlock.
void DebugWrite_DsCounts(IBuffer* b) {
  DebugPut_U32(b, uint32_t(g_DsLists.count));
  DebugPut_U32(b, uint32_t(g_DsStacks.count));
  DebugPut_U32(b, uint32_t(g_DsMaps.count));
  DebugPut_U32(b, uint32_t(g_DsQueues.count));
  DebugPut_U32(b, uint32_t(g_DsPriorities.count));
  DebugPut_U32(b, uint32_t(g_DsGrids.count));
}

void DebugWrite_DsList(IBuffer* b, int32_t index, int32_t start) {
  CDS_List* list = g_DsLists.Get(index);
  if (!list) return DebugPut_U32(b, kMissing);
  WriteWindow(b, list->count, start, [&](int32_t i) { return &list->storage[i]; });
}

void DebugWrite_DsStack(IBuffer* b, int32_t index, int32_t start) {
  CDS_Stack* stack = g_DsStacks.Get(index);
  if (!stack) return DebugPut_U32(b, kMissing);
  // Position 0 is the top of the stack: with 5 elements it reads storage index 4.
  WriteWindow(b, stack->count, start, [&](int32_t i) { return &stack->storage[stack->count - i - 1]; });
}

void DebugWrite_DsQueue(IBuffer* b, int32_t index, int32_t start) {
  CDS_Queue* queue = g_DsQueues.Get(index);
  if (!queue) return DebugPut_U32(b, kMissing);
  // Positions count from the head: with the head at 3, position 2 reads storage index 5.
  WriteWindow(b, queue->Size(), start, [&](int32_t i) { return &queue->storage[queue->head + i]; });
}

void DebugWrite_DsPriority(IBuffer* b, int32_t index, int32_t start) {
  CDS_Priority* p = g_DsPriorities.Get(index);
  if (!p) return DebugPut_U32(b, kMissing);
  int32_t count = DebugWrite_Range(b, p->count, &start);
  // Each entry is a value followed by its priority as a double.
  for (int32_t i = start; i < start + count && i < p->count; ++i) {
    DebugWrite_Value(&p->values[i], b);
    const RValue& priority = p->priorities[i];
    // Integer kinds are converted; other kinds are read through the real field. A 64-bit priority
    // beyond 2 to the power 53 can lose its lowest digits.
    DebugPut_F64(b, priority.Kind() == VALUE_INT32 ? priority.int32Value
                    : priority.Kind() == VALUE_INT64 ? double(priority.int64Value)
                                                     : priority.real);
  }
}

void DebugWrite_DsMap(IBuffer* b, int32_t index, int32_t start) {
  // Held from the lookup to the last node, so the walk does not overlap an edit in
  // DebugSet_DsMapValue, which takes the same lock.
  DsMutexLock lock;
  CDS_Map* map = g_DsMaps.Get(index);
  if (!map) return DebugPut_U32(b, kMissing);
  int32_t size = map->Size();
  // A copy, because DebugWrite_Range may change it while the error message below reports the start
  // that was asked for.
  int32_t first = start;
  int32_t count = DebugWrite_Range(b, size, &first);
  const CDS_Map::Node* n = map->FindFirst();
  // Nodes are reached one after another, so a position is a number of steps from the first node
  // and a late window costs more.
  for (int32_t i = 0; i < first && n; ++i) n = map->After(n);
  int32_t written = 0;
  for (; written < count && n; ++written, n = map->After(n)) {
    DebugWrite_Value(&n->key, b);
    DebugWrite_Value(&n->value, b);
  }
  // Reached when the nodes run out before the promised count; the reader then gets fewer pairs
  // than that.
  if (written < count) DebugConsole("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, count);
}

void DebugWrite_DsGrid(IBuffer* b, int32_t index, int32_t startColumn) {
  CDS_Grid* grid = g_DsGrids.Get(index);
  if (!grid) return DebugPut_U32(b, kMissing);
  DebugPut_U32(b, uint32_t(grid->width));
  DebugPut_U32(b, uint32_t(grid->height));
  int32_t first = 0, columns = 0;
  if (startColumn < 0) {
    // A negative start asks for the whole grid, sent up to 400 cells: 20 by 20 goes out, 21 by 20
    // gives 0 columns and must be fetched column by column. The product is 64-bit so large sides
    // cannot overflow it.
    columns = int64_t(grid->width) * grid->height <= 400 ? grid->width : 0;
  } else if (startColumn < grid->width) {
    first = startColumn;
    columns = 1;
  }
  // Tells the reader how much follows: this many columns of height values each, one full column
  // after another.
  DebugPut_U32(b, uint32_t(columns));
  for (int32_t x = first; x < first + columns; ++x)
    for (int32_t y = 0; y < grid->height; ++y) DebugWrite_Value(grid->Cell(x, y), b);
}

// For a grid, start is a column, and a negative one means the whole grid. An unknown kind writes
// nothing and returns false.
bool DebugWrite_DsBlock(IBuffer* b, uint32_t kind, int32_t index, int32_t start) {
  switch (kind) {
    case DEBUG_DS_LIST: DebugWrite_DsList(b, index, start); return true;
    case DEBUG_DS_MAP: DebugWrite_DsMap(b, index, start); return true;
    case DEBUG_DS_STACK: DebugWrite_DsStack(b, index, start); return true;
    case DEBUG_DS_QUEUE: DebugWrite_DsQueue(b, index, start); return true;
    case DEBUG_DS_PRIORITY: DebugWrite_DsPriority(b, index, start); return true;
    case DEBUG_DS_GRID: DebugWrite_DsGrid(b, index, start); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- edits

bool DebugSet_DsListValue(int32_t index, int32_t position, const RValue& value) {
  CDS_List* list = g_DsLists.Get(index);
  // Edits change existing elements and do not grow the list; a position equal to the count is
  // refused.
  if (!list || position < 0 || position >= list->count) return false;
  Overwrite(&list->storage[position], value);
  return true;
}

bool DebugSet_DsStackValue(int32_t index, int32_t position, const RValue& value) {
  CDS_Stack* stack = g_DsStacks.Get(index);
  if (!stack || position < 0 || position >= stack->count) return false;
  // Mirrors the view, where position 0 is the top.
  Overwrite(&stack->storage[stack->count - position - 1], value);
  return true;
}

bool DebugSet_DsQueueValue(int32_t index, int32_t position, const RValue& value) {
  CDS_Queue* queue = g_DsQueues.Get(index);
  if (!queue || position < 0 || position >= queue->Size()) return false;
  Overwrite(&queue->storage[queue->head + position], value);
  return true;
}

// Replaces the value and leaves its priority, so the entry keeps its rank.
bool DebugSet_DsPriorityValue(int32_t index, int32_t position, const RValue& value) {
  CDS_Priority* p = g_DsPriorities.Get(index);
  if (!p || position < 0 || position >= p->count) return false;
  Overwrite(&p->values[position], value);
  return true;
}

// The position counts nodes in the same walk as DebugWrite_DsMap, so it fits the view just while
// the map's contents stay the same. The key is kept and its value replaced.
bool DebugSet_DsMapValue(int32_t index, int32_t position, const RValue& value) {
  DsMutexLock lock;
  CDS_Map* map = g_DsMaps.Get(index);
  if (!map || position < 0 || position >= map->Size()) return false;
  CDS_Map::Node* n = map->FindFirst();
  for (int32_t i = 0; i < position && n; ++i) n = map->After(n);
  if (!n) return false;
  Overwrite(&n->value, value);
  return true;
}

bool DebugSet_DsGridValue(int32_t index, int32_t x, int32_t y, const RValue& value) {
  CDS_Grid* grid = g_DsGrids.Get(index);
  if (!grid || !grid->Inside(x, y)) return false;
  grid->SetCell(x, y, value);
  return true;
}

// For a grid a and b are the column and row; the other kinds use a as the position and ignore b.
bool DebugSet_DsValue(uint32_t kind, int32_t index, int32_t a, int32_t b, const RValue& value) {
  switch (kind) {
    case DEBUG_DS_LIST: return DebugSet_DsListValue(index, a, value);
    case DEBUG_DS_MAP: return DebugSet_DsMapValue(index, a, value);
    case DEBUG_DS_STACK: return DebugSet_DsStackValue(index, a, value);
    case DEBUG_DS_QUEUE: return DebugSet_DsQueueValue(index, a, value);
    case DEBUG_DS_PRIORITY: return DebugSet_DsPriorityValue(index, a, value);
    case DEBUG_DS_GRID: return DebugSet_DsGridValue(index, a, b, value);
    default: return false;
  }
}

// ---------------------------------------------------------------- one instance

namespace {

// A built-in variable of the instance as a number; 0 when it has no such variable or its getter fails.
double BuiltIn(CInstance* inst, const char* name) {
  int32_t index = Variable_BuiltIn_Find(name);
  const BuiltinVariable* v = index >= 0 ? Variable_BuiltIn_Get(index) : nullptr;
  if (!v || !v->getter) return 0;
  RValue out = RValue_Real(0);
  bool ok = v->getter(inst, ARRAY_INDEX_WHOLE, &out);
  // The number is taken out before the value is cleared. Kinds other than numbers and booleans,
  // such as strings, give 0.
  double d = !ok ? 0
             : out.Kind() == VALUE_INT32 ? out.int32Value
             : out.Kind() == VALUE_INT64 ? double(out.int64Value)
             : out.Kind() == VALUE_REAL || out.Kind() == VALUE_BOOL ? out.real
                                                                    : 0;
  RValue_Clear(&out);
  return d;
}

// Sizes and origins are scaled and keep the sign of the scale: width 32 at a scale of -2 is sent
// as -64. Without a sprite four zeros keep the block's length.
void WriteSpriteBlock(IBuffer* b, CInstance* i) {
  CSprite* s = Sprite_Exists(i->spriteIndex) ? Sprite_Data(i->spriteIndex) : nullptr;
  DebugPut_F32(b, s ? s->width * i->imageXScale : 0);
  DebugPut_F32(b, s ? s->height * i->imageYScale : 0);
  DebugPut_F32(b, s ? s->xOrigin * i->imageXScale : 0);
  DebugPut_F32(b, s ? s->yOrigin * i->imageYScale : 0);
}

// Sends 18 four-byte fields with or without a body. Without one they are zeros and the getters are
// not called.
void WritePhysicsBlock(IBuffer* b, CInstance* i) {
  bool body = i->physicsBody != nullptr;
  auto f32 = [&](const char* name) { DebugPut_F32(b, body ? BuiltIn(i, name) : 0); };
  auto u32 = [&](const char* name) { DebugPut_U32(b, body ? uint32_t(BuiltIn(i, name)) : 0); };
  u32("phy_active");
  u32("phy_fixed_rotation");
  f32("phy_angular_velocity");
  f32("phy_linear_velocity_x");
  f32("phy_linear_velocity_y");
  f32("phy_speed_x");
  f32("phy_speed_y");
  f32("phy_position_x");
  f32("phy_position_y");
  f32("phy_rotation");
  u32("phy_bullet");
  f32("phy_com_x");
  f32("phy_com_y");
  u32("phy_dynamic");
  u32("phy_kinematic");
  f32("phy_inertia");
  f32("phy_mass");
  u32("phy_sleeping");
}

}  // namespace

// The order of these writes is the format: inserting, dropping or resizing a field shifts whatever
// follows it.
void DebugWrite_InstanceDetails(IBuffer* b, CInstance* i, bool version2) {
  DebugPut_U32(b, uint32_t(i->id));
  DebugPut_U32(b, uint32_t(i->objectIndex));
  for (float f : {i->x, i->y, i->direction, i->friction, i->gravity, i->gravityDirection, i->hspeed, i->vspeed,
                  i->speed, i->xPrevious, i->yPrevious})
    DebugPut_F32(b, f);
  DebugPut_U32(b, uint32_t(i->spriteIndex));
  DebugPut_F32(b, i->imageAlpha);
  DebugPut_F32(b, i->imageAngle);
  DebugPut_U32(b, i->imageBlend);
  DebugPut_F32(b, i->imageIndex);
  DebugPut_U32(b, uint32_t(i->GetImageNumber()));
  for (float f : {i->imageSpeed, i->imageXScale, i->imageYScale}) DebugPut_F32(b, f);
  for (int32_t a = 0; a < 12; ++a) DebugPut_U32(b, uint32_t(i->GetAlarm(a)));
  DebugPut_U32(b, uint32_t(i->pathIndex));
  DebugPut_F32(b, i->pathPosition);
  DebugPut_F32(b, i->pathPositionPrevious);
  DebugPut_U32(b, uint32_t(i->pathEndAction));
  for (float f : {i->pathScale, i->pathSpeed, i->pathOrientation, i->xStart, i->yStart}) DebugPut_F32(b, f);
  DebugPut_U32(b, i->persistent);
  DebugPut_F32(b, i->depth);
  DebugPut_U32(b, i->visible);
  DebugPut_S32(b, i->maskIndex);
  DebugPut_U32(b, i->solid);
  // The box is brought up to date on demand, so it must be recomputed before its edges are sent.
  if (i->bboxDirty) i->Compute_BoundingBox(true);
  for (int32_t v : {i->bboxTop, i->bboxBottom, i->bboxLeft, i->bboxRight}) DebugPut_S32(b, v);
  WriteSpriteBlock(b, i);
  WritePhysicsBlock(b, i);
  DebugPut_U32(b, uint32_t(i->timelineIndex));
  DebugPut_U32(b, i->timelineRunning);
  DebugPut_F32(b, i->timelineSpeed);
  DebugPut_F32(b, i->timelinePosition);
  DebugPut_U32(b, i->timelineLoop);
  // Adds eight bytes just for version 2, so the reader has to know the version to find the
  // variables after it.
  if (version2) DebugPut_F64(b, BuiltIn(i, "layer"));
  DebugWrite_ObjectVariables(b, i, true, 100000);
}

// ---------------------------------------------------------------- graphics

namespace {

// Goes first in the graphics block, where 0 means that no state follows, so it must not be 0.
constexpr uint32_t kGraphicsStateVersion = 38;
// Ids from 0 to 65535 are tried; a surface with a higher id would not be listed.
constexpr int32_t kSurfaceIdScan = 65536;

// The 35-byte display block: alpha test and its reference, texture filtering and repeat, fog, and the
// first six render states of the device.
void WriteDisplayBlock(IBuffer* b) {
  DebugPut_U8(b, GR_GetAlphaTest() ? 1 : 0);
  DebugPut_U32(b, GR_GetAlphaTestRef());
  DebugPut_U8(b, GR_Texture_GetInterpolation() ? 1 : 0);
  DebugPut_U8(b, GR_Texture_GetRepeat() ? 1 : 0);
  // GR_SetFog forces the colour's top byte to FF, so even black fog is 0xFF000000 and differs from
  // the 0 sent for no fog.
  DebugPut_U32(b, g_Remembered.fogOn ? g_Remembered.fogColour : 0);
  for (int32_t i = 0; i < 6; ++i) DebugPut_U32(b, g_States.GetRenderState(i));
}

}  // namespace

void DebugWrite_GraphicsState(IBuffer* b, bool send) {
  if (!send) return DebugPut_U32(b, 0);
  DebugPut_U32(b, kGraphicsStateVersion);
  WriteDisplayBlock(b);
  DebugPut_U32(b, GR_Draw_GetColour());
  DebugPut_U32(b, uint32_t(g_DrawAlphaByte));
  DebugPut_U32(b, g_GUIPassRunning ? 1 : 0);
}

// A list that is not wanted and a list with no surfaces both come out as a lone zero.
void Debug_WriteSurfaceList(IBuffer* b, bool wanted) {
  if (!wanted) return DebugPut_U32(b, 0);
  // The ids are collected first because their number is written ahead of them.
  std::vector<int32_t> ids;
  for (int32_t id = 0; id < kSurfaceIdScan; ++id)
    if (GR_Surface_Exists(id)) ids.push_back(id);
  DebugPut_S32(b, int32_t(ids.size()));
  if (ids.empty()) return;
  const BuiltinHooks& h = g_RoomModuleServices.builtins;
  // Sends -1 when no hook supplies the application surface.
  DebugPut_S32(b, h.applicationSurface ? h.applicationSurface() : -1);
  DebugCountPatch count(b);
  for (int32_t id : ids) DebugPut_U32(b, uint32_t(id));
  count.Finish(uint32_t(ids.size()));
}
