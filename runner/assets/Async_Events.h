// Asynchronous results: the request list that background work completes and the stage that turns them into events.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include "runner/assets/Asset_Services.h"

// One asynchronous request (HTTP, dialog, loaded image ...); producers derive from it or fill it.
struct HTTP_REQ_CONTEXT {
  virtual ~HTTP_REQ_CONTEXT() = default;
  HTTP_REQ_CONTEXT* next = nullptr;
  int32_t active = 1;
  int32_t status = 1;  // 3 in progress with data, 7 finished
  // Builds the event's map (into *mapId) and returns the event subtype.
  int32_t (*process)(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId) = nullptr;
  void (*cleanup)(HTTP_REQ_CONTEXT* request) = nullptr;
  void (*poll)(HTTP_REQ_CONTEXT* request) = nullptr;
  void* argument = nullptr;
  std::string url;
  int32_t id = 0;
  int64_t received = 0;
  int64_t contentLength = -1;
  // The last run of the asynchronous stage begun when the request was linked: a run leaves the requests
  // linked during it for the next one.
  uint64_t linkedInRun = 0;
};

// "HttpMutex": guards the request list.
std::mutex& Http_Mutex();
// Links a request at the head (or the tail) of the list; takes the lock itself.
void Async_LinkRequest(HTTP_REQ_CONTEXT* request, bool atTail);
// Takes a request out of the list without finishing it (the caller deletes it); takes the lock itself.
void Async_UnlinkRequest(HTTP_REQ_CONTEXT* request);
int32_t Async_RequestCount();
// The shared counter of request ids (HTTP, dialogs, cloud): the next id, and taking it.
int32_t Async_PeekRequestId();
int32_t Async_TakeRequestId();

// The map that async_load reads while an asynchronous event runs; -1 otherwise.
extern int32_t g_AsyncLoadMap;

// Builds the progress map of a request in progress; returns 62.
int32_t Http_ProgressMap(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId);
void ProcessAsyncEvents();
