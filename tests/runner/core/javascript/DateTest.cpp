// Date objects: components, numbers and ISO text to UTC times, toISOString, Date.UTC, Date.parse and the unimplemented members.
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Date.h"
#include "tests/runner/core/javascript/StringFixture.h"

using namespace js_test;

// Builds dates through the script constructor and looks at them in two ways: TimeOf reads the
// stored time in milliseconds, and Iso goes through toISOString. Comparing both keeps arithmetic
// errors apart from formatting errors.
class DateTest : public StringFixture {
 protected:
  void SetUp() override {
    StringFixture::SetUp();
    JS_Date_Setup();
  }
  RValue NewDate(std::vector<RValue> args) { return ConstructPath("Date", std::move(args)); }
  static std::vector<RValue> Numbers(const std::vector<double>& values) {
    std::vector<RValue> out;
    for (double v : values) out.push_back(RValue_Real(v));
    return out;
  }
  // Reads the stored member directly, because getTime raises an error in this library. A value
  // that is not a real gives -1, which is also a legal time, so a row expecting -1 would prove
  // nothing.
  double TimeOf(const RValue& date) {
    RValue t;
    JS_DefaultGetOwnProperty(date.obj, &t, "[[PrimitiveValue]]");
    return t.Kind() == VALUE_REAL ? t.real : -1.0;
  }
  std::string Iso(const RValue& date) { return TextOf(CallPath("Date.prototype.toISOString", date)); }
  // -12345 stands for a result that is not a real; no expected time in the tables equals it.
  double CallNumber(const char* path, std::vector<RValue> args) {
    RValue r = CallPath(path, RValue_Undefined(), std::move(args));
    return r.Kind() == VALUE_REAL ? r.real : -12345.0;
  }
};

TEST_F(DateTest, ComponentsToIsoText) {
  struct Case {
    // Year, month from 0, day, hours, minutes, seconds, milliseconds; months and days left out
    // start at the first. Years below 100 count from 1900, so 99 is 1999 but 100 stays 100.
    std::vector<double> components;
    const char* iso;
  } cases[] = {
      {{2020, 0, 31}, "2020-01-31T00:00:00.000Z"},
      {{2020, 1, 29}, "2020-02-29T00:00:00.000Z"},
      {{2021, 1, 29}, "2021-03-01T00:00:00.000Z"},
      {{2020, 10, 1}, "2020-11-01T00:00:00.000Z"},
      {{2020, 12, 1}, "2021-01-01T00:00:00.000Z"},
      {{2020, -1, 1}, "2019-12-01T00:00:00.000Z"},
      {{2000, 1, 29}, "2000-02-29T00:00:00.000Z"},
      {{1900, 1, 29}, "1900-03-01T00:00:00.000Z"},
      {{2020, 11, 31}, "2020-12-31T00:00:00.000Z"},
      {{99, 0}, "1999-01-01T00:00:00.000Z"},
      {{100, 0}, "0100-01-01T00:00:00.000Z"},
      {{2020, 0, 1, 25, 61, 61, 1001}, "2020-01-02T02:02:02.001Z"},
      {{2020, 0, 1.9, 1.5}, "2020-01-01T01:00:00.000Z"},
      {{1969, 11, 31, 23, 59, 59, 999}, "1969-12-31T23:59:59.999Z"},
      {{1600, 0, 1}, "1600-01-01T00:00:00.000Z"},
  };
  // Overflow carries upwards. In the row 25, 61, 61, 1001 the milliseconds leave 1 and carry 1,
  // giving 62 seconds; these leave 2 and carry 1, as do the 62 minutes, and 26 hours become the
  // next day at 02. February 29 rolls over to March 1 in 2021 and 1900, but not in 2000.
  for (const Case& c : cases) EXPECT_EQ(Iso(NewDate(Numbers(c.components))), c.iso) << c.iso;
}

TEST_F(DateTest, OneArgument) {
  // A single number is the time itself, not a year, and keeps its fraction. NaN and infinity are
  // stored as 0, a string is parsed as a date, and true counts as 1.
  struct Case {
    RValue arg;
    double time;
  } cases[] = {
      {N(0), 0},
      {N(86400000.0 * 365), 31536000000.0},
      {N(-1.5), -1.5},
      {N(std::nan("")), 0},
      {N(INFINITY), 0},
      {Str("2020-01-02T03:04:05.678Z"), 1577934245678.0},
      {B(true), 1},
  };
  for (Case& c : cases) EXPECT_EQ(TimeOf(NewDate({c.arg})), c.time) << c.time;
  EXPECT_EQ(Iso(NewDate({N(86400000.0 * 365)})).substr(0, 10), "1971-01-01");
}

