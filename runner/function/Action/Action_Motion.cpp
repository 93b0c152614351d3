// Motion, path and planning actions, the relative flag, and the registration of every action.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/Code/Random.h"
#include "runner/function/Action/Action_Internal.h"
#include "runner/function/Action/Function_Action.h"
#include "runner/function/World/Function_World.h"

namespace action {

// Several registered names share this empty routine, each with its own argument count in the table
// below, so a script that calls one of them still finds a function and nothing happens.
ZB_ACTION(A_Nothing) {}

// The actions here leave this flag as they find it, so one call affects every later action that
// reads it until the flag is written again.
ZB_ACTION(A_SetRelative) { g_ActionRelative = Bool(args, argc, 0); }

namespace {

// Keypad layout read from its bottom row: the direction of each of the nine places (4 stops).
constexpr float kMoveDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};

}  // namespace

// Argument 0 is a string of nine characters, one for each place in kMoveDirections, where '1'
// marks a direction that may be chosen. With "000010001" the choice is between place 4, which
// stops the instance, and place 8, which sends it in direction 45. Argument 1 is the speed.
ZB_ACTION(A_Move) {
  const char* dirs = Arg_GetString(args, argc, 0);
  // The length must be exactly nine, because the pick below indexes both this string and the
  // direction table with the same number.
  if (!dirs || std::strlen(dirs) != 9) {
    Report("Wrong argument to action_move().");
    return;
  }
  // A string without a '1' has to leave here, as the search below would otherwise never end. It
  // also leaves before the speed is touched and before a random number is drawn.
  if (!std::strchr(dirs, '1') || !self) return;
  self->SetSpeed(Rel(self->speed, Real(args, argc, 1)));
  // Drawing again until a marked place comes up gives each marked place the same chance. The
  // number of draws varies with the string and with luck, so this action moves the shared random
  // sequence on by a varying amount.
  uint32_t pick = Random_UInt(9);
  while (dirs[pick] != '1') pick = Random_UInt(9);
  self->SetDirection(kMoveDirections[pick]);
  // Place 4 is the centre of the keypad and its 0 in the table is only a filler. The speed set
  // above is overridden here, even when it was worked out relative to the old one.
  if (pick == 4) self->SetSpeed(0);
}

// With the relative flag on, direction and speed go to AddMotion together as one motion, rather
// than each being added to its own field. Otherwise both are replaced.
ZB_ACTION(A_SetMotion) {
  if (!self) return;
  float dir = Float(args, argc, 0), speed = Float(args, argc, 1);
  if (Relative()) {
    self->AddMotion(dir, speed);
    return;
  }
  self->SetDirection(dir);
  self->SetSpeed(speed);
}

// The horizontal and vertical speeds go through setters, while gravity and friction below are
// written straight to their fields. Keep to the setter when changing this.
ZB_ACTION(A_SetHSpeed) {
  if (self) self->SetHSpeed(Rel(self->hspeed, Real(args, argc, 0)));
}

ZB_ACTION(A_SetVSpeed) {
  if (self) self->SetVSpeed(Rel(self->vspeed, Real(args, argc, 0)));
}

// Argument 0 is the direction and argument 1 the strength. Each is combined with its own old
// value, so a relative call does not add two gravity vectors, and the direction is stored without
// being brought back into a 0 to 360 range.
ZB_ACTION(A_SetGravity) {
  if (!self) return;
  self->gravityDirection = Rel(self->gravityDirection, Real(args, argc, 0));
  self->gravity = Rel(self->gravity, Real(args, argc, 1));
}

ZB_ACTION(A_SetFriction) {
  if (self) self->friction = Rel(self->friction, Real(args, argc, 0));
}

// Only the target point follows the relative flag. The speed in argument 2 is taken as given.
ZB_ACTION(A_MovePoint) {
  if (self) Command_MoveTowards(self, RelX(self, args, argc, 0), RelY(self, args, argc, 1), Float(args, argc, 2));
}

// With the relative flag on, an instance at (100, 50) given (10, -5) goes to (110, 45). With it
// off, it goes to (10, -5) itself.
ZB_ACTION(A_MoveTo) {
  if (self) self->SetPosition(RelX(self, args, argc, 0), RelY(self, args, argc, 1));
}

ZB_ACTION(A_MoveStart) {
  if (self) self->SetPosition(self->xStart, self->yStart);
}

// The instance is handed on without a test here, as in the snap, wrap, contact and bounce actions.
// All of these names are in the list of actions that need an instance at the end of this file.
ZB_ACTION(A_MoveRandom) {
  Command_MoveRandom(self, Int(args, argc, 0), Int(args, argc, 1), kMoveRandomActionTries, true);
}

