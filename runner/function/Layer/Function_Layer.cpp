// Layer built-ins: the target room and forced depth, finding, making and destroying layers, their properties, elements and instances.
#include <cmath>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Layer/Layer_Builtins.h"

namespace layerfn {

// Clears whatever the result held, then turns it into an array of reals. An empty vector writes no
// elements, which is how F_GetAll reports a room without listed layers.
void SetArray(RValue& r, const std::vector<double>& values) {
    RValue_Clear(&r);
    // The leftover payload and flags are zeroed before the kind changes, and the kind is already
    // VALUE_ARRAY when RefArray_New receives the result as its owner argument.
    r.int64Value = 0;
    r.flags = 0;
    r.kind = VALUE_ARRAY;
    r.arr = RefArray_New(&r);
    // Filling runs from the last index to the first, so the first write names the highest index:
    // for {5, 6, 7} the writes go to 2, 1, 0. The test compares before it decrements, so the
    // unsigned counter stops correctly at zero and a size of 0 never enters the body.
    for (size_t i = values.size(); i-- > 0;) {
        RValue v = RValue_Real(values[i]);
        RefArray_SetValue(&r, &v, int32_t(i));
    }
}

// Accepts a layer by name or by id. Only a real string counts as a name, so "12" looks for a layer
// called 12 while the number 12 looks for that id. The index is compared with argc first, so a
// missing argument is not read here and falls through to Arg_GetInt32.
CLayer* LayerArg(CRoom* room, const RValue* args, int32_t argc, int32_t index) {
    if (index < argc && args[index].Kind() == VALUE_STRING)
        return CLayerManager::GetLayerByName(room, RValue_GetText(&args[index]));
    return CLayerManager::GetLayerById(room, Arg_GetInt32(args, argc, index));
}

namespace {

using namespace CLayerManager;

// The layer of argument 0 in the target room; null when there is no room or layer.
CLayer* Layer0(RValue* args, int32_t argc) { return LayerArg(GetTargetRoom(), args, argc, 0); }

// The number is stored as given, with no check here that it names a room. Built-ins that work on a
// room ask GetTargetRoom on each call and test for null where they need to.
LAYER_BUILTIN(F_SetTargetRoom) { g_LayerTargetRoom = Arg_GetInt32(args, argc, 0); }
LAYER_BUILTIN(F_GetTargetRoom) { SetReal(result, g_LayerTargetRoom); }
// Puts -1 in place of a room number, and F_GetTargetRoom then reports that -1.
LAYER_BUILTIN(F_ResetTargetRoom) { g_LayerTargetRoom = -1; }

// The count is tested before either global changes, so a bad call keeps the earlier setting. The
// depth is stored even when the switch is off: after (false, 50), F_IsDrawDepthForced gives 0 and
// F_GetForcedDepth still gives 50.
LAYER_BUILTIN(F_ForceDrawDepth) {
    if (argc != 2) return ShowErr("layer_force_draw_depth() - takes two parameters");
    g_LayerForceDepth = Arg_GetBool(args, argc, 0);
    g_LayerForcedDepth = Arg_GetInt32(args, argc, 1);
}
LAYER_BUILTIN(F_IsDrawDepthForced) { SetReal(result, g_LayerForceDepth ? 1 : 0); }
LAYER_BUILTIN(F_GetForcedDepth) { SetReal(result, g_LayerForcedDepth); }

// The -1 goes in first, so each early exit already has its answer. Unlike most built-ins here this
// one calls GetLayerByName directly, so its argument is a name and has no id path.
LAYER_BUILTIN(F_GetId) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_id() - wrong number of arguments");
    CLayer* l = GetLayerByName(GetTargetRoom(), Arg_GetString(args, argc, 0));
    if (l) SetReal(result, l->id);
}

// The result is an array even on failure: a wrong count, no room or no match all give the
// one-element array {-1}. Several layers may share a depth, and their ids come in list order.
LAYER_BUILTIN(F_GetIdAtDepth) {
    SetArray(result, {-1});
    if (argc != 1) return ShowErr("layer_get_id_at_depth() - takes a single argument");
    CRoom* room = GetTargetRoom();
    int32_t depth = Arg_GetInt32(args, argc, 0);
    std::vector<double> ids;
    // A missing room turns into an empty walk, so it needs no separate exit. Dynamic layers are
    // passed over here and in F_GetAll.
    for (CLayer* l = room ? room->layerSet.list.first : nullptr; l; l = l->next)
        if (l->depth == depth && !l->dynamic) ids.push_back(l->id);
    if (!ids.empty()) SetArray(result, ids);
}

// Without a room the result stays the plain number -1. With one it is always an array, which may
// be empty when the room has no layers or just dynamic ones.
LAYER_BUILTIN(F_GetAll) {
    SetReal(result, -1);
    if (argc != 0) return ShowErr("layer_get_all() - doesn't take any arguments");
    CRoom* room = GetTargetRoom();
    if (!room) return;
    std::vector<double> ids;
    for (CLayer* l = room->layerSet.list.first; l; l = l->next)
        if (!l->dynamic) ids.push_back(l->id);
    SetArray(result, ids);
}

LAYER_BUILTIN(F_Exists) {
    SetReal(result, 0);
    if (argc != 1) return ShowErr("layer_exists() - wrong number of arguments");
    if (Layer0(args, argc)) SetReal(result, 1);
}

// A layer without a name gives an empty string, while a layer that is not found gives the number
// -1, so a script can tell the two apart.
LAYER_BUILTIN(F_GetName) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_name() - takes a layer name or ID");
    if (CLayer* l = Layer0(args, argc)) SetText(result, l->hasName ? l->name.c_str() : "");
}

