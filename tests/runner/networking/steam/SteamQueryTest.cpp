// Steam workshop queries and item details: building a query, its filters, and the item maps of the answers.
#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

steamapi::SteamUGCDetails_t Item(uint64_t id, const char* title, uint64_t owner) {
  steamapi::SteamUGCDetails_t d{};
  d.publishedFileId = id;
  d.result = 1;
  d.fileType = 0;
  d.creatorAppId = 480;
  d.consumerAppId = 480;
  std::snprintf(d.title, sizeof d.title, "%s", title);
  std::snprintf(d.description, sizeof d.description, "about %s", title);
  d.owner = owner;
  // Larger than the biggest signed 32-bit value, 2147483647, so a time read as signed would come
  // out negative in the map.
  d.timeCreated = 3000000000u;
  d.visibility = 2;
  d.acceptedForUse = 1;
  std::snprintf(d.tags, sizeof d.tags, "Levels,Hard");
  // Needs more than 32 bits; a handle cut to its low word would arrive as 0x23456789.
  d.file = 0x123456789ull;
  std::snprintf(d.fileName, sizeof d.fileName, "level.json");
  d.fileSize = 1234;
  std::snprintf(d.url, sizeof d.url, "https://example.org/%s", title);
  d.votesUp = 10;
  // 0.75 has an exact float form, so widening it to a double keeps it equal to the 0.75 the test
  // expects.
  d.score = 0.75f;
  return d;
}

class SteamQueryTest : public SteamTest {
 protected:
  // Creates the query and hands back its handle; the caller still has to pass it to
  // steam_ugc_send_query. The handle must be an int64, since the tests read int64Value from it.
  RValue SentQuery() {
    RValue q = Call("steam_ugc_create_query_all", {RValue_Real(0), RValue_Real(1), RValue_Real(1)});
    EXPECT_EQ(q.Kind(), VALUE_INT64);
    return q;
  }
};

TEST_F(SteamQueryTest, QueriesAreBuiltWithTheirValues) {
  FakeSteamState& s = Started();
  // The low word, 0x42, is 66. It must show up as the account id of the plain user query, which is
  // given none by the script.
  s.steamId = 0x0110000100000042ull;
  Call("steam_ugc_create_query_user", {RValue_Real(1), RValue_Real(2), RValue_Real(3), RValue_Real(4)});
  // The script passes the page fourth, before the account and the two app ids, but Steam takes it
  // last: 1 2 3 4 99 7 8 becomes 99 1 2 3 7 8 4. The plain forms fill in creator app 0 and
  // consumer app 480.
  Call("steam_ugc_create_query_user_ex", {RValue_Real(1), RValue_Real(2), RValue_Real(3), RValue_Real(4),
                                          RValue_Real(99), RValue_Real(7), RValue_Real(8)});
  Call("steam_ugc_create_query_all", {RValue_Real(5), RValue_Real(6), RValue_Real(2)});
  Call("steam_ugc_create_query_all_ex", {RValue_Real(5), RValue_Real(6), RValue_Real(2), RValue_Real(7), RValue_Real(8)});
  EXPECT_EQ(s.Matching("CreateQuery"), (std::vector<std::string>{"CreateQueryUserUGCRequest 66 1 2 3 0 480 4",
                                                                  "CreateQueryUserUGCRequest 99 1 2 3 7 8 4",
                                                                  "CreateQueryAllUGCRequest 5 6 0 480 2",
                                                                  "CreateQueryAllUGCRequest 5 6 7 8 2"}));
  // The setters are given a handle written out here, not one returned by the create calls above,
  // so the expected call texts can name it.
  RValue q = RValue_Int64(501);
  struct Case {
    const char* builtin;
    RValue value;
    const char* call;
  };
  // Each value reaches Steam in the type its setter takes. For the match-any flag, 2 is turned
  // into a bool and is recorded as 1.
  std::vector<Case> cases = {
      {"steam_ugc_query_set_cloud_filename_filter", Str("f.json"), "SetCloudFileNameFilter 501 f.json"},
      {"steam_ugc_query_set_match_any_tag", RValue_Real(2), "SetMatchAnyTag 501 1"},
      {"steam_ugc_query_set_search_text", Str("castle"), "SetSearchText 501 castle"},
      {"steam_ugc_query_set_ranked_by_trend_days", RValue_Real(7), "SetRankedByTrendDays 501 7"},
      {"steam_ugc_query_add_required_tag", Str("Hard"), "AddRequiredTag 501 Hard"},
      {"steam_ugc_query_add_excluded_tag", Str("Easy"), "AddExcludedTag 501 Easy"},
      {"steam_ugc_query_set_return_long_description", RValue_Real(0), "SetReturnLongDescription 501 0"},
      {"steam_ugc_query_set_return_total_only", RValue_Real(1), "SetReturnTotalOnly 501 1"},
      {"steam_ugc_query_set_allow_cached_response", RValue_Real(60), "SetAllowCachedResponse 501 60"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Real(c.builtin, {q, c.value}), 1) << c.builtin;
    EXPECT_EQ(s.calls.back(), c.call);
  }
  // With the fake refusing, the builtin must pass the refusal on as 0 and not report that the call
  // was made.
  s.setterAnswer = false;
  EXPECT_EQ(Real("steam_ugc_query_add_required_tag", {q, Str("x")}), 0);
}

