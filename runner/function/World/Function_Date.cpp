// Date built-ins: dates as days since 30 December 1899, built and taken apart in local time or UTC.
#include <clocale>
#include <cmath>
#include <ctime>

#include "runner/core/Code/Code_Function.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"

using namespace world;

namespace {

// Zone shared by creation, the getters, the strings and the today test: false reads and builds
// dates in local time, true in UTC. A date value carries no zone of its own, so changing this
// changes how existing values read. F_Inc ignores it and works in UTC.
bool s_Utc = false;

// Days from 30 December 1899 to 1 January 1970, so the date value 25569 is second 0 of the Unix
// clock.
constexpr double kUnixEpochDays = 25569;
// Both limits are inclusive and are tested by BreakDown: from 12 hours before 1970 up to 20:59:59
// UTC on 1 January 3001.
constexpr int64_t kFirstBreakable = -43200;
constexpr int64_t kLastBreakable = 32535291599LL;
constexpr int64_t kEndOfYear3000 = 32535216000LL;  // 1 January 3001 00:00 UTC
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool Leap(int year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }
// month0 runs from 0 to 11 and indexes the table unchecked, so callers must have tested it
// already.
int MonthDays(int year, int month0) { return month0 == 1 && Leap(year) ? 29 : kMonthDays[month0]; }

// The extra half second puts the value in the middle of its second, so the truncation in ToSeconds
// gives the same second back despite rounding. Second 10 is stored as 10.5 and read as 10. The
// error value -1 is stored as -0.5 and therefore reads back as second 0.
double FromSeconds(int64_t t) { return (double(t) + 0.5) / 86400 + kUnixEpochDays; }

// Seconds of a date value, truncated toward zero; false for values no clock can hold.
bool ToSeconds(double d, int64_t* t) {
  double s = (d - kUnixEpochDays) * 86400;
  // Written as a negated "less than" so that NaN fails as well. The bound also keeps the cast to
  // 64 bits within range.
  if (!(std::fabs(s) < 9.0e15)) return false;
  *t = int64_t(s);
  return true;
}

// The range is tested before the library is called, and out is left untouched when that test
// fails. The _r calls fill the caller's own struct, so two broken-down dates can be held side by
// side, as F_IsToday does.
bool BreakDown(int64_t t, bool utc, std::tm* out) {
  if (t < kFirstBreakable || t > kLastBreakable) return false;
  std::time_t tt = std::time_t(t);
  return (utc ? gmtime_r(&tt, out) : localtime_r(&tt, out)) != nullptr;
}

bool DateParts(double d, bool utc, std::tm* out) {
  int64_t t = 0;
  return ToSeconds(d, &t) && BreakDown(t, utc, out);
}

// Seconds of broken-down fields; -1 when they lie before 1970 or after the year 3000.
int64_t Build(std::tm tm, bool utc) {
  // Both calls normalise the fields they are given, which is why tm is taken by value. Month 13
  // becomes January of the next year, and day 0 the last day of the month before.
  std::time_t t = utc ? timegm(&tm) : mktime(&tm);
  // A library failure, a moment before 1970 and one past the year 3000 all end as the same -1. The
  // limits apply to the UTC second even when the fields were local.
  if (t < 0 || int64_t(t) >= kEndOfYear3000) return -1;
  return int64_t(t);
}

// A calendarSeconds service, when set, replaces the system clock for everything here that asks for
// the current time.
int64_t Now() {
  return g_FunctionServices.calendarSeconds ? g_FunctionServices.calendarSeconds() : int64_t(std::time(nullptr));
}

// Out-of-range fields are not refused but carried over by Build: 31 April gives 1 May. Scripts
// that want strict checking must use the date_valid functions first.
double Create(int year, int month, int day, int hour, int minute, int second, bool clampYear) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  // With clampYear, a year below 1900 is taken as 1900 before the other fields are added.
  if (clampYear && tm.tm_year < 0) tm.tm_year = 0;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 would move
  // summer times by an hour.
  tm.tm_isdst = -1;
  int64_t t = Build(tm, s_Utc);
  if (t < 0) ShowRuntimeError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
  return FromSeconds(t);
}

// The month is tested before MonthDays uses it as an index, so this order must stay. 29 February
// passes for 2024 and fails for 2023.
bool ValidDate(int year, int month, int day) {
  return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= MonthDays(year, month - 1);
}
bool ValidTime(int hour, int minute, int second) {
  // The unsigned casts turn negative numbers into huge ones, so one comparison covers both ends:
  // -1 becomes 4294967295 and fails.
  return uint32_t(hour) <= 23 && uint32_t(minute) <= 59 && uint32_t(second) <= 59;
}