// Lists the ids of elements of every kind, in the layer's own order. A layer with no elements
// gives an empty array; only a wrong count or a missing layer leaves -1.
LAYER_BUILTIN(F_GetAllElements) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_all_elements() - takes one argument");
    CLayer* l = Layer0(args, argc);
    if (!l) return Console("layer_get_all_elements() - can't find specified layer\n");
    std::vector<double> ids;
    for (CLayerElement* e = l->first; e; e = e->next) ids.push_back(e->id);
    SetArray(result, ids);
}

LAYER_BUILTIN(F_Create) {
    SetReal(result, -1);
    if (argc < 1) return ShowErr("layer_create() - must have at least 1 argument");
    int32_t depth = Arg_GetInt32(args, argc, 0);
    // The name is optional: with a lone depth argument NewLayer receives a null pointer, which
    // differs from an empty string passed by the script.
    const char* name = argc >= 2 ? Arg_GetString(args, argc, 1) : nullptr;
    CLayer* l = NewLayer(GetTargetRoom(), depth, name);
    if (!l) return ShowErr("layer_create() - can't create layer");
    SetReal(result, l->id);
}

// LayerArg resolves a name or an id first, and DestroyLayer is then given the id of the layer
// found. The result is -1 on success as well as on failure, so it tells the script nothing.
LAYER_BUILTIN(F_Destroy) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_destroy() - wrong number of arguments");
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return Console("layer_destroy() - layer not found in current room\n");
    DestroyLayer(room, l->id);
}

LAYER_BUILTIN(F_DestroyInstances) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_destroy_instances() - takes one argument");
    CRoom* room = GetTargetRoom();
    if (!room) return;
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return Console("layer_destroy_instances() - can't find specified layer\n");
    // Each removal sends the walk back to the head, so no neighbour pointer read before the
    // removal is followed. With a background, instance A and instance B, it passes the background,
    // removes A, passes the background again, removes B, then passes the background once more and
    // ends. Elements of other kinds stay on the layer.
    for (CLayerElement* e = l->first; e;) {
        CLayerElement* next = e->next;
        if (e->kind == kLayerInstance) {
            RemoveElement(room, l, e, true);
            next = l->first;  // a Destroy event may have changed the layer: start again
        }
        e = next;
    }
}

LAYER_BUILTIN(F_GetDepth) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_depth() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    if (!l) return Console("layer_get_depth() - layer not found in current room\n");
    SetReal(result, l->depth);
}

// Moves a layer to a new depth and carries its instances along, since each instance keeps a depth
// of its own that has to agree with the layer.
LAYER_BUILTIN(F_Depth) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_depth() - wrong number of parameters");
    CRoom* room = GetTargetRoom();
    if (!room) return;
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return Console("layer_depth() - can't find specified layer\n");
    int32_t depth = Arg_GetInt32(args, argc, 1);
    // An unchanged depth ends the call here, so no instance is written to or queued for nothing.
    if (depth == l->depth) return;
    SetLayerDepth(room, l, depth);
    for (CLayerElement* e = l->first; e; e = e->next) {
        // The cast is valid only after the kind test. The pointer can still be null, as for an
        // element that carries just an instance id, and such elements are skipped.
        CInstance* inst = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        if (!inst) continue;
        inst->depth = float(depth);
        // AddUnique keeps an instance from being queued twice when the layer changes depth again
        // before the list is worked through.
        g_DepthChangeList.AddUnique(inst);
    }
}

