// A scripted Steam client library for tests: its state, the calls it saw and the results it will deliver.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/steam/SteamApi.h"

struct FakeLeaderboardEntry {
  uint64_t user;
  int32_t rank, score;
  std::vector<int32_t> details;
};

struct FakeSteamState {
  // Start-up.
  bool initOk = true;
  bool clientPresent = true;
  int32_t interfacesAvailable = steamapi::kInterfaceCount;  // interfaces before the first missing one

  // User, friends, overlay, apps.
  bool loggedOn = true;
  uint64_t steamId = 0x0110000100000042ull;
  uint32_t appId = 480;
  bool overlayEnabled = true;
  std::string personaName = "Player One";
  std::map<uint64_t, std::string> friendNames;
  std::set<uint64_t> namesPending;  // RequestUserInformation answers true for these
  std::string language = "english", languages = "english,french";
  uint32_t nextScreenshot = 7;

  // Stats.
  std::map<std::string, int32_t> intStats;
  std::map<std::string, float> floatStats;
  std::map<std::string, bool> achievements;
  std::vector<bool> storeAnswers;  // answers of StoreStats in turn; true once they run out
  int32_t receivedResult = steamapi::kResultOK;
  uint64_t receivedGameId = 0;  // 0: this game's id

  // Leaderboards: name to handle; handle to entries.
  std::map<std::string, uint64_t> boards;
  std::map<uint64_t, std::vector<FakeLeaderboardEntry>> entries;
  std::map<int32_t, int32_t> ioFailures;  // callback id to how many of its next results fail with IO

  // Cloud.
  std::map<std::string, std::string> files;
  int32_t quotaTotal = 1000000, quotaFree = 750000;
  bool cloudForApp = true, cloudForAccount = true;
  int32_t shareResult = steamapi::kResultOK;
  int32_t publishResult = steamapi::kResultOK;

  // Workshop.
  std::vector<uint64_t> subscribed;
  std::map<uint64_t, uint32_t> itemStates;
  std::map<uint64_t, std::string> installFolders;
  std::map<uint64_t, uint64_t> installSizes;
  std::map<uint64_t, std::pair<uint64_t, uint64_t>> downloadInfo;
  std::map<uint64_t, int32_t> updateStatus;
  uint64_t nextPublishedId = 9000;
  uint64_t nextQuery = 500;
  std::vector<steamapi::SteamUGCDetails_t> queryItems;
  std::set<uint32_t> unreadableItems;
  int32_t queryResult = steamapi::kResultOK;
  uint32_t queryTotal = 0;
  std::map<uint64_t, steamapi::SteamUGCDetails_t> itemDetails;
  bool setterAnswer = true;
  bool asyncCallsMade = true;  // false: asynchronous calls give no call handle

  // What the library saw: every call with its arguments, one text each.
  std::vector<std::string> calls;
  std::vector<std::pair<steamapi::CCallbackBase*, int32_t>> callbacks;
  std::vector<std::pair<steamapi::CCallbackBase*, steamapi::ApiCall>> callResults;
  std::set<uint64_t> releasedQueries;
  bool shutDown = false;
  std::string lastUploadPath;
  std::vector<std::string> lastTags;

  // Results waiting for the next SteamAPI_RunCallbacks.
  struct Delivery {
    bool callResult;
    steamapi::ApiCall call;
    int32_t id;
    std::vector<uint8_t> data;
    bool ioFailure;
  };
  std::vector<Delivery> queue;
  steamapi::ApiCall nextCall = 100;

  template <class T>
  void Complete(steamapi::ApiCall call, int32_t id, const T& r) {
    bool io = false;
    auto f = ioFailures.find(id);
    if (f != ioFailures.end() && f->second > 0) {
      --f->second;
      io = true;
    }
    Delivery d{true, call, id, std::vector<uint8_t>(sizeof(T)), io};
    std::memcpy(d.data.data(), &r, sizeof(T));
    queue.push_back(std::move(d));
  }
  template <class T>
  void Notify(int32_t id, const T& r) {
    Delivery d{false, 0, id, std::vector<uint8_t>(sizeof(T)), false};
    std::memcpy(d.data.data(), &r, sizeof(T));
    queue.push_back(std::move(d));
  }
  // How many calls start with the text.
  int32_t Count(const std::string& prefix) const {
    int32_t n = 0;
    for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // The calls that start with the text, in order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
};

// The library's exports for tests: its state, and a fresh state.
extern "C" FakeSteamState* FakeSteam_State();
extern "C" void FakeSteam_Reset();
using FakeSteamStateFn = FakeSteamState* (*)();
using FakeSteamResetFn = void (*)();
