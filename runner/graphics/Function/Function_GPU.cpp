// GPU state built-ins: setters, getters and the state stack over the render-state cache.
#include <cstring>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics_api/RenderStateManager.h"

using namespace grb;

namespace {

// Lets scripts set, read, push and pop GPU render and sampler states held in g_States.
// Function_GPU_Init registers the routines in kTable. A setter puts -1 in the result, checks its
// argument count, converts the values to 32-bit words and writes them through SetRs or
// SetSamplerState; a getter does the reverse, and most begin with a preset result that stays if
// the call is refused. Sampler routines are templates over small descriptor objects holding their
// messages and the function that does the work. These enums are the state indices passed to
// g_States, so their values must match its numbering.
enum {
    kZEnable = 1, kZWrite = 4, kAlphaTest = 5, kSrcBlend = 6, kDestBlend = 7, kCull = 8, kZFunc = 9,
    kAlphaRef = 10, kAlphaFunc = 11, kBlendEnable = 12, kFogEnable = 13, kFogColour = 15, kFogStart = 17,
    kFogEnd = 18, kColourWrite = 24, kSepAlpha = 33, kSrcBlendAlpha = 34, kDestBlendAlpha = 35,
};
// Sampler states are numbered apart from render states and the values overlap: 1 is kMinFilter
// here but kZEnable above. Being plain enums, both convert to int, so the compiler won't catch one
// passed to the wrong call.
enum { kMagFilter = 0, kMinFilter = 1, kAddressU = 2, kAddressV = 3, kMipFilter = 4, kMinMip = 5, kMaxMip = 6,
       kMipBias = 7, kMaxAniso = 8, kMipEnable = 9 };

// Goes to the debug console, not to the error trace that Report uses, and is dropped when there is
// no console. Both the plain and the _ext aniso setters end up here.
void AnisoRangeMessage() {
    if (g_DebugConsole) g_DebugConsole->Output("%s", "gpu_set_tex_max_aniso() - value must be between 1 and 16");
}

// Does nothing when the service pointer is unset. It returns void, which lets the built-ins write
// "return Report(...)" to report and leave in one statement.
void Report(const char* text) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}
// The two-piece messages of the true-or-false setters.
void ReportFlag(const char* name) {
    std::string text = std::string(name) + "() - wrong number of parameters (takes a single true\false parameter)";
    Report(text.c_str());
}

// The state cache holds only 32-bit words, so a float travels as its bit pattern, not as a rounded
// integer: 1.0f becomes 0x3F800000. memcpy does this without breaking the aliasing rules. Float is
// the exact inverse, and a state written with one must be read with the other.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float Float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
uint32_t Rs(int i) { return g_States.GetRenderState(i); }
void SetRs(int i, uint32_t v) { g_States.SetRenderState(i, v); }
void SetAllSamplers(int state, uint32_t v) {
    for (int s = 0; s < kSamplerCount; ++s) g_States.SetSamplerState(s, state, v);
}
// The unsigned cast covers both ends in one comparison: -1 becomes 0xFFFFFFFF, which is far above
// kSamplerCount, so negative stages fail too.
bool ValidStage(int32_t stage) { return uint32_t(stage) < uint32_t(kSamplerCount); }

// The values of the arguments, or of one array argument; false when neither gives `want` values
// (`atLeast` accepts longer arrays). `arrayError` tells a bad array from a wrong count.
bool ReadValues(RValue* args, int32_t argc, int want, bool atLeast, uint32_t* out, float* outF, bool* arrayError) {
    *arrayError = false;
    // Start with the arguments themselves as the source; a single argument redirects both the
    // pointer and the length to the array's contents.
    const RValue* v = args;
    int n = argc;
    if (argc == 1) {
        const RValue& a = args[0];
        // A lone argument is always taken as the array form, so a single number counts as a bad
        // array, not as a wrong count. Only the first row is ever read, so at least one must
        // exist.
        if (a.Kind() != VALUE_ARRAY || !a.arr || a.arr->rowCount < 1) return *arrayError = true, false;
        v = a.arr->rows[0].items;
        n = a.arr->rows[0].length;
        if (atLeast ? n < want : n != want) return *arrayError = true, false;
        // Cuts a longer array down to the wanted length, because out has room for just that many.
        // With want 2 and atLeast set, an array of three values yields its first two.
        n = want;
    } else if (argc != want) {
        // arrayError is still false here, which makes the caller choose its message about the
        // parameter count.
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // Each value is read as an integer and, when outF is given, also as a float, so a caller
        // can pick the right form per position. Negative integers wrap to large unsigned words.
        out[i] = uint32_t(Arg_GetInt32(v, n, i));
        if (outF) outF[i] = Arg_GetFloat(v, n, i);
    }
    return true;
}

