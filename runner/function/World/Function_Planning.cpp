// Motion planning built-ins: straight and potential-field steps towards a goal, and routes recorded into paths.
#include <cmath>

#include "runner/assets/Path_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"

using namespace world;

namespace {

// Moves an instance towards a goal, either straight at it or by trying headings that fan out
// around the goal's direction, and can record such a walk in a path. The script functions read
// their arguments and hand them to the Command_ functions, which do the moving. The path forms run
// the same step functions on the real instance over and over, adding points as it goes, then put
// its position and direction back. The avoidance limits sit in one shared s_Potential, so a change
// to them affects later potential steps and paths until they are set again or reset.
constexpr double kPi32 = 3.1415927410125732;

struct PotentialSettings {
  float maxrot = 30, rotstep = 10, ahead = 3;
  bool onspot = true;
};
PotentialSettings s_Potential;

float Radians(float degrees) { return float(degrees * kPi32 / 180.0); }

float Distance(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

// Self's position and direction, put back when a path form ends.
struct SavedMotion {
  CInstance* inst;
  float x, y, direction;
  explicit SavedMotion(CInstance* i) : inst(i), x(i->x), y(i->y), direction(i->direction) {}
  // Nothing calls this automatically, so each way out of a path form after its first step has to.
  void Restore() const {
    inst->SetPosition(x, y);
    inst->SetDirection(direction);
  }
};

void StartPath(CPath* path, float x, float y) {
  path->Clear();
  path->SetKind(0);
  path->SetClosed(false);
  path->AddPoint(x, y, 100);
}

// Takes one step in direction dir if the turn is small enough and the way is free; on false
// neither position nor direction has been set.
bool TryDirection(CInstance* inst, float dir, float s, int32_t target, bool all) {
  float d = dir, own = inst->direction;
  while (d <= 0) d += 360;
  while (d >= 360) d -= 360;
  while (own < 0) own += 360;
  while (own >= 360) own -= 360;
  // Both angles now lie from 0 up to but not including 360, so the shorter way round can be found:
  // own 350 and d 10 differ by 340, which becomes 20 and passes a maxrot of 30.
  float turn = std::fabs(own - d);
  if (turn > 180) turn = 360 - turn;
  if (turn > s_Potential.maxrot) return false;
  float r = Radians(dir);
  float c = float(std::cos(r)), sn = float(std::sin(r));
  // A spot further along the heading must be free as well as the next one, so a heading that soon
  // runs into something is refused early; with ahead 3 and s 4 that spot is 12 units away.
  float ahead = s_Potential.ahead * s;
  if (!Command_PlaceFreeFor(inst, inst->x + c * ahead, inst->y - sn * ahead, target, all)) return false;
  float nx = inst->x + c * s, ny = inst->y - sn * s;
  if (!Command_PlaceFreeFor(inst, nx, ny, target, all)) return false;
  inst->SetDirection(dir);
  inst->SetPosition(nx, ny);
  return true;
}

}  // namespace

float Command_PointDirection(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0) return dy > 0 ? 270.0f : (dy < 0 ? 90.0f : 0.0f);
  // With y growing downwards atan2 counts clockwise, so the angle is reversed into the
  // anticlockwise directions used here: dx 1, dy 1 gives 45 and returns 315, while dx 1, dy -1
  // gives -45 and returns 45.
  float a = float(std::atan2(dy, dx) * 180.0 / kPi32);
  return a > 0 ? 360 - a : -a;
}

