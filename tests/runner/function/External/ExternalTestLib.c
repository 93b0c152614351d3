/* A library for the external-call tests: functions of the signatures the calls allow, each telling what it received. */
#include <stdio.h>
#include <string.h>

/* Exports C functions that take and return doubles and C strings, so that a caller can check the
   order and value of what it passed. Most add one to a shared call count, which ext_calls reads
   without changing. The functions that build text format it into one static buffer, so a returned
   pointer holds its text only until the next such call. ext_RegisterCallbacks stores four function
   pointers that ext_make_map and ext_post call later, so it has to run before them. */
#define EXPORT __attribute__((visibility("default")))

static int calls;
static char out[4096];
static char attached[1024];
static void* callbacks[4];
static int registered;

static const char* Show(const char* s) { return s ? s : "(null)"; }

EXPORT double ext_calls(void) { return calls; }
EXPORT double ext_add(double a, double b) { ++calls; return a + b; }
EXPORT double ext_number(double x) { ++calls; return x; }
EXPORT const char* ext_echo(const char* s) { ++calls; return Show(s); }
EXPORT const char* ext_hello(void) { ++calls; return "hello"; }
EXPORT const char* ext_null(void) { ++calls; return NULL; }
EXPORT const char* ext_empty(void) { ++calls; return ""; }

EXPORT double ext_text_number(const char* s, double n) {
  ++calls;
  /* The length is counted in bytes: "abc" with 2 gives 6. A null pointer gives -1, which tells it
     from an empty string, whose result is 0. */
  return s ? (double)strlen(s) * n : -1;
}

EXPORT const char* ext_number_text(double n, const char* s) {
  ++calls;
  snprintf(out, sizeof out, "%g:%s", n, Show(s));
  return out;
}

EXPORT const char* ext_tntn(const char* a, double b, const char* c, double d) {
  ++calls;
  snprintf(out, sizeof out, "%s|%g|%s|%g", Show(a), b, Show(c), d);
  return out;
}

EXPORT double ext_ntnt(double a, const char* b, double c, const char* d) {
  ++calls;
  /* Each argument has its own decimal place: 1, "ab", 3, null gives 1000 + 200 + 30 + 9 = 1239.
     Null counts as 9 and an empty string as 0. */
  return a * 1000 + (b ? (double)strlen(b) : 9) * 100 + c * 10 + (d ? (double)strlen(d) : 9);
}

EXPORT const char* ext_ttt(const char* a, const char* b, const char* c) {
  ++calls;
  snprintf(out, sizeof out, "%s%s%s", Show(a), Show(b), Show(c));
  return out;
}

/* Each argument weighted by its place, so any argument out of place changes the sum. */
EXPORT double ext_sum16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                        double a9, double a10, double a11, double a12, double a13, double a14, double a15, double a16) {
  ++calls;
  return a1 + 2 * a2 + 4 * a3 + 8 * a4 + 16 * a5 + 32 * a6 + 64 * a7 + 128 * a8 + 256 * a9 + 512 * a10 +
         1024 * a11 + 2048 * a12 + 4096 * a13 + 8192 * a14 + 16384 * a15 + 32768 * a16;
}

EXPORT const char* ext_list5(double a, double b, double c, double d, double e) {
  ++calls;
  snprintf(out, sizeof out, "%g,%g,%g,%g,%g", a, b, c, d, e);
  return out;
}

EXPORT double ext_sum8(double a, double b, double c, double d, double e, double f, double g, double h) {
  ++calls;
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000 * g + 10000000 * h;
}

/* Copies the text, so it can be read after the caller's string is gone; anything past 1023 bytes
   is cut. */
EXPORT void zb_library_attach(const char* area) { snprintf(attached, sizeof attached, "%s", Show(area)); }
EXPORT const char* ext_attached(void) { return attached; }

EXPORT void ext_RegisterCallbacks(void* post, void* create, void* addReal, void* addText) {
  callbacks[0] = post;
  callbacks[1] = create;
  callbacks[2] = addReal;
  callbacks[3] = addText;
  ++registered;
}
EXPORT double ext_registered(void) { return registered; }

/* A map made through the callbacks: a = 1.5, b = "bee", c = 2.5, d = "dee". */
EXPORT double ext_make_map(void) {
  int (*create)(int, ...) = (int (*)(int, ...))callbacks[1];
  void (*addReal)(int, const char*, double) = (void (*)(int, const char*, double))callbacks[2];
  void (*addText)(int, const char*, const char*) = (void (*)(int, const char*, const char*))callbacks[3];
  if (!create) return -1;
  /* The count is followed by a key, a number and a text for each entry, and a null text marks a
     numeric one. In a variadic call nothing converts the arguments, so 0.0 must be written as a
     double and NULL cast to a pointer. */
  int map = create(2, "a", 1.5, (const char*)NULL, "b", 0.0, "bee");
  addReal(map, "c", 2.5);
  addText(map, "d", "dee");
  return map;
}

EXPORT double ext_post(double map, double kind) {
  void (*post)(int, int) = (void (*)(int, int))callbacks[0];
  if (!post) return -1;
  post((int)map, (int)kind);
  return 1;
}
