// A live room with the layer manager hooked in (version-2 runtime), captured reports and calls of built-ins by name.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "RoomTestSupport.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/function/Layer/Layer_Hooks.h"
#include "runner/function/Layer/Layer_Manager.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace layertest {

using CaptureConsole = consoletest::ConsoleCapture;

// The error hook set in SetUp is a lambda without captures, so it needs a place of static storage
// to put its texts. SetUp empties the list, so a test sees only its own reports.
inline std::vector<std::string>& Shown() {
    static std::vector<std::string> s;
    return s;
}

inline RValue R(double d) { return RValue_Real(d); }

class LayerFixture : public roomtest::RoomFixture {
 protected:
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;
    ShowErrorFn savedShow = nullptr;
    std::vector<RValue> held;

    // The room comes first, then the layer hooks and the version flag. Each global pointer
    // replaced here is either saved for TearDown or put back to its empty value there.
    void SetUp() override {
        RoomFixture::SetUp();
        // Built-ins are registered once per process, while the hooks and globals are set again for
        // each test.
        static bool registered = false;
        if (!registered) {
            Function_Layer_Init();
            registered = true;
        }
        g_RoomModuleServices.layers = Layer_RoomHooks();
        g_CoreServices.room.layerSetInstanceActive = Layer_InstanceActiveChanged;
        g_Header.version2 = true;
        CLayerManager::ResetGlobals();
        savedConsole = g_DebugConsole;
        g_DebugConsole = &console;
        savedShow = g_CoreServices.showError;
        Shown().clear();
        g_CoreServices.showError = [](const char* text, bool) { Shown().push_back(text); };
    }
    void TearDown() override {
        for (RValue& v : held) RValue_Clear(&v);
        held.clear();
        // The room is taken down while the layer hooks are still installed; they are removed only
        // afterwards.
        RoomFixture::TearDown();
        g_RoomModuleServices.layers = RoomLayerHooks{};
        g_CoreServices.room.layerSetInstanceActive = nullptr;
        g_Header.version2 = false;
        CLayerManager::ResetGlobals();
        g_DebugConsole = savedConsole;
        g_CoreServices.showError = savedShow;
    }

    RValue Str(const char* text) {
        RValue v;
        RValue::InitString(&v, text);
        held.push_back(v);
        return v;
    }
    // Looks the built-in up by name and runs its routine with two null pointers before the
    // argument count. An unknown name fails the expectation and gives undefined, since index -1
    // must not reach Function_GetRoutine. The result is kept in held, so callers don't clear it.
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result = RValue_Undefined();
        if (index >= 0) Function_GetRoutine(index)(result, nullptr, nullptr, int32_t(args.size()), args.data());
        held.push_back(result);
        return result;
    }
    // Real and bool results are both read through the real field; another kind fails the
    // expectation but is still read.
    double Num(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.Kind() == VALUE_REAL || r.Kind() == VALUE_BOOL) << name;
        return r.real;
    }
    static std::string Text(const RValue& v) {
        const char* t = v.Kind() == VALUE_STRING ? RValue_GetText(&v) : nullptr;
        return t ? t : "<not a string>";
    }
    // The numbers of a one-row array result.
    std::vector<double> Array(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        std::vector<double> out;
        // A result that is no array, or has no rows, comes back as an empty vector.
        if (r.Kind() != VALUE_ARRAY || !r.arr || r.arr->rowCount < 1) return out;
        for (int32_t i = 0; i < r.arr->rows[0].length; ++i) out.push_back(r.arr->rows[0].items[i].real);
        return out;
    }
    // The ids of the room's layers in list order.
    std::vector<int32_t> LayerIds() const {
        std::vector<int32_t> ids;
        for (CLayer* l = room->layerSet.list.first; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const CLayer* l) {
        std::vector<int32_t> ids;
        // A null layer gives an empty list, so a test can pass the result of a lookup straight in.
        for (CLayerElement* e = l ? l->first : nullptr; e; e = e->next) ids.push_back(e->id);
        return ids;
    }
};

}  // namespace layertest