TEST_F(SteamQueryTest, ResultsBecomeItemMapsAndTheQueryIsReleased) {
  FakeSteamState& s = Started();
  s.queryItems = {Item(1, "one", 0x0110000100000010ull), Item(2, "two", 0x01100001F0000000ull),
                  Item(3, "three", 5)};
  // This is a position counted from zero, not an item id, so it hits item 2, "two", and leaves
  // "one" and "three" to be listed.
  s.unreadableItems = {1};
  // The total counts matches across all pages and has nothing to do with the three items of this
  // answer.
  s.queryTotal = 40;
  RValue q = SentQuery();
  // Sending returns a request id at once. The answer arrives in the next Step as an event map that
  // carries the same id, which is how a script pairs the two.
  double id = Real("steam_ugc_send_query", {q});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  int32_t m = maps[0];
  EXPECT_EQ(Num(m, "id"), id);
  EXPECT_EQ(Text(m, "event_type"), "ugc_query");
  EXPECT_EQ(Num(m, "result"), 1);
  // This is the count Steam gave, 3, although the list below holds 2. A loop over the items has to
  // go by the size of the list.
  EXPECT_EQ(Num(m, "num_results"), 3);
  EXPECT_EQ(Num(m, "total_matching"), 40);
  EXPECT_EQ(Int64(m, "ugc_query_handle"), q.int64Value);
  EXPECT_EQ(Num(m, "cached_data"), 0);
  // The map holds the id of a list, and each entry read from that list is in turn the id of a map
  // for one item.
  int32_t list = int32_t(Num(m, "results_list"));
  ASSERT_EQ(Real("ds_list_size", {RValue_Real(list)}), 2);  // the unreadable item is left out
  int32_t first = int32_t(Call("ds_list_find_value", {RValue_Real(list), RValue_Real(0)}).real);
  EXPECT_EQ(Int64(first, "published_file_id"), 1);
  EXPECT_EQ(Text(first, "title"), "one");
  EXPECT_EQ(Text(first, "description"), "about one");
  EXPECT_EQ(Text(first, "tags"), "Levels,Hard");
  EXPECT_EQ(Text(first, "filename"), "level.json");
  EXPECT_EQ(Text(first, "url"), "https://example.org/one");
  EXPECT_EQ(Num(first, "time_created"), 3000000000.0);
  EXPECT_EQ(Num(first, "score"), 0.75);
  EXPECT_EQ(Num(first, "accepted_for_use"), 1);
  EXPECT_EQ(Int64(first, "handle_file"), 0x123456789ll);
  // The account id is the low 32 bits of the owner: 0x0110000100000010 gives 0x10, which is 16.
  EXPECT_EQ(Num(first, "account_id_owner"), 16);
  int32_t second = int32_t(Call("ds_list_find_value", {RValue_Real(list), RValue_Real(1)}).real);
  EXPECT_EQ(Text(second, "title"), "three");
  // The handle must be given back to Steam once the answer has been turned into maps, without the
  // script asking for it.
  EXPECT_EQ(s.releasedQueries.count(uint64_t(q.int64Value)), 1u);
}

// The account id is stored as a signed 32-bit number. The low word 0xF0000000 is 4026531840
// unsigned, and less 4294967296 that makes -268435456. The full owner id is kept beside it as an
// int64 and loses nothing.
TEST_F(SteamQueryTest, AnOwnerWithTheTopBitSetHasANegativeAccountId) {
  FakeSteamState& s = Started();
  s.itemDetails[2] = Item(2, "two", 0x01100001F0000000ull);
  double id = Real("steam_ugc_request_item_details", {RValue_Int64(2), RValue_Real(30)});
  EXPECT_EQ(s.calls.back(), "RequestUGCDetails 2 30");
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Num(maps[0], "id"), id);
  EXPECT_EQ(Text(maps[0], "event_type"), "ugc_item_details");
  EXPECT_EQ(Num(maps[0], "cached_data"), 1);
  EXPECT_EQ(Num(maps[0], "account_id_owner"), -268435456.0);
  EXPECT_EQ(uint64_t(Int64(maps[0], "steam_id_owner")), 0x01100001F0000000ull);
}

TEST_F(SteamQueryTest, AnswersWithoutItems) {
  struct Case {
    const char* name;
    int32_t result;
    bool items;
    bool ioFailure;
    double reported;
  };
  // A refused query yields no list even though an item is waiting in the fake. An IO failure
  // outranks the result in the answer: 1 goes in and 0 is reported.
  const Case cases[] = {{"nothing matched", 1, false, false, 1},
                        {"refused", 2, true, false, 2},
                        {"IO failure", 1, true, true, 0}};
  for (const Case& c : cases) {
    FakeSteamState& s = Started();
    s.queryResult = c.result;
    if (c.items) s.queryItems = {Item(1, "one", 1)};
    // Failures are keyed by the callback id of the answer, so just the query's answer is affected.
    if (c.ioFailure) s.ioFailures[steamapi::kUGCQueryCompleted] = 1;
    RValue q = SentQuery();
    Real("steam_ugc_send_query", {q});
    std::vector<int32_t> maps = Step();
    ASSERT_EQ(maps.size(), 1u) << c.name;
    EXPECT_EQ(Num(maps[0], "result"), c.reported) << c.name;
    EXPECT_FALSE(Has(maps[0], "results_list")) << c.name;
    // The handle is released on the failing paths too; otherwise each unsuccessful query would
    // leave one open.
    EXPECT_EQ(s.releasedQueries.count(uint64_t(q.int64Value)), 1u) << c.name;
    // Every round calls Started again, so what this round set up is dropped first.
    Steam_ResetForTests();
  }
  Started();
  // No details are stored for item 404. The request still gets an id and an event, but the map has
  // only the failing result and none of the item fields.
  double id = Real("steam_ugc_request_item_details", {RValue_Int64(404), RValue_Real(0)});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Num(maps[0], "id"), id);
  EXPECT_EQ(Num(maps[0], "result"), 9);
  EXPECT_FALSE(Has(maps[0], "title"));
}

}  // namespace
