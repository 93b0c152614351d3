// Built-in variables of instances: motion, flags, box, sprite and image, path, timeline, event data, physics, layer.
#include <cmath>
#include <cstdio>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Room_Data.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

// Registers the variables that scripts read and write on an instance, along with a few game values
// that need no instance. Accessors made with IGET and ISET return false without an instance, then
// either touch a field or call a CInstance method. The phy_ variables pass through PhyGet or
// PhyCanSet to the physics body hooks and convert between pixels and metres, steps and seconds,
// radians and degrees on the way. Layer and depth writes also tell the room's layer hooks, and
// depth changes are queued for later handling.
constexpr double kPi = double(3.1415927f);

bool Num(RValue* out, double d) {
  *out = RValue_Real(d);
  return true;
}

// Rounds first, so 0.5 is false; negative numbers are false as well, unlike in the setters that
// test RoundFloat(d) != 0.
bool FlagOf(double d) { return BuiltinValue_Round(d) > 0.5; }
int32_t RoundFloat(double d) { return BuiltinValue_Round(double(float(d))); }
// A bad index falls back to slot 0: with 12 slots, 12 and -1 both select 0.
int32_t Slot(int32_t index, int32_t count) { return index >= 0 && index < count ? index : 0; }

// On a null instance it returns false and leaves the output as it was. The expression may
// therefore use s without a test.
#define IGET(...)                                      \
  [](CInstance* s, int32_t i, RValue* o) -> bool {     \
    (void)i;                                           \
    if (!s) return false;                              \
    return Num(o, double(__VA_ARGS__));                \
  }
// The instance is tested before the value is converted, so a write without an instance has no
// effect at all. The body sees the value as d and the index as i.
#define ISET(...)                                      \
  [](CInstance* s, int32_t i, RValue* v) -> bool {     \
    (void)i;                                           \
    if (!s) return false;                              \
    double d = BuiltinValue_Real(v);                   \
    (void)d;                                           \
    __VA_ARGS__;                                       \
    return true;                                       \
  }
// Ignores both the instance and the index, so it works when s is null.
#define GGET(...)                                      \
  [](CInstance*, int32_t, RValue* o) -> bool { return Num(o, double(__VA_ARGS__)); }

// ---------------------------------------------------------------- sprite-derived values

double SpriteMeasure(const CInstance* s, int which) {
  CSprite* sp = Sprite_Data(s->spriteIndex);
  // An instance with no sprite measures 0 in all four cases.
  if (!sp) return 0;
  switch (which) {
    // The sign of the scale is kept: a sprite 32 wide at scale -1.5 gives -48. The product is
    // taken in single precision and only then widened.
    case 0: return double(float(sp->width) * s->imageXScale);
    case 1: return double(float(sp->height) * s->imageYScale);
    case 2: return double(float(sp->xOrigin) * s->imageXScale);
    default: return double(float(sp->yOrigin) * s->imageYScale);
  }
}

int32_t BoxSide(CInstance* s, int which) {
  // The box is worked out lazily. Reading a side without this test could give the box from before
  // the instance last changed.
  if (s->bboxDirty) s->Compute_BoundingBox(true);
  switch (which) {
    case 0: return s->bboxLeft;
    case 1: return s->bboxRight;
    case 2: return s->bboxTop;
    default: return s->bboxBottom;
  }
}

// ---------------------------------------------------------------- physics

bool WorldExists() { return g_CoreServices.physics.roomHasWorld && g_CoreServices.physics.roomHasWorld(); }
// Metres per pixel: setters multiply by it and getters divide by it. The fallback of 1.0 makes
// both steps leave the number unchanged.
double PixelsToMetres() { return g_CoreServices.physics.pixelToMetre ? double(g_CoreServices.physics.pixelToMetre()) : 1.0; }
// Steps per second, used to turn speeds per second into speeds per step. The version-2 branch
// takes it from the timing source, the other from the room.
double SpeedOfRoom() {
  if (g_Header.version2) return g_TimingSource.GetFPS();
  return g_CurrentRoom ? double(g_CurrentRoom->speed) : 0.0;
}
// Gives 0 when the hook is not set, which the flag variables below then read as a property that is
// off.
double Body(const CInstance* s, int32_t p) {
  return g_RoomModuleServices.physicsBody.get ? g_RoomModuleServices.physicsBody.get(s->physicsBody, p) : 0.0;
}
// The second number is for properties written as an x and y pair, which go out in one call under
// the X property. Single properties leave b at 0.
void BodySet(CInstance* s, int32_t p, double a, double b = 0) {
  if (g_RoomModuleServices.physicsBody.set) g_RoomModuleServices.physicsBody.set(s->physicsBody, p, a, b);
}
void BodyWake(CInstance* s) {
  if (g_RoomModuleServices.physicsBody.wake) g_RoomModuleServices.physicsBody.wake(s->physicsBody);
}

