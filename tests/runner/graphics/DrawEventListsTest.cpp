// Draw events over a legacy room list: inside a frame the stages visit per-event handler lists, and they must
// perform exactly what the whole walk performs, in its order, also when the events create, destroy,
// deactivate, hide, show or change instances mid-frame, or when depths change between frames.
#include "DrawFixture.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_DrawEvents.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/room/Room_Main.h"
#include "runner/core/Code/Instance_Mark.h"

namespace {

// The frame's stages in order; 0 is the room's content for one view (Draw Begin, the Draw walk, Draw End).
constexpr int32_t kListStages[] = {76, 0, 77, 74, 64, 75};

// Objects: kOnEnd handles Draw, Draw End and Draw GUI, kOnChild inherits them and adds Draw GUI Begin, kOnPlain
// has no draw handler, kOnGui handles Draw GUI only.
enum ListObj { kOnEnd, kOnChild, kOnPlain, kOnGui, kListObjects };

// What a handler does the first time it runs at (stage, instance name); the names of the fixture below.
struct ListAction {
    int32_t stage;
    std::string by;
    std::function<void(std::map<std::string, CInstance*>&, CRoom*)> act;
};

// What ran: "<subtype> <name>"; instances made by an action are named "new".
std::vector<std::string> s_ListLog;
std::map<const CInstance*, std::string> s_ListNames;
std::map<std::string, CInstance*> s_ListByName;
std::optional<ListAction> s_ListAction;
CRoom* s_ListRoom = nullptr;

bool ListRecord(const CEvent&, CInstance* self, CInstance*) {
    const std::string name = s_ListNames.count(self) ? s_ListNames[self] : "?";
    s_ListLog.push_back(std::to_string(g_CurrentEvent.subtype) + " " + name);
    if (s_ListAction && s_ListAction->stage == g_CurrentEvent.subtype && s_ListAction->by == name) {
        ListAction a = *s_ListAction;
        s_ListAction.reset();
        a.act(s_ListByName, s_ListRoom);
    }
    return true;
}

CInstance* ListMake(CRoom* room, const std::string& name, int32_t object, float depth) {
    CInstance* i = CRoom_AddInstanceAtDepth(room, 0, 0, int32_t(depth), object);
    i->visible = 1;
    s_ListNames[i] = name;
    s_ListByName[name] = i;
    return i;
}

struct DrawEventLists : DrawTest {
    std::unique_ptr<CRoom> room;
    bool tiled = false;  // a tile makes the Draw walk the depth merge of instances and tiles
    EventCodeRunner savedRunner = nullptr;

    void SetUp() override {
        DrawTest::SetUp();
        for (int o = 0; o < kListObjects; ++o) Object_Add();
        Handle(kOnEnd, {0, 73, 64});
        Handle(kOnChild, {74});
        Handle(kOnGui, {64});
        Object_Data(kOnChild)->parentIndex = kOnEnd;
        Object_LinkParents();
        BuildObjectEventLists();
        savedRunner = g_AssetServices.eventCodeRunner;
        g_AssetServices.eventCodeRunner = ListRecord;
    }
    void TearDown() override {
        Clear();
        g_AssetServices.eventCodeRunner = savedRunner;
        Object_Free();
        DrawTest::TearDown();
    }
    static void Handle(int32_t o, std::initializer_list<int32_t> subtypes) {
        ObjectRecord* rec = Object_Data(o);
        rec->events[8].resize(78);
        for (int32_t s : subtypes) {
            rec->events[8][size_t(s)] = new CEvent;
            rec->events[8][size_t(s)]->text = "draw";
        }
    }
    // Highest depth first: p, q (no handler), r, s (child), t (GUI only), u; v and w start hidden.
    void Fill() {
        room = std::make_unique<CRoom>();
        room->width = room->height = kSize;
        s_ListRoom = room.get();
        ListMake(room.get(), "p", kOnEnd, 10);
        ListMake(room.get(), "q", kOnPlain, 8);
        ListMake(room.get(), "r", kOnEnd, 6);
        ListMake(room.get(), "s", kOnChild, 4);
        ListMake(room.get(), "t", kOnGui, 2);
        ListMake(room.get(), "u", kOnEnd, 0);
        ListMake(room.get(), "v", kOnEnd, -2)->visible = 0;
        ListMake(room.get(), "w", kOnEnd, -4)->visible = 0;
        if (tiled) {
            RoomTile t{};
            t.depth = 5;
            t.visible = 1;
            CRoom_NewTile(room.get(), t);
        }
    }
    void Clear() {
        if (room) {
            for (CInstance* i = room->activeHead; i;) {
                CInstance* next = i->nextActive;
                CRoom_UnlinkInstance(room.get(), i);
                delete i;
                i = next;
            }
            room.reset();
        }
        g_ObjectChangeList.Clear();
        s_ListNames.clear();
        s_ListByName.clear();
        s_ListAction.reset();
        s_ListRoom = nullptr;
    }
    void Stages() {
        const GRViewRect view{0, 0, kSize, kSize};
        for (int32_t s : kListStages) {
            if (s == 0) GR_Draw_RoomContent(room.get(), view);
            else GR_PerformDrawEvent(room.get(), view, 8, s);
        }
    }
    // The log of the frame's stages with the action planted, with the handler lists or with the whole walk.
    std::vector<std::string> Frame(const std::optional<ListAction>& action, bool lists) {
        Clear();
        Fill();
        s_ListLog.clear();
        s_ListAction = action;
        {
            std::optional<GRDrawEventFrame> frame;
            if (lists) frame.emplace();
            Stages();
        }
        return s_ListLog;
    }
};

using ListNames = std::map<std::string, CInstance*>;

} // namespace

