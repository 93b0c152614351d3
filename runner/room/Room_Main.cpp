// Live rooms: instances in their lists and the id map, copying a stored room into a live one, tiles.
#include "runner/room/Room_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Variable_BuiltIn.h"

// Keeps a room's instances in two doubly linked lists, the active one filed by depth and the
// deactivated one in order of arrival. Both lists use the same link fields, so an instance must
// leave one before it joins the other. A map from each depth to its last instance, the runs,
// spares long walks when filing. New instances also join the id map, a layer and the collision
// tree; deletion takes them off layer, id map and list before freeing them. CRoom_Assign fills a
// live room from another room's settings, records and instances, and the room table functions
// build on it.
int32_t g_DestroyedInstanceCount = 0;

namespace {

// The limit is exclusive: a count of 250 keeps the tree during the removal pass, 251 drops it and
// rebuilds it once afterwards.
constexpr int32_t kTreeRebuildLimit = 250;

// The room's physics world goes after its instances (their bodies live in it).
void DeletePhysicsWorld(CRoom* room) {
  if (room->physicsWorld && g_CoreServices.physics.deleteWorld) g_CoreServices.physics.deleteWorld(room->physicsWorld);
  // Cleared even when no delete service is set, so a later CRoom_Assign sees that the room has no
  // world and can make one.
  room->physicsWorld = nullptr;
}

// Reads the 32-bit word at byte offset 4 * word, so word 12 is bytes 48 to 51. A room without a
// record reads as 0, which callers take as "no table". The memcpy avoids any need for the record
// to be aligned.
uint32_t RecordWord(const CRoom* room, int32_t word) {
  uint32_t v = 0;
  if (room->record) std::memcpy(&v, room->record + 4 * word, 4);
  return v;
}

// The instance must be in the list given by head and tail: the count drops by one whether or not a
// link was found. Its own links are nulled, so a walk that unlinks has to fetch the next instance
// first.
void UnlinkFrom(CInstance*& head, CInstance*& tail, int32_t& count, CInstance* inst) {
  if (inst->previousActive) inst->previousActive->nextActive = inst->nextActive;
  else if (head == inst) head = inst->nextActive;
  if (inst->nextActive) inst->nextActive->previousActive = inst->previousActive;
  else if (tail == inst) tail = inst->previousActive;
  inst->nextActive = nullptr;
  inst->previousActive = nullptr;
  --count;
}

// A linear search by pointer, used where the caller cannot be sure of membership, since unlinking
// from the wrong list would spoil that list's count.
bool InList(const CInstance* head, const CInstance* inst) {
  for (const CInstance* i = head; i; i = i->nextActive)
    if (i == inst) return true;
  return false;
}

void LayerOff(CRoom* room, CInstance* inst) {
  if (g_RoomModuleServices.layers.removeInstance) g_RoomModuleServices.layers.removeInstance(room, inst);
}

RoomTile TileFromRecord(const RoomTileRecord& r) {
  RoomTile t;
  t.x = float(r.x);
  t.y = float(r.y);
  t.background = r.background;
  t.left = r.left;
  t.top = r.top;
  t.width = r.width;
  t.height = r.height;
  t.depth = float(r.depth);
  t.id = r.id;
  t.xscale = r.xscale;
  t.yscale = r.yscale;
  // The low 24 bits are the blend and the top byte the alpha: 0x80FFFFFF gives blend 0xFFFFFF and
  // alpha 128/255, about 0.5. Unlike an instance's colour, red and blue are not swapped here.
  t.blend = r.colour & 0xFFFFFF;
  t.alpha = float(r.colour >> 24) / 255.0f;
  t.visible = 1;
  return t;
}

// A negative scale puts the far edge before the position, so the edges are swapped to keep left <=
// right and top <= bottom. With x 100, width 32 and xscale -1 the box runs from 68 to 100.
void TileBox(const RoomTile& t, float* left, float* top, float* right, float* bottom) {
  *left = t.x;
  *right = t.x + float(t.width) * t.xscale;
  if (*right < *left) std::swap(*left, *right);
  *top = t.y;
  *bottom = t.y + float(t.height) * t.yscale;
  if (*bottom < *top) std::swap(*top, *bottom);
}

bool TileContains(const RoomTile& t, float px, float py) {
  float l, tp, r, b;
  TileBox(t, &l, &tp, &r, &b);
  // Left and top edges count as inside, right and bottom do not, so a point on the border of two
  // adjoining tiles belongs to one of them. A tile of zero width or height contains no point.
  return l <= px && px < r && tp <= py && py < b;
}

// Swapping with an empty vector gives the memory back, which clear or resize would not do.
void ReleaseTilesIfEmpty(CRoom* room) {
  if (room->tiles.empty()) std::vector<RoomTile>().swap(room->tiles);
}

// Moves the kept tiles forward in place, so their order holds, then cuts off the rest. Indices
// held from before may now name another tile; CRoom_FindTile checks the id at its remembered index
// for that reason.
template <class Pred>
void RemoveTilesIf(CRoom* room, Pred pred) {
  std::vector<RoomTile>& t = room->tiles;
  size_t j = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (!pred(t[i])) t[j++] = t[i];
  t.resize(j);
  ReleaseTilesIfEmpty(room);
}

// An instance made from one record entry of the source room (room start).
CInstance* InstanceFromRecord(CRoom* room, const RoomInstanceRecord& rec) {
  // The instance keeps the id stored in the record instead of drawing a new one from the counter,
  // so code that names room instances by id finds it.
  CInstance* inst = new CInstance(float(rec.x), float(rec.y), rec.id, rec.objectIndex, true);
  inst->creationCode = RoomCode_Get(rec.creationCode);
  inst->preCreationCode = RoomCode_Get(rec.preCreateCode);
  inst->SetImageXScale(rec.xscale);
  inst->SetImageYScale(rec.yscale);
  inst->SetImageAngle(rec.rotation);
  // The record's colour has red and blue in the opposite order to imageBlend; the top byte is the
  // alpha, as for tiles.
  inst->imageBlend = Colour_SwapRedBlue(rec.colour & 0xFFFFFF);
  inst->imageAlpha = float(rec.colour >> 24) / 255.0f;
  g_CurrentEvent.object = inst->objectIndex;
  inst->CreatePhysicsBody();
  if (g_RoomModuleServices.layers.placeFromRecord) g_RoomModuleServices.layers.placeFromRecord(room, inst);
  // Filing reads the depth, so this comes after the layer service has had its chance to place the
  // instance.
  CRoom_AddActiveByDepth(room, inst);
  InstanceIdMap_Add(inst);
  CollisionInsertInstance(inst);
  return inst;
}

CInstance* FirstActive() { return g_CurrentRoom ? g_CurrentRoom->activeHead : nullptr; }
CInstance* FirstDeactivated() { return g_CurrentRoom ? g_CurrentRoom->deactivatedHead : nullptr; }

// ---------------------------------------------------------------- depth runs of the active list

bool RunsMatch(const CRoom* room) {
  // Head, tail and count stand in for a full comparison. An edit in the middle that leaves all
  // three equal goes unnoticed, so changes to the active list or to a filedDepth in it must go
  // through the helpers below.
  const CRoom::DepthRuns& r = room->depthRuns;
  return r.head == room->activeHead && r.tail == room->activeTail && r.count == room->activeCount;
}

void RecordRuns(CRoom* room) {
  CRoom::DepthRuns& r = room->depthRuns;
  r.head = room->activeHead;
  r.tail = room->activeTail;
  r.count = room->activeCount;
}

// Reads the runs off the list; they are not used while the list is out of depth order or holds NaN.
void RebuildRuns(CRoom* room) {
  // Later instances overwrite earlier ones of the same depth, leaving the last of each: a list
  // filed 0, 0, 10 gives 0 to the second instance and 10 to the third.
  CRoom::DepthRuns& r = room->depthRuns;
  r.last.clear();
  r.ordered = true;
  for (CInstance* i = room->activeHead; i; i = i->nextActive) {
    const float d = i->filedDepth;
    if (std::isnan(d) || (i->previousActive && i->previousActive->filedDepth > d)) {
      r.ordered = false;
      r.last.clear();
      break;
    }
    r.last[d] = i;
  }
  // Recorded for an unordered list too, so the next filing sees a match and does not scan the
  // whole list again just to fail.
  RecordRuns(room);
}

// The runs of the active list as it is now (rebuilt when it changed behind them); null when unusable.
CRoom::DepthRuns* CurrentRuns(CRoom* room) {
  CRoom::DepthRuns& r = room->depthRuns;
  // A list found out of order stays without runs until it is edited behind them or becomes empty;
  // an empty list is in order by definition, so it starts afresh.
  if (!RunsMatch(room) || (!r.ordered && room->activeCount == 0)) RebuildRuns(room);
  return r.ordered ? &r : nullptr;
}

// Takes an instance out of the active list, keeping the runs.
void UnlinkActive(CRoom* room, CInstance* inst) {
  CRoom::DepthRuns& r = room->depthRuns;
  // Must be read before the unlink, which changes the count and perhaps head or tail and would
  // make matching runs look stale.
  const bool kept = RunsMatch(room);
  if (kept && r.ordered) {
    // Looked up by filedDepth, the depth the instance was filed under, because depth itself may
    // have changed since.
    auto it = r.last.find(inst->filedDepth);
    if (it != r.last.end() && it->second == inst) {
      CInstance* previous = inst->previousActive;
      // If the instance ended its run, the one before it takes over when it has the same depth;
      // otherwise the run had a single member and its entry goes. Leaving the entry would keep a
      // pointer to an instance that may be about to be deleted.
      if (previous && previous->filedDepth == inst->filedDepth) it->second = previous;
      else r.last.erase(it);
    }
  }
  UnlinkFrom(room->activeHead, room->activeTail, room->activeCount, inst);
  ++g_ActiveListEdits;
  if (kept) RecordRuns(room);
  else r.count = -1;  // never matches: rebuilt before its next use
}

// Links an instance into the active list after node (at its head when node is null).
void LinkAfter(CRoom* room, CInstance* node, CInstance* inst) {
  // Sets links, head and tail but neither activeCount nor the runs: callers raise the count and
  // then call RecordRuns.
  inst->previousActive = node;
  inst->nextActive = node ? node->nextActive : room->activeHead;
  if (inst->nextActive) inst->nextActive->previousActive = inst;
  else room->activeTail = inst;
  if (node) node->nextActive = inst;
  else room->activeHead = inst;
  ++g_ActiveListEdits;
}

// The last instance, walking back from the tail, whose filed depth is not greater than d.
CInstance* WalkBackTo(const CRoom* room, float d) {
  // The slow way to find the place, used when there are no runs. A NaN depth compares false
  // against everything, so a NaN d stops at the tail and a NaN instance in the list ends the walk.
  CInstance* node = room->activeTail;
  while (node && node->filedDepth > d) node = node->previousActive;
  return node;
}

void RefileByDepth(CInstance* inst) {
  CRoom* room = g_CurrentRoom;
  if (!room) return;
  // The membership test guards the count, since an instance that is not in the active list is
  // simply filed without being unlinked.
  if (InList(room->activeHead, inst)) UnlinkActive(room, inst);
  CRoom_AddActiveByDepth(room, inst);
}

}  // namespace

