// The general built-ins: kind tests, conversions, arrays, maths and strings; registration and the typed entries.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/RValue.h"

struct CInstance;

// Registers the kind, conversion, array, maths and string built-ins.
void Function_Math_Init();

// Reports a runtime error that does not end the game (the report with the script context); the built-in goes on.
void General_ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Registration of each family, in the order Function_Math_Init calls them.
void Function_Types_Init();
void Function_Maths_Init();
void Function_Types_Conversions_Init();
void Function_Strings_Init();
void Function_Geometry_Maths_Init();

// The real and string conversions (registered with the other conversions).
void Builtin_Real(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void Builtin_String(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// UTF-8 text helpers of the string built-ins.
// 0-based character index of the first exact match of needle in text; -1 when either is
// null or empty or there is none.
int32_t String_PosIndex(const char* needle, const char* text);
// str with the first (or every) occurrence of substr replaced by newstr, scanning left to
// right; replacement text is never searched again. Null str gives the empty text. A result
// past the longest text is reported naming `who` and gives the empty text.
std::string String_ReplaceCore(const char* str, const char* substr, const char* newstr, bool all,
                               const char* who);

// Typed entries for generated code.
double Random_Scaled(double n);
int32_t Random_Integer(int32_t n);
int64_t Random_Int64(int64_t m);
void Random_Choose(RValue& result, int32_t count, RValue** values);
double Math_Abs(double x);
double Math_Sign(double x);
double Math_Cos(double radians);
double Math_DegToRad(double degrees);
void Math_Min(RValue& result, int32_t count, RValue** values);
void Math_Max(RValue& result, int32_t count, RValue** values);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthdirX(float length, float direction);
float Math_LengthdirY(float length, float direction);
float Math_FloorF(float x);