GR_BUILTIN(F_SetBlendEnable) {
    GR_UNUSED;
    // Set before the count check, so the setter yields -1 whether or not the state is written; the
    // result doesn't report success.
    SetReal(result, -1);
    if (argc != 1) return ReportFlag("gpu_set_blendenable");
    // The integer is stored as it is, as in F_SetZTestEnable, whereas z-write and alpha test are
    // first reduced to 0 or 1. The matching getter compares with 0, so a stored 5 still reads back
    // as 1.
    SetRs(kBlendEnable, uint32_t(I(args, argc, 0)));
}
GR_BUILTIN(F_SetZTestEnable) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return ReportFlag("gpu_set_ztestenable");
    SetRs(kZEnable, uint32_t(I(args, argc, 0)));
}
GR_BUILTIN(F_SetZWriteEnable) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return ReportFlag("gpu_set_zwriteenable");
    SetRs(kZWrite, B(args, argc, 0) ? 1 : 0);
}
GR_BUILTIN(F_SetAlphaTestEnable) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return ReportFlag("gpu_set_alphatestenable");
    SetRs(kAlphaTest, B(args, argc, 0) ? 1 : 0);
}

// Setters of one whole render state from a single argument.
template <int kState>
void SetOne(RValue& result, int32_t argc, RValue* args, const char* message) {
    // kState is a template argument, so each one-line built-in below differs only in its state
    // index and message, and no value is range-checked here.
    SetReal(result, -1);
    if (argc != 1) return Report(message);
    SetRs(kState, uint32_t(I(args, argc, 0)));
}
GR_BUILTIN(F_SetZFunc) { GR_UNUSED; SetOne<kZFunc>(result, argc, args, "gpu_set_zfunc() - should be passed a single parameter"); }
GR_BUILTIN(F_SetCullMode) { GR_UNUSED; SetOne<kCull>(result, argc, args, "gpu_set_cullmode() - should be passed a single parameter"); }
GR_BUILTIN(F_SetAlphaTestRef) { GR_UNUSED; SetOne<kAlphaRef>(result, argc, args, "gpu_set_alphatestref() - should be passed a single parameter"); }
GR_BUILTIN(F_SetAlphaTestFunc) { GR_UNUSED; SetOne<kAlphaFunc>(result, argc, args, "gpu_set_alphatestfunc() - should be passed a single parameter"); }

