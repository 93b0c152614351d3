// Instance and global-variable save records, and the copy of one instance's state into another.
#include <cstdlib>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Grid.h"
#include "runner/core/Code/Instance_Mark.h"

namespace {
// Bytes of the fixed part of an instance record (up to and including layerId).
constexpr int32_t kFixedRecordBytes = 256;

using namespace BufferItem;
}  // namespace

// Instances have slots for every id bound at load, but their record holds variables only when the data
// declares some, as when an instance's slot count was the declared count.
bool CInstance::HasVariableRecord() const { return slotCount != 0 && Variable_SavedCount(TARGET_SELF) != 0; }

// The record is a flat run of items that carries no field names or version, so DeSerialise must
// read the same items in the same order. The fixed part is 64 items of 4 bytes (52 single fields
// and 12 alarms), which is where 256 comes from; adding or dropping a field means changing both
// methods and kFixedRecordBytes together.
void CInstance::Serialise(IBuffer* b) {
  // The bounds are saved as stored values, so a stale box has to be recomputed before they are
  // written.
  if (bboxDirty) Compute_BoundingBox(true);
  W32(b, id);
  W32(b, deactivated);
  W32(b, objectIndex);
  W32(b, spriteIndex);
  WF(b, imageIndex);
  WF(b, imageSpeed);
  WF(b, imageXScale);
  WF(b, imageYScale);
  WF(b, imageAngle);
  WF(b, imageAlpha);
  Buffer_WriteUInt32Item(b, imageBlend);
  W32(b, maskIndex);
  WF(b, depth);
  W32(b, preciseCollision);
  WF(b, x);
  WF(b, y);
  WF(b, xStart);
  WF(b, yStart);
  WF(b, xPrevious);
  WF(b, yPrevious);
  WF(b, direction);
  WF(b, speed);
  WF(b, friction);
  WF(b, gravityDirection);
  WF(b, gravity);
  WF(b, hspeed);
  WF(b, vspeed);
  W32(b, bboxLeft);
  W32(b, bboxRight);
  W32(b, bboxTop);
  W32(b, bboxBottom);
  W32(b, visible);
  W32(b, solid);
  W32(b, persistent);
  for (int32_t a : alarm) W32(b, a);
  W32(b, marked);
  W32(b, pathIndex);
  WF(b, pathPosition);
  WF(b, pathPositionPrevious);
  WF(b, pathSpeed);
  WF(b, pathScale);
  WF(b, pathOrientation);
  W32(b, pathEndAction);
  WF(b, pathXStart);
  WF(b, pathYStart);
  W32(b, timelineIndex);
  WF(b, timelinePrevPosition);
  WF(b, timelinePosition);
  WF(b, timelineSpeed);
  W32(b, timelineRunning);
  W32(b, timelineLoop);
  W32(b, wasOutside);
  W32(b, layerId);
  // Nothing marks the absence of the variable part. DeSerialise makes the same test to know
  // whether a count follows, so both sides have to agree on it.
  if (!HasVariableRecord()) return;
  int32_t n = Variable_SavedCount(TARGET_SELF);
  W32(b, n);
  for (int32_t s = 0; s < n; ++s) {
    // A declared slot without an id still writes an unset value. Skipping it would shift each
    // later value down by one slot on loading.
    RValue unset = RValue_Unset();
    int32_t id = Variable_DeclaredId(TARGET_SELF, s);
    RValue_WriteToBuffer(id >= 0 ? GetSlot(id) : &unset, b);
  }
}

