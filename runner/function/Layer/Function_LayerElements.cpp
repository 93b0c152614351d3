// Background and sprite element built-ins: making, finding and destroying them, and their setters and getters.
#include "runner/function/Layer/Layer_Builtins.h"

#include "runner/core/Code/Run_Room.h"

namespace layerfn {

namespace {

using namespace CLayerManager;

// The background settings live in a separate data object, so this returns that object and not the
// element. Null comes back when no element is found, and the setters and getters test for it
// before touching a field.
CLayerBackgroundData* BackgroundArg(RValue* args, int32_t argc) {
    auto* e = ElementArg<CLayerBackgroundElement>(args, argc, 0, kLayerBackground);
    return e ? e->data : nullptr;
}
// Sprite settings sit on the element itself, so the element is returned directly. Both finders
// give a pointer that the macros below can hold as d, which lets one pair of macros serve both
// kinds.
CLayerSpriteElement* SpriteArg(RValue* args, int32_t argc) {
    return ElementArg<CLayerSpriteElement>(args, argc, 0, kLayerSprite);
}

// Removes an element of any kind; a dynamic layer left empty goes too.
void DestroyElement(RValue* args, int32_t argc) {
    // The id alone decides what goes, as the kind is not compared here: layer_background_destroy
    // given the id of a sprite element asks for that sprite to be removed.
    RemoveElementById(GetTargetRoom(), Arg_GetInt32(args, argc, 0), true, false);
}

// 1 when the first element of the layer with that id is of the kind.
void ExistsOnLayer(RValue& result, RValue* args, int32_t argc, int32_t kind) {
    // Argument 0 is the layer, by name or id, and argument 1 the element id. The result is written
    // only on a match, so the caller must have put 0 there beforehand. An element with the right
    // id but another kind leaves that 0.
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    CLayerElement* e = GetElementFromLayer(l, Arg_GetInt32(args, argc, 1));
    if (e && e->kind == kind) SetReal(result, 1);
}

LAYER_BUILTIN(F_BackgroundCreate) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_background_create() - wrong number of arguments");
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    // The layer is checked before anything is allocated, so this exit has nothing to free.
    if (!l) return Console("layer_background_create() - could not find specified layer in current room");
    auto* e = new CLayerBackgroundElement;
    // The data object must be in place before the element is handed over, since the sprite index
    // is written into it and BackgroundArg later reads it from there.
    e->data = new CLayerBackgroundData;
    e->data->spriteIndex = Arg_GetInt32(args, argc, 1);
    // AddNewElement supplies the id that the script gets back. Its last argument is true only when
    // the target room is the one now running. The element is not deleted here afterwards, as it
    // now belongs to the layer.
    SetReal(result, AddNewElement(room, l, e, room == g_CurrentRoom));
}

LAYER_BUILTIN(F_BackgroundDestroy) {
    // The result stays -1 whether or not an element was removed, because DestroyElement reports
    // nothing back.
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_background_destroy() - wrong number of arguments");
    DestroyElement(args, argc);
}

LAYER_BUILTIN(F_BackgroundGetId) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_background_get_id() - wrong number of arguments");
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    // The search uses the layer's own name as the element name: on a layer called Sky it looks for
    // an element called Sky. A layer without a name therefore always gives -1, whatever elements
    // it has.
    CLayerElement* e = (l && l->hasName) ? GetElementByName(l, l->name.c_str()) : nullptr;
    // A name can belong to an element of another kind, so the kind is tested before the id is
    // given out.
    if (e && e->kind == kLayerBackground) SetReal(result, e->id);
}

LAYER_BUILTIN(F_BackgroundExists) {
    // Sets the answer for no, which ExistsOnLayer changes to 1 only on a match. The same 0 also
    // covers a wrong argument count.
    SetReal(result, 0);
    if (argc != 2) return ShowErr("layer_background_exists() - wrong number of arguments");
    ExistsOnLayer(result, args, argc, kLayerBackground);
}

// A setter and a getter of one field; getters give the not-found value when the element is missing.
#define ELEMENT_SET(fn, name, find, stmt)                                     \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, -1);                                                  \
        if (argc != 2) return ShowErr(name "() - wrong number of arguments"); \
        if (auto* d = find(args, argc)) stmt;                                 \
    }
