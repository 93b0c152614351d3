// The runner's room list.
#include <gtest/gtest.h>

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Run_Room.h"

// Checks that shrinking a room list hands the rooms it drops to the roomDelete service, and that
// length 0 clears the storage pointer.
TEST(RunnerGlobals, RoomListDestroysRoomsItDrops) {
  static int deleted = 0;
  g_CoreServices.roomDelete = [](CRoom*) { ++deleted; };
  int a, b;
  RoomList list;
  list.SetLength(3);
  // Addresses of ints can stand for rooms because the replaced service only counts. Slot 1 stays
  // unset, so three slots give two deletes.
  list.storage[0] = reinterpret_cast<CRoom*>(&a);
  list.storage[2] = reinterpret_cast<CRoom*>(&b);
  list.SetLength(3);
  EXPECT_EQ(deleted, 0);
  list.SetLength(0);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(list.storage, nullptr);
  EXPECT_EQ(list.length, 0);
  g_CoreServices.roomDelete = nullptr;
}
