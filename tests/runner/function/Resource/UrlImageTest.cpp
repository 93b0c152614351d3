// Sprites and backgrounds added from URLs: the slot at once, the image and its event once the download has
// ended, and downloads that bring no image. The server runs on 127.0.0.1.
#include <chrono>
#include <map>
#include <thread>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Http/Function_Http.h"
#include "runner/function/Http/Http_Requests.h"
#include "tests/platform/net/HttpTestServer.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

using Fields = std::map<std::string, std::string>;

// The service hooks are lambdas without captures, so what they record lives in function-local
// statics instead of the fixture. It outlives a test, which is why SetUp empties this list.
std::vector<Fields>& Events() {
  static std::vector<Fields> maps;
  return maps;
}

// Text is only ever appended by the log hook. SetUp does not clear it, so a test that searches it
// has to clear it first.
std::string& Logged() {
  static std::string text;
  return text;
}

std::string Png(int w, int h) {
  std::vector<uint8_t> png;
  EXPECT_TRUE(zbb::EncodePng(fixture::Solid(w, h, 0xFF0000FF), png));
  return std::string(png.begin(), png.end());
}

class UrlImageTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    Events().clear();
    g_AssetServices.imageRequest = Http_ImageRequest;
    // Messages are joined without a separator, so tests search for a part of the text rather than
    // compare the whole.
    g_AssetServices.loaderLog = [](int, const char* text) { Logged() += text; };
    // Each event map is read before it is destroyed.
    g_AssetServices.async.destroyMap = [](int32_t map) {
      Fields f;
      CDS_Map* m = DsMap_FromIndex(map);
      // A map that cannot be found skips the loop and is recorded as an empty set of fields.
      // Strings are kept as they are and other values are cut to an integer, so an id of 3 becomes
      // "3".
      for (CDS_Map::Node* n = m ? m->FindFirst() : nullptr; n; n = m->After(n))
        f[RValue_GetText(&n->key)] =
            n->value.Kind() == VALUE_STRING ? RValue_GetText(&n->value) : std::to_string(int(n->value.real));
      Events().push_back(f);
      // The hook takes the place of the destroy service, so it has to free the map itself once the
      // fields are copied.
      DsMap_Destroy(map);
    };
  }
  // Runs the asynchronous stage until every download has been delivered (5 s at most).
  void Deliver() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      Http_ReapThreads();
      ProcessAsyncEvents();
      // The count is read after reaping and processing, so the pass that brings it to zero returns
      // without sleeping.
      if (Async_RequestCount() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    // This failure is not fatal: the calling test goes on and its own checks then fail as well.
    ADD_FAILURE() << "downloads still running";
  }
  // The two images differ in width and height (6x3 and 4x5), so a replacement shows in both. A
  // path not named here, such as /junk, gets status 200 with a body that is no image.
  httptest::Server server{[](const httptest::Request& r) {
    if (r.path == "/six.png") return httptest::Response(200, Png(6, 3));
    if (r.path == "/four.png") return httptest::Response(200, Png(4, 5));
    if (r.path == "/missing.png") return httptest::Response(404, "not here");
    return httptest::Response(200, "not an image");
  }};
  RValue Url(const char* path) { return Str(server.Url(path).c_str()); }
};

TEST_F(UrlImageTest, ASpriteSlotFillsWhenItsImageArrives) {
  // The next free index. It goes up by one in each case, so a download that fails must still keep
  // the slot it was given.
  int32_t before = Sprite_Number();
  struct Case {
    const char* path;
    int frames;  // after the download; 0: stays empty
    const char* httpStatus;
    bool decodeFailure;
  } cases[] = {
      {"/six.png", 1, "200", false},
      {"/missing.png", 0, "404", false},
      {"/junk", 0, "200", true},
  };
  for (const Case& c : cases) {
    Events().clear();
    Logged().clear();
    double spr = Real("sprite_add", {Url(c.path), R(1), R(0), R(0), R(0), R(0)});
    ASSERT_EQ(spr, before++) << c.path;
    // The asynchronous stage has not run since the call, so the slot exists but has no frames yet.
    EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 0) << c.path;
    Deliver();
    EXPECT_EQ(Real("sprite_get_number", {R(spr)}), c.frames) << c.path;
    ASSERT_EQ(Events().size(), 1u) << c.path;
    // "status" is "0" in all three cases, the 404 included; only "http_status" tells the missing
    // file apart. The comparison covers the whole map, so an extra key fails too.
    EXPECT_EQ(Events()[0], (Fields{{"filename", server.Url(c.path)},
                                   {"id", std::to_string(int(spr))},
                                   {"http_status", c.httpStatus},
                                   {"status", "0"}}))
        << c.path;
    // The 404 body is no image either, yet the decode message is expected only for /junk, which
    // arrived with status 200.
    EXPECT_EQ(Logged().find("Failed to decode data in Sprite_Add " + server.Url(c.path)) != std::string::npos,
              c.decodeFailure)
        << c.path;
  }
}

TEST_F(UrlImageTest, ReplacingAndBackgroundsDownloadToo) {
  double spr = Real("sprite_add", {Url("/six.png"), R(1), R(0), R(0), R(0), R(0)});
  Deliver();
  // The call answers 0 at once; the new size is checked only after the next Deliver.
  EXPECT_EQ(Real("sprite_replace", {R(spr), Url("/four.png"), R(1), R(0), R(0), R(0), R(0)}), 0);
  Deliver();
  EXPECT_EQ(Real("sprite_get_width", {R(spr)}), 4);
  EXPECT_EQ(Real("sprite_get_height", {R(spr)}), 5);

  // Drops the two sprite events, so the count of 2 below covers just the background's add and
  // replace.
  Events().clear();
  double bg = Real("background_add", {Url("/four.png"), R(0), R(0)});
  ASSERT_GE(bg, 0);
  Deliver();
  EXPECT_EQ(Real("background_get_width", {R(bg)}), 4);
  EXPECT_EQ(Real("background_replace", {R(bg), Url("/six.png"), R(0), R(0)}), 0);
  Deliver();
  EXPECT_EQ(Real("background_get_width", {R(bg)}), 6);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[0]["id"], std::to_string(int(bg)));
}

TEST_F(UrlImageTest, CapitalisedSchemesAreFileNames) {
  int32_t before = Sprite_Number();
  std::string url = server.Url("/six.png");
  std::string upper = "HTTP" + url.substr(4);
  // Taken as a file name, the text leads to no file: the answer is -1 at once, with no slot used
  // and no request queued.
  EXPECT_EQ(Real("sprite_add", {Str(upper.c_str()), R(1), R(0), R(0), R(0), R(0)}), -1);
  EXPECT_EQ(Sprite_Number(), before);
  EXPECT_EQ(Async_RequestCount(), 0);
}

}  // namespace
}  // namespace restest
