// Score, lives and health actions, and the drawing actions of Draw events.
#include <cmath>
#include <cstdio>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Action/Action_Internal.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/room/Room_Main.h"

namespace action {

namespace {

// The event type and its two subtypes, sent to PerformEventAll when lives or health run out.
constexpr int32_t kEventOther = 7, kNoMoreLives = 6, kNoMoreHealth = 9;

// Health-bar colours by index: the back, and the bar's minimum, middle and maximum.
struct BarColours {
  int32_t back, low, middle, high;
};
// The two indexes are offset by one, because the bar has two multi-coloured choices at 0 and 1
// before its single colours begin. Back 2 and bar 3 are therefore the same colour, 0x808080.
BarColours HealthColours(int32_t back, int32_t bar) {
  static constexpr int32_t kBacks[18] = {0,        0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                         0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                         0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x000000};
  // The two -1 entries are fillers that keep the index direct. They are not read, as bars 0 and 1
  // are handled before the table is used.
  static constexpr int32_t kBars[18] = {-1,       -1,       0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF,
                                        0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                        0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
  // An index outside 0 to 17 falls back to colour 0 instead of reading past the table. The bar
  // index gets the same treatment below.
  BarColours c{back >= 0 && back < 18 ? kBacks[back] : 0, 0, 0, 0};
  if (bar == 0) {
    c.low = 0x0000FF, c.middle = 0x00FFFF, c.high = 0x00FF00;
  } else if (bar == 1) {
    c.low = 0x000000, c.middle = 0x808080, c.high = 0xFFFFFF;
  } else {
    // With all three colours equal, the bar keeps one colour however much health is left.
    int32_t one = bar >= 2 && bar < 18 ? kBars[bar] : 0;
    c.low = c.middle = c.high = one;
  }
  return c;
}

// Draws a text at (x, y) through draw_text.
void DrawTextAt(CInstance* self, float x, float y, const std::string& text) {
  static Landed drawText("draw_text");
  // The Text object must live until the call is over, as its value is what is passed on.
  Text t(text);
  drawText.Call(self, self, {RValue_Real(x), RValue_Real(y), t.v});
}

// The caption (prepared) followed by the number.
void DrawCaptionNumber(CInstance* self, const RValue* args, int32_t argc, double number) {
  // The number is cut to a whole one, so 99.9 is shown as 99. At most 11 characters and the
  // closing zero are written, which fits well within the buffer.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%d", int32_t(number));
  DrawTextAt(self, RelX(self, args, argc, 0), RelY(self, args, argc, 1), Prepared(At(args, argc, 2)) + digits);
}

// Four corner arguments, each moved by self's position when relative.
struct Box {
  float x1, y1, x2, y2;
};
// Both corners move by the same amount, so the size is kept. For an instance at (100, 50), the
// relative box (0, 0, 200, 20) becomes (100, 50, 300, 70).
Box RelBox(CInstance* self, const RValue* args, int32_t argc) {
  return {RelX(self, args, argc, 0), RelY(self, args, argc, 1), RelX(self, args, argc, 2), RelY(self, args, argc, 3)};
}

// The colours go round the box from the top left: top left, top right, bottom right, bottom left.
// The final 0 asks for a filled shape.
void DrawRectangleColours(CInstance* self, const Box& b, int32_t c1, int32_t c2, int32_t c3, int32_t c4) {
  static Landed rect("draw_rectangle_colour");
  rect.Call(self, self,
            {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2), RValue_Real(c1),
             RValue_Real(c2), RValue_Real(c3), RValue_Real(c4), RValue_Real(0)});
}

}  // namespace

// The score is set as a whole number. In a relative call any fraction in the old score is dropped
// before the sum.
ZB_ACTION(A_SetScore) {
  int32_t value = Int(args, argc, 0);
  g_RunnerState.score = Relative() ? AddWrapped(int32_t(g_RunnerState.score), value) : value;
}

ZB_ACTION(A_DrawScore) { DrawCaptionNumber(self, args, argc, g_RunnerState.score); }

ZB_ACTION(A_HighscoreShow) {
  static Landed table("draw_highscore");
  int32_t w = g_CurrentRoom ? g_CurrentRoom->width : 0, h = g_CurrentRoom ? g_CurrentRoom->height : 0;
  // Centres a box of 200 by 200 in the room: a room of 640 by 480 gives (220, 140) to (420, 340).
  // Without a current room the sizes are 0 and the box lies around the origin.
  int32_t x1 = w / 2 - 100, y1 = h / 2 - 100;
  table.Call(self, other, {RValue_Real(x1), RValue_Real(y1), RValue_Real(x1 + 200), RValue_Real(y1 + 200)});
}

ZB_ACTION(A_HighscoreClear) {
  static Landed clear("highscore_clear");
  clear.Call(self, other, {});
}

ZB_ACTION(A_SetLife) {
  int32_t old = int32_t(g_RunnerState.lives), value = Int(args, argc, 0);
  int32_t now = Relative() ? AddWrapped(old, value) : value;
  // Stored before the event is raised, so code that handles the event sees the new count and may
  // set it again.
  g_RunnerState.lives = now;
  // The event belongs to the crossing, not to the state: going from 1 to 0 or from 3 to -2 raises
  // it, but going from 0 to -1 does not.
  if (old >= 1 && now < 1) PerformEventAll(kEventOther, kNoMoreLives);
}

ZB_ACTION(A_DrawLife) { DrawCaptionNumber(self, args, argc, g_RunnerState.lives); }

// Draws frame 0 once for each life, side by side at the sprite's width: with x at 10 and a width
// of 32, three lives land at 10, 42 and 74. A missing sprite or less than one life draws nothing
// and reports nothing.
ZB_ACTION(A_DrawLifeImages) {
  static Landed drawSprite("draw_sprite_ext");
  int32_t sprite = Int(args, argc, 2);
  CSprite* s = Sprite_Data(sprite);
  if (!s || g_RunnerState.lives < 1) return;
  float x = RelX(self, args, argc, 0), y = RelY(self, args, argc, 1);
  for (int32_t i = 0; i < int32_t(g_RunnerState.lives); ++i)
    drawSprite.Call(self, self,
                    {RValue_Real(sprite), RValue_Real(0), RValue_Real(x + float(i * s->width)), RValue_Real(y),
                     RValue_Real(1), RValue_Real(1), RValue_Real(0), RValue_Real(0xFFFFFF), RValue_Real(1)});
}

ZB_ACTION(A_SetHealth) {
  double old = g_RunnerState.health, value = Real(args, argc, 0);
  double now = Relative() ? old + value : value;
  g_RunnerState.health = now;
  if (old > 0 && now <= 0) PerformEventAll(kEventOther, kNoMoreHealth);
}

ZB_ACTION(A_DrawHealth) {
  Box b = RelBox(self, args, argc);
  int32_t back = Int(args, argc, 4);
  BarColours c = HealthColours(back, Int(args, argc, 5));
  // Argument 4 is used twice: as the index of the back colour and, read as true or false, as a
  // switch passed to the health bar.
  GR_Draw_Healthbar(b.x1, b.y1, b.x2, b.y2, float(g_RunnerState.health), c.back, c.low, c.middle, c.high, 0,
                    Bool(args, argc, 4), true);
}

// The value comes first and the position after it, unlike the score and lives actions, where the
// caption is last. The value is turned into text by ValueText, not by Prepared as in A_DrawText.
ZB_ACTION(A_DrawVariable) {
  DrawTextAt(self, RelX(self, args, argc, 1), RelY(self, args, argc, 2), ValueText(At(args, argc, 0)));
}

ZB_ACTION(A_DrawText) {
  DrawTextAt(self, RelX(self, args, argc, 1), RelY(self, args, argc, 2), Prepared(At(args, argc, 0)));
}

// Only the position follows the relative flag. Arguments 3 to 5 are handed on untouched.
ZB_ACTION(A_DrawTextTransformed) {
  static Landed drawText("draw_text_transformed");
  Text t(Prepared(At(args, argc, 0)));
  drawText.Call(self, self,
                {RValue_Real(RelX(self, args, argc, 1)), RValue_Real(RelY(self, args, argc, 2)), t.v,
                 At(args, argc, 3), At(args, argc, 4), At(args, argc, 5)});
}

ZB_ACTION(A_DrawSprite) {
  static Landed drawSprite("draw_sprite_ext");
  int32_t sprite = Int(args, argc, 0);
  if (!Sprite_Exists(sprite)) {
    Report("Trying to draw a non-existing sprite.");
    return;
  }
  int32_t frame = Int(args, argc, 3);
  // A negative frame means the one the instance is showing now. Its image index can hold a
  // fraction, so 2.7 gives frame 2; without an instance frame 0 is used.
  if (frame < 0) frame = self ? int32_t(std::floor(self->imageIndex)) : 0;
  drawSprite.Call(self, self,
                  {RValue_Real(sprite), RValue_Real(frame), RValue_Real(RelX(self, args, argc, 1)),
                   RValue_Real(RelY(self, args, argc, 2)), RValue_Real(1), RValue_Real(1), RValue_Real(0),
                   RValue_Real(0xFFFFFF), RValue_Real(1)});
}

ZB_ACTION(A_DrawBackground) {
  static Landed plain("draw_background_ext");
  static Landed tiled("draw_background_tiled_ext");
  int32_t back = Int(args, argc, 0);
  if (!Background_Exists(back)) {
    Report("Trying to draw a non-existing background.");
    return;
  }
  RValue x = RValue_Real(RelX(self, args, argc, 1)), y = RValue_Real(RelY(self, args, argc, 2));
  RValue one = RValue_Real(1), white = RValue_Real(0xFFFFFF);
  // The tiled call has one value fewer, as it takes no rotation. The two value lists must not be
  // merged.
  if (Int(args, argc, 3) > 0)
    tiled.Call(self, self, {RValue_Real(back), x, y, one, one, white, one});
  else
    plain.Call(self, self, {RValue_Real(back), x, y, one, one, RValue_Real(0), white, one});
}

ZB_ACTION(A_DrawRectangle) {
  static Landed rect("draw_rectangle");
  Box b = RelBox(self, args, argc);
  rect.Call(self, self,
            {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2),
             RValue_Real(Int(args, argc, 4) > 0 ? 1 : 0)});
}

