// HTTP requests on the asynchronous request list: their records, the worker threads (eight at most) and reaping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Async_Events.h"

struct HttpWork;

// Request status values beyond the list's own (1 new, 3 receiving, 7 finished).
constexpr int32_t kHttpSent = 5, kHttpPostOpening = 6, kHttpPostWaiting = 8, kHttpGetWaiting = 9,
                  kHttpFullWaiting = 10;

struct HttpRequest : HTTP_REQ_CONTEXT {
  ~HttpRequest() override;
  int32_t httpStatus = 200;
  int32_t responseHeaders = -1;  // ds map made with the request
  std::vector<uint8_t> body;  // the response body once the request is finished
  std::string errorText;
  std::shared_ptr<HttpWork> work;  // shared with the worker thread
  int32_t waitStatus = 0;          // 8, 9 or 10: the worker kind it waits for
};

// What a request sends: method ("GET", "POST" or any verb), header lines and body.
struct HttpSend {
  std::string method = "GET";
  std::vector<std::string> headers;
  std::vector<uint8_t> body;
  bool form = false;  // the url-encoded form of a POST
};

using HttpProcess = int32_t (*)(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId);

// Makes the request with the next request id, links it and starts its worker (or lets it wait for one).
// waitStatus is 9 for a GET, 8 for a POST, 10 for a full request.
HttpRequest* Http_Start(const std::string& url, HttpSend send, int32_t waitStatus, HttpProcess process,
                        void (*cleanup)(HTTP_REQ_CONTEXT*), void* argument);
// Main thread, once per step before the list is processed: takes over what the workers did, marks ended
// requests finished (7) and starts waiting ones.
void Http_ReapThreads();
// Adds the header lines of a raw header text to the map: "Name: value", first value kept, others ignored.
void Http_ParseResponseHeaders(int32_t map, const std::string& text);
// Turns on the "HttpError:" lines of failed requests (the HTTP built-ins do at every call).
void Http_ReportErrors();
// Queues a ready ds map as an asynchronous event of the subtype at the next stage, after the requests already
// waiting; the stage destroys the map after the event, and the buffer too when its index is 0 or more.
HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t map, int32_t subtype, int32_t bufferIndex = -1);
// Running and waiting requests (for tests).
int32_t Http_RunningCount();
int32_t Http_WaitingCount();