// A time is valid within 8.64e15 ms of 1970 either way; beyond, the date is invalid and its text
// raises RangeError (a time of 1e100 once never finished its year, 1e22 gave year -2147483648).
TEST_F(DateTest, TimesBeyondTheRangeMakeAnInvalidDate) {
  // The limit is 100,000,000 days of 86,400,000 ms, and the limit itself is still valid on both
  // sides.
  EXPECT_EQ(Iso(NewDate({N(8.64e15)})), "275760-09-13T00:00:00.000Z");
  EXPECT_EQ(Iso(NewDate({N(-8.64e15)})), "-271821-04-20T00:00:00.000Z");
  // Adding 1 is exact here, since 8.64e15 lies below 2^53, so the first two rows are just one
  // millisecond outside.
  for (double t : {8.64e15 + 1, -8.64e15 - 1, 1e22, -1e22, 1e100}) {
    SCOPED_TRACE(t);
    RValue date = NewDate({N(t)});
    EXPECT_TRUE(std::isnan(TimeOf(date)));
    // Drops anything left pending, so that the RangeError below must come from toISOString.
    JS_ResetException();
    RValue r = CallPath("Date.prototype.toISOString", date);
    EXPECT_EQ(PendingName(), "RangeError");
    EXPECT_NE(r.Kind(), VALUE_STRING);
  }
  JS_ResetException();
}

TEST_F(DateTest, UtcAndParse) {
  struct Case {
    const char* path;
    // A missing or NaN year counts as 1900, whose start is 25,567 days before 1970. An offset is
    // removed to reach UTC: +01:00 takes off 3,600,000 ms and -01:30 adds 5,400,000. After a space
    // instead of T the time of day is not read, and text without a date gives 0.
    std::vector<RValue> args;
    double expected;
  } cases[] = {
      {"Date.UTC", {}, -2208988800000.0},
      {"Date.UTC", {N(std::nan("")), N(0)}, -2208988800000.0},
      {"Date.UTC", {N(2020), N(0), N(2)}, 1577923200000.0},
      {"Date.UTC", {N(2020), N(0), N(2), N(3), N(4), N(5), N(678)}, 1577934245678.0},
      {"Date.parse", {Str("2020-01-02T03:04:05.678Z")}, 1577934245678.0},
      {"Date.parse", {Str("2020-01-02T03:04:05.678+01:00")}, 1577934245678.0 - 3600000},
      {"Date.parse", {Str("2020-01-02T03:04:05.678-01:30")}, 1577934245678.0 + 5400000},
      {"Date.parse", {Str("2020")}, 1577836800000.0},
      {"Date.parse", {Str("2020-1")}, 1577836800000.0},
      {"Date.parse", {Str("2020-01-02 03:04")}, 1577923200000.0},
      {"Date.parse", {Str("hello")}, 0},
      {"Date.parse", {Str("")}, 0},
  };
  for (Case& c : cases) EXPECT_EQ(CallNumber(c.path, c.args), c.expected) << c.path << " " << c.args.size();
}

TEST_F(DateTest, ClockHasWholeSeconds) {
  // The clock is read before and after, both times cut to whole seconds like the values under
  // test, so the bounds hold without a tolerance even when a second passes in between.
  double before = double(std::time(nullptr)) * 1000;
  double now = CallNumber("Date.now", {});
  double made = TimeOf(NewDate({}));
  double after = double(std::time(nullptr)) * 1000;
  EXPECT_EQ(std::fmod(now, 1000), 0);
  EXPECT_EQ(std::fmod(made, 1000), 0);
  EXPECT_GE(now, before);
  EXPECT_LE(made, after);
}

TEST_F(DateTest, Errors) {
  // A year this large gives no valid time. The constructor stores NaN without failing, and the
  // error comes when toISOString is called in the table below.
  RValue huge = NewDate(Numbers({1e300, 0}));
  EXPECT_TRUE(std::isnan(TimeOf(huge)));
  struct Case {
    std::string path;
    RValue self;
    const char* name;
    const char* message;
  } cases[] = {
      {"Date.prototype.getTime", NewDate({N(0)}), "ReferenceError", "unimplemented function"},
      {"Date.prototype.setFullYear", NewDate({N(0)}), "ReferenceError", "unimplemented function"},
      {"Date", RValue_Undefined(), "ReferenceError", "unimplemented function"},
      {"Date.prototype.toISOString", JS_ObjectValue(NewObject()), "RangeError", "NoMessage"},
      {"Date.prototype.toISOString", Lookup("Date.prototype"), "RangeError", "NoMessage"},
      {"Date.prototype.toISOString", huge, "RangeError", "NoMessage"},
  };
  for (Case& c : cases) {
    // Each row starts without a pending exception; otherwise a row that raised nothing could pass
    // on the error of the row before.
    JS_ResetException();
    RValue r = CallPath(c.path, c.self);
    EXPECT_EQ(PendingName(), c.name) << c.path;
    EXPECT_EQ(PendingMessage(), c.message) << c.path;
    EXPECT_NE(r.Kind(), VALUE_STRING) << c.path;
  }
  EXPECT_EQ(NumberAt(Lookup("Date"), "length"), 7);
  EXPECT_EQ(NumberAt(Lookup("Date.UTC"), "length"), 7);
}