// True means that the goal lay within one step, or was already met; it is returned even when the
// goal spot was not free and the instance stayed put.
bool Command_LinearStep(CInstance* inst, float x, float y, float s, int32_t target, bool all) {
  if (!inst) return false;
  if (inst->x == x && inst->y == y) return true;
  float d = Distance(inst->x, inst->y, x, y);
  bool reaches = s >= d;
  // The last step lands exactly on the goal instead of passing it. Otherwise the offset is scaled
  // by s / d: from (0,0) to (30,40) with s 5, d is 50 and the step ends at (3,4).
  float cx = reaches ? x : inst->x + (x - inst->x) * s / d;
  float cy = reaches ? y : inst->y + (y - inst->y) * s / d;
  if (Command_PlaceFreeFor(inst, cx, cy, target, all)) {
    // The direction is worked out before the move, since afterwards both points would be the same
    // and give 0.
    inst->SetDirection(Command_PointDirection(inst->x, inst->y, cx, cy));
    inst->SetPosition(cx, cy);
  }
  return reaches;
}

bool Command_PotentialStep(CInstance* inst, float x, float y, float s, int32_t target, bool all) {
  if (!inst) return false;
  if (inst->x == x && inst->y == y) return true;
  if (s >= Distance(inst->x, inst->y, x, y)) {
    if (Command_PlaceFreeFor(inst, x, y, target, all)) {
      inst->SetDirection(Command_PointDirection(inst->x, inst->y, x, y));
      inst->SetPosition(x, y);
    }
    return true;
  }
  float g = Command_PointDirection(inst->x, inst->y, x, y);
  // Headings are tried from the goal's direction outwards, g - a before g + a, so the smallest
  // detour that works wins; with rotstep 10 the offsets run 0, 10, up to 170.
  for (float a = 0; a < 180; a += s_Potential.rotstep)
    if (TryDirection(inst, g - a, s, target, all) || TryDirection(inst, g + a, s, target, all)) return false;
  // No heading worked, perhaps because of the turn limit, so turning in place brings other
  // headings within maxrot for the next call.
  if (s_Potential.onspot) inst->SetDirection(inst->direction + s_Potential.maxrot);
  return false;
}

void Command_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot) {
  s_Potential.maxrot = maxrot < 1 ? 1 : maxrot;
  // The lower bound of 1 also keeps the search loop in Command_PotentialStep advancing; a step of
  // 0 would never reach 180.
  s_Potential.rotstep = rotstep < 1 ? 1 : rotstep;
  s_Potential.ahead = ahead < 1 ? 1 : ahead;
  s_Potential.onspot = onspot;
}

void Planning_ResetSettings() { s_Potential = PotentialSettings{}; }

bool Command_LinearPath(CInstance* inst, int32_t pathIndex, float xg, float yg, float s, int32_t target, bool all) {
  CPath* path = Path_Data(pathIndex);
  if (!inst || !path || s <= 0) return false;
  SavedMotion saved(inst);
  StartPath(path, inst->x, inst->y);
  while (true) {
    float px = inst->x, py = inst->y;
    if (Command_LinearStep(inst, xg, yg, s, target, all)) break;
    // A straight step that did not move would fail the same way each time, so this ends the loop.
    // The path keeps the points gathered so far.
    if (inst->x == px && inst->y == py) {
      saved.Restore();
      return false;
    }
    path->AddPoint(inst->x, inst->y, 100);
  }
  // The goal is added here because the loop leaves before adding a point for the final step: from
  // (0,0) to (10,0) with s 4 the points are at x 0, 4, 8 and 10.
  path->AddPoint(xg, yg, 100);
  saved.Restore();
  return true;
}

bool Command_PotentialPath(CInstance* inst, int32_t pathIndex, float xg, float yg, float s, float factor,
                           int32_t target, bool all) {
  CPath* path = Path_Data(pathIndex);
  if (!inst || !path || factor < 1 || s <= 0) return false;
  // The limit is measured against the straight distance: a goal 100 away with factor 4 gives up
  // once the path is longer than 400.
  float maxlen = Distance(inst->x, inst->y, xg, yg) * factor;
  SavedMotion saved(inst);
  StartPath(path, inst->x, inst->y);
  bool found = Command_PotentialStep(inst, xg, yg, s, target, all);
  float lastLength = -1;
  int32_t repeats = 0;
  while (!found) {
    path->AddPoint(inst->x, inst->y, 100);
    float length = path->GetLength();
    if (length > maxlen) break;
    // An unchanged length means the instance did not move, which is normal for a while as it turns
    // on the spot. More than 100 repeats in a row counts as stuck.
    repeats = length == lastLength ? repeats + 1 : 0;
    if (repeats > 100) break;
    lastLength = length;
    found = Command_PotentialStep(inst, xg, yg, s, target, all);
  }
  if (found) path->AddPoint(xg, yg, 100);
  saved.Restore();
  return found;
}