// ---------------------------------------------------------------- lists

void CRoom_AddActiveByDepth(CRoom* room, CInstance* inst) {
  // Files the instance behind those of equal depth, so instances of one depth stay in order of
  // arrival. With runs at 0, 10 and 20, depth 10 goes after the last 10 and becomes the end of
  // that run, 15 goes to the same spot but starts a run of its own, and -5 becomes the head. The
  // instance must not be in either list yet.
  const float d = inst->depth;
  CRoom::DepthRuns* runs = CurrentRuns(room);
  inst->filedDepth = d;
  if (runs && !std::isnan(d)) {
    // In a list in depth order the walk stops at the last instance of the highest depth not above d.
    auto above = runs->last.upper_bound(d);
    auto at = above == runs->last.begin() ? runs->last.end() : std::prev(above);
    LinkAfter(room, at == runs->last.end() ? nullptr : at->second, inst);
    if (at != runs->last.end() && !(at->first < d)) at->second = inst;  // the run of d ends with it now
    else runs->last.emplace_hint(above, d, inst);
  } else {
    LinkAfter(room, WalkBackTo(room, d), inst);
    // Reached with runs only when the new depth is NaN, which has no place in an ordered map; from
    // here on filing walks the list.
    if (runs) {
      runs->ordered = false;
      runs->last.clear();
    }
  }
  ++room->activeCount;
  RecordRuns(room);
}