// The result is written up to three times, the last one standing. A wrong count leaves -1, a
// missing element leaves the missing value, and a found one gives its field. For
// layer_background_get_xscale these are -1, 1 and the stored scale.
#define ELEMENT_GET(fn, name, find, missing, value)                           \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, -1);                                                  \
        if (argc != 1) return ShowErr(name "() - wrong number of arguments"); \
        SetReal(result, missing);                                             \
        if (auto* d = find(args, argc)) SetReal(result, value);               \
    }

// The blend is read as 64 bits and cut to its low 32, so 4294967295 and -1 both store 0xFFFFFFFF.
// The getter passes it through int32_t, so that value reads back as -1. For a missing element,
// visible and the two scales give 1, sprite and index give -1, and the rest give 0. Setting the
// sprite leaves the image index and speed as they were.
ELEMENT_SET(F_BgVisible, "layer_background_visible", BackgroundArg, d->visible = Arg_GetBool(args, argc, 1))
ELEMENT_SET(F_BgHTiled, "layer_background_htiled", BackgroundArg, d->htiled = Arg_GetBool(args, argc, 1))
ELEMENT_SET(F_BgVTiled, "layer_background_vtiled", BackgroundArg, d->vtiled = Arg_GetBool(args, argc, 1))
ELEMENT_SET(F_BgStretch, "layer_background_stretch", BackgroundArg, d->stretch = Arg_GetBool(args, argc, 1))
ELEMENT_SET(F_BgXScale, "layer_background_xscale", BackgroundArg, d->xscale = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_BgYScale, "layer_background_yscale", BackgroundArg, d->yscale = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_BgBlend, "layer_background_blend", BackgroundArg, d->blend = uint32_t(Arg_GetInt64(args, argc, 1)))
ELEMENT_SET(F_BgAlpha, "layer_background_alpha", BackgroundArg, d->alpha = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_BgIndex, "layer_background_index", BackgroundArg, d->imageIndex = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_BgSpeed, "layer_background_speed", BackgroundArg, d->imageSpeed = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_BgSprite, "layer_background_sprite", BackgroundArg, d->spriteIndex = Arg_GetInt32(args, argc, 1))
ELEMENT_GET(F_BgGetVisible, "layer_background_get_visible", BackgroundArg, 1, d->visible ? 1 : 0)
ELEMENT_GET(F_BgGetSprite, "layer_background_get_sprite", BackgroundArg, -1, d->spriteIndex)
ELEMENT_GET(F_BgGetHTiled, "layer_background_get_htiled", BackgroundArg, 0, d->htiled ? 1 : 0)
ELEMENT_GET(F_BgGetVTiled, "layer_background_get_vtiled", BackgroundArg, 0, d->vtiled ? 1 : 0)
ELEMENT_GET(F_BgGetStretch, "layer_background_get_stretch", BackgroundArg, 0, d->stretch ? 1 : 0)
ELEMENT_GET(F_BgGetXScale, "layer_background_get_xscale", BackgroundArg, 1, d->xscale)
ELEMENT_GET(F_BgGetYScale, "layer_background_get_yscale", BackgroundArg, 1, d->yscale)
ELEMENT_GET(F_BgGetBlend, "layer_background_get_blend", BackgroundArg, 0, int32_t(d->blend))
ELEMENT_GET(F_BgGetAlpha, "layer_background_get_alpha", BackgroundArg, 0, d->alpha)
ELEMENT_GET(F_BgGetIndex, "layer_background_get_index", BackgroundArg, -1, d->imageIndex)
ELEMENT_GET(F_BgGetSpeed, "layer_background_get_speed", BackgroundArg, 0, d->imageSpeed)