GR_BUILTIN(F_SetFog) {
    GR_UNUSED;
    SetReal(result, -1);
    // The same four values in two forms: v supplies the enable flag and colour, f the start and
    // end distances, which may have fractions.
    uint32_t v[4];
    float f[4];
    bool badArray = false;
    if (!ReadValues(args, argc, 4, false, v, f, &badArray))
        return Report(badArray ? "gpu_set_fog() - invalid array (must be 4 values)"
                               : "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
    SetRs(kFogEnable, v[0]);
    // Turning fog off writes just the enable state; the colour and distances keep their earlier
    // values.
    if (v[0] == 0) return;
    uint32_t c = v[1];
    // Swaps the lowest and third bytes, keeps the second, and forces the top byte to 0xFF. For
    // example 0x00332211 becomes 0xFF112233.
    SetRs(kFogColour, 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    SetRs(kFogStart, Bits(f[2]));
    SetRs(kFogEnd, Bits(f[3]));
}

// Writes all five blend states every time, so nothing is left over from an earlier call. The forms
// without separate alpha repeat the colour factors for alpha and pass 0 for sep, which also clears
// a flag left by F_SetBlendModeExtSepAlpha.
void SetBlend(uint32_t src, uint32_t dest, uint32_t srcA, uint32_t destA, uint32_t sep) {
    SetRs(kSrcBlend, src);
    SetRs(kDestBlend, dest);
    SetRs(kSrcBlendAlpha, srcA);
    SetRs(kDestBlendAlpha, destA);
    SetRs(kSepAlpha, sep);
}

GR_BUILTIN(F_SetBlendMode) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return Report("gpu_set_blendmode() - should be passed a single parameter");
    // Each mode is a fixed pair of source and destination factors. F_GetBlendMode maps the same
    // pairs back to mode numbers, so a change here needs the same change there.
    switch (I(args, argc, 0)) {
    case 1: SetBlend(5, 2, 5, 2, 0); break;
    case 2: SetBlend(5, 4, 5, 4, 0); break;
    case 3: SetBlend(1, 4, 1, 4, 0); break;
    // Mode 0 and any number not listed share this pair, so setting mode 7 reads back as 0.
    default: SetBlend(5, 6, 5, 6, 0); break;
    }
}
GR_BUILTIN(F_SetBlendModeExt) {
    GR_UNUSED;
    SetReal(result, -1);
    uint32_t v[2];
    bool badArray = false;
    // The only caller that passes atLeast, so an array with more than two values is accepted and
    // the rest ignored; two separate arguments work as well.
    if (!ReadValues(args, argc, 2, true, v, nullptr, &badArray))
        return Report(badArray ? "gpu_set_blendmode_ext() - invalid array (must be 2 values)"
                               : "gpu_set_blendmode_ext() - should be passed two parameters");
    SetBlend(v[0], v[1], v[0], v[1], 0);
}
GR_BUILTIN(F_SetBlendModeExtSepAlpha) {
    GR_UNUSED;
    SetReal(result, -1);
    uint32_t v[4];
    bool badArray = false;
    if (!ReadValues(args, argc, 4, false, v, nullptr, &badArray))
        return Report(badArray ? "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"
                               : "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters");
    // The alpha factors come from the last two values, and the final 1 sets the separate-alpha
    // state that the other blend setters clear.
    SetBlend(v[0], v[1], v[2], v[3], 1);
}
GR_BUILTIN(F_SetColourWriteEnable) {
    GR_UNUSED;
    SetReal(result, -1);
    uint32_t v[4];
    bool badArray = false;
    if (!ReadValues(args, argc, 4, false, v, nullptr, &badArray))
        return Report(badArray ? "gpu_set_colourwriteenable() - invalid array (must be 4 values)"
                               : "gpu_set_colourwriteenable() - should be passed four parameters");
    // Packs the four flags into one mask with the first value in bit 0. Values 1, 1, 1, 0 give 7,
    // and any nonzero value counts as set. F_GetColourWriteEnable unpacks the bits in the same
    // order.
    SetRs(kColourWrite, (v[0] != 0) | (v[1] != 0) << 1 | (v[2] != 0) << 2 | (v[3] != 0) << 3);
}

// Sampler setters: the plain form sets all samplers, the _ext form one stage (8 or more ignored).
struct SamplerSetter {
    // Used when the plain form gets anything but one argument; extMessage serves the _ext form,
    // which needs exactly two.
    const char* plainMessage;
    const char* extMessage;
    // k is the index of the value in args: 0 in the plain form, 1 in the _ext form, where the
    // stage comes first.
    void (*apply)(int stage, RValue* args, int32_t argc, int k);  // stage -1: all samplers
};

// One flag drives both the magnify and minify filters, so the two stay equal when set through
// here, and ReadFilter needs to look at only one of them.
void ApplyFilter(int stage, RValue* a, int32_t n, int k) {
    uint32_t v = B(a, n, k) ? 1 : 0;
    for (int s = 0; s < kSamplerCount; ++s)
        if (stage < 0 || s == stage) g_States.SetSamplerState(s, kMagFilter, v), g_States.SetSamplerState(s, kMinFilter, v);
}
// The flag is inverted on the way in: repeat on is stored as 0 and off as 1, on both address axes.
// ReadRepeat undoes this by testing for 0.
void ApplyRepeat(int stage, RValue* a, int32_t n, int k) {
    uint32_t v = B(a, n, k) ? 0 : 1;
    for (int s = 0; s < kSamplerCount; ++s)
        if (stage < 0 || s == stage) g_States.SetSamplerState(s, kAddressU, v), g_States.SetSamplerState(s, kAddressV, v);
}
// Writes one sampler state from one value. kIsFloat must match the kIsFloat of the ReadOne used
// for the same state, or the getter would take a float's bit pattern for an integer, or the
// reverse.
template <int kState, bool kIsFloat>
void ApplyOne(int stage, RValue* a, int32_t n, int k) {
    // A bias of 0.5 is stored as 0x3F000000, while an integer state keeps its plain value.
    uint32_t v = kIsFloat ? Bits(F(a, n, k)) : uint32_t(I(a, n, k));
    if (stage < 0) SetAllSamplers(kState, v);
    else g_States.SetSamplerState(stage, kState, v);
}
// Values outside 1 to 16 are refused, not clamped: the message is shown and the samplers keep
// their old setting.
void ApplyAniso(int stage, RValue* a, int32_t n, int k) {
    int32_t v = I(a, n, k);
    if (v < 1 || v > 16) {
        AnisoRangeMessage();
        return;
    }
    if (stage < 0) SetAllSamplers(kMaxAniso, uint32_t(v));
    else g_States.SetSamplerState(stage, kMaxAniso, uint32_t(v));
}

// These descriptors are passed to F_SamplerSet and F_SamplerSetExt as template reference
// arguments, so they must be objects with static storage, not locals.
const SamplerSetter kFilterSet = {"gpu_set_texfilter() - should be passed a single parameter",
                                  "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)",
                                  ApplyFilter};
const SamplerSetter kRepeatSet = {"gpu_set_texrepeat() - should be passed a single parameter",
                                  "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)",
                                  ApplyRepeat};
const SamplerSetter kMipFilterSet = {"gpu_set_texmipfilter() - should be passed a single parameter",
                                     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
                                     ApplyOne<kMipFilter, false>};
// Mip bias and the two mip limits are the float states, so they use ApplyOne with true; the getter
// descriptors further down make the same choice.
const SamplerSetter kMipBiasSet = {"gpu_set_texmipbias() - should be passed a single parameter",
                                   "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
                                   ApplyOne<kMipBias, true>};
const SamplerSetter kMinMipSet = {"gpu_set_texminmip() - should be passed a single parameter",
                                  "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
                                  ApplyOne<kMinMip, true>};
const SamplerSetter kMaxMipSet = {"gpu_set_texmaxmip() - should be passed a single parameter",
                                  "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
                                  ApplyOne<kMaxMip, true>};
const SamplerSetter kAnisoSet = {"gpu_set_texmaxaniso() - should be passed a single parameter",
                                 "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)",
                                 ApplyAniso};
const SamplerSetter kMipEnableSet = {"gpu_set_texmipenable() - should be passed a single parameter",
                                     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
                                     ApplyOne<kMipEnable, false>};

// A table entry holds only a plain function pointer, with no place for a descriptor. Making the
// descriptor a template argument gives each setting its own function instead.
template <const SamplerSetter& S>
GR_BUILTIN(F_SamplerSet) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return Report(S.plainMessage);
    // Stage -1 is the agreed signal for every sampler, and 0 is where the value sits in args.
    S.apply(-1, args, argc, 0);
}
template <const SamplerSetter& S>
GR_BUILTIN(F_SamplerSetExt) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 2) return Report(S.extMessage);
    int32_t stage = I(args, argc, 0);
    // Comparing addresses picks out the aniso instance. An out-of-range value is thus reported
    // even when the stage is invalid too; ApplyAniso then repeats the test, which it needs for the
    // plain form.
    if (&S == &kAnisoSet) {  // the value is checked before the stage
        int32_t v = I(args, argc, 1);
        if (v < 1 || v > 16) return AnisoRangeMessage();
    }
    // Bad stages are dropped without a message. The test must come before apply, because a
    // negative stage means all samplers there, and a script passing -1 would otherwise change
    // every one.
    if (!ValidStage(stage)) return;
    S.apply(stage, args, argc, 1);
}

