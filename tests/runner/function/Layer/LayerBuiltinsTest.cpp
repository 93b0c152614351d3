// The layer, background, sprite, tilemap and tile built-ins called by name on a live room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "runner/assets/Background_Main.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "tests/runner/function/Layer/LayerFixture.h"

using namespace layertest;
using namespace CLayerManager;

namespace {

// The tests call runtime built-ins by name with script values and check three outcomes: the value
// returned, the messages shown to the player and the lines sent to the console. They then look at
// the room's own structures, such as the layer found by id, an instance's depth or the pending
// lists, to see that a call changed them or left them alone. The second fixture further down adds
// a small tileset and a map on a layer, for the cell, resizing and tile element tests. Both
// fixtures work on the room that the shared base fixture supplies.
class LayerBuiltins : public LayerFixture {};

TEST_F(LayerBuiltins, ListingsLeaveDynamicLayersOut) {
    ObjectRecord* o = AddObject();
    CInstance* inst = CRoom_AddInstanceAtDepth(room, 0, 0, 7, o->index);  // on a dynamic layer at 7
    // The instance is at depth 7, yet the answer is -1, because the layer it sits on is dynamic.
    // Once a layer is created at 7 by the built-in, the same query finds that one.
    EXPECT_EQ(Array("layer_get_id_at_depth", {R(7)}), std::vector<double>{-1});
    EXPECT_EQ(Array("layer_get_all", {}), std::vector<double>{});
    double named = Num("layer_create", {R(7), Str("named")});
    double deeper = Num("layer_create", {R(9)});
    EXPECT_EQ(Array("layer_get_id_at_depth", {R(7)}), std::vector<double>{named});
    EXPECT_EQ(Array("layer_get_all", {}), (std::vector<double>{named, deeper}));
    // Its elements are still listed.
    EXPECT_EQ(Array("layer_get_all_elements", {R(inst->layerId)}).size(), 1u);
    EXPECT_EQ(Text(Call("layer_get_name", {R(deeper)})), "");
    EXPECT_EQ(Text(Call("layer_get_name", {R(named)})), "named");
    // Lookup by name ignores case: the layer was created as "named".
    EXPECT_EQ(Num("layer_get_id", {Str("NAMED")}), named);
    // An unknown id gives the number -1, whereas a layer without a name gives an empty string, so
    // a script can tell the two apart.
    EXPECT_EQ(Num("layer_get_name", {R(12345)}), -1);
}

TEST_F(LayerBuiltins, MessagesOfWrongCountsAndMissingLayers) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* shown;    // E message, or null
        const char* console;  // C message, or null
    };
    // Texts are compared whole, including the line end, which the layer_background_create message
    // does not have. A missing layer goes to the console in most rows, but layer_add_instance
    // shows it as an error instead.
    const Case cases[] = {
        {"layer_get_all", {R(1)}, -1, "layer_get_all() - doesn't take any arguments", nullptr},
        {"layer_create", {}, -1, "layer_create() - must have at least 1 argument", nullptr},
        {"layer_depth", {R(1)}, -1, "layer_depth() - wrong number of parameters", nullptr},
        {"layer_force_draw_depth", {R(1)}, 0, "layer_force_draw_depth() - takes two parameters", nullptr},
        {"layer_destroy", {R(999)}, -1, nullptr, "layer_destroy() - layer not found in current room\n"},
        {"layer_get_depth", {R(999)}, -1, nullptr, "layer_get_depth() - layer not found in current room\n"},
        {"layer_get_visible", {R(999)}, 0, nullptr,
         "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_element_move", {R(999), R(1)}, -1, nullptr, "layer_element_move() - can't find specified element\n"},
        {"layer_sprite_create", {R(999), R(0), R(0), R(0)}, -1, nullptr,
         "layer_sprite_create() - could not find specified layer in current room\n"},
        {"layer_background_create", {R(999), R(0)}, -1, nullptr,
         "layer_background_create() - could not find specified layer in current room"},
        {"layer_tile_x", {R(1)}, -1, "\"layer_tile_x\"() - wrong number of arguments", nullptr},
        {"layer_background_change", {R(1)}, -1, "layer_background_sprite() - wrong number of arguments", nullptr},
        {"tile_get_empty", {}, -1, "tilemap_tile_get_empty() - wrong number of arguments", nullptr},
        {"layer_add_instance", {R(999), R(100000)}, -1,
         "layer_add_instance() - could not find specified layer in current room", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both logs are emptied so that each row sees only its own output. Comparing against an
        // empty list also proves that the channel a row does not name stayed silent.
        Shown().clear();
        console.lines.clear();
        RValue r = Call(c.name, c.args);
        // The number is compared only when the built-in returned a real; for a result of another
        // kind just the messages count.
        if (r.Kind() == VALUE_REAL) { EXPECT_EQ(r.real, c.result); }
        EXPECT_EQ(Shown(), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(console.lines, c.console ? std::vector<std::string>{c.console} : std::vector<std::string>{});
    }
}

TEST_F(LayerBuiltins, HasInstanceAnswersMinusOneForAnotherLayer) {
    ObjectRecord* parent = AddObject();
    ObjectRecord* child = AddObject();
    // The parent link is held twice, as an index and as a pointer, and the test fills in both so
    // that the ancestor query below can follow either.
    child->parentIndex = parent->index;
    child->parent = parent;
    double a = Num("layer_create", {R(0), Str("a")});
    double b = Num("layer_create", {R(1), Str("b")});
    CInstance* inst = CRoom_AddInstanceOnLayer(room, 0, 0, int32_t(a), child->index);
    EXPECT_EQ(Num("layer_has_instance", {R(a), R(inst->id)}), 1);
    // The instance exists but on the other layer, and the answer is -1, not 0. A script that tests
    // the result as a plain truth value has to allow for that.
    EXPECT_EQ(Num("layer_has_instance", {R(b), R(inst->id)}), -1);
    EXPECT_EQ(Num("layer_has_instance", {R(a), R(parent->index)}), 1);  // an ancestor object
    EXPECT_EQ(Num("layer_has_instance", {R(b), R(child->index)}), -1);
    EXPECT_EQ(Num("layer_has_instance", {R(a), R(100000 + 99999)}), -1);
    EXPECT_EQ(console.lines.back(), "layer_has_instance() - could not find specified instance\n");
}

TEST_F(LayerBuiltins, DepthWithTheCurrentDepthChangesNothing) {
    ObjectRecord* o = AddObject();
    double id = Num("layer_create", {R(5), Str("l")});
    CInstance* inst = CRoom_AddInstanceOnLayer(room, 0, 0, int32_t(id), o->index);
    inst->depth = 77;  // differs from the layer: only a real change rewrites it
    // Emptied here so that the zero count below speaks for the layer_depth call alone and not for
    // the instance's creation.
    g_DepthChangeList.Clear();
    Num("layer_depth", {R(id), R(5)});
    EXPECT_FLOAT_EQ(inst->depth, 77);
    EXPECT_EQ(g_DepthChangeList.count, 0);
    // A real change, from 5 to -3, overwrites the instance's 77 with the layer's new depth and
    // queues the instance in the depth change list.
    Num("layer_depth", {R(id), R(-3)});
    EXPECT_FLOAT_EQ(inst->depth, -3);
    EXPECT_TRUE(g_DepthChangeList.Contains(inst));
    EXPECT_EQ(Num("layer_get_depth", {Str("l")}), -3);
}

TEST_F(LayerBuiltins, AnUnknownTargetRoomFallsBackToTheCurrentRoom) {
    // The number is stored without checking that such a room exists, so the getter returns 99. The
    // fallback happens later, when layer_create needs a room, and after a reset the getter gives
    // -1.
    Call("layer_set_target_room", {R(99)});
    EXPECT_EQ(Num("layer_get_target_room", {}), 99);
    double id = Num("layer_create", {R(1), Str("here")});
    EXPECT_NE(GetLayerById(room, int32_t(id)), nullptr);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Num("layer_get_target_room", {}), -1);
}