// Fields are stored as they are read, so a false result can leave the instance partly overwritten;
// nothing is rolled back.
bool CInstance::DeSerialise(IBuffer* b, bool add) {
  // One check up front covers the whole fixed part, which is why the reads below it are not tested
  // one by one.
  if (b->BytesLeft() < kFixedRecordBytes) return false;
  id = R32(b);
  deactivated = RB(b);
  // The deactivated flag comes earlier in the record because it is needed here: the second
  // argument is true only if the caller asked for adding and the instance was saved active.
  SetObjectIndex(R32(b), add && !deactivated);
  spriteIndex = R32(b);
  imageIndex = RF(b);
  imageSpeed = RF(b);
  imageXScale = RF(b);
  imageYScale = RF(b);
  imageAngle = RF(b);
  imageAlpha = RF(b);
  imageBlend = Buffer_ReadUInt32Item(b);
  maskIndex = R32(b);
  depth = RF(b);
  preciseCollision = RB(b);
  x = RF(b);
  y = RF(b);
  xStart = RF(b);
  yStart = RF(b);
  xPrevious = RF(b);
  yPrevious = RF(b);
  direction = RF(b);
  speed = RF(b);
  friction = RF(b);
  gravityDirection = RF(b);
  gravity = RF(b);
  hspeed = RF(b);
  vspeed = RF(b);
  bboxLeft = R32(b);
  bboxRight = R32(b);
  bboxTop = R32(b);
  bboxBottom = R32(b);
  // Called once all four bounds are in place, so that the grid does not work from a mixture of old
  // and new edges.
  Grid_BoxChanged(this);
  visible = RB(b);
  solid = RB(b);
  persistent = RB(b);
  for (int32_t a = 0; a < 12; ++a) SetAlarm(a, R32(b));
  Instance_SetMarked(this, RB(b));
  pathIndex = R32(b);
  pathPosition = RF(b);
  pathPositionPrevious = RF(b);
  pathSpeed = RF(b);
  pathScale = RF(b);
  pathOrientation = RF(b);
  pathEndAction = R32(b);
  pathXStart = RF(b);
  pathYStart = RF(b);
  timelineIndex = R32(b);
  timelinePrevPosition = RF(b);
  timelinePosition = RF(b);
  timelineSpeed = RF(b);
  timelineRunning = RB(b);
  timelineLoop = RB(b);
  wasOutside = RB(b);
  layerId = R32(b);
  if (!HasVariableRecord()) return true;
  // The fixed part may have used up the buffer, so the count needs its own check.
  if (b->BytesLeft() < 4) return false;
  int32_t n = R32(b);
  // Every value takes at least its 4-byte kind.
  if (n < 0 || n > b->BytesLeft() / 4) return false;
  const int32_t expected = Variable_SavedCount(TARGET_SELF);
  // A differing count is reported but does not fail the load. With 5 saved and 3 expected, slots 0
  // to 2 are loaded and two values are dropped; with 2 saved, slot 2 keeps what it already held.
  if (n != expected)
    g_ErrorConsole->Output("WARNING! game_load variable mismatch - unpredictable results!");
  for (int32_t s = 0; s < n; ++s) {
    int32_t id = s < expected ? Variable_DeclaredId(TARGET_SELF, s) : -1;
    if (id < 0) {
      // Beyond the game's instance variables, or a declared slot without a name: read and dropped.
      RValue dropped = RValue_Undefined();
      // The value has to be read even though it is not wanted, since that is what moves the buffer
      // on to the next one. The result is kept until the temporary has been cleared, so a failed
      // read releases it too.
      bool ok = RValue_ReadFromBuffer(&dropped, b);
      RValue_Clear(&dropped);
      if (!ok) return false;
      continue;
    }
    RValue* cell = GetSlot(id);
    // The flags belong to the cell rather than to its old value, so they are saved across the
    // release and put back before the new value is read in.
    uint32_t keepFlags = cell->flags;
    Cell_Release(cell);
    cell->flags = keepFlags;
    if (!RValue_ReadFromBuffer(cell, b)) return false;
  }
  return true;
}

