// Particle-type, particle-system, emitter and effect built-ins.
#include <cstring>

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Particles/Particle_Builtins.h"
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/graphics/Particles/Particle_Effects.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "runner/room/Room_Main.h"

using namespace grb;

namespace {

// Used for colour arguments. The cast wraps negative numbers and does not clamp them, so -1
// becomes 0xFFFFFFFF.
uint32_t C(RValue* a, int32_t n, int k) { return uint32_t(I(a, n, k)); }

// Returns the index that the other part_type_ functions take as argument 0.
GR_BUILTIN(F_PartTypeCreate) {
    GR_UNUSED;
    SetReal(result, ParticleType_Create());
}
// Like the other functions here that only carry out an action, it sets no result for the script.
GR_BUILTIN(F_PartTypeDestroy) {
    GR_UNUSED;
    ParticleType_Destroy(I(args, argc, 0));
}
// Turns the boolean into 1 or 0, since scripts get their answer as a real.
GR_BUILTIN(F_PartTypeExists) {
    GR_UNUSED;
    SetReal(result, ParticleType_Exists(I(args, argc, 0)) ? 1 : 0);
}
GR_BUILTIN(F_PartTypeClear) {
    GR_UNUSED;
    ParticleType_Clear(I(args, argc, 0));
}
GR_BUILTIN(F_PartTypeShape) {
    GR_UNUSED;
    ParticleType_SetShape(I(args, argc, 0), I(args, argc, 1));
}
// Arguments 2 to 4 are flags and are passed on in script order after the sprite.
GR_BUILTIN(F_PartTypeSprite) {
    GR_UNUSED;
    ParticleType_SetSprite(I(args, argc, 0), I(args, argc, 1), B(args, argc, 2), B(args, argc, 3), B(args, argc, 4));
}
GR_BUILTIN(F_PartTypeSize) {
    GR_UNUSED;
    ParticleType_SetSize(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
GR_BUILTIN(F_PartTypeScale) {
    GR_UNUSED;
    ParticleType_SetScale(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_PartTypeLife) {
    GR_UNUSED;
    ParticleType_SetLife(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
GR_BUILTIN(F_PartTypeStep) {
    GR_UNUSED;
    ParticleType_SetStep(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
GR_BUILTIN(F_PartTypeDeath) {
    GR_UNUSED;
    ParticleType_SetDeath(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2));
}
GR_BUILTIN(F_PartTypeSpeed) {
    GR_UNUSED;
    ParticleType_SetSpeed(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
GR_BUILTIN(F_PartTypeDirection) {
    GR_UNUSED;
    ParticleType_SetDirection(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                              F(args, argc, 4));
}
// Takes the same four numbers as speed and direction, plus a flag as the sixth argument.
GR_BUILTIN(F_PartTypeOrientation) {
    GR_UNUSED;
    ParticleType_SetOrientation(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                F(args, argc, 4), B(args, argc, 5));
}
GR_BUILTIN(F_PartTypeGravity) {
    GR_UNUSED;
    ParticleType_SetGravity(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
// The two colours are whole packed values and go through C, unlike the separate components of the
// RGB and HSV forms.
GR_BUILTIN(F_PartTypeColourMix) {
    GR_UNUSED;
    ParticleType_SetColourMix(I(args, argc, 0), C(args, argc, 1), C(args, argc, 2));
}
// Passes six component numbers in script order; no packed colour is built at this level.
GR_BUILTIN(F_PartTypeColourRGB) {
    GR_UNUSED;
    ParticleType_SetColourRGB(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3),
                              I(args, argc, 4), I(args, argc, 5), I(args, argc, 6));
}
// Has the same argument layout as the RGB form, so only the called setter decides how the six
// numbers are read.
GR_BUILTIN(F_PartTypeColourHSV) {
    GR_UNUSED;
    ParticleType_SetColourHSV(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3),
                              I(args, argc, 4), I(args, argc, 5), I(args, argc, 6));
}
GR_BUILTIN(F_PartTypeColour1) {
    GR_UNUSED;
    ParticleType_SetColour1(I(args, argc, 0), C(args, argc, 1));
}
GR_BUILTIN(F_PartTypeColour2) {
    GR_UNUSED;
    ParticleType_SetColour2(I(args, argc, 0), C(args, argc, 1), C(args, argc, 2));
}
// Also serves the names without a digit, part_type_color and part_type_colour, which therefore
// need all three colours.
GR_BUILTIN(F_PartTypeColour3) {
    GR_UNUSED;
    ParticleType_SetColour3(I(args, argc, 0), C(args, argc, 1), C(args, argc, 2), C(args, argc, 3));
}
GR_BUILTIN(F_PartTypeAlpha1) {
    GR_UNUSED;
    ParticleType_SetAlpha1(I(args, argc, 0), F(args, argc, 1));
}
GR_BUILTIN(F_PartTypeAlpha2) {
    GR_UNUSED;
    ParticleType_SetAlpha2(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
// Also registered as part_type_alpha, so that name takes three alpha values as well.
GR_BUILTIN(F_PartTypeAlpha3) {
    GR_UNUSED;
    ParticleType_SetAlpha3(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
GR_BUILTIN(F_PartTypeBlend) {
    GR_UNUSED;
    ParticleType_SetBlend(I(args, argc, 0), B(args, argc, 1));
}

// Passes -1 where F_PartSystemCreateLayer passes a layer id, and a fixed true where that one
// passes its second argument.
GR_BUILTIN(F_PartSystemCreate) {
    GR_UNUSED;
    SetReal(result, ParticleSystem_Create(-1, true));
}
// A layer argument of the layer functions' target room: a string names it, anything else is its id.
CLayer* LayerArg(RValue* args, int32_t argc, int32_t index) {
    // Lookups use the layer target room, so the same name or id can lead to a different layer once
    // that target changes.
    CRoom* room = Room_LayerTarget();
    // The index is compared with argc before the argument is read. Only a string is looked up by
    // name; a string such as "12" is therefore a name and not id 12.
    if (index < argc && args[index].Kind() == VALUE_STRING)
        return CLayerManager::GetLayerByName(room, RValue_GetText(&args[index]));
    return CLayerManager::GetLayerById(room, I(args, argc, index));
}
GR_BUILTIN(F_PartSystemCreateLayer) {
    GR_UNUSED;
    CLayer* layer = LayerArg(args, argc, 0);
    // An unknown layer gives -1 and no system is created. A second argument that was not passed
    // counts as false.
    SetReal(result, layer ? ParticleSystem_Create(layer->id, argc >= 2 && Arg_GetBool(args, argc, 1)) : -1);
}
// Hands back the system's layer value as the particle system reports it, without looking the layer
// up in a room.
GR_BUILTIN(F_PartSystemGetLayer) {
    GR_UNUSED;
    SetReal(result, ParticleSystem_GetLayer(I(args, argc, 0)));
}
GR_BUILTIN(F_PartSystemLayer) {
    GR_UNUSED;
    // The system is argument 0 and the layer argument 1. If the layer is not found, the system
    // stays where it is.
    if (CLayer* layer = LayerArg(args, argc, 1)) ParticleSystem_SetLayer(I(args, argc, 0), layer->id);
    // The answer is -1 whether or not the layer was found, so a script cannot tell the two cases
    // apart by it.
    SetReal(result, -1);
}
GR_BUILTIN(F_PartSystemDestroy) {
    GR_UNUSED;
    ParticleSystem_Destroy(I(args, argc, 0));
}
GR_BUILTIN(F_PartSystemExists) {
    GR_UNUSED;
    SetReal(result, ParticleSystem_Exists(I(args, argc, 0)) ? 1 : 0);
}
GR_BUILTIN(F_PartSystemClear) {
    GR_UNUSED;
    ParticleSystem_Clear(I(args, argc, 0));
}
// Argument 1 is a flag and not a sort key; the depth has its own function below.
GR_BUILTIN(F_PartSystemDrawOrder) {
    GR_UNUSED;
    ParticleSystem_SetDrawOrder(I(args, argc, 0), B(args, argc, 1));
}
GR_BUILTIN(F_PartSystemDepth) {
    GR_UNUSED;
    ParticleSystem_SetDepth(I(args, argc, 0), F(args, argc, 1));
}
GR_BUILTIN(F_PartSystemPosition) {
    GR_UNUSED;
    ParticleSystem_SetPosition(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
// Switches the automatic update of one system; F_PartSystemUpdate is the call a script makes to
// update it by hand.
GR_BUILTIN(F_PartSystemAutoUpdate) {
    GR_UNUSED;
    ParticleSystem_SetAutoUpdate(I(args, argc, 0), B(args, argc, 1));
}
// The same kind of switch for drawing, with F_PartSystemDrawIt as the call by hand.
GR_BUILTIN(F_PartSystemAutoDraw) {
    GR_UNUSED;
    ParticleSystem_SetAutoDraw(I(args, argc, 0), B(args, argc, 1));
}
GR_BUILTIN(F_PartSystemUpdate) {
    GR_UNUSED;
    ParticleSystem_Update(I(args, argc, 0));
}
GR_BUILTIN(F_PartSystemDrawIt) {
    GR_UNUSED;
    ParticleSystem_Draw(I(args, argc, 0));
}
GR_BUILTIN(F_PartParticlesCreate) {
    GR_UNUSED;
    ParticleSystem_CreateParticles(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3),
                                   I(args, argc, 4));
}
// The colour goes in as argument 4, which moves the last argument of the plain form from 4 to 5.
// Keep this in mind when changing both.
GR_BUILTIN(F_PartParticlesCreateColour) {
    GR_UNUSED;
    ParticleSystem_CreateParticlesColour(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3),
                                         C(args, argc, 4), I(args, argc, 5));
}
// Acts on the particles of a system through its own call, separate from F_PartSystemClear.
GR_BUILTIN(F_PartParticlesClear) {
    GR_UNUSED;
    ParticleSystem_ClearParticles(I(args, argc, 0));
}
GR_BUILTIN(F_PartParticlesCount) {
    GR_UNUSED;
    SetReal(result, ParticleSystem_ParticleCount(I(args, argc, 0)));
}

// Argument 0 is the owning system. The returned emitter index is used together with that system in
// the calls below, always as the second argument.
GR_BUILTIN(F_PartEmitterCreate) {
    GR_UNUSED;
    SetReal(result, ParticleEmitter_Create(I(args, argc, 0)));
}
GR_BUILTIN(F_PartEmitterDestroy) {
    GR_UNUSED;
    ParticleEmitter_Destroy(I(args, argc, 0), I(args, argc, 1));
}
// Needs only the system, since it is not aimed at a single emitter.
GR_BUILTIN(F_PartEmitterDestroyAll) {
    GR_UNUSED;
    ParticleEmitter_DestroyAll(I(args, argc, 0));
}
GR_BUILTIN(F_PartEmitterExists) {
    GR_UNUSED;
    SetReal(result, ParticleEmitter_Exists(I(args, argc, 0), I(args, argc, 1)) ? 1 : 0);
}
GR_BUILTIN(F_PartEmitterClear) {
    GR_UNUSED;
    ParticleEmitter_Clear(I(args, argc, 0), I(args, argc, 1));
}
// Arguments 2 to 5 are passed as floats and 6 and 7 as integers, after the system and emitter
// indexes.
GR_BUILTIN(F_PartEmitterRegion) {
    GR_UNUSED;
    ParticleEmitter_SetRegion(I(args, argc, 0), I(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                              F(args, argc, 4), F(args, argc, 5), I(args, argc, 6), I(args, argc, 7));
}
// Takes the same four arguments in the same order as F_PartEmitterStream; the two differ only in
// the emitter function they call.
GR_BUILTIN(F_PartEmitterBurst) {
    GR_UNUSED;
    ParticleEmitter_Burst(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
GR_BUILTIN(F_PartEmitterStream) {
    GR_UNUSED;
    ParticleEmitter_Stream(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}

// The leading true selects the below form. F_EffectCreateAbove passes false and is otherwise the
// same, so a change to the arguments belongs in both.
GR_BUILTIN(F_EffectCreateBelow) {
    GR_UNUSED;
    Effect_Create(true, I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), C(args, argc, 4));
}
GR_BUILTIN(F_EffectCreateAbove) {
    GR_UNUSED;
    Effect_Create(false, I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), C(args, argc, 4));
}
// Takes no index, so it is not limited to one effect.
GR_BUILTIN(F_EffectClear) {
    GR_UNUSED;
    Effect_Clear();
}

// One registration row: the script name, its function and the argument count given to
// Function_Add.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t count;
};

// In registration order; the colour twins share their functions.
const Entry kBuiltins[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutoDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawIt, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};

}  // namespace

// Only a room system with layers has these; they stand after part_system_drawit.
constexpr Entry kLayerBuiltins[] = {
    {"part_system_create_layer", F_PartSystemCreateLayer, 2},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
};

// Reads g_Header.version2 while it registers, so the game header must be filled in before this is
// called.
void Function_Particle_Init() {
    // Registers row by row, so the order of kBuiltins is the order in which Function_Add sees the
    // names.
    for (const Entry& e : kBuiltins) {
        Function_Add(e.name, e.fn, e.count, 1);
        // With version 2 the layer functions are slipped in right after part_system_drawit and
        // before part_particles_create. The match is on the text of the name, so renaming or
        // removing that row would leave the layer functions unregistered without any message.
        if (g_Header.version2 && std::strcmp(e.name, "part_system_drawit") == 0)
            for (const Entry& l : kLayerBuiltins) Function_Add(l.name, l.fn, l.count, 1);
    }
}
