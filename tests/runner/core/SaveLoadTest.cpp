// Instance and global save records: layout, round trips, copies and hostile records.
#include <cstdlib>
#include <vector>

#include "ExecFixture.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "tests/runner/core/Code/ConsoleCapture.h"
#include "runner/core/Code/Instance_Mark.h"

using namespace exec_test;

namespace {
using CaptureConsole = consoletest::ConsoleCapture;

// Checks how an instance and the global variables are written to a MemoryBuffer and read back, and
// how one instance is assigned to another. Filled makes the source instance; the tests then
// compare bytes at fixed offsets, load the record into a fresh CInstance, or change the bytes
// first to see what the reader accepts with a warning and what it refuses. Serialise leaves the
// position at the end of the data, so a buffer it wrote is rewound with Seek(0, 0) before it is
// read.
class SaveLoad : public World {
 protected:
  // Slots 0 and 2 are set and slot 1 is skipped, so the record holds real and unset values side by
  // side.
  CInstance* Filled() {
    AddObject(1, "obj_saved")->spriteIndex = 2;
    CInstance* i = Spawn(1, 12.5f, -3);
    i->spriteIndex = 9;  // differs from the object's sprite
    i->imageIndex = 1.5f;
    i->imageBlend = 0x123456;
    i->depth = -7;
    i->speed = 4;
    i->hspeed = 2;
    i->SetAlarm(0, 30);
    i->SetAlarm(11, 2);
    i->pathIndex = 3;
    i->pathXStart = 8;
    i->timelineLoop = 1;
    i->layerId = 77;
    SetSlot(i, 0, 42);
    SetSlot(i, 2, -1);
    return i;
  }
};
}  // namespace

TEST_F(SaveLoad, InstanceRecordHasTheFixedLayout) {
  CInstance* i = Filled();
  MemoryBuffer b;
  i->Serialise(&b);
  // 256 fixed bytes, N, then 8 values: two reals (12 bytes) and six unset kinds (4 bytes).
  EXPECT_EQ(b.data.size(), 256u + 4 + 2 * 12 + 6 * 4);
  // Copying the bytes out, rather than casting the pointer, keeps the read clear of alignment and
  // aliasing rules.
  auto s32 = [&](size_t off) {
    int32_t v;
    std::memcpy(&v, &b.data[off], 4);
    return v;
  };
  auto f32 = [&](size_t off) {
    float v;
    std::memcpy(&v, &b.data[off], 4);
    return v;
  };
  EXPECT_EQ(s32(0), i->id);
  EXPECT_EQ(s32(8), 1);
  EXPECT_EQ(s32(12), 9);
  EXPECT_EQ(f32(56), 12.5f);
  EXPECT_EQ(s32(136), 30);
  // Alarms take four bytes each from offset 136, so alarm 11 is at 136 + 11 * 4 = 180.
  EXPECT_EQ(s32(180), 2);
  EXPECT_EQ(s32(188), 3);
  EXPECT_EQ(s32(252), 77);
  EXPECT_EQ(s32(256), kInstanceVars);
  // The values start at 260, after the count. Slot 0 is a real of 12 bytes, which puts the kind of
  // slot 1 at 272.
  EXPECT_EQ(s32(272), int32_t(VALUE_UNSET));  // slot 1 never set

  // Without instance variables the record ends after layerId.
  QbObjectBase* plain = i;
  int32_t saved = plain->slotCount;
  // With no slots even the four-byte count is left out, so the size is 256 and not 260. The real
  // count is put back below because the slots themselves are still there.
  plain->slotCount = 0;
  MemoryBuffer c;
  i->Serialise(&c);
  EXPECT_EQ(c.data.size(), 256u);
  plain->slotCount = saved;
}