namespace {
// Takes the instances that carry the refile mark out of one of the room's lists in a single walk, clearing
// their mark; `left` counts the marked instances not found yet.
void UnlinkMarked(CRoom* room, bool active, size_t& left) {
  // Stops as soon as no marked instance is left to find. The next pointer is taken first because
  // unlinking clears it.
  for (CInstance* i = active ? room->activeHead : room->deactivatedHead; i && left > 0;) {
    CInstance* next = i->nextActive;
    if (i->onLists & kInstanceRefiling) {
      i->onLists &= uint8_t(~kInstanceRefiling);
      --left;
      if (active) UnlinkActive(room, i);
      else UnlinkFrom(room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, i);
    }
    i = next;
  }
}

// Whether a merge walk gives what filing one at a time gives: the active list in increasing
// filed depth and no depth that compares unordered (NaN).
bool MergeKeepsTheOrder(const CRoom* room, const std::vector<CInstance*>& moving) {
  // NaN has to be ruled out before the sort as well, since std::stable_sort needs a comparison
  // that orders its items consistently.
  for (const CInstance* i = room->activeHead; i; i = i->nextActive) {
    if (std::isnan(i->filedDepth)) return false;
    if (i->nextActive && i->filedDepth > i->nextActive->filedDepth) return false;
  }
  for (const CInstance* m : moving)
    if (std::isnan(m->depth)) return false;
  return true;
}

// Files the instances (sorted by depth, ties in list order) into the sorted active list in one walk.
void MergeByDepth(CRoom* room, const std::vector<CInstance*>& sorted) {
  CRoom::DepthRuns* runs = CurrentRuns(room);
  // The walk never goes back, because the items come in rising depth and each is linked just
  // before node. With 0, 10, 20 in the list and 10, 15 to file, node stops at 20 for both: the new
  // 10 lands after the old one and 15 after the new 10.
  CInstance* node = room->activeHead;
  for (CInstance* m : sorted) {
    const float d = m->depth;
    m->filedDepth = d;
    while (node && node->filedDepth <= d) node = node->nextActive;
    // When node is the head its previousActive is null, which LinkAfter takes as "make this the
    // new head"; when the walk has run off the end, the item goes after the tail.
    LinkAfter(room, node ? node->previousActive : room->activeTail, m);
    ++room->activeCount;
    // Each item lands behind those of its depth, so it is the new end of that run, whether the
    // entry existed or is added now.
    if (runs) runs->last[d] = m;
  }
  RecordRuns(room);
}
}  // namespace