LAYER_BUILTIN(F_SpriteCreate) {
    SetReal(result, -1);
    if (argc != 4) return ShowErr("layer_sprite_create() - wrong number of arguments");
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    // Leaving before the allocation means a missing layer costs nothing but the console line and
    // the -1 already set.
    if (!l) return Console("layer_sprite_create() - could not find specified layer in current room\n");
    auto* e = new CLayerSpriteElement;
    // Position and sprite go straight onto the element, which needs no separate data object as a
    // background does. They are set before AddNewElement, so the element is complete when it joins
    // the layer. Other fields keep the values they were constructed with.
    e->x = Arg_GetFloat(args, argc, 1);
    e->y = Arg_GetFloat(args, argc, 2);
    e->spriteIndex = Arg_GetInt32(args, argc, 3);
    SetReal(result, AddNewElement(room, l, e, room == g_CurrentRoom));
}

// Shares DestroyElement with the background version, so the two differ only in the name shown in
// the error text.
LAYER_BUILTIN(F_SpriteDestroy) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_sprite_destroy() - wrong number of arguments");
    DestroyElement(args, argc);
}

LAYER_BUILTIN(F_SpriteGetId) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_sprite_get_id() - wrong number of arguments");
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    // Here the script passes the element name as the second argument, unlike
    // layer_background_get_id, which derives it from the layer. The name is read only once the
    // layer has been found.
    CLayerElement* e = l ? GetElementByName(l, Arg_GetString(args, argc, 1)) : nullptr;
    if (e && e->kind == kLayerSprite) SetReal(result, e->id);
}

// Same search as layer_background_exists, with the sprite kind as the one that counts.
LAYER_BUILTIN(F_SpriteExists) {
    SetReal(result, 0);
    if (argc != 2) return ShowErr("layer_sprite_exists() - wrong number of arguments");
    ExistsOnLayer(result, args, argc, kLayerSprite);
}

// These write to the element directly. layer_sprite_change replaces only the sprite index, so the
// image index, speed and scales carry over to the new sprite. The blend is cut to 32 bits as for
// backgrounds, but its getter goes through double, so 0xFFFFFFFF reads back as 4294967295 and not
// as -1. The missing values follow the background ones, with 0 for angle, x and y.
ELEMENT_SET(F_SpChange, "layer_sprite_change", SpriteArg, d->spriteIndex = Arg_GetInt32(args, argc, 1))
ELEMENT_SET(F_SpIndex, "layer_sprite_index", SpriteArg, d->imageIndex = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpSpeed, "layer_sprite_speed", SpriteArg, d->imageSpeed = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpXScale, "layer_sprite_xscale", SpriteArg, d->xscale = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpYScale, "layer_sprite_yscale", SpriteArg, d->yscale = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpAngle, "layer_sprite_angle", SpriteArg, d->angle = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpBlend, "layer_sprite_blend", SpriteArg, d->blend = uint32_t(Arg_GetInt64(args, argc, 1)))
ELEMENT_SET(F_SpAlpha, "layer_sprite_alpha", SpriteArg, d->alpha = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpX, "layer_sprite_x", SpriteArg, d->x = Arg_GetFloat(args, argc, 1))
ELEMENT_SET(F_SpY, "layer_sprite_y", SpriteArg, d->y = Arg_GetFloat(args, argc, 1))
ELEMENT_GET(F_SpGetSprite, "layer_sprite_get_sprite", SpriteArg, -1, d->spriteIndex)
ELEMENT_GET(F_SpGetIndex, "layer_sprite_get_index", SpriteArg, -1, d->imageIndex)
ELEMENT_GET(F_SpGetSpeed, "layer_sprite_get_speed", SpriteArg, 0, d->imageSpeed)
ELEMENT_GET(F_SpGetXScale, "layer_sprite_get_xscale", SpriteArg, 1, d->xscale)
ELEMENT_GET(F_SpGetYScale, "layer_sprite_get_yscale", SpriteArg, 1, d->yscale)
ELEMENT_GET(F_SpGetAngle, "layer_sprite_get_angle", SpriteArg, 0, d->angle)
ELEMENT_GET(F_SpGetBlend, "layer_sprite_get_blend", SpriteArg, 0, double(d->blend))
ELEMENT_GET(F_SpGetAlpha, "layer_sprite_get_alpha", SpriteArg, 0, d->alpha)
ELEMENT_GET(F_SpGetX, "layer_sprite_get_x", SpriteArg, 0, d->x)
ELEMENT_GET(F_SpGetY, "layer_sprite_get_y", SpriteArg, 0, d->y)