// The result remains -1 even when the flag was changed. The other setters of this group behave the
// same way, so a script can't read success from the return value.
LAYER_BUILTIN(F_SetVisible) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_set_visible() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    if (!l) return Console("layer_set_visible() - could not find specified layer in current room\n");
    l->visible = Arg_GetBool(args, argc, 1);
}

// A missing layer reads as 0, the same number a hidden one gives; the console line is what marks
// the difference.
LAYER_BUILTIN(F_GetVisible) {
    SetReal(result, 0);
    if (argc != 1) return ShowErr("layer_get_visible() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    if (!l) return Console("layer_get_visible() - could not find specified layer in current room\n");
    SetReal(result, l->visible ? 1 : 0);
}

// Property setters and getters of a layer: default result, count check, then the field when the layer exists.
#define LAYER_SET(fn, text, stmt)                                             \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, -1);                                                  \
        if (argc != 2) return ShowErr(text "() - wrong number of arguments"); \
        if (CLayer* l = Layer0(args, argc)) stmt;                             \
    }
// The default is written ahead of the count test, so a wrong count and a missing layer give the
// same number. The value expression may use l, the layer found by the macro body.
#define LAYER_GET(fn, text, deflt, value)                                     \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, deflt);                                               \
        if (argc != 1) return ShowErr(text "() - wrong number of arguments"); \
        if (CLayer* l = Layer0(args, argc)) SetReal(result, value);           \
    }

// The statement runs only when the layer exists, so arguments after the first are not converted
// for a missing one. In the two script setters the outer parentheses keep the comma expression a
// single macro argument and place both halves under the if; the field is assigned first because
// NeedScriptInstance reads it back. Each passes -1 in the slot of the script it does not set.
LAYER_SET(F_X, "layer_x", l->x = Arg_GetFloat(args, argc, 1))
LAYER_SET(F_Y, "layer_y", l->y = Arg_GetFloat(args, argc, 1))
LAYER_SET(F_HSpeed, "layer_hspeed", l->hspeed = Arg_GetFloat(args, argc, 1))
LAYER_SET(F_VSpeed, "layer_vspeed", l->vspeed = Arg_GetFloat(args, argc, 1))
LAYER_SET(F_ScriptBegin, "layer_script_begin",
          (l->beginScript = Arg_GetInt32(args, argc, 1), NeedScriptInstance(l->beginScript, -1)))
LAYER_SET(F_ScriptEnd, "layer_script_end",
          (l->endScript = Arg_GetInt32(args, argc, 1), NeedScriptInstance(-1, l->endScript)))
LAYER_SET(F_Shader, "layer_shader", l->shader = Arg_GetInt32(args, argc, 1))
LAYER_GET(F_GetX, "layer_get_x", 0, l->x)
LAYER_GET(F_GetY, "layer_get_y", 0, l->y)
LAYER_GET(F_GetHSpeed, "layer_get_hspeed", 0, l->hspeed)
LAYER_GET(F_GetVSpeed, "layer_get_vspeed", 0, l->vspeed)
LAYER_GET(F_GetScriptBegin, "layer_get_script_begin", -1, l->beginScript)
LAYER_GET(F_GetScriptEnd, "layer_get_script_end", -1, l->endScript)
LAYER_GET(F_GetShader, "layer_get_shader", -1, l->shader)

#undef LAYER_SET
#undef LAYER_GET

LAYER_BUILTIN(F_GetElementLayer) {
    // No room, no such element and an element without a layer each print their own console line,
    // but all three leave -1 as the result.
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_element_layer() - takes a single parameter");
    CRoom* room = GetTargetRoom();
    if (!room) return Console("layer_get_element_layer() - room is invalid\n");
    CLayerElement* e = GetElementById(room, Arg_GetInt32(args, argc, 0));
    if (!e) return Console("layer_get_element_layer() - can't find specified element\n");
    if (!e->layer) return Console("layer_get_element_layer() - element is not on a valid layer\n");
    SetReal(result, e->layer->id);
}