// Seconds from 1 January 00:00 to the fields' moment.
int64_t SecondsOfYear(const std::tm& tm) {
  // Counts from the calendar fields and not from clock differences, so a daylight saving change
  // does not disturb it. For 1 March 2024 00:00 the loop adds 31 + 29 = 60 days, which gives
  // 5184000 seconds.
  int64_t days = 0;
  for (int m = 0; m < tm.tm_mon; ++m) days += MonthDays(tm.tm_year + 1900, m);
  days += tm.tm_mday - 1;
  return ((days * 24 + tm.tm_hour) * 60 + tm.tm_min) * 60 + tm.tm_sec;
}

double Compare(double a, double b) {
  // NaN compares as equal to everything. Other values are compared exactly, without a tolerance.
  if (std::isnan(a) || std::isnan(b) || a == b) return 0;
  return a > b ? 1 : -1;
}

double Arg(RValue* a, int32_t argc, int32_t i) { return Arg_GetReal(a, argc, i); }
int32_t Int(RValue* a, int32_t argc, int32_t i) { return Arg_GetInt32(a, argc, i); }

// Registered under three names, so the current "date" and "time" are both the full moment.
void F_Now(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, FromSeconds(Now())); }

void F_CreateDateTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, Create(Int(a, argc, 0), Int(a, argc, 1), Int(a, argc, 2), Int(a, argc, 3), Int(a, argc, 4),
                    Int(a, argc, 5), true));
}
void F_CreateDate(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, Create(Int(a, argc, 0), Int(a, argc, 1), Int(a, argc, 2), 0, 0, 0, false));
}
// A time alone is taken on today's date (in the zone), so every getter can read it.
void F_CreateTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int h = Int(a, argc, 0), m = Int(a, argc, 1), s = Int(a, argc, 2);
  std::tm today{};
  // If the current time cannot be taken apart, the day falls back to 1 January 1970; tm_mon is
  // already 0 from the initialiser.
  if (!BreakDown(Now(), s_Utc, &today)) today.tm_year = 70, today.tm_mday = 1;
  SetReal(r, Create(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, h, m, s, false));
}
void F_ValidDateTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  bool ok = ValidDate(Int(a, argc, 0), Int(a, argc, 1), Int(a, argc, 2)) &&
            ValidTime(Int(a, argc, 3), Int(a, argc, 4), Int(a, argc, 5));
  SetReal(r, ok ? 1 : 0);
}
void F_ValidDate(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, ValidDate(Int(a, argc, 0), Int(a, argc, 1), Int(a, argc, 2)) ? 1 : 0);
}
void F_ValidTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, ValidTime(Int(a, argc, 0), Int(a, argc, 1), Int(a, argc, 2)) ? 1 : 0);
}