// Getters of render states: a message when given arguments.
GR_BUILTIN(F_GetBlendEnable) {
    GR_UNUSED;
    // Gives the script a defined 0 if the call is refused for having arguments; the real value
    // overwrites it below.
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_blendenable() - shouldn't take any arguments");
    // Any nonzero state is reported as 1, so the script sees a flag whatever integer was stored.
    SetReal(result, Rs(kBlendEnable) != 0);
}
GR_BUILTIN(F_GetZTestEnable) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_ztestenable() - shouldn't take any arguments");
    SetReal(result, Rs(kZEnable) != 0);
}
GR_BUILTIN(F_GetZWriteEnable) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_zwriteenable() - shouldn't take any arguments");
    SetReal(result, Rs(kZWrite) != 0);
}
GR_BUILTIN(F_GetAlphaTestEnable) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_alphatestenable() - shouldn't take any arguments");
    SetReal(result, Rs(kAlphaTest) != 0);
}
// Counterpart of SetOne: returns the stored word unchanged. A double holds every 32-bit unsigned
// value exactly, so nothing is lost in the conversion.
template <int kState>
void GetOne(RValue& result, int32_t argc, const char* message) {
    SetReal(result, 0);
    if (argc != 0) return Report(message);
    SetReal(result, double(Rs(kState)));
}
GR_BUILTIN(F_GetZFunc) { GR_UNUSED; GetOne<kZFunc>(result, argc, "gpu_get_zfunc() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetCullMode) { GR_UNUSED; GetOne<kCull>(result, argc, "gpu_get_cullmode() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetBlendSrc) { GR_UNUSED; GetOne<kSrcBlend>(result, argc, "gpu_get_blendmode_src() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetBlendDest) { GR_UNUSED; GetOne<kDestBlend>(result, argc, "gpu_get_blendmode_dest() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetBlendSrcAlpha) { GR_UNUSED; GetOne<kSrcBlendAlpha>(result, argc, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetBlendDestAlpha) { GR_UNUSED; GetOne<kDestBlendAlpha>(result, argc, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetAlphaTestRef) { GR_UNUSED; GetOne<kAlphaRef>(result, argc, "gpu_get_alphatestref() - shouldn't take any arguments"); }
GR_BUILTIN(F_GetAlphaTestFunc) { GR_UNUSED; GetOne<kAlphaFunc>(result, argc, "gpu_get_alphatestfunc() - shouldn't take any arguments"); }

GR_BUILTIN(F_GetFog) {
    GR_UNUSED;
    // The enable state becomes 0 or 1 and the colour is the stored word as a number, while start
    // and end are turned back from their bit patterns with Float.
    const double v[4] = {Rs(kFogEnable) != 0 ? 1.0 : 0.0, double(Rs(kFogColour)), Float(Rs(kFogStart)),
                         Float(Rs(kFogEnd))};
    CreateArrayOfReals(result, 4, v);
}
GR_BUILTIN(F_GetBlendMode) {
    GR_UNUSED;
    // Doubles as the answer for a combination that matches no simple mode.
    SetReal(result, -1);
    if (argc != 0) return Report("gpu_get_blendmode() - shouldn't take any arguments");
    uint32_t s = Rs(kSrcBlend), d = Rs(kDestBlend);
    // A simple mode has equal colour and alpha factors, so if they differ the result stays -1.
    // After setting separate factors 5, 6, 1, 4 this returns -1, although 5, 6 alone would be mode
    // 0.
    if (s != Rs(kSrcBlendAlpha) || d != Rs(kDestBlendAlpha)) return;
    if (s == 5 && d == 6) SetReal(result, 0);
    else if (s == 5 && d == 2) SetReal(result, 1);
    else if (s == 5 && d == 4) SetReal(result, 2);
    else if (s == 1 && d == 4) SetReal(result, 3);
}
GR_BUILTIN(F_GetBlendModeExt) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 0) return Report("gpu_get_blendmode_ext() - shouldn't take any arguments");
    // Gives the colour factors only; the alpha factors are available through
    // F_GetBlendModeExtSepAlpha or their own getters.
    const double v[2] = {double(Rs(kSrcBlend)), double(Rs(kDestBlend))};
    CreateArrayOfReals(result, 2, v);
}
GR_BUILTIN(F_GetBlendModeExtSepAlpha) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments");
    const double v[4] = {double(Rs(kSrcBlend)), double(Rs(kDestBlend)), double(Rs(kSrcBlendAlpha)),
                         double(Rs(kDestBlendAlpha))};
    CreateArrayOfReals(result, 4, v);
}
GR_BUILTIN(F_GetColourWriteEnable) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 0) return Report("gpu_get_colorwriteenable_r() - shouldn't take any arguments");
    uint32_t m = Rs(kColourWrite);
    // Shifts bind tighter than the & operator, so each entry isolates one bit. A mask of 7 gives
    // 1, 1, 1, 0, in the order the setter takes them.
    const double v[4] = {double(m & 1), double(m >> 1 & 1), double(m >> 2 & 1), double(m >> 3 & 1)};
    CreateArrayOfReals(result, 4, v);
}

