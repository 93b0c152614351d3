// Legacy sound resource built-ins: existence, names, kind and preload, discarding, restoring, adding, replacing, deleting.
#include "runner/sound/Builtins/Sound_Builtins.h"

#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Sound_Main.h"

namespace {

// Lets scripts inspect and change the legacy sound table. Handlers convert their arguments,
// consult NewAudio() and then call a Sound_ operation. With newAudio set, the existence and name
// queries go to the audio system instead, the calls that alter sounds do nothing, and the kind and
// preload queries still read the legacy table.
#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

int I(RValue* a, int32_t n, int k) { return Arg_GetInt32(a, n, k); }
bool B(RValue* a, int32_t n, int k) { return Arg_GetBool(a, n, k); }
// Copies the text into a string of its own and turns a null pointer into an empty one, since
// building a std::string from null is undefined.
std::string S(RValue* a, int32_t n, int k) {
    const char* s = Arg_GetString(a, n, k);
    return s ? s : "";
}

void SetReal(RValue& r, double v) {
    RValue_Clear(&r);
    r = RValue_Real(v);
}

// While the new audio system is in use most of this family does nothing.
bool NewAudio() { return Audio_State().newAudio; }

BUILTIN(F_SoundExists) {
    int i = I(args, argc, 0);
    SetReal(result, (NewAudio() ? Audio_Exists(i) : Sound_Exists(i)) ? 1.0 : 0.0);
}

BUILTIN(F_SoundGetName) {
    int i = I(args, argc, 0);
    std::string name = NewAudio() ? Audio_GetName(i) : Sound_GetName(i);
    RValue::SetString(&result, name.c_str());
}

BUILTIN(F_SoundGetKind) {
    CSound* s = Sound_Get(I(args, argc, 0));
    // -1 marks a sound that was not found, keeping it apart from a kind of 0.
    SetReal(result, s ? s->kind : -1);
}

BUILTIN(F_SoundGetPreload) {
    CSound* s = Sound_Get(I(args, argc, 0));
    SetReal(result, s && s->preload ? 1.0 : 0.0);
}

BUILTIN(F_SoundDiscard) {
    (void)result;
    if (!NewAudio()) Sound_Discard(I(args, argc, 0));
}

BUILTIN(F_SoundRestore) {
    (void)result;
    if (!NewAudio()) Sound_Restore(I(args, argc, 0));
}

BUILTIN(F_SoundAdd) {
    if (NewAudio()) return;
    std::string file = S(args, argc, 0);
    SetReal(result, Sound_Add(file, I(args, argc, 1), B(args, argc, 2)));
}

BUILTIN(F_SoundReplace) {
    if (NewAudio()) return;
    int i = I(args, argc, 0);
    std::string file = S(args, argc, 1);
    int kind = I(args, argc, 2);
    bool preload = B(args, argc, 3);
    // The existence test runs first, so Sound_Replace is not called for an unknown index and the
    // script gets 0.
    SetReal(result, Sound_Exists(i) && Sound_Replace(i, file, kind, preload) ? 1.0 : 0.0);
}

BUILTIN(F_SoundDelete) {
    if (NewAudio()) return;
    int i = I(args, argc, 0);
    if (!Sound_Exists(i)) {
        // An unknown index is reported if the hook is set, and the answer is 0 either way.
        if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Trying to delete non-existing sound.", 0);
        SetReal(result, 0);
        return;
    }
    SetReal(result, Sound_Delete(i) ? 1.0 : 0.0);
}

struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Two pairs of names share a handler, so audio_delete too does nothing while newAudio is set.
const Entry kTable[] = {
    {"sound_exists", F_SoundExists, 1},
    {"sound_get_name", F_SoundGetName, 1},
    {"sound_name", F_SoundGetName, 1},
    {"sound_get_kind", F_SoundGetKind, 1},
    {"sound_get_preload", F_SoundGetPreload, 1},
    {"sound_discard", F_SoundDiscard, 1},
    {"sound_restore", F_SoundRestore, 1},
    {"sound_add", F_SoundAdd, 3},
    {"sound_replace", F_SoundReplace, 4},
    {"sound_delete", F_SoundDelete, 1},
    {"audio_delete", F_SoundDelete, 1},
};

}  // namespace

void Sound_RegisterResourceBuiltins() {
    // All rows get the same last argument, so Entry has no flag field here.
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