// Days from 1 January 1970 to the first day of a month (0-11) of the Gregorian calendar, any year.
int64_t DaysToMonth(int64_t year, int64_t month0) {
  // The year is counted from March, which puts the leap day at its very end; January and February
  // therefore belong to the year before.
  const int64_t y = year - (month0 < 2 ? 1 : 0);
  // Rounds down for negative years too: y = -1 gives era -1 and yearOfEra 399, never a negative
  // remainder.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month0 < 2 ? month0 + 10 : month0 - 2) + 2) / 5;  // from 1 March
  // An era of 400 years has 146097 days. For January 1970, y is 1969, era 4, yearOfEra 369 and
  // dayOfYear 306: 584388 + 134685 + 92 - 3 + 306 - 719468 = 0.
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

// Adds n months x MonthStep, or n x SecondStep seconds, to the date taken apart in UTC. The fields are
// carried in 64 bits, so a large n cannot wrap; a day past the month's end runs into the next month.
template <int64_t MonthStep, int64_t SecondStep>
void F_Inc(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  double d = Arg(a, argc, 0);
  const int64_t n = Int(a, argc, 1);
  std::tm tm{};
  if (!DateParts(d, true, &tm)) return SetReal(r, -1);
  // Months are counted from year 0, so year and month carry together. November 2023 plus 3 is
  // 24276 + 10 + 3 = 24289, which is year 2024 and month index 1, February.
  const int64_t months = (int64_t(tm.tm_year) + 1900) * 12 + tm.tm_mon + n * MonthStep;
  // Rounds down, so that months - year * 12 stays within 0 to 11 for negative totals as well.
  const int64_t year = months >= 0 ? months / 12 : (months - 11) / 12;
  // The day is added as an offset from the first of the month: 31 January 2023 plus one month is 1
  // February plus 30 days, 3 March.
  const int64_t days = DaysToMonth(year, months - year * 12) + tm.tm_mday - 1;
  const int64_t t = ((days * 24 + tm.tm_hour) * 60 + tm.tm_min) * 60 + tm.tm_sec + n * SecondStep;
  // Results before 1970 all become -1, the same error value that Build uses.
  SetReal(r, FromSeconds(t < 0 ? -1 : t));
}

using TmGetter = double (*)(const std::tm& tm);
// The getter and its failure value are template arguments, so each pair becomes a plain function
// that fits the table in Function_Date_Init.
template <TmGetter Get, int Failure>
void F_Get(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  std::tm tm{};
  SetReal(r, DateParts(Arg(a, argc, 0), s_Utc, &tm) ? Get(tm) : double(Failure));
}
double Year(const std::tm& t) { return t.tm_year + 1900; }
double Month(const std::tm& t) { return t.tm_mon + 1; }
// The added day makes 1 January day 1 instead of 0.
double DayOfYear1(const std::tm& t) { return double((SecondsOfYear(t) + 86400) / 86400); }
// Days 1 to 6 are week 0 and day 7 begins week 1, whatever the weekday.
double Week(const std::tm& t) { return std::floor(DayOfYear1(t) / 7); }
double Day(const std::tm& t) { return t.tm_mday; }
double Hour(const std::tm& t) { return t.tm_hour; }
double Minute(const std::tm& t) { return t.tm_min; }
double Second(const std::tm& t) { return t.tm_sec; }
// 0 is Sunday, as the C library counts.
double Weekday(const std::tm& t) { return t.tm_wday; }
double HourOfYear(const std::tm& t) { return double(SecondsOfYear(t) / 3600); }
double MinuteOfYear(const std::tm& t) { return double(SecondsOfYear(t) / 60); }
double SecondOfYear(const std::tm& t) { return double(SecondsOfYear(t)); }
double DaysInMonth(const std::tm& t) { return MonthDays(t.tm_year + 1900, t.tm_mon); }
double DaysInYear(const std::tm& t) { return Leap(t.tm_year + 1900) ? 366 : 365; }
double LeapYear(const std::tm& t) { return Leap(t.tm_year + 1900) ? 1 : 0; }

template <int Kind>  // 0 years, 1 months, 2 weeks, 3 days, 4 hours, 5 minutes, 6 seconds
void F_Span(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  double d1 = Arg(a, argc, 0), d2 = Arg(a, argc, 1), span = std::fabs(d1 - d2);
  // Factors from days to each unit. Years and months use an average year of 365.25 days, so spans
  // are fractions and not calendar counts: 365 days are about 0.9993 years.
  static const double kScale[7] = {0.0027378507871321013, 0.03285420944558522, 0.14285714285714285, 1, 24, 1440,
                                   86400};
  if (Kind == 3) return SetReal(r, d1 > d2 ? d1 - d2 : d2 - d1);
  SetReal(r, span * kScale[Kind]);
}

void F_CompareDateTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, Compare(Arg(a, argc, 0), Arg(a, argc, 1)));
}
void F_CompareDate(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  // Whole days turn at midnight UTC, because values are built from UTC seconds; s_Utc plays no
  // part here.
  SetReal(r, Compare(std::trunc(Arg(a, argc, 0)), std::trunc(Arg(a, argc, 1))));
}
double Fraction(double d) { return d - std::trunc(d); }
void F_CompareTime(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, Compare(Fraction(Arg(a, argc, 0)), Fraction(Arg(a, argc, 1))));
}
void F_DateOf(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) { SetReal(r, std::trunc(Arg(a, argc, 0))); }
void F_TimeOf(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) { SetReal(r, Fraction(Arg(a, argc, 0))); }