#undef ELEMENT_SET
#undef ELEMENT_GET

}  // namespace

// Function_Layer_Init calls this after the layer built-ins are registered. The functions above are
// local to this file, so this table is their only way out to scripts.
void RegisterElementBuiltins() {
    struct Entry {
        const char* name;
        TRoutine fn;
        int32_t count;
    };
    // Each count equals the argc test in the body, and the two must be changed together.
    // F_BgSprite appears twice, since layer_background_sprite and layer_background_change do the
    // same thing; an error from either shows the first name, which is fixed in the macro call.
    static const Entry kEntries[] = {
        {"layer_background_create", F_BackgroundCreate, 2}, {"layer_background_destroy", F_BackgroundDestroy, 1},
        {"layer_background_get_id", F_BackgroundGetId, 1}, {"layer_background_exists", F_BackgroundExists, 2},
        {"layer_background_visible", F_BgVisible, 2}, {"layer_background_htiled", F_BgHTiled, 2},
        {"layer_background_vtiled", F_BgVTiled, 2}, {"layer_background_stretch", F_BgStretch, 2},
        {"layer_background_xscale", F_BgXScale, 2}, {"layer_background_yscale", F_BgYScale, 2},
        {"layer_background_blend", F_BgBlend, 2}, {"layer_background_alpha", F_BgAlpha, 2},
        {"layer_background_index", F_BgIndex, 2}, {"layer_background_speed", F_BgSpeed, 2},
        {"layer_background_sprite", F_BgSprite, 2}, {"layer_background_change", F_BgSprite, 2},
        {"layer_background_get_visible", F_BgGetVisible, 1}, {"layer_background_get_sprite", F_BgGetSprite, 1},
        {"layer_background_get_htiled", F_BgGetHTiled, 1}, {"layer_background_get_vtiled", F_BgGetVTiled, 1},
        {"layer_background_get_stretch", F_BgGetStretch, 1}, {"layer_background_get_xscale", F_BgGetXScale, 1},
        {"layer_background_get_yscale", F_BgGetYScale, 1}, {"layer_background_get_blend", F_BgGetBlend, 1},
        {"layer_background_get_alpha", F_BgGetAlpha, 1}, {"layer_background_get_index", F_BgGetIndex, 1},
        {"layer_background_get_speed", F_BgGetSpeed, 1},
        {"layer_sprite_create", F_SpriteCreate, 4}, {"layer_sprite_destroy", F_SpriteDestroy, 1},
        {"layer_sprite_get_id", F_SpriteGetId, 2}, {"layer_sprite_exists", F_SpriteExists, 2},
        {"layer_sprite_change", F_SpChange, 2}, {"layer_sprite_index", F_SpIndex, 2},
        {"layer_sprite_speed", F_SpSpeed, 2}, {"layer_sprite_xscale", F_SpXScale, 2},
        {"layer_sprite_yscale", F_SpYScale, 2}, {"layer_sprite_angle", F_SpAngle, 2},
        {"layer_sprite_blend", F_SpBlend, 2}, {"layer_sprite_alpha", F_SpAlpha, 2},
        {"layer_sprite_x", F_SpX, 2}, {"layer_sprite_y", F_SpY, 2},
        {"layer_sprite_get_sprite", F_SpGetSprite, 1}, {"layer_sprite_get_index", F_SpGetIndex, 1},
        {"layer_sprite_get_speed", F_SpGetSpeed, 1}, {"layer_sprite_get_xscale", F_SpGetXScale, 1},
        {"layer_sprite_get_yscale", F_SpGetYScale, 1}, {"layer_sprite_get_angle", F_SpGetAngle, 1},
        {"layer_sprite_get_blend", F_SpGetBlend, 1}, {"layer_sprite_get_alpha", F_SpGetAlpha, 1},
        {"layer_sprite_get_x", F_SpGetX, 1}, {"layer_sprite_get_y", F_SpGetY, 1},
    };
    // The table keeps its entries in static storage, so the name pointers stay valid after this
    // function returns.
    for (const Entry& e : kEntries) Function_Add(e.name, e.fn, e.count, 1);
}

}  // namespace layerfn
