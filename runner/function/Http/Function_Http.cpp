// The HTTP built-ins: http_get, http_get_file, http_post_string and http_request, and their result maps.
#include "runner/function/Http/Function_Http.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/net/Http.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/File/Function_File.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Http/Http_Requests.h"

namespace {

void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// The url argument when it is an http or https address; empty otherwise.
std::string UrlArg(int32_t argc, RValue* args) {
  const char* url = argc > 0 ? Arg_GetString(args, argc, 0) : nullptr;
  if (!url) return std::string();
  if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) return std::string();
  return url;
}

double Status(const HttpRequest* r) { return r->body.empty() ? -1 : 0; }

// "id", "url", "result" (the body up to its first zero byte), "http_status", "response_headers", "status".
int32_t TextDone(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
  auto* r = static_cast<HttpRequest*>(request);
  std::string text(r->body.begin(), r->body.end());
  *mapId = DsMap_CreateFromPairs(6, "id", double(r->id), nullptr, "url", 0.0, r->url.c_str(), "result", 0.0,
                                 text.c_str(), "http_status", double(r->httpStatus), nullptr, "response_headers",
                                 double(r->responseHeaders), nullptr, "status", Status(r), nullptr);
  return 62;
}

// The buffer a response goes into, by index and serial: one made later in a deleted buffer's slot is not it.
struct BufferTarget {
  int32_t index;
  uint64_t serial;
};

// The body copied into the buffer at its position; "result" is the new position. A buffer deleted before the
// response came gets nothing, and "status" is -1.
int32_t BufferDone(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId) {
  auto* r = static_cast<HttpRequest*>(request);
  const auto* target = static_cast<const BufferTarget*>(argument);
  double position = 0, status = -1;
  if (Buffer_Standard* b = Buffer_Serial(target->index) == target->serial ? Buffer_Get(target->index) : nullptr) {
    if (!r->body.empty() && r->body.size() < size_t(INT32_MAX - 1024)) {
      int32_t end = Buffer_CopyMemory(b, r->body.data(), int32_t(r->body.size()), 0, int32_t(r->body.size()),
                                      b->m_Position, true, false, false);
      if (end >= 0) b->m_Position = end;
    }
    position = b->m_Position;
    status = Status(r);
  }
  double size = double(r->body.size());
  *mapId = DsMap_CreateFromPairs(8, "id", double(r->id), nullptr, "url", 0.0, r->url.c_str(), "result", position,
                                 nullptr, "http_status", double(r->httpStatus), nullptr, "response_headers",
                                 double(r->responseHeaders), nullptr, "contentLength", size, nullptr,
                                 "sizeDownloaded", size, nullptr, "status", status, nullptr);
  return 62;
}

void BufferCleanup(HTTP_REQ_CONTEXT* request) { delete static_cast<BufferTarget*>(request->argument); }

struct FileTarget {
  std::string name, path;
};

// The body written to the file in the save area; "result" is its path.
int32_t FileDone(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId) {
  auto* r = static_cast<HttpRequest*>(request);
  auto* target = static_cast<FileTarget*>(argument);
  bool written = r->errorText.empty() && LoadSave_WriteSaveFile(target->name, r->body.data(), r->body.size());
  *mapId = DsMap_CreateFromPairs(6, "id", double(r->id), nullptr, "url", 0.0, r->url.c_str(), "result", 0.0,
                                 target->path.c_str(), "http_status", double(r->httpStatus), nullptr,
                                 "response_headers", double(r->responseHeaders), nullptr, "status",
                                 written ? 0.0 : -1.0, nullptr);
  return 62;
}

void FileCleanup(HTTP_REQ_CONTEXT* request) { delete static_cast<FileTarget*>(request->argument); }

void F_HttpGet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Http_ReportErrors();
  SetReal(r, -1);
  std::string url = UrlArg(argc, args);
  if (url.empty()) return;
  SetReal(r, Http_Start(url, HttpSend(), kHttpGetWaiting, TextDone, nullptr, nullptr)->id);
}

void F_HttpPostString(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Http_ReportErrors();
  SetReal(r, -1);
  std::string url = UrlArg(argc, args);
  if (url.empty()) return;
  const char* text = argc > 1 ? Arg_GetString(args, argc, 1) : nullptr;
  HttpSend send;
  send.method = "POST";
  send.form = true;
  if (text) send.body.assign(text, text + std::strlen(text));
  SetReal(r, Http_Start(url, std::move(send), kHttpPostWaiting, TextDone, nullptr, nullptr)->id);
}

