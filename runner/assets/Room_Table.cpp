// Room table: reading the ROOM chunk and the room order, lookups, and adding rooms.
#include "runner/assets/Room_Table.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"

namespace {
// Stored rooms may hold instances (room_assign): the room module destroys them, when it is there.
struct RoomDeleter {
  void operator()(CRoom* room) const {
    if (g_CoreServices.roomDelete) g_CoreServices.roomDelete(room);
    else delete room;
  }
};
using StoredRoom = std::unique_ptr<CRoom, RoomDeleter>;

// Never destroyed: rooms delete their instances, which must not happen during static destruction.
std::vector<StoredRoom>& s_Rooms = *new std::vector<StoredRoom>;
// Runs parallel to the room table: slot i holds the name of room i, and a slot without a room
// keeps an empty string. Code that grows or clears one must do the same to the other.
std::vector<std::string> s_Names;
std::vector<int32_t> s_Order;

// Gives the position, in 32-bit words from the start of the header chunk, of the room order's
// count. Version 14 falls through to 32, so its count lies at byte 128 and the room numbers from
// byte 132.
int32_t OrderCountWord(int version) {
  if (version < 8) return 9;
  if (version <= 9) return 25;
  if (version == 10) return 26;
  if (version == 11) return 28;
  if (version == 12) return 30;
  if (version == 13) return 31;
  return 32;
}
}  // namespace

// A zero item leaves its slot null instead of closing the gap, so a room's index stays its
// position in the list. A room enters the table only once it has been read completely.
bool Room_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("ROOM chunk is shorter than its count");
  s_Rooms.clear();
  s_Names.clear();
  uint32_t n = f.ListCount(c);
  s_Rooms.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    StoredRoom room(new CRoom());
    room->LoadFromChunk(f, r);
    s_Names[i] = room->name;
    s_Rooms[i] = std::move(room);
  }
  return true;
}

bool Room_LoadOrder(FormView& f, uint64_t gen8, uint32_t length) {
  int version = f.base[gen8 + 1];
  uint64_t at = gen8 + 4 * uint64_t(OrderCountWord(version));
  uint64_t end = gen8 + length;
  // This must come before the size test below: it guarantees that end - at - 4 cannot wrap below
  // zero.
  if (at + 4 > end) FormView::Fail("the header chunk is too short to hold the room order");
  int32_t n = f.I32(at);
  s_Order.clear();
  // An order without rooms is accepted here; Room_CheckOrder refuses it after the walk.
  if (n < 1) return true;
  if (uint64_t(n) * 4 > end - at - 4) FormView::Fail("the room order counts more rooms than the header chunk holds");
  for (int32_t i = 0; i < n; ++i) s_Order.push_back(f.I32(at + 4 + 4 * uint64_t(i)));
  return true;
}

// Cannot be done while the order is read, because the header chunk comes first and the room table
// is still empty then.
void Room_CheckOrder() {
  if (s_Order.empty()) FormView::Fail("the room order is empty: there is no room to start the game in");
  for (int32_t room : s_Order)
    if (!Room_Exists(room))
      FormView::Fail("the room order names room " + std::to_string(room) + ", which the game data does not hold");
}

void Room_Free() {
  s_Rooms.clear();
  s_Names.clear();
  s_Order.clear();
}

int32_t Room_Number() { return int32_t(s_Rooms.size()); }
CRoom* Room_Data(int32_t i) { return i >= 0 && i < int32_t(s_Rooms.size()) ? s_Rooms[size_t(i)].get() : nullptr; }
bool Room_Exists(int32_t i) { return Room_Data(i) != nullptr; }
const char* Room_Name(int32_t i) { return Room_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
int32_t Room_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Rooms.size(); ++i)
    if (s_Rooms[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}

int32_t Room_OrderCount() { return int32_t(s_Order.size()); }
int32_t Room_OrderAt(int32_t i) { return i >= 0 && i < int32_t(s_Order.size()) ? s_Order[size_t(i)] : -1; }
int32_t Room_First() { return s_Order.empty() ? -1 : s_Order.front(); }
int32_t Room_Last() { return s_Order.empty() ? -1 : s_Order.back(); }

// Searches from the back, starting at the last entry that has a successor, so a repeated room
// gives its latest one. With the order 3, 5, 3, 7, the room after 3 is 7, and 7 itself gives -1.
int32_t Room_Next(int32_t room) {
  if (s_Order.size() < 2) return -1;
  for (int32_t i = int32_t(s_Order.size()) - 2; i >= 0; --i)
    if (s_Order[size_t(i)] == room) return s_Order[size_t(i) + 1];
  return -1;
}

// Searches from the front, so a repeated room gives its earliest predecessor: with the order 3, 5,
// 3, 7, the room before 3 is 5.
int32_t Room_Previous(int32_t room) {
  if (s_Order.size() < 2) return -1;
  for (size_t i = 1; i < s_Order.size(); ++i)
    if (s_Order[i] == room) return s_Order[i - 1];
  return -1;
}

// Owns the room from the first line, so it must not be null or held elsewhere. The index is taken
// before the slot is added: a table of 12 rooms gives slot 12 and the name "__newroom12".
int32_t Room_Append(CRoom* room) {
  StoredRoom kept(room);
  int32_t i = int32_t(s_Rooms.size());
  char name[128];
  std::snprintf(name, sizeof name, "__newroom%d", i);
  kept->SetName(name);
  s_Names.emplace_back(name);
  s_Rooms.push_back(std::move(kept));
  return i;
}

int32_t Room_Add() {
  CRoom* room = new CRoom();
  room->InitNew();
  return Room_Append(room);
}

// The slot's entry in the name table is left as it was, so Room_Name and Room_Find still go by the
// former name after the exchange.
bool Room_Replace(int32_t index, CRoom* room) {
  StoredRoom kept(room);
  if (!Room_Data(index)) return false;
  // The old room goes only after the slot holds the new one: its destruction may look at the table.
  StoredRoom old = std::move(s_Rooms[size_t(index)]);
  s_Rooms[size_t(index)] = std::move(kept);
  return true;
}
