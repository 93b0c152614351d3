// Number to text, text to number and the white-space test of the script model.
#include "runner/core/Support/Support_Number.h"

#include "runner/core/Code/RValue.h"
#include "runner/core/Support/CharTable.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// Converts between numbers and text for script values. Going to a number, JS_ToNumber picks by
// kind and hands strings to JS_TextToNumber, which skips white space, reads one literal and
// accepts it only if nothing but white space follows. Going to text, NumberToText gets decimal
// digits and an exponent from the standard library, and NumberDigitsToText lays them out through
// the bounded TextWriter. Text that is no number gives NaN, while a buffer too small for the
// result gives a null pointer.
double g_UndefinedNumberNaN = std::numeric_limits<double>::quiet_NaN();

namespace {

// Bounded writer: every put checks the room left (one byte is kept for the terminator).
struct TextWriter {
  char* at;
  char* limit;
  bool overflow = false;
  void Put(char c) {
    // Overflow stays set once it happens, so callers can go on putting characters and check only
    // at Finish.
    if (at >= limit) overflow = true;
    else *at++ = c;
  }
  void Put(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void PutInt(int32_t n) {
    char text[16];
    auto r = std::to_chars(text, text + sizeof text, n);
    Put(text, size_t(r.ptr - text));
  }
  char* Finish() {
    if (overflow) return nullptr;
    *at = 0;
    return at;
  }
};

// Decodes one UTF-8 character; the cursor moves past it (never past the terminator).
uint32_t NextChar(const char** cursor) {
  auto* s = reinterpret_cast<const unsigned char*>(*cursor);
  uint32_t c = s[0];
  int extra = 0;
  if (c < 0x80) extra = 0;
  else if ((c & 0xE0) == 0xC0) { c &= 0x1F; extra = 1; }
  else if ((c & 0xF0) == 0xE0) { c &= 0x0F; extra = 2; }
  else if ((c & 0xF8) == 0xF0) { c &= 0x07; extra = 3; }
  int used = 1;
  for (int i = 1; i <= extra; ++i) {
    // The terminator is no continuation byte either, so a sequence cut off by the end of the text
    // stops in front of it.
    if ((s[i] & 0xC0) != 0x80) break;  // a cut-short sequence stops at the bad byte
    c = (c << 6) | (s[i] & 0x3F);
    ++used;
  }
  // Only a real terminator keeps the cursor still. A multi-byte sequence that decodes to 0 still
  // advances it, which keeps SkipWhiteSpace's callers on character boundaries.
  if (c != 0 || s[0] != 0) *cursor += used;
  return c;
}

const char* SkipWhiteSpace(const char* p) {
  while (*p) {
    const char* next = p;
    if (!JS_IsWhiteSpaceOrLineTerminator(NextChar(&next))) break;
    p = next;
  }
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Longest decimal literal at p; gives its end (p when there is none) and its value.
const char* ScanDecimal(const char* p, double* value) {
  const char* s = p;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading '+'.
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  const char* mantissa = s;
  int intDigits = 0, fracDigits = 0;
  int firstSignificant = 0;  // decimal exponent of the first non-zero digit, plus one
  bool seenNonZero = false;
  int leadingFractionZeros = 0;
  while (IsDigit(*s)) {
    if (*s != '0') seenNonZero = true;
    if (seenNonZero) ++firstSignificant;
    ++intDigits;
    ++s;
  }
  if (*s == '.') {
    ++s;
    while (IsDigit(*s)) {
      if (!seenNonZero) {
        if (*s == '0') ++leadingFractionZeros;
        else seenNonZero = true;
      }
      ++fracDigits;
      ++s;
    }
  }
  // Returning p for a lone sign or point leaves that text unread, which JS_TextToNumber then turns
  // into NaN.
  if (intDigits + fracDigits == 0) return p;
  long exponent = 0;
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    bool expNegative = false;
    if (*e == '+' || *e == '-') expNegative = (*e++ == '-');
    // An 'e' without digits after it is not consumed: "2e+" ends at the 'e' and so becomes NaN in
    // JS_TextToNumber.
    if (IsDigit(*e)) {
      while (IsDigit(*e)) {
        // The cap keeps the exponent from overflowing long; it stops at six digits, far outside
        // the range of a double.
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
        ++e;
      }
      if (expNegative) exponent = -exponent;
      s = e;
    }
  }
  double d = 0;
  auto r = std::from_chars(mantissa, s, d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves d alone when out of range and does not say in which direction, so the size
    // is worked out from the text. "1e400" gives 1 + 400, hence infinity; "0.001e-400" gives -400
    // - 2, hence zero.
    long magnitude = firstSignificant > 0 ? firstSignificant + exponent : exponent - leadingFractionZeros;
    d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  *value = negative ? -d : d;
  return s;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool JS_IsWhiteSpaceOrLineTerminator(uint32_t c) {
  switch (c) {
    case 9: case 10: case 11: case 12: case 13: case 32: case 160: case 0x2028:
      return true;
    default:
      break;
  }
  // The range is checked before the lookup, so the property table is asked only for code points
  // from 161 to 0x10FFFF.
  if (c < 161 || c > 0x10FFFF) return false;
  switch (Unicode_GetProperties(c)->category) {
    case UC_MC: case UC_ZS: case UC_ZL: case UC_ZP: case UC_CC: case UC_CF: case UC_CS: case UC_CO:
      return true;
    default:
      return false;
  }
}

double JS_TextToNumber(const char* text) {
  if (!text) return 0.0;
  const char* p = SkipWhiteSpace(text);
  if (*p == 0) return 0.0;
  double value = 0.0;
  // With end still at p, text that starts no known literal fails the check at the bottom and gives
  // NaN.
  const char* end = p;
  // A hexadecimal literal takes no sign: "-0x10" goes to ScanDecimal, which reads "-0" and stops
  // at the 'x', so the result is NaN.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* h = p + 2;
    if (HexDigit(*h) < 0) return std::numeric_limits<double>::quiet_NaN();
    uint32_t accumulated = 0;  // 32 bits, read as signed: 0xFFFFFFFF is -1
    while (HexDigit(*h) >= 0) accumulated = accumulated * 16 + uint32_t(HexDigit(*h++));
    value = double(int32_t(accumulated));
    end = h;
  } else if (*p == 'I' && std::strncmp(p, "Infinity", 8) == 0) {
    value = std::numeric_limits<double>::infinity();
    end = p + 8;
  } else if (*p == '-' && std::strncmp(p, "-Infinity", 9) == 0) {
    value = -std::numeric_limits<double>::infinity();
    end = p + 9;
  } else if (*p == '+' && std::strncmp(p, "+Infinity", 9) == 0) {
    value = std::numeric_limits<double>::infinity();
    end = p + 9;
  } else if (IsDigit(*p) || *p == '.' || *p == '+' || *p == '-') {
    end = ScanDecimal(p, &value);
  }
  if (*SkipWhiteSpace(end) != 0) return std::numeric_limits<double>::quiet_NaN();
  return value;
}

int JS_ToNumber(RValue* out, const RValue* in) {
  double d;
  switch (in->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      d = in->real;
      break;
    case VALUE_INT32:
      d = double(in->int32Value);
      break;
    case VALUE_INT64:
      d = double(in->int64Value);
      break;
    case VALUE_NULL:
      d = 0.0;
      break;
    case VALUE_UNDEFINED:
      d = g_UndefinedNumberNaN;
      break;
    case VALUE_STRING:
      d = JS_TextToNumber(RValue_GetText(in));
      break;
    case VALUE_OBJECT: {
      // A result other than 0 reports failure, and out is then left as it was.
      if (!g_CoreServices.toPrimitiveNumber) return 1;
      RValue primitive = RValue_Unset();
      int code = g_CoreServices.toPrimitiveNumber(&primitive, in);
      // The primitive goes through the same switch, and whatever it owns is freed before
      // returning, also on failure.
      if (code == 0) code = JS_ToNumber(out, &primitive);
      if (RValue_KindOwns(primitive.kind)) RValue::Free(&primitive);
      return code;
    }
    default:
      return 0;
  }
  // d is already computed, so out may be the same value as in. out must hold a valid kind, as an
  // owned old value is freed here.
  if (RValue_KindOwns(out->kind)) RValue::Free(out);
  *out = RValue_Real(d);
  return 0;
}

char* NumberDigitsToText(char* buffer, const char* digits, const char* digitsEnd, int32_t decpt,
                         bool negative, int32_t bufferSize) {
  auto n = int32_t(digitsEnd - digits);
  // This is only an early test; the writer still checks room for padding zeros and exponent
  // digits.
  if (bufferSize < n + 6) return nullptr;
  TextWriter w{buffer, buffer + bufferSize - 1};
  if (negative) w.Put('-');
  // The value is 0.digits times 10^decpt. Plain notation adds at most 20 zeros after the digits.
  // At the small end, 1e-6 (decpt -5) prints as 0.000001 and 1e-7 (decpt -6) as 1e-7.
  if (decpt < -5 || decpt > n + 20) {
    w.Put(digits[0]);
    if (n > 1) {
      w.Put('.');
      w.Put(digits + 1, size_t(n - 1));
    }
    w.Put('e');
    // One digit stands before the point, so the printed exponent is decpt - 1: "15" with decpt -6
    // gives 1.5e-7.
    if (decpt - 1 < 0) {
      w.Put('-');
      w.PutInt(1 - decpt);
    } else {
      w.Put('+');
      w.PutInt(decpt - 1);
    }
  } else if (decpt <= 0) {
    w.Put("0.", 2);
    for (int32_t i = 0; i < -decpt; ++i) w.Put('0');
    w.Put(digits, size_t(n));
  } else {
    for (int32_t i = 0; i < n; ++i) {
      // When decpt is n or more no point is written: "15" gives 1.5 for decpt 1 and 150 for decpt
      // 3.
      if (i == decpt) w.Put('.');
      w.Put(digits[i]);
    }
    for (int32_t i = n; i < decpt; ++i) w.Put('0');
  }
  return w.Finish();
}

char* NumberToText(char* buffer, const double* value, int32_t precision, int32_t bufferSize) {
  // Ten bytes is exactly what "-Infinity" and its terminator need, so the fixed texts below are
  // copied without another check.
  if (bufferSize < (precision > 0 ? precision : 0) + 10) return nullptr;
  double v = *value;
  if (std::isnan(v)) {
    std::memcpy(buffer, "NaN", 4);
    return buffer + 3;
  }
  if (std::isinf(v)) {
    const char* text = v < 0 ? "-Infinity" : "Infinity";
    size_t n = std::strlen(text);
    std::memcpy(buffer, text, n + 1);
    return buffer + n;
  }
  if (v == 0.0) {
    // A comparison with 0.0 cannot tell the two zeros apart, so the sign bit decides.
    const char* text = std::signbit(v) ? "-0" : "0";
    size_t n = std::strlen(text);
    std::memcpy(buffer, text, n + 1);
    return buffer + n;
  }
  // Scientific text d.ddde±x of the magnitude: shortest round trip, or correctly rounded.
  char scientific[800];
  std::to_chars_result r =
      precision <= 0
          ? std::to_chars(scientific, scientific + sizeof scientific, std::fabs(v), std::chars_format::scientific)
          : std::to_chars(scientific, scientific + sizeof scientific, std::fabs(v), std::chars_format::scientific,
                          precision - 1);
  if (r.ec != std::errc()) return nullptr;
  char digits[800];
  int32_t n = 0;
  const char* s = scientific;
  for (; s < r.ptr && *s != 'e'; ++s)
    if (*s != '.') digits[n++] = *s;
  int exponent = 0;
  // from_chars rejects '+' but reads '-', so only a plus sign is stepped over.
  if (s < r.ptr) std::from_chars(s + (s[1] == '+' ? 2 : 1), r.ptr, exponent);
  while (n > 1 && digits[n - 1] == '0') --n;
  // decpt counts the digits before the point, one more than the scientific exponent. 1234.5 at
  // precision 3 is 1.23e+03, so "123" with decpt 4 prints as 1230.
  return NumberDigitsToText(buffer, digits, digits + n, exponent + 1, std::signbit(v), bufferSize);
}