// The kind goes out as its raw number, the same one compared with kLayerInstance elsewhere, so
// renumbering the kinds would change what scripts see.
LAYER_BUILTIN(F_GetElementType) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_get_element_type() - takes a single parameter");
    CRoom* room = GetTargetRoom();
    if (!room) return Console("layer_get_element_type() - room is invalid\n");
    CLayerElement* e = GetElementById(room, Arg_GetInt32(args, argc, 0));
    if (!e) return Console("layer_get_element_type() - can't find specified element\n");
    SetReal(result, e->kind);
}

LAYER_BUILTIN(F_ElementMove) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_element_move() - takes two parameters");
    CRoom* room = GetTargetRoom();
    if (!room) return Console("layer_element_move() - room is invalid\n");
    CLayerElement* e = GetElementById(room, Arg_GetInt32(args, argc, 0));
    if (!e) return Console("layer_element_move() - can't find specified element\n");
    // The target is looked up by id alone, not through LayerArg, so a layer name is not accepted
    // here. Element and target are both checked before MoveElement, which means a failed call
    // leaves the element where it was.
    CLayer* target = GetLayerById(room, Arg_GetInt32(args, argc, 1));
    if (!target) return Console("layer_element_move() - can't find target layer\n");
    MoveElement(room, e, target);
}

LAYER_BUILTIN(F_InstanceGetInstance) {
    // The not-found value is -4 here, not the -1 used by most of the neighbouring built-ins.
    SetReal(result, -4);
    if (argc != 1) return ShowErr("layer_instance_get_instance() - wrong number of arguments");
    // Reads the stored id and not the instance pointer, so it also answers for elements that hold
    // only an id, such as those F_AddInstance makes for a room that is not current.
    if (auto* ie = ElementArg<CLayerInstanceElement>(args, argc, 0, kLayerInstance)) SetReal(result, ie->instanceId);
}

// Whether an instance element of the layer holds an instance of the object or of a child of it.
bool LayerHoldsObject(const CLayer* l, int32_t object) {
    for (const CLayerElement* e = l->first; e; e = e->next) {
        if (e->kind != kLayerInstance) continue;
        const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
        // An element with a null instance pointer can't match, even if its stored id belongs to an
        // instance of the object. The first match ends the search.
        if (inst && Object_IsOrDescends(inst->object, object)) return true;
    }
    return false;
}

LAYER_BUILTIN(F_HasInstance) {
    // The answer is 1 for yes and -1 for no; 0 is never written.
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_has_instance() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    if (!l) return Console("layer_has_instance() - could not find specified layer in current room\n");
    int32_t which = Arg_GetInt32(args, argc, 1);
    // One argument serves two meanings, split by size: 100000 and above is an instance id,
    // anything lower is an object index. So 100003 looks up that one instance, while 12 asks for
    // any instance of object 12 or of its children.
    if (which >= 100000) {
        CInstance* inst = CInstance_FindByIdFast(which);
        if (!inst) return Console("layer_has_instance() - could not find specified instance\n");
        // The layer id of an instance counts only while onLayer is set, so both are tested.
        if (inst->onLayer && inst->layerId == l->id) SetReal(result, 1);
        return;
    }
    if (LayerHoldsObject(l, which)) SetReal(result, 1);
}

LAYER_BUILTIN(F_ActivateLayer) {
    SetReal(result, 0);
    if (argc != 1) return ShowErr("instance_activate_layer() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    // Goes from the last element to the first, the reverse of F_DeactivateLayer. A missing layer
    // gives an empty walk without any message.
    for (CLayerElement* e = l ? l->last : nullptr; e;) {
        CLayerElement* previous = e->previous;
        CInstance* inst = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        if (inst) {
            // The walk ends at the first instance that is already active. Elements without an
            // instance do not end it.
            if (!inst->deactivated) break;
            inst->SetDeactivated(false);
            g_PendingActivationList.Add(inst);
        }
        e = previous;
    }
}

LAYER_BUILTIN(F_DeactivateLayer) {
    SetReal(result, 0);
    if (argc != 1) return ShowErr("instance_deactivate_layer() - wrong number of arguments");
    CLayer* l = Layer0(args, argc);
    // Mirrors F_ActivateLayer from the front of the list: it ends at the first instance already
    // deactivated, and the instances it changes go into the same pending list that activation
    // uses.
    for (CLayerElement* e = l ? l->first : nullptr; e;) {
        CLayerElement* next = e->next;
        CInstance* inst = e->kind == kLayerInstance ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
        if (inst) {
            if (inst->deactivated) break;
            inst->SetDeactivated(true);
            g_PendingActivationList.Add(inst);
        }
        e = next;
    }
}

LAYER_BUILTIN(F_AddInstance) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("layer_add_instance() - wrong number of arguments");
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return ShowErr("layer_add_instance() - could not find specified layer in current room");
    int32_t id = Arg_GetInt32(args, argc, 1);
    // Only the current room is handled through live instances. There the instance is looked up,
    // taken off its present layer and then put on the new one, in that order, so that it does not
    // end up on two layers.
    if (room == g_CurrentRoom) {
        CInstance* inst = CInstance_FindByIdFast(id);
        if (!inst) return ShowErr("layer_add_instance() - could not find specified instance");
        RemoveInstance(room, inst);
        AddInstanceToLayer(room, l, inst);
        return;
    }
    // For another room just the id is recorded. An earlier element with this id is removed first,
    // so repeated calls don't pile up duplicates, and the new element leaves its instance pointer
    // unset here.
    RemoveInstanceIdFromLayer(room, id);
    auto* ie = new CLayerInstanceElement;
    ie->instanceId = id;
    // The id comes from the shared layer element counter, and it has to be set before the element
    // is added to the layer.
    ie->id = g_IdCounters.nextLayerElement++;
    AddElementToLayer(room, l, ie, false);
}

}  // namespace

