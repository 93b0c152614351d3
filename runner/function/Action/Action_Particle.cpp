// Particle actions (one system, 16 type slots, 16 emitter slots) and the CD actions.
#include "runner/function/Action/Action_Internal.h"
#include "runner/function/Action/Function_Action.h"

namespace {

// The one state shared by all particle actions: the system's id and the ids in the type and
// emitter slots. A negative id means that nothing has been made there yet. Other code gets it as a
// const reference through Action_ParticleState.
ActionParticleState s_State;

// The loops and range tests rely on this number, so the type and emitter arrays in the state must
// have at least this many places.
constexpr int32_t kSlots = 16;

bool InRange(int32_t slot) { return slot >= 0 && slot < kSlots; }

// Calls a particle built-in and gives its result as a whole number (-1 when it gave none).
int32_t CallForId(action::Landed& fn, std::initializer_list<RValue> args) {
  RValue result = RValue_Undefined();
  fn.Call(result, nullptr, nullptr, args);
  // The kind is tested before the number is read, since the real field only holds a number for
  // that kind. The id is copied out before the result is cleared.
  int32_t id = result.Kind() == VALUE_REAL ? int32_t(result.real) : -1;
  RValue_Clear(&result);
  return id;
}

// Makes the system on first use and then returns the same id. If creation fails the state stays at
// -1, so the next call tries again.
int32_t EnsureSystem() {
  static action::Landed create("part_system_create");
  if (s_State.system < 0) s_State.system = CallForId(create, {});
  return s_State.system;
}

// The type id of a slot, made on first use; -1 for a slot number outside 0-15.
int32_t EnsureType(int32_t slot) {
  static action::Landed create("part_type_create");
  // The system is made before the slot is checked, so even a call with a bad slot number leaves a
  // system behind.
  EnsureSystem();
  if (!InRange(slot)) return -1;
  if (s_State.types[slot] < 0) s_State.types[slot] = CallForId(create, {});
  return s_State.types[slot];
}

// Only looks a type up and, unlike EnsureType, creates nothing. An unused slot and a slot number
// out of range both give -1.
int32_t TypeIn(int32_t slot) { return InRange(slot) ? s_State.types[slot] : -1; }

RValue N(double v) { return RValue_Real(v); }

// Shared by burst and stream, which differ only in the built-in they pass. The arguments are the
// emitter slot, the type slot and the number of particles.
void Emit(action::Landed& fn, const RValue* args, int32_t argc) {
  EnsureSystem();
  int32_t slot = action::Int(args, argc, 0);
  // The range test has to come first, as it guards the array access after it. Only a missing
  // emitter is reported; a type slot not yet filled is passed on as -1.
  if (!InRange(slot) || s_State.emitters[slot] < 0) {
    action::Report("The particle emitter must first be created.");
    return;
  }
  fn.Call(nullptr, nullptr,
          {N(s_State.system), N(s_State.emitters[slot]), N(TypeIn(action::Int(args, argc, 1))),
           N(action::Int(args, argc, 2))});
}

}  // namespace

const ActionParticleState& Action_ParticleState() { return s_State; }

// Only forgets the ids. No destroy function is called, so whatever they referred to is not
// released here.
void Action_ResetParticleState() {
  s_State.system = -1;
  for (int32_t i = 0; i < kSlots; ++i) s_State.types[i] = s_State.emitters[i] = -1;
}

namespace action {

// A system that already exists is cleared and reused rather than replaced, and argument 0 becomes
// its depth.
ZB_ACTION(A_PartsystCreate) {
  static Landed clear("part_system_clear");
  static Landed depth("part_system_depth");
  int32_t system = EnsureSystem();
  clear.Call(self, other, {N(system)});
  depth.Call(self, other, {N(system), At(args, argc, 0)});
  // With the slots emptied, each type and emitter is made afresh the next time an action asks for
  // it.
  for (int32_t i = 0; i < kSlots; ++i) s_State.types[i] = s_State.emitters[i] = -1;
}

ZB_ACTION(A_PartsystDestroy) {
  static Landed destroy("part_system_destroy");
  if (s_State.system < 0) return;
  destroy.Call(self, other, {N(s_State.system)});
  // Going back to -1 makes the next EnsureSystem create a new system instead of using the
  // destroyed id.
  s_State.system = -1;
}

// Without a system there is nothing to clear, so none is made just for this call.
ZB_ACTION(A_PartsystClear) {
  static Landed clear("part_particles_clear");
  if (s_State.system >= 0) clear.Call(self, other, {N(s_State.system)});
}

ZB_ACTION(A_ParttypeCreateOld) {
  static Landed shape("part_type_shape");
  static Landed size("part_type_size");
  static Landed colour("part_type_colour2");
  int32_t type = EnsureType(Int(args, argc, 0));
  // Covers both a slot number out of range and a type that could not be created.
  if (type < 0) return;
  shape.Call(self, other, {N(type), N(Int(args, argc, 1))});
  size.Call(self, other, {N(type), N(Real(args, argc, 2)), N(Real(args, argc, 3)), N(0), N(0)});
  colour.Call(self, other, {N(type), N(Int(args, argc, 4)), N(Int(args, argc, 5))});
}

// Differs from the old form by taking a sprite and, in argument 5, a size change, for which the
// old form passes 0. It sets no colours; A_ParttypeColor does that.
ZB_ACTION(A_ParttypeCreate) {
  static Landed shape("part_type_shape");
  static Landed sprite("part_type_sprite");
  static Landed size("part_type_size");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type < 0) return;
  shape.Call(self, other, {N(type), N(Int(args, argc, 1))});
  sprite.Call(self, other, {N(type), N(Int(args, argc, 2)), N(1), N(0), N(0)});
  size.Call(self, other, {N(type), N(Real(args, argc, 3)), N(Real(args, argc, 4)), N(Real(args, argc, 5)), N(0)});
}