// Following the corner order of DrawRectangleColours, the first colour goes to both left corners
// and the second to both right ones.
ZB_ACTION(A_DrawGradientHor) {
  int32_t c1 = Int(args, argc, 4), c2 = Int(args, argc, 5);
  DrawRectangleColours(self, RelBox(self, args, argc), c1, c2, c2, c1);
}

// Here the first colour goes to both top corners and the second to both bottom ones.
ZB_ACTION(A_DrawGradientVert) {
  int32_t c1 = Int(args, argc, 4), c2 = Int(args, argc, 5);
  DrawRectangleColours(self, RelBox(self, args, argc), c1, c1, c2, c2);
}

ZB_ACTION(A_DrawEllipse) {
  static Landed ellipse("draw_ellipse");
  Box b = RelBox(self, args, argc);
  ellipse.Call(self, self,
               {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2),
                RValue_Real(Bool(args, argc, 4) ? 1 : 0)});
}

// Takes two colours where the gradient rectangles pass four, and the fixed 0 at the end again asks
// for a filled shape.
ZB_ACTION(A_DrawEllipseGradient) {
  static Landed ellipse("draw_ellipse_colour");
  Box b = RelBox(self, args, argc);
  ellipse.Call(self, self,
               {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2),
                RValue_Real(Int(args, argc, 4)), RValue_Real(Int(args, argc, 5)), RValue_Real(0)});
}