// Reads a body property; `needsWorld` also gives undefined when the room has no world.
bool PhyGet(CInstance* s, RValue* o, bool needsWorld, double (*f)(const CInstance*)) {
  // The world is asked for only when the property needs it. A null instance also gives undefined
  // here, while the plain instance getters return false.
  if (!s || !s->physicsBody || (needsWorld && !WorldExists())) {
    *o = RValue_Undefined();
    // Undefined is a valid answer, so the read counts as handled.
    return true;
  }
  return Num(o, f(s));
}

// The setter's checks: the room's world first (for `needsWorld`), then the instance's body.
bool PhyCanSet(CInstance* s, bool needsWorld) {
  // The order decides which message is shown: in a room without a world the missing body is not
  // mentioned.
  if (needsWorld && !WorldExists()) {
    ShowRuntimeError("Can not set any physics properties as physics has not been in this room.");
    return false;
  }
  if (!s->physicsBody) {
    // Takes the name from the instance's object when there is one, and otherwise looks it up by
    // object index.
    ShowRuntimeError(
        "Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
        s->object && s->object->name ? s->object->name : Object_Name(s->objectIndex));
    return false;
  }
  return true;
}

// The inner lambda has its own s and captures nothing, so it can be passed as a plain function
// pointer. PhyGet calls it only after its checks, so the expression may count on a body being
// there.
#define PGET(world, ...)                                                              \
  [](CInstance* s, int32_t, RValue* o) -> bool {                                      \
    return PhyGet(s, o, world, [](const CInstance* s) -> double { return __VA_ARGS__; }); \
  }
// The value is converted before PhyCanSet runs, so the conversion takes place even when the write
// is then refused.
#define PSET(world, ...)                                   \
  [](CInstance* s, int32_t, RValue* v) -> bool {           \
    if (!s) return false;                                  \
    double d = BuiltinValue_Real(v);                       \
    if (!PhyCanSet(s, world)) return false;                \
    __VA_ARGS__;                                           \
    return true;                                           \
  }

// Turns metres per second into pixels per step: 3 m/s at 0.1 metres per pixel and 60 steps per
// second is 3 / 0.1 / 60 = 0.5.
double SpeedX(const CInstance* s) { return Body(s, PHY_VELOCITY_X) / PixelsToMetres() / SpeedOfRoom(); }
double SpeedY(const CInstance* s) { return Body(s, PHY_VELOCITY_Y) / PixelsToMetres() / SpeedOfRoom(); }

// Both components are written together, so a caller that changes one must pass the current value
// of the other, in metres per second. A zero velocity does not wake the body; any other does,
// since a sleeping body would not start to move.
void SetVelocity(CInstance* s, double vx, double vy) {
  BodySet(s, PHY_VELOCITY_X, vx, vy);
  if (vx != 0 || vy != 0) BodyWake(s);
}

// Contact arrays: undefined without a world or without the point.
bool ContactGet(CInstance* s, int32_t i, RValue* o, bool normal, bool yAxis) {
  double x = 0, y = 0;
  // The null test comes first, so the hook below is reached only with an instance and a world.
  bool ok = s && WorldExists();
  if (ok) {
    auto f = normal ? g_RoomModuleServices.physicsBody.contactNormal : g_RoomModuleServices.physicsBody.contactPoint;
    // The hook reports through its result whether contact i exists; x and y are used only if it
    // does.
    ok = f && f(s, i, &x, &y);
  }
  if (!ok) {
    *o = RValue_Undefined();
    return true;
  }
  return Num(o, yAxis ? y : x);
}

// ---------------------------------------------------------------- layer