namespace {

float F(RValue* a, int32_t argc, int32_t i) { return Arg_GetFloat(a, argc, i); }

template <bool Potential, bool ObjectForm>
void F_Step(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float x = F(a, argc, 0), y = F(a, argc, 1), s = F(a, argc, 2);
  int32_t target = ObjectForm ? Arg_GetInt32(a, argc, 3) : kAll;
  // The fourth argument is the target in the object form and the all flag in the other, which
  // tests against kAll.
  bool all = ObjectForm ? true : Arg_GetBool(a, argc, 3);
  bool done = Potential ? Command_PotentialStep(self, x, y, s, target, all) : Command_LinearStep(self, x, y, s, target, all);
  SetReal(r, done ? 1 : 0);
}

void F_Settings(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Command_PotentialSettings(F(a, argc, 0), F(a, argc, 1), F(a, argc, 2), Arg_GetBool(a, argc, 3));
  SetReal(r, 0);
}

bool PathArgument(RValue* a, int32_t argc, int32_t* path) {
  *path = Arg_GetInt32(a, argc, 0);
  if (Path_Exists(*path)) return true;
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Trying to assign to a non-existing path.", 0);
  return false;
}

template <bool ObjectForm>
void F_LinearPath(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t path = -1;
  if (!PathArgument(a, argc, &path)) return;
  float x = F(a, argc, 1), y = F(a, argc, 2), s = F(a, argc, 3);
  int32_t target = ObjectForm ? Arg_GetInt32(a, argc, 4) : kAll;
  bool all = ObjectForm ? true : Arg_GetBool(a, argc, 4);
  SetReal(r, Command_LinearPath(self, path, x, y, s, target, all) ? 1 : 0);
}

template <bool ObjectForm>
void F_PotentialPath(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t path = -1;
  if (!PathArgument(a, argc, &path)) return;
  float x = F(a, argc, 1), y = F(a, argc, 2), s = F(a, argc, 3), factor = F(a, argc, 4);
  int32_t target = ObjectForm ? Arg_GetInt32(a, argc, 5) : kAll;
  bool all = ObjectForm ? true : Arg_GetBool(a, argc, 5);
  SetReal(r, Command_PotentialPath(self, path, x, y, s, factor, target, all) ? 1 : 0);
}

}  // namespace

void Function_Planning_Init() {
  Function_Add("mp_linear_step", F_Step<false, false>, 4, 1);
  Function_Add("mp_linear_step_object", F_Step<false, true>, 4, 1);
  Function_Add("mp_potential_step", F_Step<true, false>, 4, 1);
  Function_Add("mp_potential_step_object", F_Step<true, true>, 4, 1);
  Function_Add("mp_potential_settings", F_Settings, 4, 1);
  Function_Add("mp_linear_path", F_LinearPath<false>, 5, 1);
  Function_Add("mp_linear_path_object", F_LinearPath<true>, 5, 1);
  Function_Add("mp_potential_path", F_PotentialPath<false>, 6, 1);
  Function_Add("mp_potential_path_object", F_PotentialPath<true>, 6, 1);
  // mp_potential_settings is left out because its function uses no instance.
  Function_RequireInstance({"mp_linear_step", "mp_linear_step_object", "mp_potential_step",
                            "mp_potential_step_object", "mp_linear_path", "mp_linear_path_object",
                            "mp_potential_path", "mp_potential_path_object"});
}
