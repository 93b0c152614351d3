// Callback objects the Steam library calls into: notifications by id, and one-shot call results.
#pragma once

#include "runner/networking/Steam/Steam_Main.h"

// A notification: registered for its id on construction, unregistered on destruction.
template <class Owner, class Result>
class CCallback final : public steamapi::CCallbackBase {
 public:
  using Handler = void (Owner::*)(Result*);
  CCallback(Owner* owner, Handler handler, int32_t id) : owner_(owner), handler_(handler) {
    callbackId = id;
    Steam_RegisterCallback(this, id);
  }
  ~CCallback() { Steam_UnregisterCallback(this); }
  CCallback(const CCallback&) = delete;
  CCallback& operator=(const CCallback&) = delete;
  void Run(void* result, bool, steamapi::ApiCall) override { (owner_->*handler_)(static_cast<Result*>(result)); }
  void Run(void* result) override { (owner_->*handler_)(static_cast<Result*>(result)); }
  int32_t GetCallbackSizeBytes() override { return int32_t(sizeof(Result)); }

 private:
  Owner* owner_;
  Handler handler_;
};

// The result of one asynchronous call. The handler may delete the owner (and with it this object).
template <class Owner, class Result>
class CCallResult final : public steamapi::CCallbackBase {
 public:
  using Handler = void (Owner::*)(Result*, bool ioFailure);
  explicit CCallResult(int32_t id) { callbackId = id; }
  ~CCallResult() { Cancel(); }
  CCallResult(const CCallResult&) = delete;
  CCallResult& operator=(const CCallResult&) = delete;

  void Set(steamapi::ApiCall call, Owner* owner, Handler handler) {
    Cancel();
    apiCall_ = call;
    owner_ = owner;
    handler_ = handler;
    if (call) Steam_RegisterCallResult(this, call);
  }
  void Cancel() {
    if (apiCall_) Steam_UnregisterCallResult(this, apiCall_);
    apiCall_ = 0;
  }
  bool Pending() const { return apiCall_ != 0; }
  void Run(void* result, bool ioFailure, steamapi::ApiCall call) override {
    if (call != apiCall_) return;
    apiCall_ = 0;
    (owner_->*handler_)(static_cast<Result*>(result), ioFailure);
  }
  void Run(void* result) override {
    apiCall_ = 0;
    (owner_->*handler_)(static_cast<Result*>(result), false);
  }
  int32_t GetCallbackSizeBytes() override { return int32_t(sizeof(Result)); }

 private:
  steamapi::ApiCall apiCall_ = 0;
  Owner* owner_ = nullptr;
  Handler handler_ = nullptr;
};

// A heap object waiting for one result; every live one is freed at shutdown.
class SteamHandler {
 public:
  SteamHandler();
  virtual ~SteamHandler();
  SteamHandler(const SteamHandler&) = delete;
  SteamHandler& operator=(const SteamHandler&) = delete;
};
void Steam_FreeLiveHandlers();