TEST_F(DrawEventLists, AFrameWithoutChangesVisitsTheHandlersInListOrder) {
    const std::vector<std::string> expected = {"0 p",  "0 r",  "0 s",  "0 u",  "73 p", "73 r", "73 s", "73 u",
                                               "74 s", "64 p", "64 r", "64 s", "64 t", "64 u"};
    EXPECT_EQ(Frame(std::nullopt, true), expected);
    EXPECT_EQ(Frame(std::nullopt, false), expected);
}

TEST_F(DrawEventLists, ChangesMadeByTheEventsGiveWhatTheWholeWalkGives) {
    struct Row {
        const char* what;
        ListAction action;
        const char* mustSee;  // an entry that shows the change took effect ("" when it removes one)
        const char* mustMiss;
    };
    const Row rows[] = {
        {"made below the running one: its event in the same stage",
         {73, "p", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnEnd, 5); }}, "73 new", ""},
        {"made above the running one: from the next stage on",
         {73, "r", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnEnd, 20); }}, "64 new", "73 new"},
        {"made with no handler for the stage",
         {73, "p", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnGui, 1); }}, "64 new", "73 new"},
        {"destroyed ahead", {73, "p", [](ListNames& n, CRoom*) { Instance_SetMarked(n["r"]); }}, "", "73 r"},
        {"deactivated ahead", {73, "r", [](ListNames& n, CRoom*) { n["u"]->deactivated = 1; }}, "", "64 u"},
        {"hidden ahead", {73, "p", [](ListNames& n, CRoom*) { n["s"]->visible = 0; }}, "", "74 s"},
        {"shown ahead", {73, "u", [](ListNames& n, CRoom*) { n["v"]->visible = 1; }}, "73 v", ""},
        {"a plain one changed into a handler",
         {73, "p", [](ListNames& n, CRoom*) { n["q"]->ChangeObject(kOnEnd); }}, "73 q", ""},
        {"a handler changed into a plain one",
         {73, "p", [](ListNames& n, CRoom*) { n["u"]->ChangeObject(kOnPlain); }}, "", "73 u"},
        {"changed into another handler in an earlier stage",
         {73, "p", [](ListNames& n, CRoom*) { n["t"]->ChangeObject(kOnChild); }}, "74 t", ""},
        {"its own object changed", {73, "s", [](ListNames& n, CRoom*) { n["s"]->ChangeObject(kOnGui); }}, "64 s", "74 s"},
        {"made in a Draw event, below", {0, "r", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnEnd, 1); }},
         "73 new", ""},
        {"made in a Draw event, above", {0, "u", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnGui, 9); }},
         "64 new", "0 new"},
        {"destroyed in a Draw event", {0, "p", [](ListNames& n, CRoom*) { Instance_SetMarked(n["u"]); }}, "", "73 u"},
        {"shown in a Draw event", {0, "u", [](ListNames& n, CRoom*) { n["v"]->visible = 1; }}, "73 v", ""},
        {"shown in a Draw event, behind another hidden one",
         {0, "u", [](ListNames& n, CRoom*) { n["w"]->visible = 1; }}, "73 w", ""},
        {"changed object in a Draw event, behind the walk",
         {0, "s", [](ListNames& n, CRoom*) { n["q"]->ChangeObject(kOnChild); }}, "74 q", "0 q"},
    };
    for (const bool withTile : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (withTile ? ", a tile in the room" : ""));
            tiled = withTile;
            std::vector<std::string> walked = Frame(row.action, false);
            std::vector<std::string> listed = Frame(row.action, true);
            EXPECT_EQ(listed, walked);
            auto has = [&](const char* e) { return std::find(listed.begin(), listed.end(), e) != listed.end(); };
            if (*row.mustSee) { EXPECT_TRUE(has(row.mustSee)); }
            if (*row.mustMiss) { EXPECT_FALSE(has(row.mustMiss)); }
        }
    }
}