void CRoom_RefileByDepth(CRoom* room, CInstance* const* items, int32_t count) {
  // Each instance moves once, at its first place in the list: the mark tells it was taken.
  std::vector<CInstance*> moving;
  for (int32_t k = 0; k < count; ++k) {
    CInstance* inst = items[k];
    // Null, deactivated and already taken entries are skipped, so a repeated item is filed once.
    if (!inst || inst->deactivated || (inst->onLists & kInstanceRefiling)) continue;
    inst->onLists |= kInstanceRefiling;
    moving.push_back(inst);
  }
  if (moving.empty()) return;
  size_t left = moving.size();
  UnlinkMarked(room, true, left);
  // An instance whose deactivated flag is already off can still sit in the deactivated list until
  // CRoom_SyncActivation moves it; it is taken from there and filed as active.
  UnlinkMarked(room, false, left);
  if (left > 0)  // some were in neither list
    for (CInstance* m : moving) m->onLists &= uint8_t(~kInstanceRefiling);
  if (!MergeKeepsTheOrder(room, moving)) {
    // Filing one at a time copes with NaN and an unordered list, at the cost of a walk for each
    // instance.
    for (CInstance* m : moving) CRoom_AddActiveByDepth(room, m);
    return;
  }
  // Stable, so items of equal depth keep the order of the caller's list, just as if they had been
  // filed one after another.
  std::stable_sort(moving.begin(), moving.end(), [](const CInstance* a, const CInstance* b) { return a->depth < b->depth; });
  MergeByDepth(room, moving);
}

// Adds at the tail without regard to depth; the instance must already be out of the active list,
// as its links are overwritten.
void CRoom_AppendDeactivated(CRoom* room, CInstance* inst) {
  inst->nextActive = nullptr;
  inst->previousActive = room->deactivatedTail;
  if (room->deactivatedTail) room->deactivatedTail->nextActive = inst;
  else room->deactivatedHead = inst;
  room->deactivatedTail = inst;
  ++room->deactivatedCount;
}

// ---------------------------------------------------------------- instances

CInstance* CRoom_AddInstance(CRoom* room, float x, float y, int32_t objectIndex) {
  // The counter is raised before use, so the new id is one above the last one given. The returned
  // pointer stays owned by the room, which frees it when the instance is deleted.
  int32_t id = ++g_IdCounters.lastInstance;
  CInstance* inst = new CInstance(x, y, id, objectIndex, true);
  inst->CreatePhysicsBody();
  CRoom_AddActiveByDepth(room, inst);
  InstanceIdMap_Add(inst);
  if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, inst);
  CollisionInsertInstance(inst);
  return inst;
}

CInstance* CRoom_AddInstanceAtDepth(CRoom* room, float x, float y, int32_t depth, int32_t objectIndex) {
  int32_t id = ++g_IdCounters.lastInstance;
  CInstance* inst = new CInstance(x, y, id, objectIndex, true);
  // Set before CRoom_AddActiveByDepth, which takes the place in the list from inst->depth.
  inst->depth = float(depth);
  inst->CreatePhysicsBody();
  CRoom_AddActiveByDepth(room, inst);
  InstanceIdMap_Add(inst);
  if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, inst);
  CollisionInsertInstance(inst);
  return inst;
}

CInstance* CRoom_AddInstanceOnLayer(CRoom* room, float x, float y, int32_t layerId, int32_t objectIndex) {
  int32_t depth = 0;
  // The layer's depth is asked for first, so an unknown layer or an absent service returns null
  // before an id is used or an instance made.
  if (!g_RoomModuleServices.layers.layerDepth || !g_RoomModuleServices.layers.layerDepth(room, layerId, &depth)) return nullptr;
  int32_t id = ++g_IdCounters.lastInstance;
  CInstance* inst = new CInstance(x, y, id, objectIndex, true);
  inst->depth = float(depth);
  inst->CreatePhysicsBody();
  CRoom_AddActiveByDepth(room, inst);
  InstanceIdMap_Add(inst);
  if (g_RoomModuleServices.layers.addToLayer) g_RoomModuleServices.layers.addToLayer(room, inst, layerId);
  CollisionInsertInstance(inst);
  return inst;
}

