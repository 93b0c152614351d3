// Draw-event dispatch over the legacy room list: handler tables per object and per-frame handler lists.
#include "runner/graphics/Graphics_DrawEvents.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Room.h"

namespace {

// The draw subtypes, one bit each: Draw, Draw GUI, Draw Begin, Draw End, Draw GUI Begin, Draw GUI End,
// Pre-Draw, Post-Draw.
constexpr int32_t kDrawSubtypes[] = {0, 64, 72, 73, 74, 75, 76, 77};
constexpr int kSlots = int(sizeof kDrawSubtypes / sizeof kDrawSubtypes[0]);

int SlotOf(int32_t type, int32_t subtype) {
    if (type != 8) return -1;
    for (int s = 0; s < kSlots; ++s)
        if (kDrawSubtypes[s] == subtype) return s;
    return -1;
}

// Per object, the draw subtypes it or an ancestor handles; made from the live objects once, then brought up to
// date for the objects changed since (Event_ChangedSince). The game data's objects by index; objects added at
// run time that handle some, by index in a sorted list, so that the table holds the live objects alone,
// whatever indices added objects have taken.
struct HandlerTable {
    uint64_t place = 0;                              // Event_ChangesNow() when brought up to date; 0: never made
    std::vector<uint8_t> bits;                       // by index, below Object_DataCount()
    std::vector<std::pair<int32_t, uint8_t>> added;  // (index, bits) in index order
    int32_t having[kSlots] = {};                     // per subtype, the objects that have it
    uint8_t any = 0;                                 // the subtypes some object has

    uint8_t Of(int32_t o) const {
        if (uint32_t(o) < bits.size()) return bits[size_t(o)];
        if (o < 0 || added.empty()) return 0;
        auto at = std::lower_bound(added.begin(), added.end(), o,
                                   [](const std::pair<int32_t, uint8_t>& e, int32_t k) { return e.first < k; });
        return at != added.end() && at->first == o ? at->second : 0;
    }

    void Set(int32_t o, uint8_t b) {
        const uint8_t was = Of(o);
        if (was == b) return;
        for (int s = 0; s < kSlots; ++s) having[s] += int32_t(b >> s & 1u) - int32_t(was >> s & 1u);
        any = 0;
        for (int s = 0; s < kSlots; ++s)
            if (having[s] > 0) any |= uint8_t(1u << s);
        if (uint32_t(o) < bits.size()) {
            bits[size_t(o)] = b;
            return;
        }
        auto at = std::lower_bound(added.begin(), added.end(), o,
                                   [](const std::pair<int32_t, uint8_t>& e, int32_t k) { return e.first < k; });
        if (at != added.end() && at->first == o) {
            if (b) at->second = b;
            else added.erase(at);
        } else {
            added.insert(at, {o, b});
        }
    }
};
HandlerTable s_Table;

// The draw subtypes the object (if it exists) has or inherits.
uint8_t DrawBitsOf(int32_t o) {
    if (!Object_Data(o)) return 0;
    uint8_t b = 0;
    for (int s = 0; s < kSlots; ++s) {
        int32_t owner = -1;
        if (FindEventWithParents(o, 8, kDrawSubtypes[s], &owner)) b |= uint8_t(1u << s);
    }
    return b;
}

// The table made again from the live objects, or brought up to date for the objects changed since: kept out of
// line, so that the look-up below stays a compare and a return.
[[gnu::noinline]] const HandlerTable& RebuildHandlerBits() {
    size_t count = 0;
    const int32_t* changed = s_Table.place ? Event_ChangedSince(s_Table.place, &count) : nullptr;
    if (changed) {
        for (size_t k = 0; k < count; ++k) s_Table.Set(changed[k], DrawBitsOf(changed[k]));
    } else {
        s_Table = HandlerTable{};
        s_Table.bits.assign(size_t(Object_DataCount()), 0);
        for (int32_t o = Object_Next(-1); o >= 0; o = Object_Next(o)) s_Table.Set(o, DrawBitsOf(o));
    }
    s_Table.place = Event_ChangesNow();
    return s_Table;
}

const HandlerTable& HandlerBits() {
    if (s_Table.place == Event_ChangesNow()) return s_Table;
    return RebuildHandlerBits();
}

bool Handles(int32_t objectIndex, int slot) { return HandlerBits().Of(objectIndex) >> slot & 1u; }

using ListKey = GRRoomListKey;

ListKey KeyOf(const CRoom* room) {
    return {room, g_IdCounters.lastInstance, Event_ResolvedStamp(), room->activeCount, g_ActiveListEdits};
}

// An instance of a handler list and the one after it in the room list when the lists were made (the same
// while they hold).
struct Listed {
    CInstance* instance;
    CInstance* next;
};

// The open frame's handler lists: per draw subtype, the room list's instances (highest depth first) whose
// object has the event, whatever their flags (those are read when the event is due).
struct FrameLists {
    int open = 0;
    bool made = false;
    uint32_t generation = 0;  // moves on whenever the lists are dropped or made again
    ListKey key;
    std::vector<Listed> lists[kSlots];
};
FrameLists s_Frame;

void Drop() {
    s_Frame.made = false;
    ++s_Frame.generation;
}

bool ListsHold(const CRoom* room) { return s_Frame.made && g_ObjectChangeList.count == 0 && s_Frame.key == KeyOf(room); }

void ClearLists() {
    for (std::vector<Listed>& l : s_Frame.lists) l.clear();
}

// Files the next instance of the room list (highest depth first) in the lists of the events its object has.
void AddToLists(CInstance* i, const HandlerTable& table) {
    const uint32_t b = table.Of(i->objectIndex);
    for (int s = 1; b >> s; ++s)
        if (b >> s & 1u) s_Frame.lists[s].push_back({i, i->previousActive});
}

void ListsMade(const ListKey& key) {
    s_Frame.key = key;
    s_Frame.made = true;
    ++s_Frame.generation;
}

void MakeLists(CRoom* room) {
    ClearLists();
    const HandlerTable& table = HandlerBits();
    for (CInstance* i = room->activeTail; i; i = i->previousActive) AddToLists(i, table);
    ListsMade(KeyOf(room));
}

// Whether some object has the event: with none, a stage has nothing to perform.
bool AnyHandler(int slot) {
    HandlerBits();
    return s_Table.any >> slot & 1u;
}

// Performs the event, clearing the target first when the walk still owes that.
struct Performer {
    int32_t type, subtype;
    bool clearFirst, cleared = false;
    void operator()(CInstance* i) {
        if (clearFirst && !cleared) {
            GR_Draw_Clear((g_GR_WindowColour & 0xFFFFFFu) | 0xFF000000u);
            cleared = true;
        }
        PerformEvent(i, i, i->objectIndex, type, subtype);
    }
};

// The handler list's walk; returns where the whole walk takes over when the list stopped holding
// mid-walk (the instance that followed the last one performed), else null.
CInstance* WalkList(CRoom* room, int slot, Performer& perform) {
    const uint32_t generation = s_Frame.generation;
    const std::vector<Listed>& list = s_Frame.lists[slot];
    for (size_t k = 0; k < list.size(); ++k) {
        CInstance* i = list[k].instance;
        auto ahead = [&](size_t n) { return k + n < list.size() ? list[k + n].instance : nullptr; };
        Instance_LoadAhead(ahead(1), ahead(2), ahead(3));
        if (GR_DrawSkips(i)) continue;
        CInstance* next = list[k].next;
        perform(i);
        if (s_Frame.generation != generation || !ListsHold(room)) {
            Drop();
            return next;
        }
    }
    return nullptr;
}

} // namespace