// After this both instances carry the same id. The order matters: this instance leaves its old
// object's list while `object` still points there, and joins the new one only after `object` has
// been replaced. With `add` false it is left out of the list.
void CInstance::Assign(CInstance* other, bool add) {
  if (object) CObject_RemoveInstance(object, this);
  carriedOver = 0;
  id = other->id;
  spriteIndex = other->spriteIndex;
  imageIndex = other->imageIndex;
  imageSpeed = other->imageSpeed;
  imageXScale = other->imageXScale;
  imageYScale = other->imageYScale;
  imageAngle = other->imageAngle;
  imageAlpha = other->imageAlpha;
  imageBlend = other->imageBlend;
  maskIndex = other->maskIndex;
  depth = other->depth;
  preciseCollision = other->preciseCollision;
  x = other->x;
  y = other->y;
  xStart = other->xStart;
  yStart = other->yStart;
  xPrevious = other->xPrevious;
  yPrevious = other->yPrevious;
  direction = other->direction;
  speed = other->speed;
  friction = other->friction;
  gravityDirection = other->gravityDirection;
  gravity = other->gravity;
  hspeed = other->hspeed;
  vspeed = other->vspeed;
  bboxDirty = other->bboxDirty;
  // The dirty state is copied along with the bounds, so a box that was stale in the source is
  // still recomputed here later.
  if (bboxDirty) TellTree();
  bboxLeft = other->bboxLeft;
  bboxTop = other->bboxTop;
  bboxRight = other->bboxRight;
  bboxBottom = other->bboxBottom;
  Grid_BoxChanged(this);
  visible = other->visible;
  solid = other->solid;
  persistent = other->persistent;
  objectIndex = other->objectIndex;
  object = other->object;
  if (add && object) CObject_AddInstance(object, this);
  for (int32_t a = 0; a < 12; ++a) SetAlarm(a, other->GetAlarm(a));
  if (other->propertyMap) {
    // Assign is used on new instances; a map already present is released rather than lost.
    if (propertyMap) {
      // Each value is released before the cell that holds it is freed, and the map goes last
      // because the walk still needs it. The pointer is then nulled so that CopyProperties does
      // not meet a deleted map.
      int32_t cursor = 0;
      while (RValue** cell = propertyMap->FindNext(&cursor, nullptr)) {
        Cell_Release(*cell);
        ValueCell_Free(*cell);
      }
      delete propertyMap;
      propertyMap = nullptr;
    }
    CopyProperties(other);
  }
  Instance_SetMarked(this, other->marked);
  deactivated = other->deactivated;
  pathIndex = other->pathIndex;
  pathPosition = other->pathPosition;
  pathPositionPrevious = other->pathPositionPrevious;
  pathSpeed = other->pathSpeed;
  pathScale = other->pathScale;
  pathOrientation = other->pathOrientation;
  pathEndAction = other->pathEndAction;
  timelineIndex = other->timelineIndex;
  timelinePrevPosition = other->timelinePrevPosition;
  timelinePosition = other->timelinePosition;
  timelineSpeed = other->timelineSpeed;
  timelineRunning = other->timelineRunning;
  timelineLoop = other->timelineLoop;
  creationCode = other->creationCode;
  preCreationCode = other->preCreationCode;
  wasOutside = other->wasOutside;
  // The skeleton is copied through the service table, whose entries may be null. Without a copy
  // function the result is null, not a pointer shared with the source. If the source has no
  // skeleton, this instance keeps its own.
  if (other->skeleton) {
    if (skeleton && g_CoreServices.skeleton.free) g_CoreServices.skeleton.free(skeleton);
    skeleton = g_CoreServices.skeleton.copy ? g_CoreServices.skeleton.copy(other->skeleton) : nullptr;
  }
  layerId = other->layerId;
}

// ---------------------------------------------------------------- globals

// Saves number a scope's variables as the game data declares them, whatever slot ids the names were given
// and whatever was bound by name since (the instances and the global object hold more ids than that).
int32_t Variable_SavedCount(int32_t scope) { return Variable_DeclaredCount(scope); }

// Writes two counted runs: the declared globals' values, then one 0 or 1 for each flag id from
// VARIABLE_SLOT_BASE upwards.
void Variable_Global_Save(IBuffer* b) {
  int32_t g = Variable_SavedCount(TARGET_GLOBAL);
  W32(b, g);
  for (int32_t s = 0; s < g; ++s) {
    RValue unset = RValue_Unset();
    int32_t id = Variable_DeclaredId(TARGET_GLOBAL, s);
    // An unset value stands in when the name has no id, or when the global object is absent or has
    // no slots, so the number of values written still equals the count.
    RValue* cell = id >= 0 && g_GlobalObject && g_GlobalObject->slotCount ? g_GlobalObject->GetSlot(id) : &unset;
    RValue_WriteToBuffer(cell, b);
  }
  int32_t f = Variable_Global_FlagCount();
  W32(b, f);
  for (int32_t i = 0; i < f; ++i) W32(b, Variable_Global_IsDefined(VARIABLE_SLOT_BASE + i) ? 1 : 0);
}