TEST_F(LayerBuiltins, ScriptRunnerInstanceIsMadeOnlyForARealScript) {
    double id = Num("layer_create", {R(0)});
    // Script -1 means no script, so the shared runner instance is not made; setting script 3 as
    // the end script makes it.
    Num("layer_script_begin", {R(id), R(-1)});
    EXPECT_EQ(g_LayerScriptInstance, nullptr);
    Num("layer_script_end", {R(id), R(3)});
    EXPECT_NE(g_LayerScriptInstance, nullptr);
    EXPECT_EQ(Num("layer_get_script_end", {R(id)}), 3);
}

TEST_F(LayerBuiltins, ActivationWalksStopAtTheFirstInstanceAlreadyInTheState) {
    ObjectRecord* o = AddObject();
    double id = Num("layer_create", {R(0), Str("l")});
    std::vector<CInstance*> insts;
    for (int i = 0; i < 3; ++i) insts.push_back(CRoom_AddInstanceOnLayer(room, 0, 0, int32_t(id), o->index));
    Num("instance_deactivate_layer", {R(id)});
    for (CInstance* i : insts) EXPECT_TRUE(i->deactivated);
    // Drops what the steps so far have queued, so that the final count covers the activation.
    g_PendingActivationList.Clear();
    insts[1]->SetDeactivated(false);  // now at the front
    // With insts[1] active and at the front, a walk starting there would stop at once and leave
    // the other two off. Both are expected to come back, so the walk has to reach them before it
    // meets insts[1].
    Num("instance_activate_layer", {R(id)});
    EXPECT_FALSE(insts[0]->deactivated || insts[2]->deactivated);
    EXPECT_EQ(g_PendingActivationList.count, 2);
}