// Sampler getters: the plain form reads sampler 0, the _ext form its stage argument.
struct SamplerGetter {
    const char* plainMessage;
    const char* extMessage;
    // The result when the argument count is wrong or the stage is invalid: 0 for filter and
    // repeat, -1 for the others.
    double preset;
    double (*read)(int stage);
};
uint32_t Ss(int stage, int state) { return g_States.GetSamplerState(stage, state); }
// Reads only the magnify filter, which stands for both because ApplyFilter writes them together.
double ReadFilter(int s) { return Ss(s, kMagFilter) == 1 ? 1 : 0; }
double ReadRepeat(int s) { return Ss(s, kAddressU) == 0 ? 1 : 0; }
// The inverse of ApplyOne: float states are decoded from their bits, others are returned as
// unsigned numbers.
template <int kState, bool kIsFloat>
double ReadOne(int s) {
    return kIsFloat ? double(Float(Ss(s, kState))) : double(Ss(s, kState));
}

const SamplerGetter kFilterGet = {"gpu_get_texfilter() - shouldn't take any arguments",
                                  "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", 0,
                                  ReadFilter};
const SamplerGetter kRepeatGet = {"gpu_get_texrepeat() - shouldn't take any arguments",
                                  "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", 0,
                                  ReadRepeat};
