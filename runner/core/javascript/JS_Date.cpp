// Date objects in UTC: construction from the clock, a number, components or ISO text; toISOString; the arithmetic.
#include "runner/core/javascript/JS_Date.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Global.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_String.h"
#include "runner/core/javascript/JS_Text.h"

// Script dates are built, stored and printed here, with each time held as a double of milliseconds
// since 1970-01-01 UTC. The clock, a number, components or ISO text all become such a value, which
// NewDate keeps in the object's "[[PrimitiveValue]]" property and JS_Date_ToISOString reads back
// and splits into fields. The arithmetic runs both ways: the Make functions go from fields to a
// time, while month, date and leap-year lookups start from Date_YearFromTime. NaN marks an invalid
// time and passes through the Make functions unchanged in meaning. JS_Date_Setup has to run before
// dates are made, because NewDate uses the prototype it creates.
QbObjectBase* g_JSDatePrototype = nullptr;

namespace {
constexpr double kMsPerDay = 86400000.0;
// The largest distance of a valid time from 1970-01-01 in milliseconds (100,000,000 days).
constexpr double kMaxTime = 8.64e15;

// Builds the NaN from fixed bits (sign clear, all others set), so an invalid time made here has
// one bit pattern.
double TimeNaN() {
  uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool Finite(double d) { return std::isfinite(d); }
// std::fmod keeps the sign of a, so a negative remainder is moved up by b. For a = -1 and b = 1000
// the result is 999, which is the millisecond field of the instant just before 1970.
double PositiveMod(double a, double b) {
  double r = std::fmod(a, b);
  return r < 0 ? r + b : r;
}
int32_t Leap(double t) { return Date_DaysInYear(Date_YearFromTime(t)) == 366 ? 1 : 0; }
// Counts from zero: 1 January is day 0. The floor keeps times before 1970 on the right day, and a
// NaN time gives NaN.
double DayWithinYear(double t) { return std::floor(t / kMsPerDay) - Date_DayFromYear(Date_YearFromTime(t)); }

// Days before each month in a common year.
const double kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// std::time counts in whole seconds on the usual platforms, so the millisecond part of the current
// time is 0.
double NowMs() { return double(std::time(nullptr)) * 1000.0; }

// The UTC time of year, month [, date, hours, minutes, seconds, ms] read with the number getter.
double TimeFromComponents(int32_t argc, RValue* args) {
  // The defaults stand for components that were not passed. The date starts at 1, not 0, because
  // days of the month count from 1 while months count from 0, so (2024, 2) means 1 March 2024.
  double c[7] = {0, 0, 1, 0, 0, 0, 0};
  for (int32_t i = 0; i < argc && i < 7; ++i) c[i] = Arg_GetReal(args, argc, i);
  // Years 0 to 99 mean 1900 to 1999: 99 becomes 1999, while 100 stays the year 100.
  if (!std::isnan(c[0]) && c[0] >= 0 && c[0] <= 99) c[0] += 1900;
  return Date_TimeClip(Date_MakeDate(Date_MakeDay(c[0], c[1], c[2]), Date_MakeTime(c[3], c[4], c[5], c[6])));
}

// Reads `digits` decimal digits at *at; false (nothing consumed) when they are not all digits.
bool ReadDigits(const std::vector<uint32_t>& cps, size_t* at, int32_t digits, double* out) {
  // The bounds test comes before any read. On either failing path *out is not written, so the
  // field keeps the default that ParseIso gave it.
  if (*at + size_t(digits) > cps.size()) return false;
  double v = 0;
  for (int32_t i = 0; i < digits; ++i) {
    uint32_t c = cps[*at + size_t(i)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + double(c - '0');
  }
  *at += size_t(digits);
  *out = v;
  return true;
}

// Walks a table of parts from left to right and stops at the first one that does not match; later
// fields keep their defaults. "2024-03" therefore reads as midnight on 1 March 2024. The result is
// not checked against the valid range here; JS_Date_Construct does that itself.
double ParseIso(const char* text) {
  std::vector<uint32_t> cps;
  UTF8Cursor cursor(text);
  while (uint32_t cp = UTF8Cursor_Next(&cursor)) cps.push_back(cp);
  double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0, offsetH = 0, offsetM = 0;
  double sign = 1;
  // One step of the format: the separator to expect (0 for none, used by the year), the exact
  // digit count and the local variable to fill. The array order is the parsing order.
  struct Part {
    uint32_t separator;
    int32_t digits;
    double* field;
  } const parts[] = {{0, 4, &year},     {'-', 2, &month},   {'-', 2, &day},  {'T', 2, &hours},    {':', 2, &minutes},
                     {':', 2, &seconds}, {'.', 3, &ms},     {'+', 2, &offsetH}, {':', 2, &offsetM}};
  size_t at = 0;
  for (const Part& p : parts) {
    if (p.separator) {
      if (at >= cps.size()) break;
      uint32_t c = cps[at];
      // The offset part is known by its target field, since its separator may be either sign; the
      // '+' in the table only marks that a separator is needed.
      bool isOffset = p.field == &offsetH;
      if (isOffset ? (c != '+' && c != '-') : c != p.separator) break;
      if (isOffset) sign = c == '-' ? -1 : 1;
      ++at;
    }
    if (!ReadDigits(cps, &at, p.digits, p.field)) break;
  }
  // A local time ahead of UTC is later than the UTC time, so a positive offset is subtracted:
  // 10:20:30.000+02:00 becomes 08:20:30 UTC. The parsed month counts from 1 and Date_MakeDay from
  // 0, hence month - 1.
  return Date_MakeDate(Date_MakeDay(year, month - 1, day), Date_MakeTime(hours, minutes, seconds, ms)) -
         sign * Date_MakeTime(offsetH, offsetM, 0, 0);
}

QbObjectBase* NewDate(RValue& result, double t) {
  QbObjectBase* date = JS_NewObject(g_JSDatePrototype, "Date");
  date->AddReal("[[PrimitiveValue]]", t, 0);
  RValue_Clear(&result);
  result = JS_ObjectValue(date);
  return date;
}

void Now(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&result);
  result = RValue_Real(NowMs());
}

void Utc(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double t = TimeFromComponents(argc, args);
  RValue_Clear(&result);
  result = RValue_Real(t);
}

void Parse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double t = ParseIso(Arg_GetString(args, argc, 0));
  RValue_Clear(&result);
  result = RValue_Real(t);
}
}  // namespace

