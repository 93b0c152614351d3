// Text built-ins: the current font and alignments, string measures and the draw_text family.
#include <string>

#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Text.h"

namespace {
using grb::F;
using grb::I;

// The text form of any value (strings as they are, whole reals as integers, other reals with two decimals).
std::string TextOf(const RValue* v) {
  // Starting size in bytes, not a limit: the append call gets the addresses of the cursor, the
  // start and the capacity, so it can move to a larger buffer.
  int32_t capacity = 1024;
  char* start = static_cast<char*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  // Terminated at once, so the text is a valid empty string even if nothing is appended.
  start[0] = 0;
  char* cursor = start;
  RValue_AppendText(&cursor, &start, &capacity, v);
  // Read through start after the append, since the buffer may have moved. The copy lets the raw
  // buffer be freed before returning.
  std::string text(start);
  MemoryManager::Free(start);
  return text;
}

// A null pointer becomes an empty string, because building a std::string from null is undefined.
std::string StringArg(RValue* a, int32_t n, int k) {
  const char* s = Arg_GetString(a, n, k);
  return s ? s : "";
}

GR_BUILTIN(F_DrawSetFontBuiltin) {
  GR_Text_SetFont(I(args, argc, 0));
  // The setters have nothing to return, so the result is explicitly cleared.
  RValue_Clear(&result);
  (void)self, (void)other;
}
GR_BUILTIN(F_DrawSetHAlignBuiltin) {
  GR_Text_SetHAlign(I(args, argc, 0));
  RValue_Clear(&result);
  (void)self, (void)other;
}
GR_BUILTIN(F_DrawSetVAlignBuiltin) {
  GR_Text_SetVAlign(I(args, argc, 0));
  RValue_Clear(&result);
  (void)self, (void)other;
}

// Measures with -1 for both separation and width, the two places that string_width_ext fills from
// its arguments.
GR_BUILTIN(F_StringWidth) {
  (void)self, (void)other;
  std::string s = StringArg(args, argc, 0);
  grb::SetReal(result, GR_Text_Width(s.c_str(), -1, -1));
}
GR_BUILTIN(F_StringHeight) {
  (void)self, (void)other;
  std::string s = StringArg(args, argc, 0);
  grb::SetReal(result, GR_Text_Height(s.c_str(), -1, -1));
}
// Separation is argument 1 and width argument 2, in the same order GR_Text_Width takes them.
GR_BUILTIN(F_StringWidthExt) {
  (void)self, (void)other;
  std::string s = StringArg(args, argc, 0);
  int32_t sep = I(args, argc, 1), w = I(args, argc, 2);
  grb::SetReal(result, GR_Text_Width(s.c_str(), sep, w));
}
GR_BUILTIN(F_StringHeightExt) {
  (void)self, (void)other;
  std::string s = StringArg(args, argc, 0);
  int32_t sep = I(args, argc, 1), w = I(args, argc, 2);
  grb::SetReal(result, GR_Text_Height(s.c_str(), sep, w));
}

// The text is argument 2 and goes through TextOf, so a number can be drawn directly. The measuring
// built-ins use StringArg instead.
GR_BUILTIN(F_DrawText) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  // The temporary string lives until the end of this full statement, so the pointer stays valid
  // for the whole draw call.
  GR_Text_Draw(x, y, TextOf(&args[2]).c_str(), -1, -1);
}
GR_BUILTIN(F_DrawTextExt) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  // Kept in a named variable because the draw call receives only a pointer into it.
  std::string s = TextOf(&args[2]);
  GR_Text_Draw(x, y, s.c_str(), I(args, argc, 3), I(args, argc, 4));
}
// Arguments 3 to 5 are the two scales and the angle. Separation and width stay at -1.
GR_BUILTIN(F_DrawTextTransformed) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  GR_Text_DrawTransformed(x, y, s.c_str(), -1, -1, F(args, argc, 3), F(args, argc, 4), F(args, argc, 5));
}
// Separation and width sit at 3 and 4, which pushes the scales and the angle to 5 to 7.
GR_BUILTIN(F_DrawTextExtTransformed) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  int32_t sep = I(args, argc, 3), w = I(args, argc, 4);
  GR_Text_DrawTransformed(x, y, s.c_str(), sep, w, F(args, argc, 5), F(args, argc, 6), F(args, argc, 7));
}

