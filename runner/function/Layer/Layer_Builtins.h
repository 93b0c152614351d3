// Shared helpers of the layer built-ins: results, the two kinds of report, and layer and element arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Layer/Layer_Hooks.h"
#include "runner/function/Layer/Layer_Manager.h"

namespace layerfn {

inline void SetReal(RValue& r, double v) {
    RValue_Clear(&r);
    r = RValue_Real(v);
}
inline void SetText(RValue& r, const char* text) {
    RValue_Clear(&r);
    RValue::InitString(&r, text);
}
// A new one-row array of the numbers.
void SetArray(RValue& r, const std::vector<double>& values);

// An error through the error report (E) and a line on the debug console (C).
inline void ShowErr(const char* text) {
    if (g_CoreServices.showError) g_CoreServices.showError(text, false);
}
inline void Console(const char* text) { g_DebugConsole->Output("%s", text); }

// A layer argument: a string names the layer, anything else is its id.
CLayer* LayerArg(CRoom* room, const RValue* args, int32_t argc, int32_t index);

// The element of that id in the target room when it is of the kind (0: any kind).
template <class T = CLayerElement>
T* ElementArg(const RValue* args, int32_t argc, int32_t index, int32_t kind, CLayer** layer = nullptr) {
    CRoom* room = CLayerManager::GetTargetRoom();
    CLayerElement* e = CLayerManager::GetElementById(room, Arg_GetInt32(args, argc, index), layer);
    return (e && (kind == 0 || e->kind == kind)) ? static_cast<T*>(e) : nullptr;
}

#define LAYER_BUILTIN(name)                                                                              \
    void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

void RegisterLayerBuiltins();
void RegisterElementBuiltins();
void RegisterTileBuiltins();

}  // namespace layerfn
