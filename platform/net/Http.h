// One HTTP(S) exchange over the system's HTTP client, run to its end on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zb::net {

struct HttpExchange {
  std::string url;
  std::string method = "GET";          // "GET", "POST" or any other verb
  std::vector<std::string> headers;    // "Name: value" lines, no line ends
  const uint8_t* body = nullptr;       // sent when bodyLength > 0
  size_t bodyLength = 0;
  bool formBody = false;               // adds the url-encoded form content type
};

struct HttpReceiver {
  // The final response's status code, raw header text (lines ended by CR LF) and announced length (-1: none);
  // called once, before the first body bytes.
  std::function<void(int status, const std::string& rawHeaders, int64_t contentLength)> headers;
  std::function<void(const uint8_t* data, size_t size)> body;
};

// Runs the exchange with certificate and host checks on and only http and https allowed (redirects too).
// True when the response was read to its end; otherwise *error says what failed.
bool HttpRun(const HttpExchange& exchange, const HttpReceiver& receiver, std::string* error);

// The address fetched for a URL: an http address that names port 443 is fetched over https.
std::string HttpEffectiveUrl(const std::string& url);

// True when a header name or value could change the request's framing (a CR, LF or NUL in it).
bool HttpHeaderUnsafe(const std::string& text);

// True when a method is one plain HTTP token (letters, digits and !#$%&'*+-.^_`|~), so that it cannot
// change the request line.
bool HttpMethodValid(const std::string& method);

}  // namespace zb::net
