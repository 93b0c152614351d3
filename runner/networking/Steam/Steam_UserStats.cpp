// Steam achievements and stats: the received and stored callbacks, reads and writes, and the store tick.
#include "runner/core/Code/Console.h"
#include "runner/networking/Steam/Steam_Callbacks.h"
#include "runner/networking/Steam/Steam_Ops.h"

namespace {

using namespace steamapi;

// Keeps achievements and stats in step with Steam. Steam_UserStats_Init asks for the current
// values, and OnReceived opens access by setting s_StatsReceived; until then Ready() gives null
// and the reads and writes return 0. A write Steam accepts goes through Changed, which sets
// s_StoreWanted, and Stats_StoreTick later sends the pending changes. It must therefore be called
// regularly, or changes are not sent from here. The stored callbacks just log the outcome.
class UserStatCallbacks {
 public:
  UserStatCallbacks()
      : stored_(this, &UserStatCallbacks::OnStored, kUserStatsStored),
        achievementStored_(this, &UserStatCallbacks::OnAchievementStored, kUserAchievementStored),
        received_(this, &UserStatCallbacks::OnReceived, kUserStatsReceived) {}

 private:
  void OnStored(UserStatsStored_t* r);
  void OnAchievementStored(UserAchievementStored_t* r);
  void OnReceived(UserStatsReceived_t* r);
  // Unregistered in the reverse order of construction.
  CCallback<UserStatCallbacks, UserStatsStored_t> stored_;
  CCallback<UserStatCallbacks, UserAchievementStored_t> achievementStored_;
  CCallback<UserStatCallbacks, UserStatsReceived_t> received_;
};

// Set in OnReceived and reset at init and shutdown; it gates the reads and writes through Ready().
bool s_StatsReceived = false;
// True while accepted changes wait to be sent by Stats_StoreTick.
bool s_StoreWanted = false;
UserStatCallbacks* s_Callbacks = nullptr;

UserStats* Stats() { return g_pSteamInterfaces ? g_pSteamInterfaces->userStats() : nullptr; }

void UserStatCallbacks::OnReceived(UserStatsReceived_t* r) {
  // Results for another game's stats are ignored; without this test they could open access before
  // this game's own values have arrived.
  if (!Steam_IsThisGame(r->gameId)) return;
  if (r->result == kResultOK) {
    DebugConsole("Received stats and achievements from Steam\n");
    s_StatsReceived = true;
  } else {
    // A failure leaves s_StatsReceived as it was and no new request is made here, so stats that
    // never arrived stay unavailable.
    DebugConsole("RequestStats - failed: %d\n", r->result);
  }
}

void UserStatCallbacks::OnStored(UserStatsStored_t* r) {
  if (!Steam_IsThisGame(r->gameId)) return;
  // No branch sets s_StoreWanted again, so a store that Steam reports as failed is not repeated
  // until another change is accepted.
  if (r->result == kResultOK) DebugConsole("StoreStats - success\n");
  else if (r->result == kResultInvalidParam) DebugConsole("StoreStats - some failed to validate\n");
  else DebugConsole("Error storing stats\n");
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* r) {
  if (Steam_IsThisGame(r->gameId)) DebugConsole("achievement store SUCCESS\n");
}

// A change Steam accepted marks a store for the next tick.
double Changed(bool accepted) {
  if (accepted) s_StoreWanted = true;
  return accepted ? 1 : 0;
}

// Reads and writes need the stats delivered and the interface present.
UserStats* Ready() { return s_StatsReceived ? Stats() : nullptr; }

}  // namespace

void Steam_UserStats_Init() {
  s_Callbacks = new UserStatCallbacks;
  Leaderboard_Start();
  s_StatsReceived = false;
  s_StoreWanted = false;
  // The request comes last: the callback object must exist to get the answer, and clearing
  // s_StatsReceived afterwards could wipe out an answer already received.
  if (UserStats* s = Stats()) s->RequestCurrentStats();
}

void Steam_UserStats_Shutdown() {
  // The callbacks go first, so no late answer can set s_StatsReceived again after it is cleared
  // below.
  delete s_Callbacks;
  s_Callbacks = nullptr;
  Leaderboard_Stop();
  s_StatsReceived = false;
  s_StoreWanted = false;
}

void Stats_StoreTick() {
  UserStats* s = Ready();
  if (!s || !s_StoreWanted) return;
  DebugConsole("StoreStats called\n");
  // The flag stays set when StoreStats returns false, so the next tick tries again. Changes made
  // between two ticks share one store: three accepted writes lead to one call.
  s_StoreWanted = !s->StoreStats();
}

double Stats_Ready() { return s_StatsReceived ? 1 : 0; }

double Stats_SetAchievement(const char* name) {
  UserStats* s = Ready();
  return s ? Changed(s->SetAchievement(name)) : 0;
}

double Stats_GetAchievement(const char* name) {
  UserStats* s = Ready();
  bool achieved = false;
  // A result of 0 can mean locked, unknown to Steam or not yet received; Stats_Ready tells the
  // last case apart.
  return s && s->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

double Stats_ClearAchievement(const char* name) {
  UserStats* s = Ready();
  return s ? Changed(s->ClearAchievement(name)) : 0;
}

double Stats_SetInt(const char* name, double value) {
  UserStats* s = Ready();
  // The cast picks the integer overload of SetStat and drops the fraction, so 7.9 is stored as 7.
  // The value must fit in 32 bits, because converting a larger double is undefined.
  return s ? Changed(s->SetStat(name, int32_t(value))) : 0;
}

double Stats_SetFloat(const char* name, double value) {
  UserStats* s = Ready();
  // The cast picks the float overload, which keeps about seven digits: 16777217 is stored as
  // 16777216.
  return s ? Changed(s->SetStat(name, float(value))) : 0;
}

double Stats_SetAvgRate(const char* name, double count, double sessionLength) {
  UserStats* s = Ready();
  return s ? Changed(s->UpdateAvgRateStat(name, float(count), sessionLength)) : 0;
}

double Stats_GetInt(const char* name) {
  UserStats* s = Ready();
  int32_t value = 0;
  // The type of value selects the integer read. A failed read returns 0, which looks the same as a
  // stored 0.
  return s && s->GetStat(name, &value) ? value : 0;
}

double Stats_GetFloat(const char* name) {
  UserStats* s = Ready();
  float value = 0;
  return s && s->GetStat(name, &value) ? value : 0;
}

// An average-rate stat is read like a float stat.
double Stats_GetAvgRate(const char* name) { return Stats_GetFloat(name); }

double Stats_ResetAll() {
  UserStats* s = Ready();
  if (!s) return 0;
  // The false keeps achievements as they are. Changed(true) then marks a store, so the reset is
  // sent on the next tick like other changes.
  s->ResetAllStats(false);
  return Changed(true);
}

double Stats_ResetAllAndAchievements() {
  UserStats* s = Ready();
  if (!s) return 0;
  // The true clears the achievements along with the stats.
  s->ResetAllStats(true);
  return Changed(true);
}