// The layer, the id map and the list let go of the instance before it is freed, so none of them is
// left with a dangling pointer. An instance flagged deactivated but not yet moved by
// CRoom_SyncActivation is still in the active list, hence the membership test.
void CRoom_DeleteInstance(CRoom* room, CInstance* inst) {
  LayerOff(room, inst);
  InstanceIdMap_RemoveInstance(inst);
  if (inst->deactivated && InList(room->deactivatedHead, inst))
    UnlinkFrom(room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, inst);
  else
    UnlinkActive(room, inst);
  delete inst;
}

void CRoom_ApplyObjectChanges() {
  if (g_ObjectChangeList.count == 0) return;
  for (int32_t k = 0; k < g_ObjectChangeList.count; ++k) g_ObjectChangeList.items[k]->Relink();
  g_ObjectChangeList.Clear();
  ++g_ActiveListEdits;
}

void CRoom_RemoveMarkedInstances(CRoom* room) {
  bool dropped = false;
  // With many removals it is cheaper to drop the tree and build it once from the survivors than to
  // update it for each instance.
  if (Collision_TreeOn() && g_DestroyedInstanceCount > kTreeRebuildLimit) {
    CollisionDropTree();
    dropped = true;
  }
  // Without a mark since the last pass no instance of the room is marked.
  const uint64_t marks = Instance_MarksMade();
  // The walk is skipped when the mark counter has not moved since this room's last pass. It is
  // read before the deletions, so a mark made while they run is noticed by the next pass.
  const bool anyMarked = dropped || room->marksSeen != marks;
  room->marksSeen = marks;
  for (CInstance* i = anyMarked ? room->activeHead : nullptr; i;) {
    CInstance* next = i->nextActive;
    if (i->marked) {
      // The pending depth change must go before the instance does, or the list would later reach
      // freed memory.
      g_DepthChangeList.Remove(i);
      CRoom_DeleteInstance(room, i);
    }
    i = next;
  }
  // Has to wait until the loop is done, so that the new tree does not take in instances about to
  // be deleted.
  if (dropped) CollisionRebuildTree();
  g_DestroyedInstanceCount = 0;
}

void CRoom_DeleteAllInstances(CRoom* room) {
  // Takes the head each time instead of a saved next pointer, so the loop holds up if a deletion
  // changes the rest of the list.
  while (CInstance* i = room->activeHead) {
    LayerOff(room, i);
    InstanceIdMap_RemoveInstance(i);
    UnlinkActive(room, i);
    Room_ForgetPendingInstance(i);
    delete i;
  }
}

void CRoom_DeleteAllDeactivated(CRoom* room) {
  while (CInstance* i = room->deactivatedHead) {
    LayerOff(room, i);
    InstanceIdMap_RemoveInstance(i);
    UnlinkFrom(room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, i);
    delete i;
  }
}

void CRoom_UnlinkInstance(CRoom* room, CInstance* inst) {
  if (InList(room->activeHead, inst)) UnlinkActive(room, inst);
  else if (InList(room->deactivatedHead, inst))
    UnlinkFrom(room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, inst);
}

// Brings the lists in line with the deactivated flags, which may be changed while others walk the
// lists. The first loop files reactivated instances by their present depth, the second moves out
// the flagged ones; the object's own instance list follows in both. Instances moved by the first
// loop have the flag off, so the second leaves them alone.
void CRoom_SyncActivation(CRoom* room) {
  for (CInstance* i = room->deactivatedHead; i;) {
    CInstance* next = i->nextActive;
    if (!i->deactivated) {
      UnlinkFrom(room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, i);
      CRoom_AddActiveByDepth(room, i);
      if (i->object) CObject_AddInstance(i->object, i);
    }
    i = next;
  }
  for (CInstance* i = room->activeHead; i;) {
    CInstance* next = i->nextActive;
    if (i->deactivated) {
      UnlinkActive(room, i);
      CRoom_AppendDeactivated(room, i);
      if (i->object) CObject_RemoveInstance(i->object, i);
    }
    i = next;
  }
}

// Covers the persistent instances that CRoom_Destroy passes over when it performs the same event;
// marked and deactivated ones get it in neither place.
void CRoom_CleanUpPersistent(CRoom* room) {
  for (CInstance* i = room->activeHead; i;) {
    CInstance* next = i->nextActive;
    if (i->persistent && !i->marked && !i->deactivated) EventPerformOnInstance(i, i, 12, 0);
    i = next;
  }
}

void CRoom_Destroy(CRoom* room) {
  if (!room) return;
  CRoom* saved = g_CurrentRoom;
  // The dying room is made current so that events and deletions run against it. Afterwards the
  // former room is restored, or null if that was the one destroyed.
  g_CurrentRoom = room;
  if (g_Header.version2) {
    // The events run in a pass of their own before any deletion, so each handler still finds the
    // other instances in place.
    for (CInstance* i = room->activeHead; i;) {
      CInstance* next = i->nextActive;
      if (!i->marked && !i->deactivated && !i->persistent) EventPerformOnInstance(i, i, 12, 0);
      i = next;
    }
  }
  CRoom_DeleteAllInstances(room);
  CRoom_DeleteAllDeactivated(room);
  DeletePhysicsWorld(room);
  delete room;
  g_CurrentRoom = saved == room ? nullptr : saved;
}

