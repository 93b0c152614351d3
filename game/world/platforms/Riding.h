// What the riders of marker tracks share: the arrows' push and steer, the circle start and turn,
// the start direction of a touch rider, carrying the player who stands on a rider and pushing the
// player a rider runs into.
#pragma once

#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Carry.h"
#include "game/common/Circling.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

namespace riding {

using game::Code;
using game::NumberIs;
using game::Value;

inline constexpr double kOnTrack = 0, kClockwise = 1, kCounterclockwise = 2;  // accelerating riders' `type`
inline constexpr double kStopped = 4;  // a touch rider that reached an end marker

using game::CarryAndPush;
using game::Carries;
using game::CarryPlayer;
using game::CarrySideways;
using game::Lift;
using game::PlayerInBand;
using game::PlayerNear;
using game::PushSideways;
using game::StandsOn;

// Accelerating riders: an arrow pushes a rider on the track (kOnTrack).
using game::PushByArrow;

// Steering riders: a moving rider takes the arrow's direction.
inline void Steer(Code& c, double direction) {
  if (c.get(V_speed) > Value(0)) c.set(V_direction, direction);
}

// A circle marker under the rider at room start makes it circle for ever.
inline void StartCircling(Code& c) {
  struct Circle {
    int32_t marker;
    double direction, type;
  };
  for (const Circle& circle : {Circle{obj_clockwise, 0, kClockwise}, Circle{obj_cclockwise, 180, kCounterclockwise},
                               Circle{obj_clockwiseb, 180, kClockwise}, Circle{obj_cclockwiseb, 0, kCounterclockwise}}) {
    if (!game::MeetsHere(c, circle.marker)) continue;
    c.set(V_speed, 1);
    c.set(V_direction, circle.direction);
    c.set(V_type, circle.type);
    return;
  }
}

// A circling rider's turn of this step.
inline void TurnOnCircle(Code& c) {
  Value type = c.get(V_type);
  if (NumberIs(type, kClockwise)) c.add(V_direction, -game::kCircleTurn);
  else if (NumberIs(type, kCounterclockwise)) c.add(V_direction, game::kCircleTurn);
}

// A touch rider's start direction, from the arrow under it: 1 up, else 2 down, else 3 left, else 0.
inline double StartType(Code& c) {
  if (game::MeetsHere(c, obj_up)) return 1;
  if (game::MeetsHere(c, obj_down)) return 2;
  if (game::MeetsHere(c, obj_left)) return 3;
  return 0;
}

// A touch rider sets off at 1 in the direction of its start `type`.
inline void SetOff(Code& c) {
  c.set(V_speed, 1);
  const double kStart[] = {0, 90, 270, 180};
  Value type = c.get(V_type);
  for (int i = 0; i < 4; ++i)
    if (NumberIs(type, i)) c.set(V_direction, kStart[i]);
}

// A touch rider takes the speed marker's speed.
inline void TakeSpeed(Code& c) { c.set(V_speed, c.of(game::kOther, V_setspeed)); }

// Steps between the hums of a saw or rope on its track.
inline constexpr double kHumSteps = 15;

// The engine sound, restarted so that one copy plays.
inline void Hum(Code& c) {
  game::StopSound(c, snd_engine);
  game::Play(c, snd_engine);
}

}  // namespace riding
