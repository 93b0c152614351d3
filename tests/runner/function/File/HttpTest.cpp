// The HTTP built-ins against a server on 127.0.0.1: their result maps, request bodies and headers, the
// buffer and file forms, refusals, failures and the limit of eight running requests.
#include <algorithm>
#include <atomic>
#include <condition_variable>

#include "tests/platform/net/HttpTestServer.h"
#include "tests/runner/function/File/HttpFixture.h"

namespace {

using namespace filetest;

// Runs the HTTP built-ins against a local server that answers from EchoReply, which repeats
// method, path and body so a test can see exactly what was sent. A call returns a request id at
// once; Deliver then runs the asynchronous stage until the wanted maps have arrived, and Of finds
// the map for an id. The fixture copies each map as text just before it is destroyed, so tests
// compare the copies. Refused calls return -1 and must leave no request behind. The last test
// holds the answers back to count running and waiting requests.
std::string EchoReply(const httptest::Request& r) {
  if (r.path == "/empty") return httptest::Response(200, "");
  if (r.path == "/zero") return httptest::Response(200, std::string("ab\0cd", 5));
  if (r.path == "/missing") return httptest::Response(404, "no such page");
  return httptest::Response(200, r.method + " " + r.path + " " + r.body, "Content-Type: text/html\r\n");
}

class HttpTest : public AsyncTest {
 protected:
  // As a member of the fixture the server exists before SetUp and is destroyed after TearDown, so
  // it can still answer while TearDown waits for open requests.
  httptest::Server server{EchoReply};
  RValue Url(const char* path) { return Str(server.Url(path).c_str()); }
  // A ds map of string entries.
  double HeaderMap(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The returned number is a map index to be passed as the header argument; tests without
    // headers pass -1 instead.
    double map = Real("ds_map_create", {});
    for (const auto& [k, v] : entries) Call("ds_map_add", {Num(map), Str(k.c_str()), Str(v.c_str())});
    return map;
  }
};

TEST_F(HttpTest, TextRequestsDeliverTheirMaps) {
  struct Case {
    const char* name;
    std::function<double()> call;
    Fields expect;
  } cases[] = {
      {"get", [&] { return Real("http_get", {Url("/a?x=1")}); },
       {{"result", "GET /a?x=1 "}, {"http_status", "200"}, {"status", "0"}, {"h:Content-Type", "text/html"}}},
      {"post", [&] { return Real("http_post_string", {Url("/p"), Str("k=v&w=1")}); },
       {{"result", "POST /p k=v&w=1"}, {"http_status", "200"}, {"status", "0"}}},
      {"request", [&] { return Real("http_request", {Url("/r"), Str("PUT"), Num(-1), Str("body")}); },
       {{"result", "PUT /r body"}, {"status", "0"}}},
      {"empty body", [&] { return Real("http_get", {Url("/empty")}); },
       {{"result", ""}, {"http_status", "200"}, {"status", "-1"}}},
      {"zero byte", [&] { return Real("http_get", {Url("/zero")}); }, {{"result", "ab"}, {"status", "0"}}},
      {"not found", [&] { return Real("http_get", {Url("/missing")}); },
       {{"result", "no such page"}, {"http_status", "404"}, {"status", "0"}}},
  };
  // The cases run one after another, each with an emptied list, so Deliver(1) waits for this
  // request's map. An empty body gives status -1 even though http_status is 200, and text stops at
  // a zero byte: the five bytes "ab\0cd" arrive as "ab".
  for (const Case& c : cases) {
    Delivered().clear();
    double id = c.call();
    ASSERT_GE(id, 0) << c.name;
    Deliver(1);
    Fields got = Of(id);
    // Only the listed fields are compared, and a field missing from the map reads as empty text.
    for (const auto& [k, v] : c.expect) EXPECT_EQ(got[k], v) << c.name << " " << k;
    EXPECT_EQ(got["url"].rfind("http://127.0.0.1:", 0), 0u) << c.name;
    // The header map lives only as long as the event.
    EXPECT_FALSE(Ds_Exists(std::stoi(got["response_headers"]), 1)) << c.name;
  }
  std::vector<httptest::Request> seen = server.Requests();
  // One request per case, in table order, so index 1 is the "post" case. Its content type was not
  // given by the test; the built-in adds it.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1].headers["Content-Type"], "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, IdsFollowTheSharedCounter) {
  double a = Real("http_get", {Url("/1")});
  double b = Real("http_get", {Url("/2")});
  // Both calls come before Deliver, so two requests can be open at once; the answers are matched
  // by id and not by arrival.
  EXPECT_EQ(b, a + 1);
  Deliver(2);
  EXPECT_EQ(Of(a)["result"], "GET /1 ");
  EXPECT_EQ(Of(b)["result"], "GET /2 ");
}

TEST_F(HttpTest, PostedMapsTakeIdsBetweenRequestsAndGoInOrder) {
  double a = Real("http_get", {Url("/1")});
  int32_t first = DsMap_Create();
  // This entry is a text of the test's own and not the numeric request id, which is why the posted
  // maps are looked up by it below.
  DsMap_AddString(first, "id", "posted");
  int32_t buffer = Buffer_Create(4, 0, 1);
  HTTP_REQ_CONTEXT* posted = Async_PostMapEvent(first, 70, buffer);
  double b = Real("http_get", {Url("/2")});
  // A posted map takes a number from the same counter as the requests: a, then a + 1 for the post,
  // then a + 2 for the next request. The context is read here, before Deliver runs its event.
  EXPECT_EQ(posted->id, a + 1);
  EXPECT_EQ(b, a + 2);
  int32_t second = DsMap_Create();
  DsMap_AddString(second, "id", "posted later");
  Async_PostMapEvent(second, 70);
  // Two HTTP maps and two posted maps. Only the order of the posted ones is fixed, since the
  // requests finish in their own time.
  Deliver(4);
  std::vector<std::string> order;
  for (const Fields& f : Delivered()) order.push_back(f.at("id"));
  // The posted maps keep their order; each is gone after its event, the buffer with the first.
  auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  EXPECT_LT(at("posted"), at("posted later"));
  // An id that was not found gives the size of the list, so this line proves that the second map
  // arrived; the comparison above would also hold without it.
  EXPECT_LT(at("posted later"), long(order.size()));
  EXPECT_FALSE(Ds_Exists(first, 1));
  EXPECT_FALSE(Ds_Exists(second, 1));
  // The buffer was handed over with the first map and is freed along with it.
  EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(HttpTest, RefusedUrlsStartNothing) {
  for (RValue url : {Str("ftp://127.0.0.1/"), Str("HTTP://127.0.0.1/"), Num(5), Str("")}) {
    EXPECT_EQ(Real("http_get", {url}), -1);
    EXPECT_EQ(Real("http_get_file", {url, Str("f.txt")}), -1);
    EXPECT_EQ(Real("http_post_string", {url, Str("x")}), -1);
    EXPECT_EQ(Real("http_request", {url, Str("GET"), Num(-1), Str("")}), -1);
  }
  EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(HttpTest, HeadersAreSentAndLineBreaksRefused) {
  double map = HeaderMap({{"X-Game", "morvel"}, {"Accept", "text/plain"}});
  double id = Real("http_request", {Url("/h"), Str("GET"), Num(map), Str("")});
  Deliver(1);
  EXPECT_EQ(Of(id)["status"], "0");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].headers["X-Game"], "morvel");
  EXPECT_EQ(server.Requests()[0].headers["Accept"], "text/plain");
  // One pair breaks the line inside the value, the other inside the name. Either would add a
  // header line of its own if it were sent.
  for (auto bad : std::vector<std::pair<std::string, std::string>>{{"X-A", "1\r\nX-Injected: 2"},
                                                                   {"X-B\nX-C", "1"}}) {
    double m = HeaderMap({bad});
    EXPECT_EQ(Real("http_request", {Url("/bad"), Str("GET"), Num(m), Str("")}), -1);
  }
  EXPECT_EQ(Async_RequestCount(), 0);
  // The count is still the one from the good request above, so neither refused call reached the
  // server.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpTest, MethodsThatAreNotOneTokenAreRefused) {
  const std::string refused =
      "http_request: the method or a header holds characters that are not allowed; nothing is sent\n";
  // The first method holds a complete request line and headers, so sending it unchecked would let
  // the caller write the start of the request. The others hold a line feed, a space, or nothing at
  // all.
  for (const char* method : {"GET /other HTTP/1.1\r\nX-Injected: yes\r\nX-Pad:", "GET\n", "GE T", ""}) {
    console.text.clear();
    double map = HeaderMap({{"X-Game", "morvel"}});
    EXPECT_EQ(Real("http_request", {Url("/m"), Str(method), Num(map), Str("")}), -1) << method;
    EXPECT_EQ(Console(), refused) << method;
  }
  // The bad header gives the same line.
  console.text.clear();
  EXPECT_EQ(Real("http_request", {Url("/m"), Str("GET"), Num(HeaderMap({{"X-A", "1\r\n"}})), Str("")}), -1);
  EXPECT_EQ(Console(), refused);
  // With 0 maps wanted this still waits until no request runs or waits, so a request started by
  // mistake would have reached the server before the check.
  Deliver(0);
  EXPECT_EQ(Async_RequestCount(), 0);
  EXPECT_TRUE(server.Requests().empty());
  // The method is not limited to a fixed list: a single word such as PATCH is sent as given.
  double id = Real("http_request", {Url("/m"), Str("PATCH"), Num(-1), Str("x")});
  Deliver(1);
  EXPECT_EQ(Of(id)["result"], "PATCH /m x");
}

TEST_F(HttpTest, BufferBodiesStopAtTheirLength) {
  struct Case {
    const char* name;
    int32_t size;
    std::string bytes;  // written from the start
    const char* contentLength;  // null: no entry
    std::string sent;
  } cases[] = {
      {"length 3 of 5 written", 8, "hello", "3", "hel"},
      {"up to the first zero", 8, std::string("hi\0yo", 5), nullptr, "hi"},
      {"no zero: the whole buffer", 4, "abcd", nullptr, "abcd"},
      {"length past the end", 4, "abcd", "1000", "abcd"},
  };
  // Content-Length sets how much of the buffer is sent, but never more than it holds: 3 gives
  // "hel", and 1000 on a 4-byte buffer gives 4 bytes. Without the entry the body ends at the first
  // zero, so "hi\0yo" sends "hi", or at the end of the buffer if there is none.
  for (const Case& c : cases) {
    Delivered().clear();
    double buffer = Real("buffer_create", {Num(c.size), Num(0), Num(1)});
    for (char ch : c.bytes) Call("buffer_write", {Num(buffer), Num(1), Num(uint8_t(ch))});
    double map = c.contentLength ? HeaderMap({{"Content-Length", c.contentLength}}) : HeaderMap({});
    double id = Real("http_request", {Url("/b"), Str("POST"), Num(map), Num(buffer)});
    Deliver(1);
    EXPECT_EQ(Of(id)["result"], "POST /b " + c.sent) << c.name;
    Call("buffer_delete", {Num(buffer)});
  }
}

TEST_F(HttpTest, AnEmptyBufferReceivesTheResponse) {
  double buffer = Real("buffer_create", {Num(4), Num(0), Num(1)});
  // Nothing has been written to this buffer, so it is taken as the place for the answer and not as
  // a body to send.
  double id = Real("http_request", {Url("/into"), Str("GET"), Num(-1), Num(buffer)});
  Deliver(1);
  Fields got = Of(id);
  const std::string body = "GET /into ";
  // The result is a byte count here, not the text: "GET /into " has 4 + 5 + 1 = 10 bytes. The
  // buffer was made with 4, so it has to grow to hold them.
  EXPECT_EQ(got["result"], std::to_string(body.size()));
  EXPECT_EQ(got["sizeDownloaded"], std::to_string(body.size()));
  EXPECT_EQ(got["contentLength"], std::to_string(body.size()));
  EXPECT_EQ(got["status"], "0");
  EXPECT_EQ(Real("buffer_tell", {Num(buffer)}), double(body.size()));
  EXPECT_GE(Real("buffer_get_size", {Num(buffer)}), double(body.size()));
  // The position is left behind the received bytes, so it goes back to the start before reading.
  Call("buffer_seek", {Num(buffer), Num(0), Num(0)});
  // The buffer may be larger than the answer, so only the first 10 bytes are compared.
  EXPECT_EQ(Text(Call("buffer_read", {Num(buffer), Num(eBuffer_TextNoZero)})).substr(0, body.size()), body);
}

TEST_F(HttpTest, AFileDownloadLandsInTheSaveArea) {
  double id = Real("http_get_file", {Url("/f"), Str("downloads/page.txt")});
  Deliver(1);
  Fields got = Of(id);
  EXPECT_EQ(got["status"], "0");
  // For a file download the result is the full path of the saved file, while the text itself is in
  // the file. The folder "downloads" did not exist before.
  EXPECT_EQ(got["result"], SavePath("downloads/page.txt"));
  EXPECT_EQ(Saved("downloads/page.txt"), "GET /f ");
}

TEST_F(HttpTest, AFailedRequestEndsWithAnErrorLine) {
  // Nothing is expected to listen on port 1, so the connection fails and no HTTP status is ever
  // received; http_status stays 0. The call itself still returns an id, and the failure arrives
  // later in the map.
  double id = Real("http_get", {Str("http://127.0.0.1:1/")});
  double file = Real("http_get_file", {Str("http://127.0.0.1:1/"), Str("never.txt")});
  Deliver(2);
  EXPECT_EQ(Of(id)["status"], "-1");
  EXPECT_EQ(Of(id)["http_status"], "0");
  EXPECT_EQ(Of(file)["status"], "-1");
  EXPECT_FALSE(SavedExists("never.txt"));
  EXPECT_NE(errors.text.find("HttpError:"), std::string::npos);
}

// A server whose answers wait until the test lets them go.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // The mutex guards open, and the wait tests the flag, so a handler that arrives after Open
  // passes straight through instead of waiting for a signal that has already been given.
  void Wait() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [this] { return open; });
  }
  void Open() {
    std::lock_guard<std::mutex> l(m);
    open = true;
    cv.notify_all();
  }
};