const SamplerGetter kMipFilterGet = {"gpu_get_texmipfilter() - shouldn't take any arguments",
                                     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index",
                                     -1, ReadOne<kMipFilter, false>};
const SamplerGetter kMipBiasGet = {"gpu_get_texmipbias() - shouldn't take any parameters",
                                   "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index",
                                   -1, ReadOne<kMipBias, true>};
const SamplerGetter kMinMipGet = {"gpu_get_texminmip() - shouldn't take any parameters",
                                  "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", -1,
                                  ReadOne<kMinMip, true>};
const SamplerGetter kMaxMipGet = {"gpu_get_texmaxmip() - shouldn't take any parameters",
                                  "gpu_get_texmaxmip_ext() - should take stage index", -1, ReadOne<kMaxMip, true>};
const SamplerGetter kAnisoGet = {"gpu_get_texmaxaniso() - shouldn't take any parameters",
                                 "gpu_get_texmaxaniso_ext() - should take stage index", -1, ReadOne<kMaxAniso, false>};
const SamplerGetter kMipEnableGet = {"gpu_get_texmipenable() - shouldn't take any parameters",
                                     "gpu_get_texmipenable_ext() - should take stage index", -1,
                                     ReadOne<kMipEnable, false>};

// One instance per descriptor, for the same reason as F_SamplerSet.
template <const SamplerGetter& G>
GR_BUILTIN(F_SamplerGet) {
    GR_UNUSED;
    SetReal(result, G.preset);
    if (argc != 0) return Report(G.plainMessage);
    // The plain setter gives all samplers the same value, so sampler 0 can speak for them; if an
    // _ext call has changed another stage since, only the _ext getter shows it.
    SetReal(result, G.read(0));
}
template <const SamplerGetter& G>
GR_BUILTIN(F_SamplerGetExt) {
    GR_UNUSED;
    SetReal(result, G.preset);
    if (argc != 1) return Report(G.extMessage);
    int32_t stage = I(args, argc, 0);
    // An invalid stage gives no message; the script just receives the preset.
    if (ValidStage(stage)) SetReal(result, G.read(stage));
}