ZB_ACTION(A_DrawLine) {
  static Landed line("draw_line");
  Box b = RelBox(self, args, argc);
  line.Call(self, self, {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2)});
}

// The two ends follow the relative flag, while argument 4, the size of the arrow's head, is passed
// on untouched.
ZB_ACTION(A_DrawArrow) {
  static Landed arrow("draw_arrow");
  Box b = RelBox(self, args, argc);
  arrow.Call(self, self,
             {RValue_Real(b.x1), RValue_Real(b.y1), RValue_Real(b.x2), RValue_Real(b.y2), At(args, argc, 4)});
}

ZB_ACTION(A_Color) {
  static Landed colour("draw_set_colour");
  colour.Call(self, other, {RValue_Real(Int(args, argc, 0))});
}

// Sets the font and the horizontal alignment together, so using this action for the font alone
// also replaces the current alignment.
ZB_ACTION(A_Font) {
  static Landed font("draw_set_font");
  static Landed align("draw_set_halign");
  font.Call(self, other, {RValue_Real(Int(args, argc, 0))});
  align.Call(self, other, {RValue_Real(Int(args, argc, 1))});
}

// Argument 5 decides between the two built-ins, which take the same five values. Only the position
// follows the relative flag; kind, size and colour are passed as whole numbers.
ZB_ACTION(A_Effect) {
  static Landed below("effect_create_below");
  static Landed above("effect_create_above");
  RValue kind = RValue_Real(Int(args, argc, 0)), x = RValue_Real(RelX(self, args, argc, 1));
  RValue y = RValue_Real(RelY(self, args, argc, 2)), size = RValue_Real(Int(args, argc, 3));
  RValue colour = RValue_Real(Int(args, argc, 4));
  (Bool(args, argc, 5) ? below : above).Call(self, other, {kind, x, y, size, colour});
}

}  // namespace action