// Four colours then the alpha, from argument k on.
struct Colours {
  // Kept in argument order and passed on in that same order by the draw built-ins.
  int32_t c[4];
  float alpha;
};
// Uses up five arguments. With k = 3 the colours are 3 to 6 and the alpha is 7, which is why
// draw_text_color is registered with 8 arguments.
Colours ColoursAt(RValue* a, int32_t n, int k) {
  Colours c{};
  for (int i = 0; i < 4; ++i) c.c[i] = I(a, n, k + i);
  c.alpha = F(a, n, k + 4);
  return c;
}

// The alpha comes from the script here, while the uncoloured forms pass none.
GR_BUILTIN(F_DrawTextColour) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  Colours c = ColoursAt(args, argc, 3);
  GR_Text_DrawColour(x, y, s.c_str(), -1, -1, c.c[0], c.c[1], c.c[2], c.c[3], c.alpha);
}
// Three transform arguments come before the colours, so these start at 6 and the total is 6 + 5 =
// 11.
GR_BUILTIN(F_DrawTextTransformedColour) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  float xs = F(args, argc, 3), ys = F(args, argc, 4), angle = F(args, argc, 5);
  Colours c = ColoursAt(args, argc, 6);
  GR_Text_DrawTransformedColour(x, y, s.c_str(), -1, -1, xs, ys, angle, c.c[0], c.c[1], c.c[2], c.c[3], c.alpha);
}
// Here separation and width come before the colours, so these start at 5 and the total is 10.
GR_BUILTIN(F_DrawTextExtColour) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  int32_t sep = I(args, argc, 3), w = I(args, argc, 4);
  Colours c = ColoursAt(args, argc, 5);
  GR_Text_DrawColour(x, y, s.c_str(), sep, w, c.c[0], c.c[1], c.c[2], c.c[3], c.alpha);
}
// The longest form: position, text, separation, width and transform fill 0 to 7, the colours start
// at 8, and the total is 13.
GR_BUILTIN(F_DrawTextExtTransformedColour) {
  (void)self, (void)other;
  RValue_Clear(&result);
  float x = F(args, argc, 0), y = F(args, argc, 1);
  std::string s = TextOf(&args[2]);
  int32_t sep = I(args, argc, 3), w = I(args, argc, 4);
  float xs = F(args, argc, 5), ys = F(args, argc, 6), angle = F(args, argc, 7);
  Colours c = ColoursAt(args, argc, 8);
  GR_Text_DrawTransformedColour(x, y, s.c_str(), sep, w, xs, ys, angle, c.c[0], c.c[1], c.c[2], c.c[3], c.alpha);
}
}  // namespace

// Direct entry for C++ callers, with the same effect as draw_set_font but without script values.
void F_DrawSetFont(int32_t font) { GR_Text_SetFont(font); }
void F_DrawSetHAlign(int32_t halign) { GR_Text_SetHAlign(halign); }

// Both spellings of colour are registered with the same handler and must keep equal counts. Each
// count is one more than the highest argument index that the handler reads.
void Function_Text_Init() {
  Function_Add("draw_set_font", F_DrawSetFontBuiltin, 1, true);
  Function_Add("draw_set_halign", F_DrawSetHAlignBuiltin, 1, true);
  Function_Add("draw_set_valign", F_DrawSetVAlignBuiltin, 1, true);
  Function_Add("string_width", F_StringWidth, 1, true);
  Function_Add("string_height", F_StringHeight, 1, true);
  Function_Add("string_width_ext", F_StringWidthExt, 3, true);
  Function_Add("string_height_ext", F_StringHeightExt, 3, true);
  Function_Add("draw_text", F_DrawText, 3, true);
  Function_Add("draw_text_ext", F_DrawTextExt, 5, true);
  Function_Add("draw_text_transformed", F_DrawTextTransformed, 6, true);
  Function_Add("draw_text_ext_transformed", F_DrawTextExtTransformed, 8, true);
  Function_Add("draw_text_color", F_DrawTextColour, 8, true);
  Function_Add("draw_text_colour", F_DrawTextColour, 8, true);
  Function_Add("draw_text_transformed_color", F_DrawTextTransformedColour, 11, true);
  Function_Add("draw_text_transformed_colour", F_DrawTextTransformedColour, 11, true);
  Function_Add("draw_text_ext_color", F_DrawTextExtColour, 10, true);
  Function_Add("draw_text_ext_colour", F_DrawTextExtColour, 10, true);
  Function_Add("draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13, true);
  Function_Add("draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13, true);
}
