// High-score and splash built-ins: the table's entries, its drawing, and the stored display and splash settings.
#include <cstdio>
#include <string>

#include "runner/core/Code/Random.h"
#include "runner/function/Function_Services.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/HighScore_Table.h"
#include "runner/function/System/System_Internal.h"
#include "runner/graphics/Graphics_Text.h"

// Lays out and draws the ten-place score table, and stores the settings that scripts make for the
// score display and the splash screens. The drawing built-in passes its rectangle and a
// text-measuring function through the layout, then draws the rows it gets back, so the layout
// itself touches no graphics state. The setters write to two file-wide structs, whose values last
// from call to call. The splash built-ins read their arguments, call a show operation, report a
// failure if it returns false, and then clear the input. Function_HighScore_Init must run before
// scripts can reach these routines by name.
std::vector<HighScoreRow> HighScore_Layout(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                           int32_t (*textWidth)(const char* text)) {
  std::vector<HighScoreRow> rows;
  int32_t width = x2 - x1;
  // Integer division drops the remainder: y1 = 0 and y2 = 205 give rows 20 apart, the last at y =
  // 180, with 5 units left over at the bottom.
  int32_t row = (y2 - y1) / 10;
  int32_t y = y1;
  for (int32_t place = 1; place <= 10; ++place, y += row) {
    char score[256];
    std::snprintf(score, sizeof score, "%d", HighScore_GetValue(place));
    HighScoreRow r;
    r.name = HighScore_GetName(place);
    r.score = score;
    r.y = y;
    r.nameX = x1;
    // Right-aligns the score, since x1 + width is x2: with x1 = 100, x2 = 300 and a score 24 wide,
    // it starts at 276 and ends at 300.
    r.scoreX = x1 + width - textWidth(score);
    rows.push_back(r);
  }
  return rows;
}

namespace {

// Settings that only a platform with a high-score window or a splash would read.
struct HighScoreDisplay {
  int32_t background = -1;
  bool border = true;
  // Only highscore_set_colors writes all three entries; highscore_show_ext writes entries 1 and 2
  // and leaves entry 0 as it was.
  int32_t colours[3] = {0, 0, 0};
  std::string font = "Times New Roman";
  int32_t fontSize = 10;
  std::string caption = "Top Ten Players";
  std::string closeHint = "press <Escape> to close";
};
struct SplashSettings {
  std::string caption;
  // When show_image, show_video or show_text runs, fullscreen and main are set as opposites; the
  // separate setters can give them any combination.
  bool fullscreen = false, border = true, adapt = true, top = false, main = true;
  bool cursor = true, interrupt = true, stopKey = true, stopMouse = true;
  int32_t width = 640, height = 480, colour = 0;
  double scale = 0;
};
HighScoreDisplay s_Display;
SplashSettings s_Splash;

// The splash operations show nothing here and report success.
bool Splash_ShowVideo(const std::string&, bool) { return true; }
bool Splash_ShowImage(const std::string&, int32_t) { return true; }
bool Splash_ShowText(const std::string&, int32_t) { return true; }

// The hook is optional, so it is tested before the call; without one, the input state stays as it
// is.
void ClearInput() {
  if (g_FunctionServices.clearAll) g_FunctionServices.clearAll();
}

// Measures with the same two trailing -1 arguments that F_Draw passes when drawing, so that the
// width used for right alignment fits the text as drawn. Change both together.
int32_t DrawnWidth(const char* text) { return GR_Text_Width(text, -1, -1); }

}  // namespace