TEST_F(LayerBuiltins, BackgroundAndSpriteElements) {
    double l = Num("layer_create", {R(0), Str("l")});
    double bg = Num("layer_background_create", {R(l), R(-1)});
    double sp = Num("layer_sprite_create", {R(l), R(3), R(4), R(2)});
    // Both elements get the same colour word with all bits set. The background getter reads it
    // back as signed, -1, and the sprite getter as unsigned, 4294967295.
    Num("layer_background_blend", {R(bg), R(double(0xFFFFFFFFu))});
    Num("layer_sprite_blend", {R(sp), R(double(0xFFFFFFFFu))});
    struct Case {
        const char* name;
        double id, expected;
    };
    // Id 9999 matches no element, and the getters then answer with a default that suits the
    // property: visible 1, scale 1, index -1.
    const Case cases[] = {
        {"layer_background_get_blend", bg, -1},
        {"layer_sprite_get_blend", sp, 4294967295.0},
        {"layer_background_get_visible", 9999, 1},
        {"layer_sprite_get_index", 9999, -1},
        {"layer_background_get_xscale", 9999, 1},
        {"layer_sprite_get_x", sp, 3},
        {"layer_sprite_get_sprite", sp, 2},
        {"layer_background_get_id", l, -1},  // made by the built-in: it has no name
        {"layer_get_element_type", bg, 1},
        {"layer_get_element_type", sp, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Num(c.name, {R(c.id)}), c.expected);
    }
    EXPECT_EQ(Num("layer_sprite_exists", {R(l), R(sp)}), 1);
    // The sprite element is on this layer, but the query also checks the kind, so it does not
    // count as a background.
    EXPECT_EQ(Num("layer_background_exists", {R(l), R(sp)}), 0);
}

TEST_F(LayerBuiltins, DestroyingAnElementOfAnyKindAndItsEmptyDynamicLayer) {
    CLayer* dynamic = NewDynamicLayer(room, 3);
    // The id is copied first because destroying the element also frees the layer, after which the
    // pointer must not be read.
    int32_t layerId = dynamic->id;
    int32_t id = AddNewElement(room, dynamic, new CTilemap, true);
    // The sprite built-in is given a tilemap element and still removes it. That leaves the dynamic
    // layer empty, so the layer goes too.
    Num("layer_sprite_destroy", {R(id)});
    EXPECT_EQ(GetElementById(room, id), nullptr);
    EXPECT_EQ(GetLayerById(room, layerId), nullptr);
}

TEST_F(LayerBuiltins, TileWords) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // The tile index fills the low 19 bits (0x7FFFF), with mirror at 0x10000000, flip at
    // 0x20000000 and rotate at 0x40000000. Setting index 5 on 0x10000000 keeps the mirror bit,
    // while index 0x80000 is stored whole although it lies above the index bits. A switch counts
    // as on only above 0.5: 0.5 clears flip and 0.6 sets it. Clearing rotate in 0xC0000000 leaves
    // 0x80000000, which comes back as the signed -2147483648.
    const Case cases[] = {
        {"tile_set_index", {double(0x10000000), 5}, double(0x10000005)},
        {"tile_set_index", {0, double(0x80000)}, double(0x80000)},
        {"tile_set_flip", {double(0x20000000), 0.5}, 0},
        {"tile_set_flip", {0, 0.6}, double(0x20000000)},
        {"tile_set_mirror", {1, 1}, double(0x10000001)},
        {"tile_set_rotate", {double(0xC0000000u), 0}, -2147483648.0},
        {"tile_set_empty", {double(0x1007FFFF)}, double(0x10000000)},
        {"tile_get_empty", {double(0x10000000)}, 1},
        {"tile_get_index", {double(0x7007FFFF)}, double(0x7FFFF)},
        {"tile_get_mirror", {double(0x10000000)}, 1},
        {"tile_get_rotate", {double(0x10000000)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(R(d));
        EXPECT_EQ(Num(c.name, args), c.expected);
    }
}

// Gives each test a tileset of 10 tiles, 16 by 8 pixels each, and a map of 4 by 3 cells at the
// layer's origin that uses it as tileset 0.
class TilemapBuiltins : public LayerFixture {
 protected:
    std::unique_ptr<CBackground> tileset;
    GRTilesetLookupFn savedLookup = nullptr;
    double layer = -1, map = -1;
    // The lookup hook is a plain function pointer, so the lambda stored in it cannot capture the
    // fixture. This static slot carries the current test's tileset to it.
    static CBackground*& Current() {
        static CBackground* b = nullptr;
        return b;
    }
    void SetUp() override {
        LayerFixture::SetUp();
        tileset = std::make_unique<CBackground>();
        tileset->tileWords[0] = 16, tileset->tileWords[1] = 8, tileset->tileWords[6] = 10;
        Current() = tileset.get();
        savedLookup = g_GR_TilesetLookup;
        g_GR_TilesetLookup = [](int32_t i) { return i == 0 ? Current() : nullptr; };
        layer = Num("layer_create", {R(0), Str("tiles")});
        map = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(4), R(3)});
    }
    void TearDown() override {
        // The hook is global and the tileset dies with the fixture, so without this a later test
        // could be handed a dangling pointer.
        g_GR_TilesetLookup = savedLookup;
        LayerFixture::TearDown();
    }
};