TEST_F(SaveLoad, InstanceRoundTripKeepsEveryField) {
  CInstance* i = Filled();
  i->deactivated = 0;
  MemoryBuffer b;
  i->Serialise(&b);
  b.Seek(0, 0);
  CInstance copy(0, 0, 1, -1, false);
  ASSERT_TRUE(copy.DeSerialise(&b, true));
  EXPECT_EQ(copy.id, i->id);
  EXPECT_EQ(copy.spriteIndex, 9);
  EXPECT_EQ(copy.imageIndex, 1.5f);
  EXPECT_EQ(copy.imageBlend, 0x123456u);
  EXPECT_EQ(copy.depth, -7);
  EXPECT_EQ(copy.x, 12.5f);
  EXPECT_EQ(copy.speed, 4);
  EXPECT_EQ(copy.GetAlarm(11), 2);
  EXPECT_EQ(copy.pathXStart, 8);
  EXPECT_EQ(copy.timelineLoop, 1);
  EXPECT_EQ(copy.layerId, 77);
  EXPECT_EQ(copy.bboxRight, i->bboxRight);
  EXPECT_EQ(Slot(&copy, 0), 42);
  EXPECT_EQ(Slot(&copy, 2), -1);
  EXPECT_EQ(copy.GetSlot(1)->Kind(), VALUE_UNSET);
  // The reader has taken exactly the bytes the writer made, so data placed after a record would
  // still line up.
  EXPECT_EQ(b.BytesLeft(), 0);
  // The copy joined its object's list; a deactivated one does not.
  int joined = 0;
  // Nodes are counted, not just looked for, so joining the list twice would fail as well.
  for (ObjectInstanceNode* n = Object_Find(1)->instances.first; n; n = n->next) joined += n->instance == &copy;
  EXPECT_EQ(joined, 1);
  // The copy is a local, so its node is taken out here rather than left in the list pointing at
  // it.
  CObject_RemoveInstance(Object_Find(1), &copy);

  i->deactivated = 1;
  MemoryBuffer d;
  i->Serialise(&d);
  d.Seek(0, 0);
  CInstance off(0, 0, 1, -1, false);
  ASSERT_TRUE(off.DeSerialise(&d, true));
  EXPECT_EQ(off.deactivated, 1);
  for (ObjectInstanceNode* n = Object_Find(1)->instances.first; n; n = n->next) EXPECT_NE(n->instance, &off);
}

namespace {
// Reads the record into the copy; the debug console's text meanwhile.
std::string DeSerialiseCapturing(CInstance& copy, MemoryBuffer& b) {
  b.Seek(0, 0);
  CaptureConsole console;
  tagIConsole* saved = g_ErrorConsole;
  // The mismatch warning goes to g_ErrorConsole. EXPECT_TRUE does not return on failure, so a
  // failed load still reaches the line that puts the saved console back.
  g_ErrorConsole = &console;
  EXPECT_TRUE(copy.DeSerialise(&b, false));
  g_ErrorConsole = saved;
  return console.text;
}
}  // namespace

TEST_F(SaveLoad, VariableCountMismatchWarnsAndLoads) {
  CInstance* i = Filled();
  MemoryBuffer b;
  i->Serialise(&b);
  int32_t fewer = 2;
  // Offset 256 holds the variable count. The record now announces two values although eight
  // follow, which is worth a warning but not a refusal.
  std::memcpy(&b.data[256], &fewer, 4);
  CInstance copy(0, 0, 1, -1, false);
  EXPECT_EQ(DeSerialiseCapturing(copy, b), "WARNING! game_load variable mismatch - unpredictable results!");
  EXPECT_EQ(Slot(&copy, 0), 42);
}

TEST_F(SaveLoad, SavedVariablesBeyondTheGamesAreReadAndDropped) {
  CInstance* i = Filled();
  MemoryBuffer b;
  i->Serialise(&b);
  // Two more values than the game has: a text and a real.
  int32_t more = kInstanceVars + 2;
  // The count becomes 10. The patch goes straight into the bytes and leaves the write position at
  // the end, so the two writes below append the values that the new count promises.
  std::memcpy(&b.data[256], &more, 4);
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "extra");
  RValue_WriteToBuffer(&text, &b);
  RValue_Clear(&text);
  RValue real = RValue_Real(7);
  RValue_WriteToBuffer(&real, &b);
  CInstance copy(0, 0, 1, -1, false);
  EXPECT_EQ(DeSerialiseCapturing(copy, b), "WARNING! game_load variable mismatch - unpredictable results!");
  EXPECT_EQ(b.BytesLeft(), 0);
  EXPECT_EQ(Slot(&copy, 0), 42);
  // Slots 8 and 9 must not have been created: either the copy has no property map, or the map has
  // no entry for them.
  for (int32_t slot : {kInstanceVars, kInstanceVars + 1})
    EXPECT_TRUE(!copy.propertyMap || !copy.propertyMap->FindValue(slot)) << "slot " << slot << " kept";
}