ZB_ACTION(A_ParttypeColor) {
  static Landed two("part_type_colour2");
  static Landed mix("part_type_colour_mix");
  static Landed alpha("part_type_alpha2");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type < 0) return;
  // Both colour functions take the same three values, so argument 1 only decides which is called:
  // 0 gives the mix and any other number the two-colour form.
  RValue c1 = N(Int(args, argc, 2)), c2 = N(Int(args, argc, 3));
  (Int(args, argc, 1) != 0 ? two : mix).Call(self, other, {N(type), c1, c2});
  alpha.Call(self, other, {N(type), N(Real(args, argc, 4)), N(Real(args, argc, 5))});
}

ZB_ACTION(A_ParttypeLife) {
  static Landed life("part_type_life");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type >= 0) life.Call(self, other, {N(type), N(Int(args, argc, 1)), N(Int(args, argc, 2))});
}

ZB_ACTION(A_ParttypeSpeed) {
  static Landed speed("part_type_speed");
  static Landed direction("part_type_direction");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type < 0) return;
  // Argument 5 is a slowing-down, while the built-in expects the change in speed per step, hence
  // the minus sign: 0.1 from the script is passed as -0.1.
  speed.Call(self, other, {N(type), N(Real(args, argc, 1)), N(Real(args, argc, 2)), N(-Real(args, argc, 5)), N(0)});
  direction.Call(self, other, {N(type), N(Real(args, argc, 3)), N(Real(args, argc, 4)), N(0), N(0)});
}

ZB_ACTION(A_ParttypeGravity) {
  static Landed gravity("part_type_gravity");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type >= 0) gravity.Call(self, other, {N(type), N(Real(args, argc, 1)), N(Real(args, argc, 2))});
}

// The script gives each secondary type before its number, but the built-ins want the number first.
// The secondary slots are only looked up, so those types must have been made before this call, or
// -1 is passed for them.
ZB_ACTION(A_ParttypeSecondary) {
  static Landed step("part_type_step");
  static Landed death("part_type_death");
  int32_t type = EnsureType(Int(args, argc, 0));
  if (type < 0) return;
  step.Call(self, other, {N(type), N(Int(args, argc, 2)), N(TypeIn(Int(args, argc, 1)))});
  death.Call(self, other, {N(type), N(Int(args, argc, 4)), N(TypeIn(Int(args, argc, 3)))});
}

ZB_ACTION(A_PartemitCreate) {
  static Landed create("part_emitter_create");
  static Landed region("part_emitter_region");
  int32_t system = EnsureSystem();
  int32_t slot = Int(args, argc, 0);
  if (!InRange(slot)) return;
  // An emitter already in the slot is kept, so calling this action again only gives it a new
  // region.
  if (s_State.emitters[slot] < 0) s_State.emitters[slot] = CallForId(create, {N(system)});
  region.Call(self, other,
              {N(system), N(s_State.emitters[slot]), N(Real(args, argc, 2)), N(Real(args, argc, 3)),
               N(Real(args, argc, 4)), N(Real(args, argc, 5)), N(Int(args, argc, 1)), N(0)});
}

// An empty slot or a bad slot number is passed over silently here, while burst and stream report
// it.
ZB_ACTION(A_PartemitDestroy) {
  static Landed destroy("part_emitter_destroy");
  int32_t system = EnsureSystem();
  int32_t slot = Int(args, argc, 0);
  if (InRange(slot) && s_State.emitters[slot] >= 0) destroy.Call(self, other, {N(system), N(s_State.emitters[slot])});
}

ZB_ACTION(A_PartemitBurst) {
  static Landed burst("part_emitter_burst");
  Emit(burst, args, argc);
}

ZB_ACTION(A_PartemitStream) {
  static Landed stream("part_emitter_stream");
  Emit(stream, args, argc);
}

ZB_ACTION(A_CdPlay) {
  static Landed play("cd_play");
  play.Call(self, other, {N(Int(args, argc, 0)), N(Int(args, argc, 1))});
}

ZB_ACTION(A_CdStop) {
  static Landed stop("cd_stop");
  stop.Call(self, other, {});
}

ZB_ACTION(A_CdPause) {
  static Landed pause("cd_pause");
  pause.Call(self, other, {});
}

ZB_ACTION(A_CdResume) {
  static Landed resume("cd_resume");
  resume.Call(self, other, {});
}

namespace {
// Turns the built-in's answer into exactly 0 or 1 for the script. No answer counts as 0, and so
// does a value of 0.5 or less.
void Query(Landed& fn, RValue& r, CInstance* self, CInstance* other) {
  RValue answer = RValue_Undefined();
  fn.Call(answer, self, other, {});
  bool yes = answer.Kind() != VALUE_UNDEFINED && answer.real > 0.5;
  RValue_Clear(&answer);
  SetReal(r, yes ? 1 : 0);
}
}  // namespace

ZB_ACTION(A_CdPresent) {
  static Landed present("cd_present");
  Query(present, r, self, other);
}

ZB_ACTION(A_CdPlaying) {
  static Landed playing("cd_playing");
  Query(playing, r, self, other);
}

}  // namespace action