TEST_F(HttpTest, ANinthRequestWaitsForAFreeWorker) {
  Gate gate;
  // The handler refers to the gate, which is declared first and therefore outlives the server.
  httptest::Server slow([&](const httptest::Request& r) {
    gate.Wait();
    return httptest::Response(200, r.path);
  });
  std::vector<double> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Real("http_get", {Str(slow.Url("/" + std::to_string(i)).c_str())}));
  double post = Real("http_post_string", {Str(slow.Url("/post").c_str()), Str("x")});
  double get = Real("http_get", {Str(slow.Url("/get").c_str())});
  // Each of the first eight handlers is held at the gate, so the numbers are stable here: 8
  // running, and the post and the last get waiting.
  EXPECT_EQ(Http_RunningCount(), 8);
  EXPECT_EQ(Http_WaitingCount(), 2);
  gate.Open();
  // This must come after Open, because Deliver gives up after five seconds. As workers become free
  // the two waiting requests start, which makes ten maps in all.
  Deliver(10);
  EXPECT_EQ(Of(post)["result"], "/post");
  EXPECT_EQ(Of(get)["result"], "/get");
  // Each answer is the request's own path, so a mix-up between ids and answers would show.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Of(ids[i])["result"], "/" + std::to_string(i));
}

}  // namespace