TEST_F(TilemapBuiltins, StoringACellChecksTheMaskedIndexAndKeepsTheWord) {
    // The tileset has 10 tiles, so valid indices run from 0 to 9 and 10 is refused.
    EXPECT_EQ(Num("tilemap_set", {R(map), R(10), R(1), R(1)}), 0);
    EXPECT_EQ(console.lines.back(), "tilemap_set() - tile index outside tile set size\n");
    Num("tilemap_set_global_mask", {R(7)});
    EXPECT_EQ(Num("tilemap_get_global_mask", {}), 7);
    // Under mask 7 the check sees 10 & 7 = 2, which is in range. The mask serves the check only:
    // the cell keeps the full word, and 10 is read back.
    EXPECT_EQ(Num("tilemap_set", {R(map), R(10), R(1), R(1)}), 1);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(1), R(1)}), 10);
    EXPECT_EQ(Num("tilemap_set", {R(map), R(1), R(4), R(0)}), 0);  // outside: nothing
    Num("tilemap_clear", {R(map), R(double(0x80000000u))});
    EXPECT_EQ(Num("tilemap_get", {R(map), R(3), R(2)}), 2147483648.0);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(4), R(2)}), -1);
}

TEST_F(TilemapBuiltins, CellsUnderAPoint) {
    CLayer* l = GetLayerById(room, int32_t(layer));
    l->x = 100;
    Num("tilemap_x", {R(map), R(4)});
    // The map covers x 104 .. 168 (exclusive) and y 0 .. 24.
    struct Case {
        const char* name;
        double x, y, expected;
    };
    // The right edge is exclusive: 167.9 is 63.9 pixels in, which is column 3, but 168 is 64 in
    // and would be column 4. At 103.9 the offset is -0.1, which plain truncation would turn into
    // column 0, so the point has to be rejected before that.
    const Case cases[] = {
        {"tilemap_get_cell_x_at_pixel", 104, 0, 0},
        {"tilemap_get_cell_x_at_pixel", 167.9, 0, 3},
        {"tilemap_get_cell_x_at_pixel", 168, 0, -1},
        {"tilemap_get_cell_x_at_pixel", 103.9, 0, -1},
        {"tilemap_get_cell_y_at_pixel", 104, 23, 2},
        {"tilemap_get_cell_y_at_pixel", 104, 24, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(Num(c.name, {R(map), R(c.x), R(c.y)}), c.expected);
    }
    // The tile word comes before the position here. Point 120, 9 gives column (120 - 104) / 16 = 1
    // and row 9 / 8 = 1, the cell read below.
    EXPECT_EQ(Num("tilemap_set_at_pixel", {R(map), R(3), R(120), R(9)}), 1);
    EXPECT_EQ(Num("tilemap_get_at_pixel", {R(map), R(120), R(9)}), 3);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(1), R(1)}), 3);
}