namespace zbsys {
namespace {

ZB_BUILTIN(F_Add) {
  std::string name = Arg_GetText(args, 0);
  HighScore_Add(name.c_str(), Arg_GetInt32(args, 1));
}
ZB_BUILTIN(F_AddCurrent) {
  // The cast drops any fraction, so a score of 1250.9 is entered as 1250.
  HighScore_Add("DEFAULT", int32_t(g_RunnerState.score));
  ClearInput();
}
ZB_BUILTIN(F_Value) { SetReal(r, HighScore_GetValue(Arg_GetInt32(args, 0))); }
ZB_BUILTIN(F_Name) { SetText(r, HighScore_GetName(Arg_GetInt32(args, 0)).c_str()); }
ZB_BUILTIN(F_Clear) { HighScore_Clear(); }

ZB_BUILTIN(F_Draw) {
  int32_t x1 = Arg_GetInt32(args, 0), y1 = Arg_GetInt32(args, 1);
  int32_t x2 = Arg_GetInt32(args, 2), y2 = Arg_GetInt32(args, 3);
  // The rows carry absolute positions, so no offset is added here; negative sizes are not rejected
  // and simply give rows running upwards.
  for (const HighScoreRow& row : HighScore_Layout(x1, y1, x2, y2, DrawnWidth)) {
    GR_Text_Draw(float(row.nameX), float(row.y), row.name.c_str(), -1, -1);
    GR_Text_Draw(float(row.scoreX), float(row.y), row.score.c_str(), -1, -1);
  }
}

ZB_BUILTIN(F_Show) {
  HighScore_Show(Arg_GetInt32(args, 0));
  ClearInput();
}
ZB_BUILTIN(F_ShowExt) {
  // The settings are stored before the table is shown and stay in force afterwards, as if the
  // separate setters had been called. Argument 0 is kept for HighScore_Show.
  s_Display.background = Arg_GetInt32(args, 1);
  s_Display.border = Arg_GetBool(args, 2);
  s_Display.colours[1] = Arg_GetInt32(args, 3);
  s_Display.colours[2] = Arg_GetInt32(args, 4);
  s_Display.font = Arg_GetText(args, 5);
  s_Display.fontSize = Arg_GetInt32(args, 6);
  HighScore_Show(Arg_GetInt32(args, 0));
  ClearInput();
}
ZB_BUILTIN(F_SetBackground) { s_Display.background = Arg_GetInt32(args, 0); }
ZB_BUILTIN(F_SetBorder) { s_Display.border = Arg_GetBool(args, 0); }
ZB_BUILTIN(F_SetColours) {
  for (int32_t i = 0; i < 3; ++i) s_Display.colours[i] = Arg_GetInt32(args, i);
}
ZB_BUILTIN(F_SetFont) {
  s_Display.font = Arg_GetText(args, 0);
  s_Display.fontSize = Arg_GetInt32(args, 1);
}
ZB_BUILTIN(F_SetStrings) {
  s_Display.caption = Arg_GetText(args, 0);
  // The middle string goes to the score table, not to s_Display, so it changes table data and not
  // just the look of the display.
  HighScore_SetDefaultName(Arg_GetText(args, 1));
  s_Display.closeHint = Arg_GetText(args, 2);
}

ZB_BUILTIN(F_SplashCaption) { s_Splash.caption = Arg_GetText(args, 0); }
// The field argument is pasted in as a member name of SplashSettings, so each use below yields one
// setter for one bool. A new flag needs a member, a line here and a table entry.
#define ZB_SPLASH_FLAG(fn, field) \
  ZB_BUILTIN(fn) { s_Splash.field = Arg_GetBool(args, 0); }
ZB_SPLASH_FLAG(F_SplashFullscreen, fullscreen)
ZB_SPLASH_FLAG(F_SplashBorder, border)
ZB_SPLASH_FLAG(F_SplashAdapt, adapt)
ZB_SPLASH_FLAG(F_SplashTop, top)
ZB_SPLASH_FLAG(F_SplashMain, main)
ZB_SPLASH_FLAG(F_SplashCursor, cursor)
ZB_SPLASH_FLAG(F_SplashInterrupt, interrupt)
ZB_SPLASH_FLAG(F_SplashStopKey, stopKey)
ZB_SPLASH_FLAG(F_SplashStopMouse, stopMouse)
#undef ZB_SPLASH_FLAG
ZB_BUILTIN(F_SplashSize) {
  s_Splash.width = Arg_GetInt32(args, 0);
  s_Splash.height = Arg_GetInt32(args, 1);
}
ZB_BUILTIN(F_SplashColour) { s_Splash.colour = Arg_GetInt32(args, 0); }
ZB_BUILTIN(F_SplashScale) { s_Splash.scale = Arg_GetReal(args, 0); }

// The file and loop parameters are positions in args, not values, which lets built-ins with
// different argument orders share this: splash_show_video passes 0 and 1, show_video 0 and 2.
void ShowVideo(RValue* args, int32_t file, int32_t loop) {
  if (!Splash_ShowVideo(Arg_GetText(args, file), Arg_GetBool(args, loop)))
    Report("Video file not found (or name too long).");
  ClearInput();
}
void ShowImage(RValue* args, int32_t file, int32_t delay) {
  if (!Splash_ShowImage(Arg_GetText(args, file), Arg_GetInt32(args, delay))) Report("Image file not found.");
  ClearInput();
}
void ShowText(RValue* args, int32_t file, int32_t delay) {
  if (!Splash_ShowText(Arg_GetText(args, file), Arg_GetInt32(args, delay))) Report("Text file not found.");
  ClearInput();
}
// show_image, show_video and show_text: argument 1 picks full screen or the main window.
void ScreenFlags(RValue* args) {
  // Both flags remain set after the call, so they replace whatever splash_set_fullscreen and
  // splash_set_main stored earlier.
  s_Splash.fullscreen = Arg_GetBool(args, 1);
  s_Splash.main = !s_Splash.fullscreen;
}

ZB_BUILTIN(F_SplashVideo) { ShowVideo(args, 0, 1); }
ZB_BUILTIN(F_SplashImage) { ShowImage(args, 0, 1); }
ZB_BUILTIN(F_SplashText) { ShowText(args, 0, 1); }
ZB_BUILTIN(F_ShowImage) {
  ScreenFlags(args);
  ShowImage(args, 0, 2);
}
ZB_BUILTIN(F_ShowVideo) {
  ScreenFlags(args);
  ShowVideo(args, 0, 2);
}
ZB_BUILTIN(F_ShowText) {
  ScreenFlags(args);
  // The colour takes argument 2 here, which pushes the delay to argument 3, where show_image has
  // it at 2.
  s_Splash.colour = Arg_GetInt32(args, 2);
  ShowText(args, 0, 3);
}

}  // namespace
}  // namespace zbsys

