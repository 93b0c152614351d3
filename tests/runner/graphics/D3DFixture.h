// Test fixture for the 3D, vertex-format and vertex-buffer built-ins: the drawing fixture with the
// display families registered and one script byte buffer standing in for the buffer table.
#pragma once

#include <cstring>
#include <vector>

#include "DrawFixture.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics_api/VertexBuffer.h"
#include "runner/graphics_api/VertexFormat.h"

struct ByteBufferStub {
    static std::vector<uint8_t>& Bytes() {
        static std::vector<uint8_t> bytes;
        return bytes;
    }
    static uint32_t& Used() {
        static uint32_t used = 0;
        return used;
    }
    static bool& Wraps() {
        static bool wraps = false;
        return wraps;
    }
    // Buffer 0 exists; every other id does not.
    static bool Block(int32_t id, uint8_t** data, uint32_t* size, uint32_t* used, bool* wraps) {
        if (id != 0) return false;
        *data = Bytes().data();
        *size = uint32_t(Bytes().size());
        *used = Used();
        *wraps = Wraps();
        return true;
    }
};

struct D3DTest : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        static bool registered = false;
        if (!registered) {
            Call("draw_set_alpha", {R(1)});  // registers the drawing families first
            Function_DisplayBuiltins_Init();
            registered = true;
        }
        VertexBuilder_SelectValidating(true);
        g_GRServices.byteBuffers.block = ByteBufferStub::Block;
        ByteBufferStub::Bytes().clear();
        ByteBufferStub::Used() = 0;
        ByteBufferStub::Wraps() = false;
        Reports::Lines().clear();
    }
    void TearDown() override {
        for (RValue& v : held) RValue_Clear(&v);
        held.clear();
        VertexBuffer_FreeAll();
        g_GRServices.byteBuffers.block = nullptr;
        DrawTest::TearDown();
    }
    RValue Run(const char* name, std::vector<RValue> args) {
        RValue v = Call(name, std::move(args));
        held.push_back(v);
        return v;
    }
    // A string value released with the others.
    RValue Str(const char* text) {
        RValue v;
        RValue::InitString(&v, text);
        held.push_back(v);
        return v;
    }
    double Num(const char* name, std::vector<RValue> args = {}) { return Run(name, std::move(args)).real; }
    // The reports made since the last call.
    std::vector<std::string> TakeReports() {
        std::vector<std::string> out = Reports::Lines();
        Reports::Lines().clear();
        return out;
    }
    // A format of the add built-ins named (without the "vertex_format_add_" prefix); its id.
    double Format(std::vector<std::string> adds) {
        Run("vertex_format_begin", {});
        for (const std::string& a : adds) Run(("vertex_format_add_" + a).c_str(), {});
        return Num("vertex_format_end");
    }
    std::vector<RValue> held;
};