ZB_ACTION(A_Snap) { Command_Snap(self, Float(args, argc, 0), Float(args, argc, 1)); }

// Mode 0 turns on the first direction only, mode 1 the second only and mode 2 both. With another
// mode both flags are false.
ZB_ACTION(A_Wrap) {
  int32_t mode = Int(args, argc, 0);
  Command_Wrap(self, mode == 0 || mode == 2, mode == 1 || mode == 2);
}

ZB_ACTION(A_ReverseXDir) {
  if (self) self->SetHSpeed(-self->hspeed);
}

ZB_ACTION(A_ReverseYDir) {
  if (self) self->SetVSpeed(-self->vspeed);
}

ZB_ACTION(A_MoveContact) {
  Command_MoveContact(self, Float(args, argc, 0), Float(args, argc, 1), Bool(args, argc, 2));
}

ZB_ACTION(A_Bounce) { Command_Bounce(self, Bool(args, argc, 0), Bool(args, argc, 1)); }

// The last two script arguments change places on the way: argument 3 goes in before argument 2.
// The relative flag is not read here, as argument 3 plays a part of its own.
ZB_ACTION(A_Path) {
  // Argument 3 true: the path runs from where the instance is.
  if (self) self->StartPath(Int(args, argc, 0), Float(args, argc, 1), 1, 0, Bool(args, argc, 3), Int(args, argc, 2));
}

// Ending a path uses the same StartPath call as beginning one, with -1 where the path's id goes
// and a speed of 0.
ZB_ACTION(A_PathEnd) {
  if (self) self->StartPath(-1, 0, 1, 0, true, 0);
}

// The position is a fraction of the path. It is held at the ends and does not wrap round: a
// relative 0.5 from position 0.75 makes 1.25 and is stored as 1, and a sum below zero is stored as
// 0.
ZB_ACTION(A_PathPosition) {
  if (!self) return;
  double p = Relative() ? double(self->pathPosition) + Real(args, argc, 0) : Real(args, argc, 0);
  self->SetPathPosition(float(std::clamp(p, 0.0, 1.0)));
}

// Unlike the position, the speed is not clamped, so a negative value is passed on as it is.
ZB_ACTION(A_PathSpeed) {
  if (self) self->SetPathSpeed(Rel(self->pathSpeed, Real(args, argc, 0)));
}

// The target follows the relative flag but the step size in argument 2 does not. The -3 is fixed
// here and cannot be chosen by the script.
ZB_ACTION(A_LinearStep) {
  if (!self) return;
  Command_LinearStep(self, RelX(self, args, argc, 0), RelY(self, args, argc, 1), Float(args, argc, 2), -3,
                     Bool(args, argc, 3));
}

// Takes the same arguments as the linear step, but the last one is read as a whole number and must
// be above zero to count as true, so a negative value means false.
ZB_ACTION(A_PotentialStep) {
  if (!self) return;
  Command_PotentialStep(self, RelX(self, args, argc, 0), RelY(self, args, argc, 1), Float(args, argc, 2), -3,
                        Int(args, argc, 3) > 0);
}

}  // namespace action