void RegisterLayerBuiltins() {
    struct Entry {
        const char* name;
        TRoutine fn;
        int32_t count;
    };
    // A built-in becomes callable only through a row here. Where a body tests argc the count
    // agrees with it, apart from layer_create, listed with 2 although its body accepts a single
    // argument.
    static const Entry kEntries[] = {
        {"layer_set_target_room", F_SetTargetRoom, 1}, {"layer_get_target_room", F_GetTargetRoom, 0},
        {"layer_reset_target_room", F_ResetTargetRoom, 0}, {"layer_force_draw_depth", F_ForceDrawDepth, 2},
        {"layer_is_draw_depth_forced", F_IsDrawDepthForced, 0}, {"layer_get_forced_depth", F_GetForcedDepth, 0},
        {"layer_get_id", F_GetId, 1}, {"layer_get_id_at_depth", F_GetIdAtDepth, 1}, {"layer_get_all", F_GetAll, 0},
        {"layer_exists", F_Exists, 1}, {"layer_get_name", F_GetName, 1},
        {"layer_get_all_elements", F_GetAllElements, 1}, {"layer_create", F_Create, 2},
        {"layer_destroy", F_Destroy, 1}, {"layer_destroy_instances", F_DestroyInstances, 1},
        {"layer_get_depth", F_GetDepth, 1}, {"layer_depth", F_Depth, 2}, {"layer_set_visible", F_SetVisible, 2},
        {"layer_get_visible", F_GetVisible, 1}, {"layer_x", F_X, 2}, {"layer_y", F_Y, 2},
        {"layer_get_x", F_GetX, 1}, {"layer_get_y", F_GetY, 1}, {"layer_hspeed", F_HSpeed, 2},
        {"layer_vspeed", F_VSpeed, 2}, {"layer_get_hspeed", F_GetHSpeed, 1}, {"layer_get_vspeed", F_GetVSpeed, 1},
        {"layer_script_begin", F_ScriptBegin, 2}, {"layer_script_end", F_ScriptEnd, 2},
        {"layer_shader", F_Shader, 2}, {"layer_get_script_begin", F_GetScriptBegin, 1},
        {"layer_get_script_end", F_GetScriptEnd, 1}, {"layer_get_shader", F_GetShader, 1},
        {"layer_get_element_layer", F_GetElementLayer, 1}, {"layer_get_element_type", F_GetElementType, 1},
        {"layer_element_move", F_ElementMove, 2}, {"layer_instance_get_instance", F_InstanceGetInstance, 1},
        {"layer_has_instance", F_HasInstance, 2}, {"instance_activate_layer", F_ActivateLayer, 1},
        {"instance_deactivate_layer", F_DeactivateLayer, 1}, {"layer_add_instance", F_AddInstance, 2},
    };
    for (const Entry& e : kEntries) Function_Add(e.name, e.fn, e.count, 1);
}

}  // namespace layerfn

// Single entry point for the layer functions: layers first, then background and sprite elements,
// then tiles.
void Function_Layer_Init() {
    layerfn::RegisterLayerBuiltins();
    layerfn::RegisterElementBuiltins();
    layerfn::RegisterTileBuiltins();
}