bool LayerGet(CInstance* s, int32_t, RValue* o) {
  if (!s) return false;
  // The layer id is given only when the instance is on a layer and the hook answers true for that
  // layer; otherwise the variable reads -1.
  bool shown = s->onLayer && g_RoomModuleServices.layers.layerIsStatic && g_RoomModuleServices.layers.layerIsStatic(s->layerId);
  return Num(o, shown ? s->layerId : -1);
}

bool LayerSet(CInstance* s, int32_t, RValue* v) {
  if (!s) return false;
  double d = BuiltinValue_Real(v);
  // The instance is taken out while layerId still names its old layer. Setting the new id first
  // would leave the removal hook with the wrong one.
  if (g_CurrentRoom && g_RoomModuleServices.layers.removeInstance) g_RoomModuleServices.layers.removeInstance(g_CurrentRoom, s);
  // Cut toward zero, so 3.9 selects layer 3. The id is stored even when there is no current room
  // to add the instance to.
  s->layerId = int32_t(Real_TruncateToInt64(d));
  if (g_CurrentRoom && g_RoomModuleServices.layers.addToLayer) g_RoomModuleServices.layers.addToLayer(g_CurrentRoom, s, s->layerId);
  return true;
}

bool DepthSet(CInstance* s, int32_t, RValue* v) {
  if (!s) return false;
  // Narrowed before the comparison because the stored depth has this precision. As a double, 0.1
  // would differ from its stored form and count as a change on each write.
  float d = float(BuiltinValue_Real(v));
  // Writing the same depth again stops here, so it costs neither a hook call nor a place in the
  // change list.
  if (d == s->depth) return true;
  s->depth = d;
  // The depth is already stored at this point, so the hook can read the new value from the
  // instance.
  if (g_RoomModuleServices.layers.depthChanged && g_CurrentRoom) g_RoomModuleServices.layers.depthChanged(g_CurrentRoom, s);
  // Several depth changes before the list is handled leave a single entry for the instance. The
  // entry is made even without a current room or a hook.
  g_DepthChangeList.AddUnique(s);
  return true;
}

bool ImageSingleSet(CInstance* s, int32_t, RValue* v) {
  if (!s) return false;
  double d = BuiltinValue_Real(v);
  // A negative number starts the animation at speed 1 and keeps the current frame. Zero or more
  // shows that frame and stops: 3 sets image_index to 3 and image_speed to 0.
  if (d < 0) {
    s->imageSpeed = 1;
  } else {
    s->imageIndex = float(d);
    s->imageSpeed = 0;
  }
  return true;
}

bool ImageBlendSet(CInstance* s, int32_t, RValue* v) {
  if (!s) return false;
  // Cut toward zero and reduced to the low 32 bits, with no rounding.
  uint32_t c = uint32_t(uint64_t(Real_TruncateToInt64(BuiltinValue_Real(v))));
  // The instance keeps red and blue in the opposite order to the script's value, so 0x0000FF from
  // a script is pure 0xFF0000 in those channels here. The getter swaps again, and any direct use
  // of imageBlend must allow for this.
  s->imageBlend = Colour_SwapRedBlue(c);
  return true;
}

bool SpriteIndexSet(CInstance* s, int32_t, RValue* v) {
  if (!s) return false;
  // Converts with RValue_ToInt32 and not with the shared rounding, so this setter does not follow
  // the halves-to-even rule of mask_index.
  s->SetSpriteIndex(RValue_ToInt32(v));
  return true;
}

}  // namespace

