// Which instances get a draw event: objects' draw handlers looked up once, and, during a frame, per-event lists
// of the room's instances whose object handles the event, so that a stage visits only its handlers.
#pragma once

#include <cstdint>

#include "runner/core/Code/Instance.h"

class CRoom;

// Instances that no draw stage visits: none, marked, deactivated or invisible.
inline bool GR_DrawSkips(const CInstance* i) { return !i || i->marked || i->deactivated || !i->visible; }

// Whether the object or an ancestor has a handler for (type, subtype); the draw events are answered from a
// table kept while objects and their handlers stay as they are.
bool GR_ObjectHasEvent(int32_t objectIndex, int32_t type, int32_t subtype);

// Performs (type, subtype) on every instance of the legacy room list, highest depth first, that is not
// marked, deactivated or invisible and whose object has the event. With `clearFirst` the target is cleared
// with the window colour just before the first handler runs; returns whether it was.
bool GR_PerformOnRoomList(CRoom* room, int32_t type, int32_t subtype, bool clearFirst);

// While a frame is open the stages use the handler lists of the room list, kept between the stages and from
// frame to frame as long as no instance was created, changed object, left the list or moved in it (depth) and
// no handler changed; outside a frame every stage walks the whole list. The frame opens and closes with the
// guard's life.
struct GRDrawEventFrame {
    GRDrawEventFrame();
    ~GRDrawEventFrame();
    GRDrawEventFrame(const GRDrawEventFrame&) = delete;
    GRDrawEventFrame& operator=(const GRDrawEventFrame&) = delete;
};

// What the handler lists of a room list are made from: they hold while none of it moved and no instance
// waits to change object (its object index is already the new one).
struct GRRoomListKey {
    const CRoom* room = nullptr;
    int32_t lastId = 0;
    uint32_t stamp = 0;
    int32_t count = 0;
    uint64_t edits = 0;
    bool operator==(const GRRoomListKey&) const = default;
};

// Makes the open frame's handler lists from a draw walk that passes the whole room list (highest depth
// first), every instance whether drawn or skipped, instead of a walk of their own. The lists are kept
// under the key the walk began with, so that the stages use them only when the walk's own events
// changed none of it.
class GRHandlerListRecorder {
public:
    explicit GRHandlerListRecorder(CRoom* room);
    ~GRHandlerListRecorder();
    GRHandlerListRecorder(const GRHandlerListRecorder&) = delete;
    GRHandlerListRecorder& operator=(const GRHandlerListRecorder&) = delete;
    void Pass(CInstance* i);

private:
    CRoom* room_;
    bool on_;
    uint32_t generation_ = 0;
    GRRoomListKey start_;
};
