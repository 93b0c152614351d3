// The general built-ins: kind tests, conversions, arrays and maths; registration and the typed entries.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// Registers the kind, conversion, array and maths built-ins.
void Function_Math_Init();

// Registration of each family, in the order Function_Math_Init calls them.
void Function_Types_Init();
void Function_Maths_Init();
void Function_Types_Conversions_Init();
void Function_Geometry_Maths_Init();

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
uint32_t Colour_SwapRedBlue(uint32_t colour);
void Pixels_SetOpaque(void* pixels, int32_t width, int32_t height);
void Pixels_SwapRedBlue(void* pixels, int32_t width, int32_t height);