// Entries added with add join the instance group and expect an instance. A value that belongs to
// the game as a whole goes through addGlobalValue.
void Variable_BuiltIn_RegisterInstance() {
  auto add = Variable_BuiltIn_Add;
  // Values of the game registered in this group: readable on any self.
  auto addGlobalValue = Variable_BuiltIn_AddGlobalValue;
  // SetPosition takes both coordinates, so the unchanged one is passed back in. The previous and
  // start positions below are plain field writes.
  add("x", IGET(s->x), ISET(s->SetPosition(float(d), s->y)));
  add("y", IGET(s->y), ISET(s->SetPosition(s->x, float(d))));
  add("xprevious", IGET(s->xPrevious), ISET(s->xPrevious = float(d)));
  add("yprevious", IGET(s->yPrevious), ISET(s->yPrevious = float(d)));
  add("xstart", IGET(s->xStart), ISET(s->xStart = float(d)));
  add("ystart", IGET(s->yStart), ISET(s->yStart = float(d)));
  // hspeed and vspeed describe the same motion as speed and direction, so all four are written
  // through CInstance methods and not by assigning one field alone.
  add("hspeed", IGET(s->hspeed), ISET(s->SetHSpeed(float(d))));
  add("vspeed", IGET(s->vspeed), ISET(s->SetVSpeed(float(d))));
  add("direction", IGET(s->direction), ISET(s->SetDirection(float(d))));
  add("speed", IGET(s->speed), ISET(s->SetSpeed(float(d))));
  add("friction", IGET(s->friction), ISET(s->friction = float(d)));
  add("gravity", IGET(s->gravity), ISET(s->gravity = float(d)));
  add("gravity_direction", IGET(s->gravityDirection), ISET(s->gravityDirection = float(d)));
  add("object_index", IGET(s->objectIndex), nullptr);
  add("id", IGET(s->id), nullptr);
  // Twelve alarms; alarm[12] falls back to alarm[0] for reads and writes. Times are rounded, so
  // 2.5 sets 2.
  add("alarm", IGET(s->GetAlarm(Slot(i, 12))), ISET(s->SetAlarm(Slot(i, 12), RoundFloat(d))));
  // Any rounded value other than 0 turns the flag on, so -1 is true here, while 0.4 rounds to 0
  // and is false.
  add("solid", IGET(s->solid ? 1 : 0), ISET(s->solid = RoundFloat(d) != 0));
  add("visible", IGET(s->visible ? 1 : 0), ISET(s->visible = RoundFloat(d) != 0));
  add("persistent", IGET(s->persistent ? 1 : 0), ISET(s->persistent = RoundFloat(d) != 0));
  add("depth", IGET(s->depth), DepthSet);
  // The side numbers passed to BoxSide run left, right, top, bottom, which is also the order of
  // its switch.
  add("bbox_left", IGET(BoxSide(s, 0)), nullptr);
  add("bbox_right", IGET(BoxSide(s, 1)), nullptr);
  add("bbox_top", IGET(BoxSide(s, 2)), nullptr);
  add("bbox_bottom", IGET(BoxSide(s, 3)), nullptr);
  add("sprite_index", IGET(s->spriteIndex), SpriteIndexSet);
  // The fraction is kept and no range is applied here, so a write may go past the last frame.
  add("image_index", IGET(s->imageIndex), ISET(s->imageIndex = float(d)));
  // Mirrors ImageSingleSet: a stopped image gives its frame and a running one gives -1.
  add("image_single", IGET(s->imageSpeed == 0 ? double(s->imageIndex) : -1.0), ImageSingleSet);
  add("image_number", IGET(s->GetImageNumber()), nullptr);
  add("sprite_width", IGET(SpriteMeasure(s, 0)), nullptr);
  add("sprite_height", IGET(SpriteMeasure(s, 1)), nullptr);
  add("sprite_xoffset", IGET(SpriteMeasure(s, 2)), nullptr);
  add("sprite_yoffset", IGET(SpriteMeasure(s, 3)), nullptr);
  add("image_xscale", IGET(s->imageXScale), ISET(s->SetImageXScale(float(d))));
  add("image_yscale", IGET(s->imageYScale), ISET(s->SetImageYScale(float(d))));
  add("image_angle", IGET(s->imageAngle), ISET(s->SetImageAngle(float(d))));
  add("image_alpha", IGET(s->imageAlpha), ISET(s->imageAlpha = float(d)));
  add("image_blend", IGET(Colour_SwapRedBlue(s->imageBlend)), ImageBlendSet);
  add("image_speed", IGET(s->imageSpeed), ISET(s->imageSpeed = float(d)));
  add("mask_index", IGET(s->maskIndex), ISET(s->SetMaskIndex(RoundFloat(d))));
  add("path_index", IGET(s->pathIndex), nullptr);
  add("path_position", IGET(s->pathPosition), ISET(s->SetPathPosition(float(d))));
  add("path_positionprevious", IGET(s->pathPositionPrevious), ISET(s->SetPathPositionPrevious(float(d))));
  add("path_speed", IGET(s->pathSpeed), ISET(s->SetPathSpeed(float(d))));
  add("path_scale", IGET(s->pathScale), ISET(s->pathScale = float(d)));
  add("path_orientation", IGET(s->pathOrientation), ISET(s->pathOrientation = float(d)));
  add("path_endaction", IGET(s->pathEndAction), ISET(s->pathEndAction = RoundFloat(d)));
  add("timeline_index", IGET(s->timelineIndex), ISET(s->timelineIndex = RoundFloat(d)));
  add("timeline_position", IGET(s->timelinePosition), ISET(s->timelinePosition = float(d)));
  add("timeline_speed", IGET(s->timelineSpeed), ISET(s->timelineSpeed = float(d)));
  // These two flags use FlagOf, so a negative value turns them off, unlike solid, visible and
  // persistent.
  add("timeline_running", IGET(s->timelineRunning ? 1 : 0), ISET(s->timelineRunning = FlagOf(d)));
  add("timeline_loop", IGET(s->timelineLoop ? 1 : 0), ISET(s->timelineLoop = FlagOf(d)));
  addGlobalValue("async_load", GGET(g_AsyncLoadMap), nullptr);
  addGlobalValue("event_data", GGET(g_BuiltinState.eventData), nullptr);

  // The body hook gives radians but takes degrees, so only the getter converts: about 1.5708 reads
  // as 90, while a written 90 is passed on as it is. kPi is the single-precision value, widened.
  add("phy_rotation", PGET(false, Body(s, PHY_ANGLE) * 180.0 / kPi),
      PSET(false, BodySet(s, PHY_ANGLE, d)));
  // The hook takes x and y together, so the present y goes along, still in metres. The body is
  // woken so that a sleeping one takes part in the simulation from its new place.
  add("phy_position_x", PGET(true, Body(s, PHY_POSITION_X) / PixelsToMetres()),
      PSET(true, BodySet(s, PHY_POSITION_X, d * PixelsToMetres(), Body(s, PHY_POSITION_Y)); BodyWake(s)));
  // The pair is still sent under PHY_POSITION_X, with the changed y as the second number.
  add("phy_position_y", PGET(true, Body(s, PHY_POSITION_Y) / PixelsToMetres()),
      PSET(true, BodySet(s, PHY_POSITION_X, Body(s, PHY_POSITION_X), d * PixelsToMetres()); BodyWake(s)));
  // Follows the rule of phy_rotation: radians per second are converted on reading, and degrees per
  // second are written unchanged.
  add("phy_angular_velocity", PGET(false, Body(s, PHY_ANGULAR_VELOCITY) * 180.0 / kPi),
      PSET(false, BodySet(s, PHY_ANGULAR_VELOCITY, d)));
  // In pixels per second, so the room speed plays no part; phy_speed_x below is the same velocity
  // in pixels per step.
  add("phy_linear_velocity_x", PGET(true, Body(s, PHY_VELOCITY_X) / PixelsToMetres()),
      PSET(true, SetVelocity(s, d * PixelsToMetres(), Body(s, PHY_VELOCITY_Y))));
  add("phy_linear_velocity_y", PGET(true, Body(s, PHY_VELOCITY_Y) / PixelsToMetres()),
      PSET(true, SetVelocity(s, Body(s, PHY_VELOCITY_X), d * PixelsToMetres())));
  // The inverse of SpeedX: 0.5 pixels per step at 0.1 metres per pixel and 60 steps per second is
  // written as 3 m/s.
  add("phy_speed_x", PGET(true, SpeedX(s)),
      PSET(true, SetVelocity(s, d * PixelsToMetres() * SpeedOfRoom(), Body(s, PHY_VELOCITY_Y))));
  add("phy_speed_y", PGET(true, SpeedY(s)),
      PSET(true, SetVelocity(s, Body(s, PHY_VELOCITY_X), d * PixelsToMetres() * SpeedOfRoom())));
  add("phy_angular_damping", PGET(false, Body(s, PHY_ANGULAR_DAMPING)),
      PSET(false, BodySet(s, PHY_ANGULAR_DAMPING, d)));
  add("phy_linear_damping", PGET(false, Body(s, PHY_LINEAR_DAMPING)),
      PSET(false, BodySet(s, PHY_LINEAR_DAMPING, d)));
  // Reads as exactly 0 or 1 whatever non-zero number the hook gives, and writes pass 1 only for
  // values above 0.5.
  add("phy_bullet", PGET(false, Body(s, PHY_BULLET) != 0 ? 1 : 0),
      PSET(false, BodySet(s, PHY_BULLET, d > 0.5 ? 1 : 0)));
  add("phy_fixed_rotation", PGET(false, Body(s, PHY_FIXED_ROTATION) != 0 ? 1 : 0),
      PSET(false, BodySet(s, PHY_FIXED_ROTATION, d > 0.5 ? 1 : 0)));
  add("phy_active", PGET(false, Body(s, PHY_ACTIVE) != 0 ? 1 : 0), PSET(false, BodySet(s, PHY_ACTIVE, d > 0.5 ? 1 : 0)));
  add("phy_mass", PGET(false, Body(s, PHY_MASS)), nullptr);
  // Moves the inertia from the centre of mass to the body's origin by adding mass times squared
  // distance. With inertia 2, mass 3 and a local centre at (1, 2), the result is 2 + 3 * (1 + 4) =
  // 17.
  add("phy_inertia",
      PGET(false, Body(s, PHY_INERTIA) + Body(s, PHY_MASS) * (Body(s, PHY_LOCAL_CENTRE_X) * Body(s, PHY_LOCAL_CENTRE_X) +
                                                              Body(s, PHY_LOCAL_CENTRE_Y) * Body(s, PHY_LOCAL_CENTRE_Y))),
      nullptr);
  add("phy_com_x", PGET(true, Body(s, PHY_WORLD_CENTRE_X) / PixelsToMetres()), nullptr);
  add("phy_com_y", PGET(true, Body(s, PHY_WORLD_CENTRE_Y) / PixelsToMetres()), nullptr);
  // The length of the per-step velocity, cut to single precision: components 3 and 4 give 5. It
  // has no sign and no setter.
  add("phy_speed", PGET(true, double(float(std::sqrt(SpeedX(s) * SpeedX(s) + SpeedY(s) * SpeedY(s))))), nullptr);
  // Compares the body's type number; a static body reads 0 both here and in phy_kinematic.
  add("phy_dynamic", PGET(false, Body(s, PHY_TYPE) == 2 ? 1 : 0), nullptr);
  add("phy_kinematic", PGET(false, Body(s, PHY_TYPE) == 1 ? 1 : 0), nullptr);
  // Inverts the awake property, so when the body hook is not set this reads 1.
  add("phy_sleeping", PGET(false, Body(s, PHY_AWAKE) == 0 ? 1 : 0), nullptr);
  add("phy_position_xprevious", PGET(true, Body(s, PHY_PREVIOUS_X) / PixelsToMetres()), nullptr);
  add("phy_position_yprevious", PGET(true, Body(s, PHY_PREVIOUS_Y) / PixelsToMetres()), nullptr);
  add("phy_collision_points",
      [](CInstance* s, int32_t, RValue* o) -> bool {
        // Only a world is needed here, not a body on this instance; without a world the count is
        // undefined, not 0.
        if (!s || !WorldExists()) {
          *o = RValue_Undefined();
          return true;
        }
        return Num(o, g_RoomModuleServices.physicsBody.contactCount ? g_RoomModuleServices.physicsBody.contactCount(s) : 0);
      },
      nullptr);
  // The first flag chooses the contact normal over the contact point and the second the y axis
  // over x. The index is the contact number and is passed to the hook unchecked by Slot, so a
  // missing contact reads as undefined.
  add("phy_collision_x", [](CInstance* s, int32_t i, RValue* o) { return ContactGet(s, i, o, false, false); }, nullptr);
  add("phy_collision_y", [](CInstance* s, int32_t i, RValue* o) { return ContactGet(s, i, o, false, true); }, nullptr);
  add("phy_col_normal_x", [](CInstance* s, int32_t i, RValue* o) { return ContactGet(s, i, o, true, false); }, nullptr);
  add("phy_col_normal_y", [](CInstance* s, int32_t i, RValue* o) { return ContactGet(s, i, o, true, true); }, nullptr);

  addGlobalValue("display_aa", GGET(g_BuiltinState.displayAA), nullptr);
  // Stored as a 64-bit integer and read as a double, which is exact up to 2 to the power 53.
  addGlobalValue("delta_time", GGET(g_BuiltinState.deltaTime), nullptr);
  addGlobalValue("webgl_enabled", GGET(1), nullptr);
  add("layer", LayerGet, LayerSet);
}