// Gives the days from 1970-01-01 to 1 January of year y. The three floor terms add the leap days
// passed since then, less the century years, plus those divisible by 400. For 1973 that is 365 * 3
// + 1 = 1096, the extra day coming from 1972; years before 1970 give negative counts.
double Date_DayFromYear(double y) {
  return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

double Date_DaysInYear(double y) {
  bool leap = std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0);
  return leap ? 366 : 365;
}

double Date_YearFromTime(double t) {
  if (!Finite(t)) return TimeNaN();
  // The average year length gives only an estimate, which can be off near a year's edge, so the
  // two loops step it until t lies inside the year. For 1971-01-01 the estimate is 1970, and the
  // second loop moves it to 1971.
  double y = std::floor(t / (365.2425 * kMsPerDay)) + 1970;
  while (kMsPerDay * Date_DayFromYear(y) > t) --y;
  while (kMsPerDay * Date_DayFromYear(y + 1) <= t) ++y;
  return y;
}

double Date_MonthFromTime(double t) {
  double d = DayWithinYear(t);
  int32_t leap = Leap(t);
  // Each entry is the first day number after its month in a common year; a leap year shifts all
  // but January by one. Day 59 is thus 29 February in a leap year (59 < 60) and 1 March otherwise.
  // A NaN day fails every comparison and gives -1.
  const double ends[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (int32_t m = 0; m < 12; ++m)
    if (d < ends[m] + (m == 0 ? 0 : leap)) return m;
  return -1;
}

double Date_DateFromTime(double t) {
  double d = DayWithinYear(t);
  auto m = int32_t(Date_MonthFromTime(t));
  if (m == 0) return d + 1;
  if (m == 1) return d - 30;
  // The offsets are one less than the days before each month, which makes the result start at 1. 1
  // March 2024 is day 60 of its year, so 60 - 58 - 1 = 1. January and February return earlier
  // because no leap day comes before them.
  const double offsets[12] = {0, 0, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333};
  return m < 0 ? TimeNaN() : d - offsets[m] - Leap(t);
}

// The fields are not limited to their usual ranges: 25 hours give 90000000 ms, which Date_MakeDate
// carries into the next day.
double Date_MakeTime(double hour, double minute, double second, double ms) {
  if (!Finite(hour) || !Finite(minute) || !Finite(second) || !Finite(ms)) return TimeNaN();
  return std::floor(hour) * 3600000 + std::floor(minute) * 60000 + std::floor(second) * 1000 + std::floor(ms);
}

double Date_MakeDay(double year, double month, double date) {
  if (!Finite(year) || !Finite(month) || !Finite(date)) return TimeNaN();
  double y = std::floor(year), m = std::floor(month);
  // Months outside 0 to 11 roll into other years: month 14 of 2023 is March 2024, and month -1 is
  // December of the year before. PositiveMod also keeps mn a valid index into kMonthStart.
  double ym = y + std::floor(m / 12);
  auto mn = int32_t(PositiveMod(m, 12));
  // The leap day counts only from March on, and is decided by the year after rolling (ym), not the
  // year passed in.
  double before = kMonthStart[mn] + (mn >= 2 && Date_DaysInYear(ym) == 366 ? 1 : 0);
  return Date_DayFromYear(ym) + before + std::floor(date) - 1;
}

double Date_MakeDate(double day, double time) {
  if (!Finite(day) || !Finite(time)) return TimeNaN();
  return day * kMsPerDay + time;
}

double Date_TimeClip(double t) {
  if (!Date_InRange(t)) return TimeNaN();
  return std::floor(t);
}

bool Date_InRange(double t) { return Finite(t) && std::fabs(t) <= kMaxTime; }

void JS_Date_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double t = 0;
  if (argc == 0) {
    t = NowMs();
  } else if (argc == 1) {
    t = args[0].Kind() == VALUE_STRING ? ParseIso(RValue_GetText(&args[0])) : Arg_GetReal(args, argc, 0);
    // A time beyond the range makes an invalid date (its text raises RangeError).
    if (!Date_InRange(t)) t = TimeNaN();
  } else {
    t = TimeFromComponents(argc, args);
    // If an exception is pending after the components are read, the object is still made, with
    // time 0.
    if (g_JSExceptionPending) t = 0;
  }
  NewDate(result, t);
}