namespace {

using namespace action;

// One row of the registration table. Two names may point to the same routine, as the color and
// colour spellings do.
struct ActionEntry {
  const char* name;
  TRoutine routine;
  // Must cover the highest argument the routine reads: A_Path reads arguments 0 to 3 and is
  // entered with 4.
  int32_t count;
};

// Every action in its registration order, with its argument count.
constexpr ActionEntry kActions[] = {
    {"action_path_old", A_Nothing, 3},
    {"action_set_sprite", A_SetSprite, 2},
    {"action_draw_font", A_Nothing, 1},
    {"action_draw_font_old", A_Nothing, 6},
    {"action_fill_color", A_Nothing, 1},
    {"action_fill_colour", A_Nothing, 1},
    {"action_line_color", A_Nothing, 1},
    {"action_line_colour", A_Nothing, 1},
    {"action_highscore", A_Nothing, 0},
    {"action_set_relative", A_SetRelative, 1},
    {"action_move", A_Move, 2},
    {"action_set_motion", A_SetMotion, 2},
    {"action_set_hspeed", A_SetHSpeed, 1},
    {"action_set_vspeed", A_SetVSpeed, 1},
    {"action_set_gravity", A_SetGravity, 2},
    {"action_set_friction", A_SetFriction, 1},
    {"action_move_point", A_MovePoint, 3},
    {"action_move_to", A_MoveTo, 2},
    {"action_move_start", A_MoveStart, 0},
    {"action_move_random", A_MoveRandom, 2},
    {"action_snap", A_Snap, 2},
    {"action_wrap", A_Wrap, 1},
    {"action_reverse_xdir", A_ReverseXDir, 0},
    {"action_reverse_ydir", A_ReverseYDir, 0},
    {"action_move_contact", A_MoveContact, 3},
    {"action_bounce", A_Bounce, 2},
    {"action_path", A_Path, 4},
    {"action_path_end", A_PathEnd, 0},
    {"action_path_position", A_PathPosition, 1},
    {"action_path_speed", A_PathSpeed, 1},
    {"action_linear_step", A_LinearStep, 4},
    {"action_potential_step", A_PotentialStep, 4},
    {"action_kill_object", A_KillObject, 0},
    {"action_create_object", A_CreateObject, 3},
    {"action_create_object_motion", A_CreateObjectMotion, 5},
    {"action_create_object_random", A_CreateObjectRandom, 6},
    {"action_change_object", A_ChangeObject, 2},
    {"action_kill_position", A_KillPosition, 2},
    {"action_sprite_set", A_SpriteSet, 3},
    {"action_sprite_transform", A_SpriteTransform, 4},
    {"action_sprite_color", A_SpriteColor, 2},
    {"action_sprite_colour", A_SpriteColor, 2},
    {"action_sound", A_Sound, 2},
    {"action_end_sound", A_EndSound, 1},
    {"action_if_sound", A_IfSound, 1},
    {"action_another_room", A_AnotherRoom, 1},
    {"action_current_room", A_CurrentRoom, 0},
    {"action_previous_room", A_PreviousRoom, 0},
    {"action_next_room", A_NextRoom, 0},
    {"action_if_previous_room", A_IfPreviousRoom, 0},
    {"action_if_next_room", A_IfNextRoom, 0},
    {"action_set_alarm", A_SetAlarm, 2},
    {"action_sleep", A_Sleep, 2},
    {"action_set_timeline", A_SetTimeline, 2},
    {"action_set_timeline_position", A_SetTimelinePosition, 1},
    {"action_set_timeline_speed", A_SetTimelineSpeed, 1},
    {"action_timeline_set", A_TimelineSet, 4},
    {"action_timeline_start", A_TimelineStart, 0},
    {"action_timeline_pause", A_TimelinePause, 0},
    {"action_timeline_stop", A_TimelineStop, 0},
    {"action_message", A_Message, 1},
    {"action_show_info", A_ShowInfo, 0},
    {"action_show_video", A_ShowVideo, 3},
    {"action_end_game", A_EndGame, 0},
    {"action_restart_game", A_RestartGame, 0},
    {"action_save_game", A_SaveGame, 1},
    {"action_load_game", A_LoadGame, 1},
    {"action_replace_sprite", A_ReplaceSprite, 3},
    {"action_replace_sound", A_ReplaceSound, 2},
    {"action_replace_background", A_ReplaceBackground, 2},
    {"action_if_empty", A_IfEmpty, 3},
    {"action_if_collision", A_IfCollision, 3},
    {"action_if", A_If, 1},
    {"action_if_number", A_IfNumber, 3},
    {"action_if_object", A_IfObject, 3},
    {"action_if_question", A_IfQuestion, 1},
    {"action_if_dice", A_IfDice, 1},
    {"action_if_mouse", A_IfMouse, 1},
    {"action_if_aligned", A_IfAligned, 2},
    {"action_execute_script", A_ExecuteScript, 6},
    {"action_inherited", A_Inherited, 0},
    {"action_if_variable", A_IfVariable, 3},
    {"action_draw_variable", A_DrawVariable, 3},
    {"action_set_score", A_SetScore, 1},
    {"action_if_score", A_IfScore, 2},
    {"action_draw_score", A_DrawScore, 3},
    {"action_highscore_show", A_HighscoreShow, 11},
    {"action_highscore_clear", A_HighscoreClear, 0},
    {"action_set_life", A_SetLife, 1},
    {"action_if_life", A_IfLife, 2},
    {"action_draw_life", A_DrawLife, 3},
    {"action_draw_life_images", A_DrawLifeImages, 3},
    {"action_set_health", A_SetHealth, 1},
    {"action_if_health", A_IfHealth, 2},
    {"action_draw_health", A_DrawHealth, 6},
    {"action_set_caption", A_SetCaption, 6},
    {"action_partsyst_create", A_PartsystCreate, 1},
    {"action_partsyst_destroy", A_PartsystDestroy, 0},
    {"action_partsyst_clear", A_PartsystClear, 0},
    {"action_parttype_create_old", A_ParttypeCreateOld, 6},
    {"action_parttype_create", A_ParttypeCreate, 6},
    {"action_parttype_color", A_ParttypeColor, 6},
    {"action_parttype_colour", A_ParttypeColor, 6},
    {"action_parttype_life", A_ParttypeLife, 3},
    {"action_parttype_speed", A_ParttypeSpeed, 6},
    {"action_parttype_gravity", A_ParttypeGravity, 3},
    {"action_parttype_secondary", A_ParttypeSecondary, 5},
    {"action_partemit_create", A_PartemitCreate, 6},
    {"action_partemit_destroy", A_PartemitDestroy, 1},
    {"action_partemit_burst", A_PartemitBurst, 3},
    {"action_partemit_stream", A_PartemitStream, 3},
    {"action_cd_play", A_CdPlay, 2},
    {"action_cd_stop", A_CdStop, 0},
    {"action_cd_pause", A_CdPause, 0},
    {"action_cd_resume", A_CdResume, 0},
    {"action_cd_present", A_CdPresent, 0},
    {"action_cd_playing", A_CdPlaying, 0},
    {"action_set_cursor", A_SetCursor, 2},
    {"action_webpage", A_Webpage, 1},
    {"action_draw_sprite", A_DrawSprite, 4},
    {"action_draw_background", A_DrawBackground, 4},
    {"action_draw_text", A_DrawText, 3},
    {"action_draw_text_transformed", A_DrawTextTransformed, 6},
    {"action_draw_rectangle", A_DrawRectangle, 5},
    {"action_draw_gradient_hor", A_DrawGradientHor, 6},
    {"action_draw_gradient_vert", A_DrawGradientVert, 6},
    {"action_draw_ellipse", A_DrawEllipse, 5},
    {"action_draw_ellipse_gradient", A_DrawEllipseGradient, 6},
    {"action_draw_line", A_DrawLine, 4},
    {"action_draw_arrow", A_DrawArrow, 5},
    {"action_color", A_Color, 1},
    {"action_colour", A_Color, 1},
    {"action_font", A_Font, 2},
    {"action_fullscreen", A_Fullscreen, 1},
    {"action_snapshot", A_Snapshot, 1},
    {"action_effect", A_Effect, 6},
};
// Adding or removing a row stops the build until this number is changed too. Only the number of
// rows is checked, so a repeated name or a wrong argument count passes unnoticed.
static_assert(sizeof kActions / sizeof kActions[0] == 136, "the action family has 136 names");

}  // namespace

