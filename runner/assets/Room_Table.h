// The room table (stored rooms and their names) and the room order.
#pragma once

#include <cstdint>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Room_Data.h"

bool Room_Load(FormView& form, uint64_t chunk, uint32_t length);
// Reads the room order from the header chunk at `gen8`; it must lie inside the chunk.
bool Room_LoadOrder(FormView& form, uint64_t gen8, uint32_t length);
// After the chunk walk: fails the load when the order is empty or names a room the table lacks.
void Room_CheckOrder();
// Destroys every stored room and forgets the names and the order (a new load, and shutdown).
void Room_Free();
int32_t Room_Number();
CRoom* Room_Data(int32_t index);
bool Room_Exists(int32_t index);
const char* Room_Name(int32_t index);
int32_t Room_Find(const char* name);
int32_t Room_OrderCount();
int32_t Room_OrderAt(int32_t i);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// room_add: a new room with a record of its own, at the end of the table; not in the order.
int32_t Room_Add();
// Takes the room into a new slot at the end of the table, named "__newroom" and its index; the index.
int32_t Room_Append(CRoom* room);
// Takes the room into a slot that holds one (room_assign); the old room is destroyed. False, and the
// room destroyed, when the slot holds none.
bool Room_Replace(int32_t index, CRoom* room);
