// HTTP requests: the worker threads over the platform's HTTP client, and the main thread's reaping.
#include "runner/function/Http/Http_Requests.h"

#include <deque>
#include <mutex>
#include <thread>

#include "platform/net/Http.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"

// The worker's side of a request; it touches nothing else. The main thread reads it under its lock.
struct HttpWork {
  std::string url;
  HttpSend send;
  std::mutex lock;
  int32_t status = 1;
  int32_t httpStatus = -1;  // -1: no response read yet
  int64_t contentLength = -1;
  std::vector<uint8_t> data;
  std::string rawHeaders;
  bool headersReady = false;
  bool done = false;
  std::string error;
};

namespace {

// Requests beyond this many wait in s_Waiting until Http_ReapThreads has taken an ended one out of
// s_Running.
constexpr size_t kMaxThreads = 8;
std::vector<HttpRequest*> s_Running;  // main thread only
std::deque<HttpRequest*> s_Waiting;   // oldest first
bool s_ReportErrors = false;

// Runs on the worker thread. The shared pointer is taken by value, so the record stays alive for
// the detached thread even if the HttpRequest is deleted first.
void RunWork(std::shared_ptr<HttpWork> w) {
  zb::net::HttpExchange x;
  x.url = w->url;
  x.method = w->send.method;
  x.headers = w->send.headers;
  // Only a pointer into w->send is passed on; w keeps those bytes in place until HttpRun has
  // returned.
  x.body = w->send.body.data();
  x.bodyLength = w->send.body.size();
  x.formBody = w->send.form;
  {
    // The lock sits in its own block because the callbacks below take the same mutex during
    // HttpRun, and std::mutex cannot be locked twice by one thread. Other verbs keep status 1
    // until their headers arrive.
    std::lock_guard<std::mutex> g(w->lock);
    if (x.method == "POST") w->status = kHttpPostOpening;
    else if (x.method == "GET") w->status = kHttpSent;
  }
  zb::net::HttpReceiver r;
  r.headers = [&w](int status, const std::string& raw, int64_t length) {
    std::lock_guard<std::mutex> g(w->lock);
    w->httpStatus = status;
    w->rawHeaders = raw;
    w->headersReady = true;
    w->contentLength = length;
    // A length of 1000 reserves 1001 bytes. An unknown length, zero, or one of 2 GiB and more
    // reserves nothing, and the data then grows as the body arrives.
    if (length > 0 && size_t(length) < (size_t(1) << 31)) w->data.reserve(size_t(length) + 1);
    w->status = 3;
  };
  r.body = [&w](const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> g(w->lock);
    w->data.insert(w->data.end(), data, data + size);
  };
  std::string error;
  bool ok = zb::net::HttpRun(x, r, &error);
  std::lock_guard<std::mutex> g(w->lock);
  // The line break keeps the text non-empty even when HttpRun gave no message, and a non-empty
  // text is what Http_ReapThreads reports as an error.
  if (!ok) w->error = error + "\n";
  w->done = true;
}

void StartWorker(HttpRequest* r) {
  r->status = 1;
  s_Running.push_back(r);
  try {
    std::thread(RunWork, r->work).detach();
  } catch (const std::system_error&) {
    // Without a thread nobody would set done, so the failure is written here as if a worker had
    // ended; the next reaping finishes the request with HTTP status 0.
    std::lock_guard<std::mutex> g(r->work->lock);
    r->work->error = "Create Http Thread: no thread could be made\n";
    r->work->done = true;
  }
}

// Copies what the worker has so far into the request; true when the worker has ended.
bool TakeOver(HttpRequest* r) {
  HttpWork& w = *r->work;
  std::lock_guard<std::mutex> g(w.lock);
  if (w.headersReady && r->responseHeaders >= 0) {
    Http_ParseResponseHeaders(r->responseHeaders, w.rawHeaders);
    // Cleared so that the same header text is not parsed again at the next step.
    w.headersReady = false;
  }
  if (w.httpStatus >= 0) r->httpStatus = w.httpStatus;
  r->contentLength = w.contentLength;
  r->received = int64_t(w.data.size());
  r->status = w.status;
  if (!w.done) return false;
  // A request that never got an answer has no status code.
  if (w.httpStatus < 0) r->httpStatus = 0;
  // The worker is done with the data by now, so the bytes are swapped over without a copy; until
  // then only their count is shown in received.
  r->body.swap(w.data);
  r->errorText = w.error;
  return true;
}

void StartWaiting() {
  while (s_Running.size() < kMaxThreads && !s_Waiting.empty()) {
    HttpRequest* r = s_Waiting.front();
    s_Waiting.pop_front();
    StartWorker(r);
  }
}

}  // namespace

