// A Steam test: the scripted client library opened from a temporary program folder, the debug console
// collected, and the asynchronous maps kept for reading.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Steam/Function_Steam.h"
#include "runner/networking/Steam/Steam_Main.h"
#include "runner/networking/Steam/Steam_Ops.h"
#include "tests/platform/steam/FakeSteam.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace steamtest {

// Sets up what a Steam test needs and takes it down again. Each test gets its own temporary
// program folder, where Install links the scripted library as steam_api.dll and opens it; Started
// goes on to initialise Steam. A test then calls built-ins, runs Step to deliver results, and
// reads the maps Step returns along with the captured console text. The maps outlive their events
// because the destroy hook only notes their ids in KeptMaps, and TearDown frees them.
inline std::string FakeLibrary(const char* variant = "fake_steam") {
  return std::string(ZB_BINARY_DIR_PATH) + "/" + variant + "/steam_api.dll";
}

using LineConsole = consoletest::ConsoleCapture;

// A static list, because the destroy hook captures nothing and so cannot reach the fixture object.
inline std::vector<int32_t>& KeptMaps() {
  static std::vector<int32_t> maps;
  return maps;
}

class SteamTest : public ::testing::Test, public BuiltinCalls {
 protected:
  static void SetUpTestSuite() {
    // Registered functions outlast a suite, so each group is added only if one of its names is not
    // found yet.
    int32_t index = -1;
    if (!Function_Find("ds_map_create", &index)) Function_Data_Structures_Init();
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
    if (!Function_Find("steam_initialised", &index)) Function_Steam_Init(0);
  }

  void SetUp() override {
    folder = zb::sys::MakeTempDirectory("steamtest");
    ASSERT_FALSE(folder.empty());
    g_SteamProgramFolder = folder;
    LoadSave_SetSavePrefix(folder + "/save/");
    std::filesystem::create_directories(folder + "/save");
    saved = g_DebugConsole;
    g_DebugConsole = &console;
    KeptMaps().clear();
    // Replaces the destruction of a map after its event, so a test can still read it once Step has
    // returned.
    g_AssetServices.async.destroyMap = [](int32_t map) { KeptMaps().push_back(map); };
  }

  void TearDown() override {
    // The order matters: events still queued after the reset are delivered while the hook is in
    // place, so their maps join the list and are destroyed below.
    Steam_ResetForTests();
    ProcessAsyncEvents();
    g_AssetServices.async = AsyncServices{};
    for (int32_t m : KeptMaps()) DsMap_Destroy(m);
    Buffer_FreeAll();
    KeptMaps().clear();
    Release();
    // Restored before the console member goes away with the fixture, which would leave the global
    // pointer dangling.
    g_DebugConsole = saved;
    g_SteamProgramFolder.clear();
    if (lib) dlclose(lib);
    std::filesystem::remove_all(folder);
  }

  // Places a library as the program folder's steam_api.dll (once) and opens it for scripting, state fresh.
  FakeSteamState& Install(const char* variant = "fake_steam") {
    std::string link = folder + "/steam_api.dll";
    // Only the first call in a test picks the variant; later calls keep the open library and
    // merely reset its state.
    if (!lib) {
      EXPECT_TRUE(zb::sys::MakeSymlink(FakeLibrary(variant), link));
      lib = dlopen(link.c_str(), RTLD_NOW);
      EXPECT_NE(lib, nullptr) << dlerror();
    }
    reinterpret_cast<FakeSteamResetFn>(dlsym(lib, "FakeSteam_Reset"))();
    fake = reinterpret_cast<FakeSteamStateFn>(dlsym(lib, "FakeSteam_State"))();
    return *fake;
  }

  // Installs the library and starts Steam for application 480, with its first results delivered.
  FakeSteamState& Started() {
    FakeSteamState& s = Install();
    Steam_Init(480);
    EXPECT_TRUE(g_bSteamInitialised) << console.text;
    Steam_Process();
    return s;
  }

  // One game step's Steam work and asynchronous stage; the maps it produced.
  std::vector<int32_t> Step() {
    // Maps kept by earlier steps stay in the list, so only those added from here on are returned.
    size_t before = KeptMaps().size();
    Steam_Process();
    ProcessAsyncEvents();
    return std::vector<int32_t>(KeptMaps().begin() + long(before), KeptMaps().end());
  }

  RValue Find(int32_t map, const char* key) { return Call("ds_map_find_value", {RValue_Real(map), Str(key)}); }
  // Gives -999999 for a missing key or a value that is not a number. Large 64-bit ids can lose
  // digits as a double; Int64 reads them exactly.
  double Num(int32_t map, const char* key) {
    RValue v = Find(map, key);
    if (v.Kind() == VALUE_INT64) return double(v.int64Value);
    return v.Kind() == VALUE_REAL ? v.real : -999999;
  }
  int64_t Int64(int32_t map, const char* key) {
    RValue v = Find(map, key);
    EXPECT_EQ(v.Kind(), VALUE_INT64) << key;
    return v.int64Value;
  }
  std::string Text(int32_t map, const char* key) { return BuiltinCalls::Text(Find(map, key)); }
  bool Has(int32_t map, const char* key) {
    return Call("ds_map_exists", {RValue_Real(map), Str(key)}).real != 0;
  }
  // Whether the console shows the text.
  bool Logged(const std::string& text) const { return console.text.find(text) != std::string::npos; }

  std::string folder;
  LineConsole console;
  tagIConsole* saved = nullptr;
  void* lib = nullptr;
  // Points into the opened library, so it is valid only until TearDown closes it.
  FakeSteamState* fake = nullptr;
};

}  // namespace steamtest