// Empties the room as CRoom_Destroy does but performs no events and keeps the CRoom object for
// reuse.
void CRoom_Clear(CRoom* room) {
  CRoom_DeleteAllInstances(room);
  CRoom_DeleteAllDeactivated(room);
  DeletePhysicsWorld(room);
  room->ResetFields();
}

// ---------------------------------------------------------------- copying

namespace {
// A copied view's camera in the version-2 runtime: a clone of the source's, -1 when that one is gone.
int32_t CloneViewCamera(int32_t id) {
  if (!g_Header.version2 || id == -1 || !g_AssetServices.roomCameras.clone) return -1;
  return g_AssetServices.roomCameras.clone(id);
}
}  // namespace

// Copies in stages: settings, views and physics, then layers, then records, and last tiles and
// instances. With fromRecord the instances and tiles are made from the source's stored records;
// live instances of the source are copied in either case. A null source leaves the room as it is,
// or just cleared.
void CRoom_Assign(CRoom* room, CRoom* src, bool clearFirst, bool fromRecord) {
  if (clearFirst) CRoom_Clear(room);
  if (!src) return;
  if (room->ownRecords) {
    room->InitNew();  // own record of the new-room shape; keeps the flag
    int32_t speed = int32_t(RecordWord(src, 4));
    // Byte 16 is word 4, the same word read from the source above, so the room's own record
    // carries the source's value and not the one InitNew gave it.
    std::memcpy(room->record + 16, &speed, 4);
  }
  room->caption = src->caption;
  room->hasCaption = src->hasCaption;
  room->codeText = src->codeText;
  room->width = src->width;
  room->height = src->height;
  room->speed = src->speed;
  room->persistent = src->persistent;
  room->colour = src->colour;
  room->showColour = src->showColour;
  room->creationCode = src->creationCode;
  room->creationCodeEntry = src->creationCodeEntry;
  room->physics = src->physics;
  room->gravityX = src->gravityX;
  room->gravityY = src->gravityY;
  room->pixelsToMetres = src->pixelsToMetres;
  // Copies the values, not the pointers, so each room keeps its own background objects.
  for (int i = 0; i < 8; ++i) *room->backgrounds[i] = *src->backgrounds[i];
  room->viewsEnabled = src->viewsEnabled;
  room->clearViewFrame = src->clearViewFrame;
  room->clearDisplay = src->clearDisplay;
  for (int i = 0; i < 8; ++i) {
    // Both ids are saved before the whole view is overwritten: the surface id is put back, and the
    // old camera can be destroyed once its replacement is in place.
    int32_t surface = room->views[i]->surfaceId, old = room->views[i]->cameraId;
    int32_t camera = CloneViewCamera(src->views[i]->cameraId);
    *room->views[i] = *src->views[i];
    room->views[i]->surfaceId = surface;
    room->views[i]->cameraId = camera;
    // The camera the view held before is its own: it goes rather than stay behind unreachable.
    if (g_Header.version2 && old != -1 && g_AssetServices.roomCameras.destroy) g_AssetServices.roomCameras.destroy(old);
  }
  if (src->physicsWorld && g_RoomModuleServices.physicsWorldCopy) {
    room->physicsWorld = g_RoomModuleServices.physicsWorldCopy(src->physicsWorld);
  } else if (src->physics && !room->physicsWorld && g_CoreServices.physics.makeWorld) {
    // A source without a world of its own (one not read from the game data) gets one made now.
    int32_t speed = g_Header.version2 ? g_TimingSource.GetWholeFPS() : src->speed;
    room->physicsWorld = g_CoreServices.physics.makeWorld(src->pixelsToMetres, speed, float(src->gravityX), float(src->gravityY));
  }
  room->recordVersion = src->recordVersion;
  room->layersList = src->layersList;
  // Comes before instances are made, as InstanceFromRecord asks the layer service to place them in
  // this room.
  CLayerManager::CopyRoomLayers(room, src);

  if (room->ownRecords) {
    std::vector<RoomInstanceRecord> inst;
    // Records are copied by value here, so the room no longer depends on the source's data. A zero
    // word 12 or 13 means an empty list.
    if (RecordWord(src, 12) != 0 && src->hasInstanceTable)
      for (const RoomInstanceRecord* r : src->instanceRecords) inst.push_back(*r);
    std::vector<RoomTileRecord> tiles;
    if (RecordWord(src, 13) != 0)
      for (const RoomTileRecord* r : src->tileRecords) tiles.push_back(*r);
    room->AdoptInstanceRecords(std::move(inst));
    room->AdoptTileRecords(std::move(tiles));
  } else {
    // These are shared pointers into the source's record data, which therefore has to outlive this
    // room.
    room->record = src->record;
    room->recordBase = src->recordBase;
    room->instanceRecords = src->instanceRecords;
    room->hasInstanceTable = src->hasInstanceTable;
    room->tileRecords = src->tileRecords;
  }

  if (fromRecord && src->record) {
    bool hasTiles = RecordWord(src, 13) != 0;
    if (src->hasInstanceTable) {
      room->createdIds.clear();
      room->createdIds.reserve(src->instanceRecords.size());
      for (const RoomInstanceRecord* r : src->instanceRecords) {
        // Entries with a negative object index make no instance, so createdIds can be shorter than
        // the record list.
        if (r->objectIndex < 0) continue;
        CInstance* inst = InstanceFromRecord(room, *r);
        room->createdIds.push_back(inst->id);
      }
    }
    room->tiles.clear();
    if (hasTiles) {
      room->tiles.reserve(src->tileRecords.size());
      for (const RoomTileRecord* r : src->tileRecords) room->tiles.push_back(TileFromRecord(*r));
    }
    ReleaseTilesIfEmpty(room);
  } else if (!room->ownRecords) {
    // Reached when tiles are not built from records; a room with records of its own does not take
    // over the source's live tiles.
    room->tiles = src->tiles;
  }

  for (CInstance* s = src->activeHead; s; s = s->nextActive) {
    CInstance* copy = new CInstance(s->x, s->y, s->id, s->objectIndex, false);
    // Assign must come before filing, which reads the copy's depth. The copy keeps the source's
    // id.
    copy->Assign(s, true);
    CRoom_AddActiveByDepth(room, copy);
    InstanceIdMap_Add(copy);
  }
  for (CInstance* s = src->deactivatedHead; s; s = s->nextActive) {
    CInstance* copy = new CInstance(s->x, s->y, s->id, s->objectIndex, false);
    copy->Assign(s, false);
    // Set explicitly, because CRoom_Validate expects the flag on each member of the deactivated
    // list and CRoom_SyncActivation would move the copy out without it.
    copy->deactivated = 1;
    CRoom_AppendDeactivated(room, copy);
    InstanceIdMap_Add(copy);
  }
}