TEST_F(DrawEventLists, TheNextFrameFollowsDepthsRefiledBetweenFrames) {
    Fill();
    for (int frame = 0; frame < 2; ++frame) {
        s_ListLog.clear();
        {
            GRDrawEventFrame lists;
            for (int32_t s : {73, 64}) GR_PerformDrawEvent(room.get(), GRViewRect{0, 0, kSize, kSize}, 8, s);
        }
        if (frame == 0) {
            EXPECT_EQ(s_ListLog, (std::vector<std::string>{"73 p", "73 r", "73 s", "73 u", "64 p", "64 r", "64 s",
                                                           "64 t", "64 u"}));
            // As the step's flush does: u goes to the back, p to the front; same instances, same count.
            CInstance* moved[] = {s_ListByName["u"], s_ListByName["p"]};
            moved[0]->depth = 30;
            moved[1]->depth = -30;
            CRoom_RefileByDepth(room.get(), moved, 2);
        }
    }
    EXPECT_EQ(s_ListLog,
              (std::vector<std::string>{"73 u", "73 r", "73 s", "73 p", "64 u", "64 r", "64 s", "64 t", "64 p"}));
}

TEST_F(DrawEventLists, HandlersAddedBetweenStagesAreFound) {
    Fill();
    GRDrawEventFrame lists;
    s_ListLog.clear();
    GR_PerformDrawEvent(room.get(), GRViewRect{0, 0, kSize, kSize}, 8, 75);
    EXPECT_TRUE(s_ListLog.empty());
    Handle(kOnPlain, {75});
    BuildObjectEventLists();
    GR_PerformDrawEvent(room.get(), GRViewRect{0, 0, kSize, kSize}, 8, 75);
    EXPECT_EQ(s_ListLog, std::vector<std::string>{"75 q"});
}

// The lists kept from one frame to the next give what the whole walk gives after changes made between the
// frames, as the step makes them: instances made, removed, deactivated, changed object or refiled by depth.
TEST_F(DrawEventLists, ListsKeptAcrossFramesFollowChangesBetweenThem) {
    struct Row {
        const char* what;
        void (*change)(ListNames&, CRoom*);
        const char* mustSee;
        const char* mustMiss;
    };
    const Row rows[] = {
        {"nothing", [](ListNames&, CRoom*) {}, "73 r", ""},
        {"made", [](ListNames&, CRoom* r) { ListMake(r, "new", kOnEnd, 5); }, "73 new", ""},
        {"removed",
         [](ListNames& n, CRoom* r) {
             Instance_SetMarked(n["r"]);
             CRoom_RemoveMarkedInstances(r);
         },
         "", "73 r"},
        {"deactivated",
         [](ListNames& n, CRoom* r) {
             n["u"]->deactivated = 1;
             CRoom_SyncActivation(r);
         },
         "", "64 u"},
        {"a plain one changed into a handler",
         [](ListNames& n, CRoom*) {
             n["q"]->ChangeObject(kOnEnd);
             CRoom_ApplyObjectChanges();
         },
         "73 q", ""},
        {"a handler changed into a plain one",
         [](ListNames& n, CRoom*) {
             n["u"]->ChangeObject(kOnPlain);
             CRoom_ApplyObjectChanges();
         },
         "", "73 u"},
        {"refiled by depth",
         [](ListNames& n, CRoom* r) {
             CInstance* moved[] = {n["u"], n["p"]};
             moved[0]->depth = 30;
             moved[1]->depth = -30;
             CRoom_RefileByDepth(r, moved, 2);
         },
         "", ""},
    };
    for (const bool withTile : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (withTile ? ", a tile in the room" : ""));
            tiled = withTile;
            Frame(std::nullopt, true);  // makes the lists
            row.change(s_ListByName, room.get());
            s_ListLog.clear();
            {
                GRDrawEventFrame kept;
                Stages();
            }
            const std::vector<std::string> listed = s_ListLog;
            s_ListLog.clear();
            Stages();
            EXPECT_EQ(listed, s_ListLog);
            auto has = [&](const char* e) { return std::find(listed.begin(), listed.end(), e) != listed.end(); };
            if (*row.mustSee) { EXPECT_TRUE(has(row.mustSee)); }
            if (*row.mustMiss) { EXPECT_FALSE(has(row.mustMiss)); }
        }
    }
}
