// Date built-ins: building, taking apart, increments, spans, comparisons, zones and the runner's clock.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "WorldFixture.h"
#include "runner/function/Function_Services.h"

using namespace roomtest;
using namespace worldtest;

namespace {

constexpr int64_t kFixedNow = 1700000000;  // 14 November 2023 22:13:20 UTC

// Pins what date results depend on: the locale, the time zone and the runner's clock. These belong
// to the whole process, so SetUp saves the environment and TearDown puts it back. A test runs in
// the local zone, UTC-5, until it calls Utc().
class DateTest : public WorldFixture {
 protected:
  std::string savedTz, savedLocale;
  // The flags tell a variable that was unset from one set to an empty string, so TearDown knows
  // whether to set it again or remove it.
  bool hadTz = false, hadLocale = false;
  void SetUp() override {
    WorldFixture::SetUp();
    // The text is copied into a std::string because the setenv calls below may invalidate the
    // pointer getenv returned.
    if (const char* tz = std::getenv("TZ")) hadTz = true, savedTz = tz;
    if (const char* lc = std::getenv("LC_ALL")) hadLocale = true, savedLocale = lc;
    setenv("LC_ALL", "C", 1);  // the user's default locale gives the C forms
    setenv("TZ", "EST5", 1);  // five hours west of UTC, no daylight saving
    // Makes the C library read TZ again; a changed variable alone need not reach its local time
    // conversions.
    tzset();
    g_FunctionServices.calendarSeconds = [] { return kFixedNow; };
    // The zone choice outlives a single call, so it is reset here and again in TearDown; otherwise
    // one test's Utc() could carry over into the next.
    Date_ResetTimezone();
  }
  void TearDown() override {
    if (hadTz) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    if (hadLocale) setenv("LC_ALL", savedLocale.c_str(), 1);
    else unsetenv("LC_ALL");
    tzset();
    Date_ResetTimezone();
    g_FunctionServices = FunctionServices{};
    WorldFixture::TearDown();
  }
  void Utc() { Call("date_set_timezone", {R(1)}); }
  // Builds the date through the built-in itself, in the zone in force at that moment, so a test
  // that expects UTC values must call Utc() first.
  double Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Num("date_create_datetime", {R(y), R(mo), R(d), R(h), R(mi), R(s)});
  }
  double Get(const char* name, double date) { return Num(name, {R(date)}); }
};

TEST_F(DateTest, UtcCreationAndGetters) {
  Utc();
  EXPECT_EQ(Num("date_get_timezone", {}), 1);
  double d = Make(2000, 1, 1);
  // Dates count days, with 1 January 1970 at 25569. Thirty years with 7 leap days are 10957 days,
  // giving 36526. The added half second puts the value mid-second, so floating-point rounding
  // cannot tip it into the second before.
  EXPECT_DOUBLE_EQ(d, 36526 + 0.5 / 86400);
  struct Case {
    const char* name;
    double want;
  } cases[] = {{"date_get_year", 2000}, {"date_get_month", 1}, {"date_get_day", 1}, {"date_get_hour", 0},
               {"date_get_weekday", 6}, {"date_get_day_of_year", 1}, {"date_days_in_month", 31},
               {"date_days_in_year", 366}, {"date_leap_year", 1}};
  for (auto& c : cases) EXPECT_EQ(Get(c.name, d), c.want) << c.name;
  double t = Make(2017, 3, 4, 5, 6, 7);
  EXPECT_EQ(Get("date_get_minute", t), 6);
  EXPECT_EQ(Get("date_get_second", t), 7);
  EXPECT_EQ(Num("date_create_date", {R(2017), R(3), R(4)}), Make(2017, 3, 4));
}

TEST_F(DateTest, LocalDatesRoundTripAndShiftAgainstUtc) {
  double d = Make(2010, 6, 15, 12, 30, 0);
  EXPECT_EQ(Get("date_get_hour", d), 12);
  EXPECT_EQ(Get("date_get_minute", d), 30);
  EXPECT_EQ(Get("date_get_day", d), 15);
  // The stored number stays the same and the getters apply the zone: 12:30 at five hours west
  // reads as 17:30 in UTC.
  Utc();
  EXPECT_EQ(Get("date_get_hour", d), 17);
}

