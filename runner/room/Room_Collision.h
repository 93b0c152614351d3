// The collision tree of instances, its marking lists, and the per-step collision events.
#pragma once

#include <cstdint>

#include "runner/room/Room_RTree.h"

struct CInstance;

using InstanceTree = RTree<CInstance*, int, float, 6, 2>;

// The runner's tree (none until first needed).
InstanceTree* Collision_Tree();
// Whether the tree is used (option bit 26 or the version-2 runtime): g_SpatialTreeMode.
bool Collision_TreeOn();

void CollisionResetTree();
// Deletes the tree without making a new one (the removal pass before a rebuild).
void CollisionDropTree();
void CollisionInsertInstance(CInstance* inst);
void CollisionMarkDirty(CInstance* inst);
void CollisionMarkForCheck(CInstance* inst);
// Re-files the instance's entry: removes it under the old box (then under the root cover), inserts the current box.
void CollisionUpdateInstance(CInstance* inst, const int oldBox[4]);
void CollisionRemoveInstance(CInstance* inst);
void CollisionUpdateTree();
void CollisionRebuildTree();
bool CollisionSkipInstance(CInstance* inst);
void HandleCollisionEvents();

// Queries of the world built-ins: instances whose filed boxes overlap the rectangle (ends included).
using CollisionQueryFn = bool (*)(CInstance* inst, void* context);
int32_t Collision_Query(int32_t left, int32_t top, int32_t right, int32_t bottom, CollisionQueryFn fn, void* context);

// Marking lists and statistics, read by tests and the debug overlay.
bool Collision_OnCheckList(const CInstance* inst);
bool Collision_OnRefreshList(const CInstance* inst);
int32_t Collision_CheckListCount();
int32_t Collision_RefreshListCount();
int32_t Collision_PassNumber();
int32_t Collision_PairsCollided();
// Rebuilds since start (CollisionRebuildTree calls).
int32_t Collision_RebuildCount();