template <char Form>
void F_String(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  std::tm tm{};
  // This text is the answer when the date cannot be taken apart.
  char text[1024] = "invalid time";
  if (DateParts(Arg(a, argc, 0), s_Utc, &tm)) {
    const char format[3] = {'%', Form, 0};
    // The locale belongs to the whole process, so it is changed just around strftime and then set
    // to "C", whatever it was before.
    std::setlocale(LC_TIME, "");
    // On a 0 result the buffer's contents are unspecified, so the text is made empty.
    if (std::strftime(text, sizeof text, format, &tm) == 0) text[0] = 0;
    std::setlocale(LC_TIME, "C");
  }
  RValue_Clear(&r);
  RValue::SetString(&r, text);
}

void F_IsToday(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  std::tm date{}, today{};
  // Both moments are taken apart in the same zone, so the day changes at that zone's midnight. A
  // failure on either side answers 0.
  bool same = DateParts(Arg(a, argc, 0), s_Utc, &date) && BreakDown(Now(), s_Utc, &today) &&
              date.tm_year == today.tm_year && date.tm_mon == today.tm_mon && date.tm_yday == today.tm_yday;
  SetReal(r, same ? 1 : 0);
}

void F_SetTimezone(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  s_Utc = Int(a, argc, 0) != 0;
  SetReal(r, 0);
}
void F_GetTimezone(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, s_Utc ? 1 : 0); }

}  // namespace

bool Date_CurrentTm(std::tm* out) { return BreakDown(Now(), s_Utc, out); }
void Date_ResetTimezone() { s_Utc = false; }

void Function_Date_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  static const Entry kTable[] = {
      {"date_current_datetime", F_Now, 0},
      {"date_current_date", F_Now, 0},
      {"date_current_time", F_Now, 0},
      {"date_create_datetime", F_CreateDateTime, 6},
      {"date_create_date", F_CreateDate, 3},
      {"date_create_time", F_CreateTime, 3},
      {"date_valid_datetime", F_ValidDateTime, 6},
      {"date_valid_date", F_ValidDate, 3},
      {"date_valid_time", F_ValidTime, 3},
      {"date_inc_year", F_Inc<12, 0>, 2},
      {"date_inc_month", F_Inc<1, 0>, 2},
      {"date_inc_week", F_Inc<0, 7 * 86400>, 2},
      {"date_inc_day", F_Inc<0, 86400>, 2},
      {"date_inc_hour", F_Inc<0, 3600>, 2},
      {"date_inc_minute", F_Inc<0, 60>, 2},
      {"date_inc_second", F_Inc<0, 1>, 2},
      {"date_get_year", F_Get<Year, -1>, 1},
      {"date_get_month", F_Get<Month, -1>, 1},
      {"date_get_week", F_Get<Week, -1>, 1},
      {"date_get_day", F_Get<Day, -1>, 1},
      {"date_get_hour", F_Get<Hour, -1>, 1},
      {"date_get_minute", F_Get<Minute, -1>, 1},
      {"date_get_second", F_Get<Second, -1>, 1},
      {"date_get_weekday", F_Get<Weekday, -1>, 1},
      {"date_get_day_of_year", F_Get<DayOfYear1, 0>, 1},
      {"date_get_hour_of_year", F_Get<HourOfYear, 0>, 1},
      {"date_get_minute_of_year", F_Get<MinuteOfYear, 0>, 1},
      {"date_get_second_of_year", F_Get<SecondOfYear, 0>, 1},
      {"date_year_span", F_Span<0>, 2},
      {"date_month_span", F_Span<1>, 2},
      {"date_week_span", F_Span<2>, 2},
      {"date_day_span", F_Span<3>, 2},
      {"date_hour_span", F_Span<4>, 2},
      {"date_minute_span", F_Span<5>, 2},
      {"date_second_span", F_Span<6>, 2},
      {"date_compare_datetime", F_CompareDateTime, 2},
      {"date_compare_date", F_CompareDate, 2},
      {"date_compare_time", F_CompareTime, 2},
      {"date_date_of", F_DateOf, 1},
      {"date_time_of", F_TimeOf, 1},
      {"date_datetime_string", F_String<'c'>, 1},
      {"date_date_string", F_String<'x'>, 1},
      {"date_time_string", F_String<'X'>, 1},
      {"date_days_in_month", F_Get<DaysInMonth, 0>, 1},
      {"date_days_in_year", F_Get<DaysInYear, 365>, 1},
      {"date_leap_year", F_Get<LeapYear, 0>, 1},
      {"date_is_today", F_IsToday, 1},
      {"date_set_timezone", F_SetTimezone, 1},
      {"date_get_timezone", F_GetTimezone, 0},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