void F_HttpGetFile(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Http_ReportErrors();
  SetReal(r, -1);
  std::string url = UrlArg(argc, args);
  const char* name = argc > 1 ? Arg_GetString(args, argc, 1) : nullptr;
  if (url.empty() || !name) return;
  auto* target = new FileTarget{name, LoadSave_SaveFileName(name)};
  if (target->path.empty()) {
    delete target;
    return;
  }
  Directory_CreateForFile(target->path);
  SetReal(r, Http_Start(url, HttpSend(), kHttpGetWaiting, FileDone, FileCleanup, target)->id);
}

// The header lines of the map's string entries, and its "Content-Length" (-1 without); false when a name
// or a value holds a line break.
bool HeaderLines(int32_t map, std::vector<std::string>* lines, int64_t* contentLength) {
  *contentLength = -1;
  DsMutexLock lock;
  CDS_Map* m = DsMap_FromIndex(map);
  if (!m) return true;
  for (CDS_Map::Node* n = m->FindFirst(); n; n = m->After(n)) {
    if (n->key.Kind() != VALUE_STRING || n->value.Kind() != VALUE_STRING) continue;
    std::string key = RValue_GetText(&n->key), value = RValue_GetText(&n->value);
    if (zb::net::HttpHeaderUnsafe(key) || zb::net::HttpHeaderUnsafe(value)) return false;
    // The client frames the body itself, so it sends the length of what it really sends.
    if (key == "Content-Length") {
      *contentLength = std::strtoll(value.c_str(), nullptr, 10);
      continue;
    }
    lines->push_back(key + ": " + value);
  }
  return true;
}

// A buffer's bytes from its start: contentLength of them, or up to the first zero; never past its end.
std::vector<uint8_t> BufferBody(const Buffer_Standard* b, int64_t contentLength) {
  int64_t n = 0;
  if (contentLength >= 0) {
    n = std::min<int64_t>(contentLength, b->m_Size);
  } else {
    while (n < b->m_Size && b->m_Data[n] != 0) ++n;
  }
  return std::vector<uint8_t>(b->m_Data, b->m_Data + n);
}

void F_HttpRequest(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Http_ReportErrors();
  SetReal(r, -1);
  if (argc < 4) return;
  const char* method = Arg_GetString(args, argc, 1);
  int32_t map = Arg_GetInt32(args, argc, 2);
  HttpSend send;
  send.method = method ? method : "GET";
  int64_t contentLength = -1;
  // A method that is not one token, or a header line break, would let the text rewrite the request.
  if (!zb::net::HttpMethodValid(send.method) || !HeaderLines(map, &send.headers, &contentLength)) {
    DebugConsole("http_request: the method or a header holds characters that are not allowed; nothing is sent\n");
    return;
  }
  std::string url = UrlArg(argc, args);
  if (url.empty()) return;
  HttpProcess process = TextDone;
  void (*cleanup)(HTTP_REQ_CONTEXT*) = nullptr;
  void* argument = nullptr;
  const char* text = args[3].Kind() == VALUE_STRING ? RValue_GetText(&args[3]) : nullptr;
  if (text) {
    send.body.assign(text, text + std::strlen(text));
  } else {
    int32_t index = Arg_GetInt32(args, argc, 3);
    Buffer_Standard* b = Buffer_Get(index);
    if (b && b->m_Position > 0) {
      send.body = BufferBody(b, contentLength);
    } else if (b) {
      process = BufferDone;
      cleanup = BufferCleanup;
      argument = new BufferTarget{index, Buffer_Serial(index)};
    }
  }
  SetReal(r, Http_Start(url, std::move(send), kHttpFullWaiting, process, cleanup, argument)->id);
}

int32_t ImageDone(HTTP_REQ_CONTEXT* request, void* argument, int32_t* mapId) {
  auto* r = static_cast<HttpRequest*>(request);
  auto* image = static_cast<AssetImageRequest*>(argument);
  image->Loaded(r->url.c_str(), r->httpStatus, r->body.data(), r->body.size());
  *mapId = DsMap_CreateFromPairs(4, "filename", 0.0, r->url.c_str(), "id", double(image->index), nullptr,
                                 "http_status", double(r->httpStatus), nullptr, "status", Status(r), nullptr);
  return 60;
}

void ImageCleanup(HTTP_REQ_CONTEXT* request) { delete static_cast<AssetImageRequest*>(request->argument); }

}  // namespace

void Http_ImageRequest(const char* url, AssetImageRequest* request) {
  Http_ReportErrors();
  Http_Start(url ? url : "", HttpSend(), kHttpGetWaiting, ImageDone, ImageCleanup, request);
}

void Function_Http_Register() {
  Function_Add("http_post_string", F_HttpPostString, 2, 0);
  Function_Add("http_get", F_HttpGet, 1, 0);
  Function_Add("http_get_file", F_HttpGetFile, 2, 0);
  Function_Add("http_request", F_HttpRequest, 4, 0);
}
