// HTTP exchanges against a server on 127.0.0.1: methods, bodies, headers, statuses and refusals.
#include <gtest/gtest.h>

#include "platform/net/Http.h"
#include "tests/platform/net/HttpTestServer.h"

namespace {

// Runs HTTP exchanges through HttpRun against a loopback server, and checks the string rules for
// URLs, header text and methods without any network. Exchange wires both receiver callbacks to one
// Got, so each network test looks at what the callbacks delivered as well as at the returned
// result. Each of those tests builds its own server, or uses an address that cannot answer, and so
// shares no state with the others. The string tests are plain tables of input and expected answer.
struct Got {
  int status = -1;
  std::string headers, body;
  // Starts at -2 because -1 is a real answer, reported when the reply states no length; a leftover
  // -2 means the headers callback never ran.
  int64_t length = -2;
  int headerCalls = 0;
};

// The lambdas keep the raw got pointer, so it must outlive the HttpRun call. Status, headers and
// length are overwritten on each headers call, and headerCalls is what would reveal a second one.
bool Exchange(const zb::net::HttpExchange& x, Got* got, std::string* error) {
  zb::net::HttpReceiver r;
  r.headers = [got](int s, const std::string& h, int64_t n) {
    got->status = s;
    got->headers = h;
    got->length = n;
    ++got->headerCalls;
  };
  // Appends because a body may arrive in several pieces; the explicit size keeps zero bytes inside
  // it.
  r.body = [got](const uint8_t* d, size_t n) { got->body.append(reinterpret_cast<const char*>(d), n); };
  return zb::net::HttpRun(x, r, error);
}

TEST(Http, ExchangesCarryMethodBodyAndHeaders) {
  httptest::Server server([](const httptest::Request& r) {
    return httptest::Response(r.path == "/missing" ? 404 : 200, r.method + ":" + r.body, "X-Echo: yes\r\n");
  });
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    bool form;
    std::vector<std::string> headers;
    int status;
    std::string reply;
  } cases[] = {
      {"GET", "/a", "", false, {}, 200, "GET:"},
      {"POST", "/b", "x=1&y=2", true, {}, 200, "POST:x=1&y=2"},
      {"POST", "/c", "", true, {}, 200, "POST:"},
      {"PUT", "/d", std::string("a\0b", 3), false, {"X-Game: 7"}, 200, std::string("PUT:a\0b", 7)},
      {"DELETE", "/missing", "", false, {}, 404, "DELETE:"},
  };
  for (const Case& c : cases) {
    zb::net::HttpExchange x;
    x.url = server.Url(c.path);
    x.method = c.method;
    // Points into the case's own string, which must stay alive until the exchange is over.
    x.body = reinterpret_cast<const uint8_t*>(c.body.data());
    x.bodyLength = c.body.size();
    x.formBody = c.form;
    x.headers = c.headers;
    Got got;
    std::string error;
    // A 404 still counts as a completed exchange: the result is true and the refusal shows only in
    // the status.
    EXPECT_TRUE(Exchange(x, &got, &error)) << c.method << " " << error;
    EXPECT_EQ(got.status, c.status) << c.method;
    EXPECT_EQ(got.body, c.reply) << c.method;
    // For the second case "POST:" plus "x=1&y=2" gives 5 + 7 = 12 bytes.
    EXPECT_EQ(got.length, int64_t(c.reply.size())) << c.method;
    EXPECT_EQ(got.headerCalls, 1) << c.method;
    EXPECT_NE(got.headers.find("X-Echo: yes\r\n"), std::string::npos) << c.method;
  }
  // The exchanges run one after another and the server records each before replying, so seen[i]
  // belongs to cases[i].
  std::vector<httptest::Request> seen = server.Requests();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].headers["Content-Type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[3].headers["X-Game"], "7");
  EXPECT_EQ(seen[3].headers.count("Content-Type"), 0u);
  // The test server sends no interim reply, so a client that announced Expect and waited for one
  // would be held up.
  EXPECT_EQ(seen[3].headers.count("Expect"), 0u);
}