TEST_F(DateTest, Increments) {
  Utc();
  // The 31st shows how a month step overflows: one month on is 31 February 2001, which runs over
  // the 28 days into 3 March.
  double jan31 = Make(2001, 1, 31);
  struct Case {
    const char* name;
    double n;
    int y, mo, d, h;
  } cases[] = {
      {"date_inc_month", 1, 2001, 3, 3, 0},  {"date_inc_month", 13, 2002, 3, 3, 0}, {"date_inc_year", 3, 2004, 1, 31, 0},
      {"date_inc_week", 1, 2001, 2, 7, 0},   {"date_inc_day", -1, 2001, 1, 30, 0},  {"date_inc_hour", 25, 2001, 2, 1, 1},
      {"date_inc_minute", 61, 2001, 1, 31, 1}, {"date_inc_second", 3600, 2001, 1, 31, 1},
  };
  for (auto& c : cases) {
    double r = Num(c.name, {R(jan31), R(c.n)});
    EXPECT_EQ(Get("date_get_year", r), c.y) << c.name << " " << c.n;
    EXPECT_EQ(Get("date_get_month", r), c.mo) << c.name << " " << c.n;
    EXPECT_EQ(Get("date_get_day", r), c.d) << c.name << " " << c.n;
    EXPECT_EQ(Get("date_get_hour", r), c.h) << c.name << " " << c.n;
  }
  // Day 100 lies far below 25569, the start of 1970, so the step answers -1 instead of a date.
  EXPECT_EQ(Num("date_inc_month", {R(100), R(1)}), -1);  // cannot be taken apart
}

// The largest whole-number steps carry in 64 bits: the result lies that far away (the calendar repeats
// every 400 years, 146097 days), and a result before 1970 is the second -1.
TEST_F(DateTest, IncrementsCarryLargeStepsIn64Bits) {
  Utc();
  const double jan31 = Make(2001, 1, 31), n = 2147483647;
  // 400 x 365 days plus 97 leap days.
  constexpr double kFourCenturies = 146097;
  struct Case {
    const char* name;
    // The two rows with -n land before 1970 and expect the second -1 with its half second: 25569 -
    // 0.5 / 86400.
    double n, want;
  } cases[] = {
      {"date_inc_second", n, jan31 + n / 86400},
      {"date_inc_minute", n, jan31 + n / 1440},
      {"date_inc_hour", n, jan31 + n / 24},
      {"date_inc_day", n, jan31 + n},
      {"date_inc_week", n, jan31 + 7 * n},
      {"date_inc_week", -n, 25568.99999421296},
      // 2147483647 months are 178956970 years (447392 x 400 + 170) and 7 months.
      {"date_inc_month", n, Make(2171, 8, 31) + 447392 * kFourCenturies},
      // 2147483647 years are 5368709 x 400 + 47.
      {"date_inc_year", n, Make(2048, 1, 31) + 5368709 * kFourCenturies},
      {"date_inc_year", -n, 25568.99999421296},
  };
  // The tolerance is in days, about 14 minutes. It leaves room for the coarser spacing of doubles
  // near 7.8e11, the size of the year result.
  for (auto& c : cases) EXPECT_NEAR(Num(c.name, {R(jan31), R(c.n)}), c.want, 0.01) << c.name << " " << c.n;
}

TEST_F(DateTest, OfYearValuesAndWeeks) {
  Utc();
  // Days of the year count from 1, while hours, minutes and seconds count from 0: 5:30 on 1
  // January is minute 5 x 60 + 30 = 330.
  EXPECT_EQ(Get("date_get_day_of_year", Make(2016, 12, 31)), 366);
  EXPECT_EQ(Get("date_get_hour_of_year", Make(2016, 1, 1, 5, 30)), 5);
  EXPECT_EQ(Get("date_get_minute_of_year", Make(2016, 1, 1, 5, 30)), 330);
  EXPECT_EQ(Get("date_get_second_of_year", Make(2016, 1, 2, 0, 0, 1)), 86401);
  // Both results fit the day of the year divided by 7 and rounded down: 6 / 7 gives 0, 7 / 7 gives
  // 1.
  EXPECT_EQ(Get("date_get_week", Make(2016, 1, 6)), 0);
  EXPECT_EQ(Get("date_get_week", Make(2016, 1, 7)), 1);
  EXPECT_EQ(Get("date_days_in_month", Make(2015, 2, 10)), 28);
}

TEST_F(DateTest, Validity) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double want;
  } cases[] = {
      {"date_valid_date", {2016, 2, 29}, 1},   {"date_valid_date", {2015, 2, 29}, 0},
      {"date_valid_date", {1969, 12, 31}, 0},  {"date_valid_date", {2000, 13, 1}, 0},
      {"date_valid_date", {2000, 4, 31}, 0},   {"date_valid_date", {1900, 2, 29}, 0},
      {"date_valid_time", {-1, 0, 0}, 0},      {"date_valid_time", {23, 59, 59}, 1},
      {"date_valid_time", {24, 0, 0}, 0},      {"date_valid_datetime", {2000, 1, 1, 23, 60, 0}, 0},
      {"date_valid_datetime", {2000, 1, 1, 23, 59, 0}, 1},
  };
  // c has to be a reference: the message finds the row number by subtracting the array's start
  // from its address.
  for (auto& c : cases) {
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(R(v));
    EXPECT_EQ(Num(c.name, args), c.want) << c.name << " case " << (&c - cases);
  }
}

