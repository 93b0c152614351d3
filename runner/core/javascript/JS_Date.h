// Date objects: the constructor, Date.now, Date.UTC, Date.parse, toISOString and the UTC time arithmetic.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

extern QbObjectBase* g_JSDatePrototype;

void JS_Date_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Date_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Date_ToISOString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Time values are milliseconds since 1970-01-01 UTC as doubles; NaN is an invalid time.
double Date_DayFromYear(double y);
double Date_DaysInYear(double y);
double Date_YearFromTime(double t);
double Date_MonthFromTime(double t);
double Date_DateFromTime(double t);
double Date_MakeTime(double hour, double minute, double second, double ms);
double Date_MakeDay(double year, double month, double date);
double Date_MakeDate(double day, double time);
double Date_TimeClip(double t);
// True for a finite time within 8.64e15 ms of 1970-01-01 (a valid date).
bool Date_InRange(double t);