// ---------------------------------------------------------------- tiles

int32_t CRoom_NewTile(CRoom* room, const RoomTile& tile) {
  std::vector<RoomTile>& t = room->tiles;
  t.push_back(tile);
  // Replaces whatever id the caller's tile carried. The return value is the index, not the id, and
  // holds until tiles are removed or sorted.
  t.back().id = ++g_IdCounters.lastTile;
  room->lastTileIndex = int32_t(t.size()) - 1;
  return room->lastTileIndex;
}

int32_t CRoom_FindTile(CRoom* room, int32_t id) {
  const std::vector<RoomTile>& t = room->tiles;
  int32_t last = room->lastTileIndex;
  // Tries the index of the last hit first, which suits repeated calls for one tile. Bounds and id
  // are both checked, since removals and sorting can make it stale.
  if (last >= 0 && last < int32_t(t.size()) && t[size_t(last)].id == id) return last;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].id == id) {
      room->lastTileIndex = int32_t(i);
      return int32_t(i);
    }
  }
  return -1;
}

void CRoom_DeleteTile(CRoom* room, int32_t index) {
  if (index < 0 || index >= int32_t(room->tiles.size())) return;
  room->tiles.erase(room->tiles.begin() + index);
  ReleaseTilesIfEmpty(room);
}

void CRoom_DeleteTilesAtDepth(CRoom* room, float depth) {
  RemoveTilesIf(room, [depth](const RoomTile& t) { return t.depth == depth; });
}

void CRoom_DeleteTilesAt(CRoom* room, float depth, float x, float y) {
  // Removes each tile of that depth under the point, where CRoom_FindTileAt picks a single one.
  RemoveTilesIf(room, [=](const RoomTile& t) { return t.depth == depth && TileContains(t, x, y); });
}

void CRoom_HideTilesAtDepth(CRoom* room, float depth) {
  for (RoomTile& t : room->tiles)
    if (t.depth == depth) t.visible = 0;
}

void CRoom_ShowTilesAtDepth(CRoom* room, float depth) {
  for (RoomTile& t : room->tiles)
    if (t.depth == depth) t.visible = 1;
}

void CRoom_ShiftTilesAtDepth(CRoom* room, float depth, float dx, float dy) {
  for (RoomTile& t : room->tiles) {
    if (t.depth != depth) continue;
    t.x += dx;
    t.y += dy;
  }
}

void CRoom_SetTilesDepth(CRoom* room, float oldDepth, float newDepth) {
  // Changes the depth without moving the tile in the vector; the drawing order by depth needs
  // CRoom_SortTiles afterwards.
  for (RoomTile& t : room->tiles)
    if (t.depth == oldDepth) t.depth = newDepth;
}