// The particle state is reset before the names are registered, because the particle actions take
// an id below zero to mean "not made yet" and create things on that test.
void Function_Action_Init() {
  Action_ResetParticleState();
  for (const ActionEntry& e : kActions) Function_Add(e.name, e.routine, e.count, 1);
  // These names are repeated by hand from the table, so a renamed action has to be changed in both
  // places, and each spelling of a colour action needs its own entry. The list holds actions that
  // move, change, test or draw from an instance. Actions on shared state, such as setting the
  // score, and the particle and CD actions are left out.
  Function_RequireInstance({"action_set_sprite", "action_move", "action_set_motion", "action_set_hspeed",
                            "action_set_vspeed", "action_set_gravity", "action_set_friction",
                            "action_move_point", "action_move_to", "action_move_start", "action_move_random",
                            "action_snap", "action_wrap", "action_reverse_xdir", "action_reverse_ydir",
                            "action_move_contact", "action_bounce", "action_path", "action_path_end",
                            "action_path_position", "action_path_speed", "action_linear_step",
                            "action_potential_step", "action_kill_object", "action_create_object",
                            "action_create_object_motion", "action_create_object_random",
                            "action_change_object", "action_kill_position", "action_sprite_set",
                            "action_sprite_transform", "action_sprite_color", "action_sprite_colour",
                            "action_set_alarm", "action_set_timeline", "action_set_timeline_position",
                            "action_set_timeline_speed", "action_timeline_set", "action_timeline_start",
                            "action_timeline_pause", "action_timeline_stop", "action_if_empty",
                            "action_if_collision", "action_if_object", "action_if_aligned",
                            "action_draw_variable", "action_draw_score", "action_draw_life",
                            "action_draw_life_images", "action_draw_health", "action_draw_sprite",
                            "action_draw_background", "action_draw_text", "action_draw_text_transformed",
                            "action_draw_rectangle", "action_draw_gradient_hor", "action_draw_gradient_vert",
                            "action_draw_ellipse", "action_draw_ellipse_gradient", "action_draw_line",
                            "action_draw_arrow", "action_inherited"});
}
