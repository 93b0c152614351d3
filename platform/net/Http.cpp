// HTTP exchanges over libcurl: one easy handle per exchange, verification on, headers collected per response.
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace zb::net {

namespace {

// State of one exchange, shared by the libcurl callbacks through their user pointer. It lives on
// HttpRun's stack and borrows the receiver, so both must last until the transfer ends.
struct Collect {
  const HttpReceiver* receiver;
  CURL* curl;
  std::string rawHeaders;
  bool headersGiven = false;
};

// Runs from the first body chunk and again after the transfer; the flag lets only the first call
// reach the receiver, so headers come before body data and are given once. A length of -1 means
// unknown.
void GiveHeaders(Collect& c) {
  if (c.headersGiven) return;
  c.headersGiven = true;
  long status = 0;
  curl_easy_getinfo(c.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(c.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
  if (c.receiver->headers) c.receiver->headers(int(status), c.rawHeaders, int64_t(length));
}

// The data is not null-terminated, hence the explicit length. Returning any other count than the
// one received makes libcurl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& c = *static_cast<Collect*>(user);
  std::string line(data, size * count);
  // Each response (after a redirect or an interim answer) starts its own header block.
  if (line.rfind("HTTP/", 0) == 0) c.rawHeaders.clear();
  c.rawHeaders += line;
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& c = *static_cast<Collect*>(user);
  GiveHeaders(c);
  if (c.receiver->body) c.receiver->body(reinterpret_cast<const uint8_t*>(data), size * count);
  return size * count;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// For a method such as PUT with a body, the POST options attach the data and CURLOPT_CUSTOMREQUEST
// then replaces the verb. libcurl does not copy the body, so it must stay alive until the transfer
// ends.
void SetMethodAndBody(CURL* curl, const HttpExchange& x) {
  if (x.method == "GET" && x.bodyLength == 0) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (x.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (x.bodyLength > 0 || x.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(x.bodyLength));
    // An empty POST passes "" because a null pointer would make libcurl take the body from its
    // read callback.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, x.bodyLength > 0 ? reinterpret_cast<const char*>(x.body) : "");
  }
  if (x.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, x.method.c_str());
}

// The caller frees the list. A name with nothing after the colon tells libcurl to leave out its
// own header, so "Expect:" avoids the wait for a 100 Continue answer before a large body.
curl_slist* HeaderList(const HttpExchange& x) {
  curl_slist* list = nullptr;
  if (x.formBody) list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded");
  list = curl_slist_append(list, "Expect:");
  bool typed = x.formBody;
  for (const std::string& h : x.headers) {
    list = curl_slist_append(list, h.c_str());
    if (strncasecmp(h.c_str(), "Content-Type:", 13) == 0) typed = true;
  }
  // Only the caller's headers: no content type of the client's own choosing.
  if (!typed) list = curl_slist_append(list, "Content-Type:");
  return list;
}

}  // namespace

// Switches plain http on port 443 to https and keeps the rest: an authority of host:443 changes
// scheme, host:8080 does not. User information before the last '@' is skipped in the port check.
std::string HttpEffectiveUrl(const std::string& url) {
  if (url.compare(0, 7, "http://") != 0) return url;
  size_t end = url.find_first_of("/?#", 7);
  std::string authority = url.substr(7, end == std::string::npos ? std::string::npos : end - 7);
  size_t at = authority.rfind('@');
  std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  // The size check comes first because size() - 4 would wrap on a shorter string and compare would
  // throw.
  if (hostPort.size() < 4 || hostPort.compare(hostPort.size() - 4, 4, ":443") != 0) return url;
  return "https://" + url.substr(7);
}

// The explicit length 3 keeps the null character in the search set; a bare literal would end
// before it.
bool HttpHeaderUnsafe(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool HttpMethodValid(const std::string& method) {
  if (method.empty()) return false;
  for (char c : method) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Blocks until the transfer ends. True means that it completed, whatever the HTTP status: a 404
// still returns true.
bool HttpRun(const HttpExchange& x, const HttpReceiver& receiver, std::string* error) {
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    if (error) *error = "HttpOpen: the HTTP client could not be started";
    return false;
  }
  Collect c{&receiver, curl, std::string(), false};
  char message[CURL_ERROR_SIZE] = {0};
  std::string url = HttpEffectiveUrl(x.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
  // Together with the next option, gives up after 120 seconds below one byte per second; a long
  // download that keeps moving has no total limit.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zorbit HTTP");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &c);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &c);
  SetMethodAndBody(curl, x);
  curl_slist* headers = HeaderList(x);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  CURLcode code = curl_easy_perform(curl);
  // A response without a body still gives its status and headers.
  if (code == CURLE_OK || c.rawHeaders.size() > 0) GiveHeaders(c);
  if (code != CURLE_OK && error) *error = std::string("HttpSendRequest: ") + (message[0] ? message : curl_easy_strerror(code));
  // libcurl uses the list without copying it, so it is freed only after the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return code == CURLE_OK;
}

}  // namespace zb::net
