// Test fixture for the asynchronous built-ins: the file fixture plus delivery of the request list, with every
// finished request's map captured (as text) before it is destroyed.
#pragma once

#include <chrono>
#include <map>
#include <thread>

#include "runner/assets/Async_Events.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Http/Http_Requests.h"
#include "tests/runner/function/File/FileFixture.h"

namespace filetest {

using Fields = std::map<std::string, std::string>;

inline std::vector<Fields>& Delivered() {
  static std::vector<Fields> maps;
  return maps;
}

// The entries of a map as texts (numbers without a fraction as integers).
inline Fields MapFields(int32_t map) {
  Fields out;
  CDS_Map* m = DsMap_FromIndex(map);
  if (!m) return out;
  for (CDS_Map::Node* n = m->FindFirst(); n; n = m->After(n)) {
    std::string key = n->key.Kind() == VALUE_STRING ? RValue_GetText(&n->key) : "?";
    if (n->value.Kind() == VALUE_STRING) {
      out[key] = RValue_GetText(&n->value);
    } else {
      double d = n->value.real;
      out[key] = d == double(int64_t(d)) ? std::to_string(int64_t(d)) : std::to_string(d);
    }
  }
  return out;
}

class AsyncTest : public FileTest {
 protected:
  static void SetUpTestSuite() {
    FileTest::SetUpTestSuite();
    int32_t index = -1;
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
  }
  void SetUp() override {
    FileTest::SetUp();
    Delivered().clear();
    savedAsync = g_AssetServices.async;
    savedError = g_ErrorConsole;
    g_ErrorConsole = &errors;
    // A finished request's map (not a progress map) is kept, with its header map's entries under "h:".
    g_AssetServices.async.destroyMap = [](int32_t map) {
      Fields f = MapFields(map);
      if (f.count("sizeDownloaded") == 0 || f.count("response_headers")) {
        if (f.count("response_headers"))
          for (auto& [k, v] : MapFields(std::stoi(f["response_headers"]))) f["h:" + k] = v;
        Delivered().push_back(f);
      }
      DsMap_Destroy(map);
    };
  }
  void TearDown() override {
    Deliver(0);
    Buffer_FreeAll();
    g_AssetServices.async = savedAsync;
    g_ErrorConsole = savedError;
    FileTest::TearDown();
  }
  // Runs the asynchronous stage until n maps were delivered and no request runs (5 s at most).
  void Deliver(size_t n) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      Http_ReapThreads();
      ProcessAsyncEvents();
      if (Delivered().size() >= n && Http_RunningCount() == 0 && Http_WaitingCount() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "only " << Delivered().size() << " of " << n << " maps delivered";
  }
  // The delivered map of a request id.
  Fields Of(double id) {
    for (const Fields& f : Delivered())
      if (f.count("id") && f.at("id") == std::to_string(int64_t(id))) return f;
    return Fields();
  }

  AsyncServices savedAsync{};
  tagIConsole* savedError = nullptr;
  dstest::CaptureConsole errors;
};

}  // namespace filetest
