// Room and game control built-ins: room-change codes, the room order's ends, save and load seams.
#include <cstring>

#include "WorldFixture.h"
#include "runner/core/Code/Random.h"
#include "runner/function/Function_Services.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// Three rooms, run in the order 2, 0, 1.
class RoomControlTest : public WorldFixture {
 protected:
  std::vector<uint8_t> header;
  // Builds a small file image in memory so that the real loader sets the room order. The image is
  // 128 zeroed bytes followed by four 32-bit words, 144 bytes in all.
  void SetUp() override {
    WorldFixture::SetUp();
    for (int i = 0; i < 3; ++i) Room_Add();
    // The first word is the count of rooms, and the room indices follow in running order.
    const int32_t order[] = {3, 2, 0, 1};
    header.assign(128 + sizeof order, 0);
    header[1] = 16;  // header version: the order count is word 32
    std::memcpy(header.data() + 128, order, sizeof order);
    // The view borrows the bytes of header, which is a fixture member and so stays alive for the
    // whole test.
    FormView form;
    form.base = header.data();
    form.size = header.size();
    Room_LoadOrder(form, 0, uint32_t(header.size()));
    // -1 means that no change is pending.
    g_BuiltinState.pendingRoomChange = -1;
    // Any nonzero value would do here: it lets a test see that room_goto puts the kind back to 0.
    g_RunnerState.transitionKind = 5;
  }
  void TearDown() override {
    Room_Free();
    // Drops the service functions a test has installed, so they cannot be called from the next
    // one.
    g_FunctionServices = FunctionServices{};
    WorldFixture::TearDown();
  }
  int32_t Code() const { return g_BuiltinState.pendingRoomChange; }
};

// Requests share one pending code, and each call overwrites it: a room index, -100 for ending or
// -200 for restarting the game. Even an end request gives way to a later room_goto.
TEST_F(RoomControlTest, TheLastRequestOfAStepWins) {
  g_CurrentRoomIndex = 0;
  Call("room_goto", {R(1)});
  EXPECT_EQ(Code(), 1);
  EXPECT_EQ(g_RunnerState.transitionKind, 0);
  Call("room_goto", {R(2)});
  EXPECT_EQ(Code(), 2);
  Call("game_end", {});
  EXPECT_EQ(Code(), -100);
  Call("room_goto", {R(1)});
  EXPECT_EQ(Code(), 1);
  Call("game_restart", {});
  EXPECT_EQ(Code(), -200);
  // A restart of the room is stored as a change to the current room, here 0.
  Call("room_restart", {});
  EXPECT_EQ(Code(), 0);
  Game_End_Direct();
  EXPECT_EQ(Code(), -100);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(RoomControlTest, NextAndPreviousFollowTheRoomOrder) {
  struct Case {
    const char* name;
    double room;
    double want;
  } cases[] = {
      {"room_next", 2, 0}, {"room_next", 0, 1}, {"room_next", 1, -1}, {"room_next", 7, -1},
      {"room_previous", 1, 0}, {"room_previous", 0, 2}, {"room_previous", 2, -1}, {"room_previous", -1, -1},
  };
  // Neighbours come from the running order 2, 0, 1 and not from the index, so the room after 2 is
  // 0. Both ends, and rooms outside the order, give -1.
  for (auto& c : cases) EXPECT_EQ(Num(c.name, {R(c.room)}), c.want) << c.name << " " << c.room;
  g_CurrentRoomIndex = 0;
  Call("room_goto_next", {});
  EXPECT_EQ(Code(), 1);
  // The earlier request did not change the current room, which is still 0, so its predecessor is
  // 2.
  Call("room_goto_previous", {});
  EXPECT_EQ(Code(), 2);
}

TEST_F(RoomControlTest, LeavingTheOrderOrAMissingRoomAborts) {
  struct Case {
    int32_t current;
    const char* name;
    std::vector<RValue> args;
    const char* text;
  } cases[] = {
      {1, "room_goto_next", {}, "Moving to next room after the last room."},
      {2, "room_goto_previous", {}, "Moving to previous room before the first room."},
      {0, "room_goto", {R(9)}, "Unexisting room number: 9"},
      {9, "room_restart", {}, "Unexisting room number: 9"},
  };
  // Room 1 is last in the order, room 2 is first and room 9 does not exist. Each failure stores
  // the code -400 and leaves one trace line.
  for (auto& c : cases) {
    Traces().clear();
    // Cleared per case, so that -400 can only come from the call under test.
    g_BuiltinState.pendingRoomChange = -1;
    g_CurrentRoomIndex = c.current;
    Call(c.name, c.args);
    EXPECT_EQ(Code(), -400) << c.name;
    EXPECT_EQ(Traces(), std::vector<std::string>{c.text}) << c.name;
  }
}

// A room change requested from inside a Create event is seen by the dispatch filter at once.
TEST_F(RoomControlTest, RoomChangeFromInsideAnEvent) {
  ObjectRecord* o = AddObject();
  AddEvent(o, 0, 0);
  AddEvent(o, 14, 0);
  // The hook stands in for the event code and asks for room 1 when the type 14 event runs, while
  // instance_create is still at work.
  OnEvent() = [](const CEvent&, CInstance*, CInstance*) {
    if (g_CurrentEvent.type == 14) Command_GotoRoom(1, 0);
  };
  Call("instance_create", {R(0), R(0), R(o->index)});
  EXPECT_EQ(Code(), 1);
}

// The service lambdas below capture nothing, so they pass what they receive to the test through
// these globals.
std::string g_Saved;
int32_t g_Buffer = -1;

TEST_F(RoomControlTest, SaveAndLoadGoThroughTheServices) {
  RValue name = RValue_Undefined();
  RValue::SetString(&name, "save1.dat");
  // With no save service installed the call does nothing and must not fail.
  RValue r = Call("game_save", {name});
  EXPECT_EQ(r.Kind(), uint32_t(VALUE_UNDEFINED));  // no result set
  g_FunctionServices.gameSaveToFile = [](const char* n) { g_Saved = n; };
  g_FunctionServices.gameQueueLoadBuffer = [](int32_t b) { g_Buffer = b; };
  Call("game_save", {name});
  Call("game_load_buffer", {R(4)});
  EXPECT_EQ(g_Saved, "save1.dat");
  EXPECT_EQ(g_Buffer, 4);
  // The test made this string value, so it releases it once the last call that uses it is done.
  RValue_Clear(&name);
  EXPECT_EQ(Num("transition_define", {R(1), R(2)}), -1);
  EXPECT_EQ(Num("transition_exists", {R(1)}), -1);
}

TEST_F(RoomControlTest, SnapshotWithAnEmptyNameReports) {
  // The empty name is caught and reported through the trace.
  Command_SaveScreen("");
  EXPECT_EQ(Traces(), std::vector<std::string>{"Trying to save screen to empty image file name."});
}

}  // namespace