int32_t CRoom_FindTileAt(CRoom* room, float depth, float x, float y) {
  float best = 3.4028235e38f;
  int32_t found = -1;
  const std::vector<RoomTile>& tiles = room->tiles;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const RoomTile& t = tiles[i];
    if (t.depth != depth || !TileContains(t, x, y)) continue;
    float l, tp, r, b;
    TileBox(t, &l, &tp, &r, &b);
    float cx = (l + r) * 0.5f - x, cy = (tp + b) * 0.5f - y;
    float d = cx * cx + cy * cy;
    // Among the tiles under the point the one with the nearest centre wins, and the earlier one on
    // a tie. For two tiles in one row spanning 0 to 32 and 16 to 48, a point at x 30 is 14 from
    // the first centre and 2 from the second, so the second is found.
    if (d < best) {
      best = d;
      found = int32_t(i);
    }
  }
  return found;
}

// Sorts from the highest depth to the lowest, after a quick check that returns at once when
// nothing is out of place. The strict comparison keeps tiles of equal depth in their order: 10,
// 20, 10 becomes 20, 10, 10 with the first 10 still ahead.
void CRoom_SortTiles(CRoom* room) {
  std::vector<RoomTile>& t = room->tiles;
  bool ordered = true;
  for (size_t i = 1; i < t.size() && ordered; ++i)
    if (t[i].depth > t[i - 1].depth) ordered = false;
  if (ordered) return;
  for (size_t i = 1; i < t.size(); ++i) {
    RoomTile cur = t[i];
    size_t j = i;
    while (j > 0 && t[j - 1].depth < cur.depth) {
      t[j] = t[j - 1];
      --j;
    }
    t[j] = cur;
  }
}

// ---------------------------------------------------------------- the room table's copies

int32_t Room_Duplicate(int32_t source) {
  CRoom* src = Room_Data(source);
  if (!src) return -1;
  CRoom* room = new CRoom();
  // Must be set before CRoom_Assign, which decides by it whether to copy the records or share
  // them.
  room->ownRecords = true;
  CRoom_Assign(room, src, false, false);
  return Room_Append(room);
}

bool Room_Assign(int32_t target, int32_t source) {
  CRoom* src = Room_Data(source);
  if (!src || !Room_Data(target)) return false;
  CRoom* room = new CRoom();
  // The new room is filled completely before it takes the target's place, and both rooms are
  // checked first, so a bad index changes nothing.
  CRoom_Assign(room, src, false, true);
  return Room_Replace(target, room);
}

// ---------------------------------------------------------------- validation

bool CRoom_Validate(const CRoom* room) {
  struct List {
    const CInstance *head, *tail;
    int32_t count;
    bool active;
  };
  for (const List& l : {List{room->activeHead, room->activeTail, room->activeCount, true},
                        List{room->deactivatedHead, room->deactivatedTail, room->deactivatedCount, false}}) {
    int32_t n = 0;
    const CInstance* prev = nullptr;
    for (const CInstance* i = l.head; i; prev = i, i = i->nextActive) {
      // The count also bounds the walk, so a list linked into a ring fails here instead of looping
      // forever.
      if (i->previousActive != prev || ++n > l.count) return false;
      // Compares filedDepth and not depth, as an instance whose depth has changed is still in its
      // right place until it is refiled.
      if (l.active && prev && prev->filedDepth > i->filedDepth) return false;
      if (!l.active && !i->deactivated) return false;
    }
    if (prev != l.tail || n != l.count) return false;
  }
  for (const CInstance* i = room->activeHead; i; i = i->nextActive)
    if (CInstance_FindByIdFast(i->id) != i) return false;
  return true;
}

// ---------------------------------------------------------------- services

RoomServices Room_Services() {
  RoomServices r{};
  r.firstActive = FirstActive;
  r.firstDeactivated = FirstDeactivated;
  r.collisionMarkDirty = CollisionMarkDirty;
  r.spatialTreeRemove = CollisionRemoveInstance;
  // Reinsertion just marks the instance dirty, leaving the tree to be brought up to date later.
  r.spatialTreeReinsert = CollisionMarkDirty;
  r.refileByDepth = RefileByDepth;
  return r;
}

bool Room_CurrentPersistent() { return g_CurrentRoom && g_CurrentRoom->persistent; }

// Picks the room that layer functions work on. No target or one that does not exist means the
// current room; the current index is answered with the live room before any table is asked. Other
// rooms come from g_RoomList when it has an entry, and otherwise from the stored room data.
CRoom* Room_LayerTarget() {
  int32_t index = g_LayerTargetRoom;
  if (index < 0 || !Room_Exists(index)) return g_CurrentRoom;
  if (index == g_CurrentRoomIndex && g_CurrentRoom) return g_CurrentRoom;
  if (index < g_RoomList.length && g_RoomList.storage && g_RoomList.storage[index]) return g_RoomList.storage[index];
  return Room_Data(index);
}
