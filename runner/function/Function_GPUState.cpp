// gpu_get_state and gpu_set_state: the render-state cache taken out as a ds map and put back from one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/graphics_api/RenderStateManager.h"

namespace {

// The render and sampler states held by g_States are copied into a new ds map, or put back from
// one. Two tables link text keys to state indices and say which states are floats; a render key
// stands alone, and a sampler key is a prefix followed by the sampler number. AsReal and AsWord
// convert in opposite directions, so a map from gpu_get_state can be given back to gpu_set_state.
// Both functions hold the data-structure lock while they work on the map.
struct StateKey {
  const char* key;
  int index;  // render-state index, or sampler-state index for the sampler prefixes
  bool isFloat;
};

// Reading and writing share these rows, so one new row covers both directions. A wrong float flag
// would turn a state's bits into a different number.
const StateKey kRenderKeys[] = {
    {"blendenable", 12, false},   {"ztestenable", 1, false},     {"zfunc", 9, false},
    {"zwriteenable", 4, false},   {"fogenable", 13, false},      {"fogcolor", 15, false},
    {"fogstart", 17, true},       {"fogend", 18, true},          {"cullmode", 8, false},
    {"srcblend", 6, false},       {"destblend", 7, false},       {"srcblendalpha", 34, false},
    {"destblendalpha", 35, false}, {"sepalphaenable", 33, false}, {"colorwriteenable", 24, false},
    {"alphatestenable", 5, false}, {"alphatestref", 10, false},   {"alphatestfunc", 11, false},
};

// ApplyEntry takes the first prefix that fits and looks no further, so no entry here may be the
// beginning of another.
const StateKey kSamplerPrefixes[] = {
    {"magfilter", 0, false}, {"minfilter", 1, false}, {"mipfilter", 4, false}, {"addressu", 2, false},
    {"addressv", 3, false},  {"mipmip", 5, true},     {"maxmip", 6, true},     {"mipbias", 7, true},
    {"maxaniso", 8, false},  {"mipenable", 9, false},
};

// The word 0x3F800000 becomes 1.0 for a float state and 1065353216 for a whole-number one. The
// bits are copied with memcpy because reading them through a cast pointer would break the aliasing
// rules.
double AsReal(uint32_t word, bool isFloat) {
  if (!isFloat) return double(word);
  float f;
  std::memcpy(&f, &word, 4);
  return double(f);
}

// The cache word of a map value: floats by their bits, whole numbers unsigned (so a read map puts back exactly).
uint32_t AsWord(RValue* value, bool isFloat) {
  // The single value is passed as an argument array of length 1, which lets the argument
  // converters be reused.
  if (!isFloat) return Arg_GetUInt32(value, 1, 0);
  float f = Arg_GetFloat(value, 1, 0);
  uint32_t word;
  std::memcpy(&word, &f, 4);
  return word;
}

void Report(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

void F_GpuGetState(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // Set first, so that leaving early because no map could be made still returns -1.
  SetReal(result, -1);
  DsMutexLock lock;
  int32_t map = DsMap_CreateFromPairs(0);
  if (!DsMap_FromIndex(map)) return;
  for (const StateKey& k : kRenderKeys) DsMap_AddReal(map, k.key, AsReal(g_States.GetRenderState(k.index), k.isFloat));
  for (const StateKey& p : kSamplerPrefixes)
    for (int s = 0; s < kSamplerCount; ++s) {
      char key[32];
      // Gives keys such as magfilter0 or addressu3. The longest prefix has nine characters, so 32
      // leaves ample room.
      std::snprintf(key, sizeof key, "%s%d", p.key, s);
      DsMap_AddReal(map, key, AsReal(g_States.GetSamplerState(s, p.index), p.isFloat));
    }
  // The script now owns the map; nothing here destroys it.
  SetReal(result, map);
}

// Writes one entry; keys outside both tables and sampler numbers outside 0..7 are skipped.
void ApplyEntry(const char* key, RValue* value) {
  // Render keys must match in full and are tried before the prefixes.
  for (const StateKey& k : kRenderKeys)
    if (!std::strcmp(key, k.key)) return g_States.SetRenderState(k.index, AsWord(value, k.isFloat));
  for (const StateKey& p : kSamplerPrefixes) {
    size_t n = std::strlen(p.key);
    if (std::strncmp(key, p.key, n) != 0) continue;
    // Parsing starts just after the prefix, so addressu3 gives sampler 3.
    long sampler = std::strtol(key + n, nullptr, 10);
    if (sampler >= 0 && sampler < kSamplerCount) g_States.SetSamplerState(int(sampler), p.index, AsWord(value, p.isFloat));
    return;
  }
}

void F_GpuSetState(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // No later step changes this, so the script reads -1 on success as well as on error.
  SetReal(result, -1);
  if (argc != 1) return Report("gpu_set_state() - wrong number of arguments - should take ds_map");
  // The lock is held for the whole walk, because each step goes on from the current node and the
  // map must not change under it.
  DsMutexLock lock;
  CDS_Map* map = DsMap_FromIndex(Arg_GetInt32(args, argc, 0));
  if (!map) return Report("gpu_set_state() - ds_map index is invalid");
  for (CDS_Map::Node* n = map->FindFirst(); n; n = map->After(n)) {
    // Keys of other kinds cannot name a state and are passed over, so a map may hold unrelated
    // entries.
    if (n->key.Kind() != VALUE_STRING) continue;
    const char* key = RValue_GetText(&n->key);
    if (key) ApplyEntry(key, &n->value);
  }
}

}  // namespace

void Function_GPUState_Init() {
  Function_Add("gpu_get_state", F_GpuGetState, 0, 1);
  Function_Add("gpu_set_state", F_GpuSetState, 1, 1);
}