bool GR_ObjectHasEvent(int32_t objectIndex, int32_t type, int32_t subtype) {
    const int slot = SlotOf(type, subtype);
    if (slot >= 0) return Handles(objectIndex, slot);
    int32_t owner = -1;
    return FindEventWithParents(objectIndex, type, subtype, &owner) != nullptr;
}

bool GR_PerformOnRoomList(CRoom* room, int32_t type, int32_t subtype, bool clearFirst) {
    if (!room) return false;
    Performer perform{type, subtype, clearFirst};
    const int slot = SlotOf(type, subtype);
    CInstance* from = room->activeTail;
    if (slot >= 0 && !AnyHandler(slot)) return false;
    if (slot > 0 && s_Frame.open > 0) {
        if (!ListsHold(room)) MakeLists(room);
        if (ListsHold(room) && !(from = WalkList(room, slot, perform))) return perform.cleared;
    }
    for (CInstance* i = from; i;) {
        CInstance* next = i->previousActive;
        if (!GR_DrawSkips(i) && GR_ObjectHasEvent(i->objectIndex, type, subtype)) perform(i);
        i = next;
    }
    return perform.cleared;
}

// The lists outlive the frame: the next frame uses them while their key still holds.
GRDrawEventFrame::GRDrawEventFrame() { ++s_Frame.open; }

GRDrawEventFrame::~GRDrawEventFrame() { --s_Frame.open; }

GRHandlerListRecorder::GRHandlerListRecorder(CRoom* room)
    : room_(room), on_(room && s_Frame.open > 0 && !ListsHold(room)) {
    if (!on_) return;
    ClearLists();
    Drop();
    start_ = KeyOf(room);
    generation_ = s_Frame.generation;
}

void GRHandlerListRecorder::Pass(CInstance* i) {
    if (on_) AddToLists(i, HandlerBits());
}

GRHandlerListRecorder::~GRHandlerListRecorder() {
    // Kept under the key the walk began with: used only while nothing has moved since.
    if (on_ && s_Frame.generation == generation_) ListsMade(start_);
}