// Handles Date called as a plain function: it builds a date as the constructor would and returns
// its text, not the object.
void JS_Date_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  RValue date = RValue_Unset();
  JS_Date_Construct(date, self, other, argc, args);
  RValue text = RValue_Unset();
  // Date.prototype.toString raises, so no text comes back while that error is pending.
  if (JS_ToString(&text, &date) == JS_DONE && !g_JSExceptionPending) {
    RValue_Clear(&result);
    result = text;
    return;
  }
  RValue_Clear(&text);
}

void JS_Date_ToISOString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  RValue primitive = RValue_Unset();
  if (obj) JS_DefaultGetOwnProperty(obj, &primitive, "[[PrimitiveValue]]");
  double t = primitive.Kind() == VALUE_UNSET ? TimeNaN() : RValue_ToReal(&primitive);
  // This test must come before the integer conversions below, because converting NaN to int32_t is
  // undefined. An object without the primitive value arrives here as NaN and raises the same
  // error.
  if (!Date_InRange(t)) {
    JS_ThrowRangeError("NoMessage");
    return;
  }
  // Flooring and PositiveMod together keep the fields right before 1970: t = -1 gives 23:59:59.999
  // on 1969-12-31.
  auto ms = int32_t(PositiveMod(t, 1000));
  auto seconds = int32_t(PositiveMod(std::floor(t / 1000), 60));
  auto minutes = int32_t(PositiveMod(std::floor(t / 60000), 60));
  auto hours = int32_t(PositiveMod(std::floor(t / 3600000), 24));
  char text[1024];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", int32_t(Date_YearFromTime(t)),
                int32_t(Date_MonthFromTime(t)) + 1, int32_t(Date_DateFromTime(t)), hours, minutes, seconds, ms);
  JS_SetResultText(result, text);
}

void JS_Date_Setup() {
  // g_JSObjectPrototype is read here as the parent, so it must be set before this setup runs.
  g_JSDatePrototype = JS_NewObject(g_JSObjectPrototype, "Date");
  const char* const names[] = {
      "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString", "toLocaleTimeString",
      "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth", "getUTCMonth", "getDate", "getUTCDate",
      "getDay", "getUTCDay", "getHours", "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds",
      "getUTCSeconds", "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset", "setTime", "setMilliseconds",
      "setUTCMilliseconds", "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes", "setHours",
      "setUTCHours", "setDate", "setUTCDate", "setMonth", "setUTCMonth", "setFullYear", "setUTCFullYear",
      "toUTCString", "toISOString", "toJSON"};
  for (const char* name : names) {
    NativeFunction f = std::strcmp(name, "toISOString") == 0 ? JS_Date_ToISOString : JS_Unimplemented;
    g_JSDatePrototype->AddObject(name, JS_NewFunctionObject(f, 0, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  }
  CScriptRef* constructor = JS_NewFunctionObject(JS_Date_Call, 7, false);
  // The function object has two entries: a plain call runs JS_Date_Call, and construction runs
  // JS_Date_Construct.
  constructor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_Date_Construct);
  constructor->AddObject("now", JS_NewFunctionObject(Now, 0, false), 0);
  constructor->AddObject("UTC", JS_NewFunctionObject(Utc, 7, false), 0);
  constructor->AddObject("parse", JS_NewFunctionObject(Parse, 0, false), 0);
  g_JSDatePrototype->AddObject("constructor", constructor, 0);
  RValue protoValue = JS_ObjectValue(g_JSDatePrototype);
  // Slot 0 of the constructor holds the prototype, and the prototype's "constructor" property
  // points back.
  JS_SetPositionalSlot(constructor, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  if (g_GlobalObject) g_GlobalObject->AddObject("Date", constructor, 0);
}