void Function_HighScore_Init() {
  using namespace zbsys;
  // Each row gives the script name, the routine and the argument count. The array is local, but
  // the names are string literals and outlive it. AddAll deduces the array's length, so a new row
  // needs no count kept elsewhere.
  const Builtin table[] = {
      {"highscore_add", F_Add, 2},
      {"highscore_add_current", F_AddCurrent, 0},
      {"highscore_value", F_Value, 1},
      {"highscore_name", F_Name, 1},
      {"highscore_clear", F_Clear, 0},
      {"draw_highscore", F_Draw, 4},
      {"highscore_show", F_Show, 1},
      {"highscore_show_ext", F_ShowExt, 7},
      {"highscore_set_background", F_SetBackground, 1},
      {"highscore_set_border", F_SetBorder, 1},
      {"highscore_set_colors", F_SetColours, 3},
      {"highscore_set_font", F_SetFont, 3},
      {"highscore_set_strings", F_SetStrings, 3},
      {"splash_set_caption", F_SplashCaption, 1},
      {"splash_set_fullscreen", F_SplashFullscreen, 1},
      {"splash_set_border", F_SplashBorder, 1},
      {"splash_set_adapt", F_SplashAdapt, 1},
      {"splash_set_top", F_SplashTop, 1},
      {"splash_set_main", F_SplashMain, 1},
      {"splash_set_cursor", F_SplashCursor, 1},
      {"splash_set_interrupt", F_SplashInterrupt, 1},
      {"splash_set_stop_key", F_SplashStopKey, 1},
      {"splash_set_stop_mouse", F_SplashStopMouse, 1},
      {"splash_set_size", F_SplashSize, 2},
      {"splash_set_color", F_SplashColour, 1},
      {"splash_set_scale", F_SplashScale, 1},
      {"splash_show_video", F_SplashVideo, 2},
      {"splash_show_image", F_SplashImage, 2},
      {"splash_show_text", F_SplashText, 2},
      {"show_image", F_ShowImage, 3},
      {"show_video", F_ShowVideo, 3},
      {"show_text", F_ShowText, 4},
  };
  AddAll(table, 0);
}