// Neither call checks its arguments or writes a result; the stack itself is kept by g_States.
GR_BUILTIN(F_PushState) { GR_UNUSED; g_States.PushStates(); }
GR_BUILTIN(F_PopState) { GR_UNUSED; g_States.PopStates(); }

struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// An argc of -1 marks the built-ins that go through ReadValues and so take either one array or
// separate values. Several routines are listed under two spellings, such as color and colour or
// texfilter and tex_filter; a change to one row usually belongs in its twin as well.
const Entry kTable[] = {
    {"gpu_set_blendenable", F_SetBlendEnable, 1},
    {"gpu_set_ztestenable", F_SetZTestEnable, 1},
    {"gpu_set_zfunc", F_SetZFunc, 1},
    {"gpu_set_zwriteenable", F_SetZWriteEnable, 1},
    {"gpu_set_fog", F_SetFog, -1},
    {"gpu_set_cullmode", F_SetCullMode, 1},
    {"gpu_set_blendmode", F_SetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_SetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1},
    {"gpu_set_colorwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", F_SetAlphaTestEnable, 1},
    {"gpu_set_alphatestref", F_SetAlphaTestRef, 1},
    {"gpu_set_alphatestfunc", F_SetAlphaTestFunc, 1},
    {"gpu_set_texfilter", F_SamplerSet<kFilterSet>, 1},
    {"gpu_set_tex_filter", F_SamplerSet<kFilterSet>, 1},
    {"gpu_set_texfilter_ext", F_SamplerSetExt<kFilterSet>, 2},
    {"gpu_set_tex_filter_ext", F_SamplerSetExt<kFilterSet>, 2},
    {"gpu_set_texrepeat", F_SamplerSet<kRepeatSet>, 1},
    {"gpu_set_tex_repeat", F_SamplerSet<kRepeatSet>, 1},
    {"gpu_set_texrepeat_ext", F_SamplerSetExt<kRepeatSet>, 2},
    {"gpu_set_tex_repeat_ext", F_SamplerSetExt<kRepeatSet>, 2},
    {"gpu_set_tex_mip_filter", F_SamplerSet<kMipFilterSet>, 1},
    {"gpu_set_tex_mip_filter_ext", F_SamplerSetExt<kMipFilterSet>, 2},
    {"gpu_set_tex_mip_bias", F_SamplerSet<kMipBiasSet>, 1},
    {"gpu_set_tex_mip_bias_ext", F_SamplerSetExt<kMipBiasSet>, 2},
    {"gpu_set_tex_min_mip", F_SamplerSet<kMinMipSet>, 1},
    {"gpu_set_tex_min_mip_ext", F_SamplerSetExt<kMinMipSet>, 2},
    {"gpu_set_tex_max_mip", F_SamplerSet<kMaxMipSet>, 1},
    {"gpu_set_tex_max_mip_ext", F_SamplerSetExt<kMaxMipSet>, 2},
    {"gpu_set_tex_max_aniso", F_SamplerSet<kAnisoSet>, 1},
    {"gpu_set_tex_max_aniso_ext", F_SamplerSetExt<kAnisoSet>, 2},
    {"gpu_set_tex_mip_enable", F_SamplerSet<kMipEnableSet>, 1},
    {"gpu_set_tex_mip_enable_ext", F_SamplerSetExt<kMipEnableSet>, 2},
    {"gpu_get_blendenable", F_GetBlendEnable, 0},
    {"gpu_get_ztestenable", F_GetZTestEnable, 0},
    {"gpu_get_zfunc", F_GetZFunc, 0},
    {"gpu_get_zwriteenable", F_GetZWriteEnable, 0},
    {"gpu_get_fog", F_GetFog, 0},
    {"gpu_get_cullmode", F_GetCullMode, 0},
    {"gpu_get_blendmode", F_GetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendmode_src", F_GetBlendSrc, 0},
    {"gpu_get_blendmode_dest", F_GetBlendDest, 0},
    {"gpu_get_blendmode_srcalpha", F_GetBlendSrcAlpha, 0},
    {"gpu_get_blendmode_destalpha", F_GetBlendDestAlpha, 0},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_alphatestenable", F_GetAlphaTestEnable, 0},
    {"gpu_get_alphatestref", F_GetAlphaTestRef, 0},
    {"gpu_get_alphatestfunc", F_GetAlphaTestFunc, 0},
    {"gpu_get_texfilter", F_SamplerGet<kFilterGet>, 0},
    {"gpu_get_tex_filter", F_SamplerGet<kFilterGet>, 0},
    {"gpu_get_texfilter_ext", F_SamplerGetExt<kFilterGet>, 1},
    {"gpu_get_tex_filter_ext", F_SamplerGetExt<kFilterGet>, 1},
    {"gpu_get_texrepeat", F_SamplerGet<kRepeatGet>, 0},
    {"gpu_get_tex_repeat", F_SamplerGet<kRepeatGet>, 0},
    {"gpu_get_texrepeat_ext", F_SamplerGetExt<kRepeatGet>, 1},
    {"gpu_get_tex_repeat_ext", F_SamplerGetExt<kRepeatGet>, 1},
    {"gpu_get_tex_mip_filter", F_SamplerGet<kMipFilterGet>, 0},
    {"gpu_get_tex_mip_filter_ext", F_SamplerGetExt<kMipFilterGet>, 1},
    {"gpu_get_tex_mip_bias", F_SamplerGet<kMipBiasGet>, 0},
    {"gpu_get_tex_mip_bias_ext", F_SamplerGetExt<kMipBiasGet>, 1},
    {"gpu_get_tex_min_mip", F_SamplerGet<kMinMipGet>, 0},
    {"gpu_get_tex_min_mip_ext", F_SamplerGetExt<kMinMipGet>, 1},
    {"gpu_get_tex_max_mip", F_SamplerGet<kMaxMipGet>, 0},
    {"gpu_get_tex_max_mip_ext", F_SamplerGetExt<kMaxMipGet>, 1},
    {"gpu_get_tex_max_aniso", F_SamplerGet<kAnisoGet>, 0},
    {"gpu_get_tex_max_aniso_ext", F_SamplerGetExt<kAnisoGet>, 1},
    {"gpu_get_tex_mip_enable", F_SamplerGet<kMipEnableGet>, 0},
    {"gpu_get_tex_mip_enable_ext", F_SamplerGetExt<kMipEnableGet>, 1},
    {"gpu_push_state", F_PushState, 0},
    {"gpu_pop_state", F_PopState, 0},
};

} // namespace

// The names can't be called until this has run. Each row is handed over as it stands, so adding a
// built-in takes only a new line in kTable.
void Function_GPU_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