TEST(Http, ABodyWithoutLengthArrivesWhole) {
  httptest::Server server([](const httptest::Request&) {
    // With no Content-Length, the closing of the connection is what ends the body.
    return std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + std::string(100000, 'z');
  });
  zb::net::HttpExchange x;
  x.url = server.Url("/");
  Got got;
  std::string error;
  ASSERT_TRUE(Exchange(x, &got, &error)) << error;
  EXPECT_EQ(got.length, -1);
  EXPECT_EQ(got.body, std::string(100000, 'z'));
}

TEST(Http, FailuresAreReported) {
  const char* urls[] = {"ftp://127.0.0.1/file", "file:///etc/hostname",
                        "http://127.0.0.1:1/"};  // nothing listens on port 1
  for (const char* url : urls) {
    zb::net::HttpExchange x;
    x.url = url;
    Got got;
    std::string error;
    EXPECT_FALSE(Exchange(x, &got, &error)) << url;
    EXPECT_FALSE(error.empty()) << url;
    // A failed exchange must not have reported any headers first.
    EXPECT_EQ(got.headerCalls, 0) << url;
  }
}

TEST(Http, RedirectsToOtherSchemesAreNotFollowed) {
  httptest::Server server([](const httptest::Request&) {
    // The target is a local file, so following it would hand file contents to a web caller.
    return httptest::Response(302, "", "Location: file:///etc/hostname\r\n");
  });
  zb::net::HttpExchange x;
  x.url = server.Url("/");
  Got got;
  std::string error;
  EXPECT_FALSE(Exchange(x, &got, &error));
  EXPECT_TRUE(got.body.empty());
}

// Only the scheme changes and the port stays written out. The match must be the whole port of the
// host part: 4430 merely begins with 443, and ":443" in a path or query does not count.
TEST(Http, Port443IsAlwaysFetchedSecurely) {
  struct Case {
    const char* url;
    const char* fetched;
  } cases[] = {
      {"http://host:443/a", "https://host:443/a"},
      {"http://user:pw@host:443", "https://user:pw@host:443"},
      {"http://host:4430/a", "http://host:4430/a"},
      {"http://host/a?port=:443", "http://host/a?port=:443"},
      {"https://host:443/", "https://host:443/"},
      {"http://host:8080/x:443", "http://host:8080/x:443"},
  };
  for (const Case& c : cases) EXPECT_EQ(zb::net::HttpEffectiveUrl(c.url), c.fetched) << c.url;
}

TEST(Http, LineBreaksMakeAHeaderUnsafe) {
  struct Case {
    std::string text;
    bool unsafe;
  } cases[] = {{"X-Ok", false}, {"value with: colon", false}, {"a\r\nInjected: 1", true},
               {"a\nb", true},   {"a\rb", true},                {std::string("a\0b", 3), true}};
  // Either line-break character alone is enough, and so is a zero byte, which the explicit length
  // of 3 keeps in the string.
  for (const Case& c : cases) EXPECT_EQ(zb::net::HttpHeaderUnsafe(c.text), c.unsafe) << c.text;
}

TEST(Http, OnlyPlainTokensAreMethods) {
  // Letters, digits and marks such as '-', '.' and '~' pass; empty text, spaces, control
  // characters, separators and non-ASCII bytes do not.
  struct Case {
    std::string method;
    bool valid;
  } cases[] = {{"GET", true},
               {"PROPFIND", true},
               {"X-Custom.1~", true},
               {"", false},
               {"GET /other HTTP/1.1\r\nX-Injected: yes\r\nX-Pad:", false},
               {"GET\n", false},
               {"GET\r", false},
               {"GE T", false},
               {"GET\t", false},
               {"GET:", false},
               {"G(E)T", false},
               {std::string("GET\0X", 5), false},
               {"G\xC3\x89T", false}};
  for (const Case& c : cases) EXPECT_EQ(zb::net::HttpMethodValid(c.method), c.valid) << c.method;
}

}  // namespace
