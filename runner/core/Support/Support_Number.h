// Number to text (shortest round trip), text to number of the script model, white-space test.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct RValue;

// Writes the text of *value into buffer; gives the end of the text (the terminator) or null
// when bufferSize is too small. precision <= 0: shortest digits that read back exactly;
// otherwise that many significant digits.
char* NumberToText(char* buffer, const double* value, int32_t precision, int32_t bufferSize);
// Lays out digits (no leading or trailing zeros) with the decimal point at decpt: plain
// text, or exponential when decpt < -5 or decpt > digit count + 20.
char* NumberDigitsToText(char* buffer, const char* digits, const char* digitsEnd, int32_t decpt,
                         bool negative, int32_t bufferSize);

// The value of a hexadecimal digit (either case), or -1.
int HexDigit(char c);

// White space and line terminators of the script model's number parser.
bool JS_IsWhiteSpaceOrLineTerminator(uint32_t c);

// The number a text converts to: blank or empty 0, "0x" hexadecimal (32-bit), "Infinity"
// with an optional sign, decimal literals; anything else around them gives NaN.
double JS_TextToNumber(const char* text);

// The number undefined converts to.
extern double g_UndefinedNumberNaN;


// ToNumber: 0 done (out is a number), 1 failed, 2 exception pending. Kinds outside the
// script model leave out unchanged and give 0.
int JS_ToNumber(RValue* out, const RValue* in);