TEST_F(DateTest, SpansAndComparisons) {
  // The values lie 2.5 days apart. Months and years use average lengths, 365.25 days to a year and
  // a twelfth of that to a month.
  double a = 40000.25, b = 40002.75;
  struct Case {
    const char* name;
    double want;
  } cases[] = {{"date_day_span", 2.5},          {"date_hour_span", 60},          {"date_minute_span", 3600},
               {"date_second_span", 216000},    {"date_week_span", 2.5 / 7},     {"date_year_span", 2.5 / 365.25},
               {"date_month_span", 2.5 * 12 / 365.25}};
  for (auto& c : cases) {
    EXPECT_NEAR(Num(c.name, {R(a), R(b)}), c.want, 1e-9) << c.name;
    // Swapping the arguments must give exactly the same number, so spans carry no sign.
    EXPECT_EQ(Num(c.name, {R(a), R(b)}), Num(c.name, {R(b), R(a)})) << c.name;
  }
  EXPECT_EQ(Num("date_compare_datetime", {R(b), R(a)}), 1);
  EXPECT_EQ(Num("date_compare_datetime", {R(a), R(b)}), -1);
  // Compares the whole days of the raw numbers. No zone is applied: five hours west, 40000.1 would
  // fall on the day before 40000.9.
  EXPECT_EQ(Num("date_compare_date", {R(40000.1), R(40000.9)}), 0);
  EXPECT_EQ(Num("date_compare_time", {R(40000.1), R(40009.9)}), -1);
  EXPECT_EQ(Num("date_date_of", {R(40000.75)}), 40000);
  EXPECT_DOUBLE_EQ(Num("date_time_of", {R(40000.75)}), 0.75);
}

TEST_F(DateTest, NowFollowsTheRunnersClock) {
  double now = Num("date_current_datetime", {});
  EXPECT_DOUBLE_EQ(now, (double(kFixedNow) + 0.5) / 86400 + 25569);
  // The current date and the current time both return the full date and time, with neither part
  // cut off.
  EXPECT_EQ(Num("date_current_date", {}), now);
  EXPECT_EQ(Num("date_current_time", {}), now);
  EXPECT_EQ(Num("date_is_today", {R(now)}), 1);
  EXPECT_EQ(Num("date_is_today", {R(now - 1)}), 0);
  std::tm tm{};
  ASSERT_TRUE(Date_CurrentTm(&tm));
  EXPECT_EQ(tm.tm_hour, 17);  // 22:13 UTC in the zone five hours west
}

// A time alone is placed on today's date, so it can be taken apart again.
TEST_F(DateTest, CreateTimeUsesTodaysDate) {
  // The time is read in the local zone, as Utc() is not called. Without a day it would be a
  // fraction near 0, far before 1970, and the getters would fail.
  double t = Num("date_create_time", {R(8), R(9), R(10)});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Get("date_get_hour", t), 8);
  EXPECT_EQ(Get("date_get_minute", t), 9);
  EXPECT_EQ(Get("date_get_second", t), 10);
  EXPECT_EQ(Num("date_is_today", {R(t)}), 1);
}

TEST_F(DateTest, DatesBefore1970Fail) {
  Utc();
  double d = Make(1960, 5, 5);
  // Stops the test here if the count differs, since the next line indexes the first error.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
  EXPECT_NEAR(d, 25568.99999421296, 1e-9);
  double old = 21675;  // 3 May 1959
  // A failed conversion has no common marker: the year is -1, the day of the year 0, and the days
  // in the year an ordinary-looking 365.
  EXPECT_EQ(Get("date_get_year", old), -1);
  EXPECT_EQ(Get("date_days_in_year", old), 365);
  EXPECT_EQ(Get("date_get_day_of_year", old), 0);
  for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"}) {
    RValue s = Call(name, {R(old)});
    // Must stop on a wrong kind, because the next line reads the value as a string.
    ASSERT_EQ(s.Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(s.str->text, "invalid time");
    RValue_Clear(&s);
  }
  RValue s = Call("date_time_string", {R(Make(2000, 1, 1, 13, 14, 15))});
  // This form relies on the C locale set in SetUp; another locale could write the time
  // differently.
  EXPECT_STREQ(s.str->text, "13:14:15");
  RValue_Clear(&s);
}

}  // namespace
