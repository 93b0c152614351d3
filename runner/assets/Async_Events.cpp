// The asynchronous event stage: polling producers, progress events and finished requests.
#include "runner/assets/Async_Events.h"

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Lists.h"

int32_t g_AsyncLoadMap = -1;

namespace {
HTTP_REQ_CONTEXT* s_Head = nullptr;
// Counts the runs of the stage (the current one while a run is under way).
uint64_t s_Run = 0;

// Runs the event with both locks let go, so that its code may start requests (which take them).
void PerformWithMap(std::unique_lock<std::mutex>& listLock, int32_t subtype, int32_t map) {
  if (g_AssetServices.async.unlockDataStructures) g_AssetServices.async.unlockDataStructures();
  listLock.unlock();
  g_AsyncLoadMap = map;
  PerformAsyncEvent(subtype);
  if (map >= 0 && g_AssetServices.async.destroyMap) g_AssetServices.async.destroyMap(map);
  g_AsyncLoadMap = -1;
  listLock.lock();
  if (g_AssetServices.async.lockDataStructures) g_AssetServices.async.lockDataStructures();
}

// Takes the request out of the list wherever it now stands (events may have linked others before it).
void Unlink(HTTP_REQ_CONTEXT* r) {
  for (HTTP_REQ_CONTEXT** p = &s_Head; *p; p = &(*p)->next)
    if (*p == r) {
      *p = r->next;
      return;
    }
}
}  // namespace

std::mutex& Http_Mutex() {
  static std::mutex m;
  return m;
}

void Async_LinkRequest(HTTP_REQ_CONTEXT* r, bool atTail) {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  r->next = nullptr;
  r->linkedInRun = s_Run;
  if (!atTail || !s_Head) {
    r->next = s_Head;
    s_Head = r;
    return;
  }
  HTTP_REQ_CONTEXT* p = s_Head;
  while (p->next) p = p->next;
  p->next = r;
}

void Async_UnlinkRequest(HTTP_REQ_CONTEXT* r) {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  Unlink(r);
}

int32_t Async_RequestCount() {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  int32_t n = 0;
  for (HTTP_REQ_CONTEXT* p = s_Head; p; p = p->next) ++n;
  return n;
}

int32_t Async_PeekRequestId() {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  return g_IdCounters.nextRequest;
}

int32_t Async_TakeRequestId() {
  std::lock_guard<std::mutex> lock(Http_Mutex());
  return g_IdCounters.nextRequest++;
}

int32_t Http_ProgressMap(HTTP_REQ_CONTEXT* r, void*, int32_t* mapId) {
  *mapId = g_AssetServices.async.progressMap ? g_AssetServices.async.progressMap(r->id, r->url.c_str(), r->contentLength, r->received)
                                       : -1;
  return 62;
}

void ProcessAsyncEvents() {
  if (g_AssetServices.async.pollExtensionCallbacks) g_AssetServices.async.pollExtensionCallbacks();
  if (g_AssetServices.async.reapHttpThreads) g_AssetServices.async.reapHttpThreads();
  std::unique_lock<std::mutex> lock(Http_Mutex());
  if (g_AssetServices.async.lockDataStructures) g_AssetServices.async.lockDataStructures();
  // Requests that events of this run start wait for the next run: a save event that saves again would
  // otherwise never let the stage end.
  const uint64_t run = ++s_Run;
  for (HTTP_REQ_CONTEXT* r = s_Head; r;) {
    if (!r->active || r->linkedInRun == run) {
      r = r->next;
      continue;
    }
    if (r->poll) r->poll(r);
    if (r->status == 3 && r->process) {
      int32_t map = -1;
      int32_t subtype = Http_ProgressMap(r, r->argument, &map);
      PerformWithMap(lock, subtype, map);
    } else if (r->status == 7) {
      // Unlink, complete, clean up, then start again at the head.
      Unlink(r);
      int32_t map = -1;
      int32_t subtype = r->process ? r->process(r, r->argument, &map) : 0;
      if (subtype >= 60) PerformWithMap(lock, subtype, map);
      else if (map >= 0 && g_AssetServices.async.destroyMap) g_AssetServices.async.destroyMap(map);
      if (r->cleanup) r->cleanup(r);
      delete r;
      r = s_Head;
      continue;
    }
    r = r->next;
  }
  if (g_AssetServices.async.unlockDataStructures) g_AssetServices.async.unlockDataStructures();
}