TEST_F(TilemapBuiltins, ResizingKeepsTheOverlapAndAtLeastOneCell) {
    Num("tilemap_set", {R(map), R(5), R(0), R(2)});
    Num("tilemap_set", {R(map), R(6), R(1), R(0)});
    // Width 0 is raised to 1. Cell 0,2 lies inside both the old and the new size and keeps its 5,
    // while the 6 in column 1 is dropped.
    Num("tilemap_set_width", {R(map), R(0)});
    EXPECT_EQ(Num("tilemap_get_width", {R(map)}), 1);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(0), R(2)}), 5);
    Num("tilemap_set_height", {R(map), R(5)});
    EXPECT_EQ(Num("tilemap_get_height", {R(map)}), 5);
    // Rows gained by growing start as 0.
    EXPECT_EQ(Num("tilemap_get", {R(map), R(0), R(4)}), 0);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(0), R(2)}), 5);
}

TEST_F(TilemapBuiltins, CellsBeyondWhatTheMemoryManagerGivesEndWithTheOutOfMemoryReport) {
    // The report goes to the standard output; the child sends it where the death test reads.
    struct Case {
        const char* call;
        std::vector<double> args;
        const char* report;
    } cases[] = {
        {"layer_tilemap_create", {layer, 0, 0, 0, 2147483647, 2147483647}, "Out of Memory allocating 18446744056529682436 bytes"},
        {"tilemap_set_width", {map, 2147483647}, "Out of Memory allocating 25769803764 bytes"},
    };
    // At four bytes a cell the first size needs 2147483647 * 2147483647 * 4 bytes, which just fits
    // an unsigned 64-bit count. The second needs 2147483647 * 3 * 4 = 25769803764. The exact
    // figures in the reports show that neither product wrapped.
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(R(d));
        // The exit takes place in a child process, so the test itself goes on to the next case.
        EXPECT_EXIT((dup2(2, 1), Call(c.call, args)), ::testing::ExitedWithCode(255), c.report) << c.call;
    }
    // A large map that fits is made.
    double big = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(4096), R(1024)});
    EXPECT_EQ(Num("tilemap_get", {R(big), R(4095), R(1023)}), 0);
}

TEST_F(TilemapBuiltins, ATileSetWithoutTileSizeIsNotFound) {
    // The size is looked up again at each call, so clearing the width after the map was made still
    // matters. The built-ins then report a missing tileset instead of dividing by zero.
    tileset->tileWords[0] = 0;
    EXPECT_EQ(Num("tilemap_get_tile_width", {R(map)}), -1);
    EXPECT_EQ(Shown().back(), "tilemap_get_tile_width() - could not find tileset for this map");
    EXPECT_EQ(Num("tilemap_get_cell_x_at_pixel", {R(map), R(1), R(1)}), -1);
    EXPECT_EQ(Shown().back(), "tilemap_get_cell_x_at_pixel() - could not find tileset for this map");
    // A negative width becomes 0. Such a map can exist, but tilemap_set refuses it with a message
    // of its own.
    double negative = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(-4), R(3)});
    EXPECT_EQ(Num("tilemap_get_width", {R(negative)}), 0);
    EXPECT_EQ(Num("tilemap_set", {R(negative), R(1), R(0), R(0)}), 0);
    EXPECT_EQ(console.lines.back(), "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
}

TEST_F(TilemapBuiltins, TileElements) {
    double tile = Num("layer_tile_create", {R(layer), R(1), R(2), R(3), R(4), R(5), R(6), R(7)});
    Num("layer_tile_blend", {R(tile), R(0x0000FF)});
    auto* t = static_cast<CLayerTileElement*>(GetElementById(room, int32_t(tile)));
    ASSERT_NE(t, nullptr);
    // Red and blue change places on the way in, so 0x0000FF is stored as 0xFF0000, and the getter
    // swaps them back to 255.
    EXPECT_EQ(t->blend, 0xFF0000u);
    EXPECT_EQ(Num("layer_tile_get_blend", {R(tile)}), 255);
    EXPECT_EQ(Array("layer_tile_get_region", {R(tile)}), (std::vector<double>{4, 5, 6, 7}));
    double sprite = Num("layer_sprite_create", {R(layer), R(0), R(0), R(0)});
    // With one argument the id alone is looked up, and a sprite element passes. With a layer in
    // front the kind is checked too, so the same id gives 0.
    EXPECT_EQ(Num("layer_tile_exists", {R(sprite)}), 1);
    EXPECT_EQ(Num("layer_tile_exists", {R(layer), R(sprite)}), 0);
    EXPECT_EQ(Num("layer_tile_exists", {R(layer), R(tile)}), 1);
    EXPECT_EQ(Num("layer_tile_get_visible", {R(sprite)}), 0);  // not a tile: not found
    EXPECT_EQ(Num("layer_tilemap_exists", {R(layer), R(map)}), 1);
}

}  // namespace
