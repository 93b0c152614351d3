// Test fixture for particles: empty tables, a seeded generator, and the console lines and error reports collected.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Random.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace parttest {

// Gives each particle test empty tables, a fixed random seed and collectors for console lines and
// error reports, and puts the global hooks back afterwards. Lines counts exact matches among the
// captured console lines. Still makes the types and, on its first call, the system that P and
// Count read, so it must run before either of them.
struct Lines : consoletest::ConsoleCapture {
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
};

// Static because the error hook is a lambda without captures and cannot reach the fixture; the
// list outlives each test, so SetUp clears it.
inline std::vector<std::string>& Errors() {
    static std::vector<std::string> e;
    return e;
}

struct ParticleTest : ::testing::Test {
    Lines console;
    tagIConsole* savedConsole = nullptr;
    ShowErrorTraceFn savedTrace = nullptr;

    void SetUp() override {
        Particle_FreeAll();
        Random_SetSeed(12345);
        savedConsole = g_DebugConsole;
        g_DebugConsole = &console;
        savedTrace = g_CoreServices.showErrorTrace;
        g_CoreServices.showErrorTrace = [](const char* text, int) { Errors().push_back(text); };
        Errors().clear();
    }
    void TearDown() override {
        Particle_FreeAll();
        g_DebugConsole = savedConsole;
        g_CoreServices.showErrorTrace = savedTrace;
    }
    // A system and a type that lives `life` steps and does nothing else.
    int32_t sys = -1;
    int32_t Still(int32_t life) {
        if (sys < 0) sys = ParticleSystem_Create(-1, true);
        int32_t t = ParticleType_Create();
        ParticleType_SetLife(t, life, life);
        return t;
    }
    // The reference is good only until the particle list changes; a wrong index throws.
    CParticle& P(size_t i) { return ParticleSystem_Get(sys)->particles.at(i); }
    size_t Count() { return ParticleSystem_Get(sys)->particles.size(); }
};

}  // namespace parttest