HttpRequest::~HttpRequest() {
  if (responseHeaders >= 0) DsMap_Destroy(responseHeaders);
}

HttpRequest* Http_Start(const std::string& url, HttpSend send, int32_t waitStatus, HttpProcess process,
                        void (*cleanup)(HTTP_REQ_CONTEXT*), void* argument) {
  auto* r = new HttpRequest;
  r->url = url;
  r->process = process;
  r->cleanup = cleanup;
  r->argument = argument;
  r->id = Async_TakeRequestId();
  r->responseHeaders = DsMap_Create();
  r->waitStatus = waitStatus;
  r->work = std::make_shared<HttpWork>();
  r->work->url = url;
  r->work->send = std::move(send);
  // The request is on the list before a worker can start, whether it runs at once or has to wait.
  Async_LinkRequest(r, false);
  if (s_Running.size() < kMaxThreads) {
    StartWorker(r);
  } else {
    r->status = waitStatus;
    s_Waiting.push_back(r);
  }
  return r;
}

void Http_ReapThreads() {
  for (size_t i = 0; i < s_Running.size();) {
    HttpRequest* r = s_Running[i];
    if (!TakeOver(r)) {
      ++i;
      continue;
    }
    if (!r->errorText.empty() && s_ReportErrors) ErrorConsole("HttpError:%s\n", r->errorText.c_str());
    r->status = 7;
    // The last entry fills the gap and i stays, so the moved request is looked at in this pass
    // too: with A, B, C running and A ended, index 0 next holds C.
    s_Running[i] = s_Running.back();
    s_Running.pop_back();
  }
  // Comes after the loop so that the places just freed are filled in the same step.
  StartWaiting();
}

void Http_ParseResponseHeaders(int32_t map, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Needs a colon and a space: "Content-Length: 12" gives the value "12". A status line such as
    // "HTTP/1.1 200 OK" has none and is skipped, as is the empty piece between \r and \n.
    size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    DsMap_PutString(map, line.substr(0, colon).c_str(), line.substr(colon + 2).c_str());
  }
}

namespace {
struct PostedMap : HTTP_REQ_CONTEXT {
  int32_t map = -1, subtype = 0, buffer = -1;
  uint64_t bufferSerial = 0;  // a buffer the event's code made in the same slot has another serial
};
}  // namespace

HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t map, int32_t subtype, int32_t bufferIndex) {
  auto* r = new PostedMap;
  r->map = map;
  r->subtype = subtype;
  r->buffer = bufferIndex;
  r->bufferSerial = bufferIndex >= 0 ? Buffer_Serial(bufferIndex) : 0;
  r->id = Async_TakeRequestId();
  // Finished from the start, as no worker is involved. The two lambdas below capture nothing, so
  // they fit plain function pointers and find their data in the PostedMap itself.
  r->status = 7;
  r->process = [](HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
    auto* p = static_cast<PostedMap*>(request);
    *mapId = p->map;
    return p->subtype;
  };
  // The stage destroys the map itself; only the buffer is left to go.
  r->cleanup = [](HTTP_REQ_CONTEXT* request) {
    auto* p = static_cast<PostedMap*>(request);
    if (p->buffer >= 0 && p->bufferSerial != 0 && Buffer_Serial(p->buffer) == p->bufferSerial) Buffer_Delete(p->buffer);
  };
  Async_LinkRequest(r, true);
  return r;
}

void Http_ReportErrors() { s_ReportErrors = true; }

int32_t Http_RunningCount() { return int32_t(s_Running.size()); }
int32_t Http_WaitingCount() { return int32_t(s_Waiting.size()); }