TEST_F(SaveLoad, TruncatedAndHostileInstanceRecordsAreRefused) {
  CInstance* i = Filled();
  MemoryBuffer full;
  i->Serialise(&full);
  // The cuts give an empty buffer, one that ends inside the fixed part, one a byte short of its
  // 256, one halfway through the count, and one a byte short of the last value.
  for (size_t cut : {size_t(0), size_t(100), size_t(255), size_t(258), full.data.size() - 1}) {
    MemoryBuffer b;
    // The bytes are put in directly, so the position is still 0 and no Seek is needed.
    b.data.assign(full.data.begin(), full.data.begin() + long(cut));
    CInstance copy(0, 0, 1, -1, false);
    EXPECT_FALSE(copy.DeSerialise(&b, false)) << cut;
  }
  // Unlike the small mismatches above, these counts are refused. At four bytes for the smallest
  // value, the larger one would need over 8 GB of data.
  for (int32_t n : {-1, 0x7FFFFFFF}) {
    MemoryBuffer b;
    b.data = full.data;
    std::memcpy(&b.data[256], &n, 4);
    CInstance copy(0, 0, 1, -1, false);
    EXPECT_FALSE(copy.DeSerialise(&b, false)) << n;
  }
  // An unknown object index loads as an instance without object.
  MemoryBuffer b;
  b.data = full.data;
  int32_t badObject = 4000;
  std::memcpy(&b.data[8], &badObject, 4);
  CInstance copy(0, 0, 1, -1, true);
  EXPECT_TRUE(copy.DeSerialise(&b, true));
  // Without an object there is no instance list to join, so nothing has to be taken out
  // afterwards.
  EXPECT_EQ(copy.object, nullptr);
}

TEST_F(SaveLoad, AssignCopiesStateVariablesAndMarks) {
  CInstance* i = Filled();
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "shared");
  Variable_SetValue_Direct(i, VARIABLE_SLOT_BASE + 3, ARRAY_INDEX_WHOLE, &text);
  Instance_SetMarked(i);
  CInstance copy(0, 0, 1, -1, false);
  copy.Assign(i, true);
  EXPECT_EQ(copy.id, i->id);
  EXPECT_EQ(copy.marked, 1);
  EXPECT_EQ(copy.spriteIndex, 9);
  EXPECT_EQ(copy.object, i->object);
  EXPECT_EQ(copy.GetAlarm(0), 30);
  EXPECT_EQ(copy.layerId, 77);
  EXPECT_EQ(Slot(&copy, 0), 42);
  EXPECT_EQ(copy.GetSlot(3)->str, text.str);
  // The three holders are text, slot 3 of the source and slot 3 of the copy: assigning adds a
  // reference and does not duplicate the characters.
  EXPECT_EQ(text.str->refCount, 3);
  RValue_Clear(&text);
  CObject_RemoveInstance(copy.object, &copy);
}

// The save-game restore reads this record back (its own reader checks it before it replaces anything).
TEST_F(SaveLoad, GlobalsSaveTheirValuesAndDefinedFlags) {
  RValue v = RValue_Real(9);
  Variable_SetGlobal(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_WHOLE, &v);
  RValue s = RValue_Undefined();
  RValue::SetString(&s, "name");
  Variable_SetGlobal(VARIABLE_SLOT_BASE + 2, ARRAY_INDEX_WHOLE, &s);
  RValue_Clear(&s);
  // The test hands this block over and does not free it. calloc leaves every flag at zero, and
  // only flag 1 is then set.
  auto* flags = static_cast<uint8_t*>(std::calloc(10000, 1));
  flags[1] = 1;
  Variable_Global_ReplaceFlags(flags, 10000);
  MemoryBuffer b;
  Variable_Global_Save(&b);
  // In order: the value count, an unset value (4), a real (12), the text's kind (4) and its other
  // 9 bytes, the flag count, then the flags, each widened from one byte to four.
  EXPECT_EQ(b.data.size(), 4u + (4 + 12 + 4 + 9) + 4 + 10000u * 4);

  b.Seek(0, 0);
  ASSERT_EQ(Buffer_ReadInt32Item(&b), g_GlobalVariableCount);
  std::vector<RValue> read(size_t(g_GlobalVariableCount), RValue_Undefined());
  // Values differ in size, so the flags can only be reached by reading all the values in order.
  for (RValue& r : read) ASSERT_TRUE(RValue_ReadFromBuffer(&r, &b));
  ASSERT_GE(read.size(), 3u);
  EXPECT_EQ(read[1].real, 9);
  EXPECT_STREQ(RValue_GetText(&read[2]), "name");
  for (RValue& r : read) RValue_Clear(&r);
  EXPECT_EQ(Buffer_ReadInt32Item(&b), 10000);
  EXPECT_EQ(Buffer_ReadInt32Item(&b), 0);
  EXPECT_EQ(Buffer_ReadInt32Item(&b), 1);
  EXPECT_EQ(Buffer_ReadInt32Item(&b), 0);
}
