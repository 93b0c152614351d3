// A workshop call's handler: it turns the call's result into a map and posts it as a Steam event.
#pragma once

#include <string>

#include "runner/networking/Steam/Steam_Callbacks.h"

template <class Result>
class UGCResultHandler : public SteamHandler {
 public:
  // Builds the event's map from the request id, the result, the IO-failure flag and the handler's text.
  using BuildMap = int32_t (*)(int32_t id, const Result& r, bool ioFailure, const std::string& text);
  UGCResultHandler(int32_t id, int32_t callbackId, BuildMap build, std::string text = {})
      : id_(id), build_(build), text_(std::move(text)), result_(callbackId) {}
  // Waits for the call; without a call handle no event ever comes and the handler goes.
  static void Start(steamapi::ApiCall call, UGCResultHandler* h) {
    if (!call) {
      delete h;
      return;
    }
    h->result_.Set(call, h, &UGCResultHandler::OnResult);
  }

 private:
  void OnResult(Result* r, bool ioFailure) {
    Steam_PostMapEvent(build_(id_, *r, ioFailure, text_));
    delete this;
  }
  int32_t id_;
  BuildMap build_;
  std::string text_;
  CCallResult<UGCResultHandler, Result> result_;
};

// The Steam result code of an event: 0 after an IO failure.
inline double UGC_ResultCode(int32_t result, bool ioFailure) { return ioFailure ? 0 : result; }
