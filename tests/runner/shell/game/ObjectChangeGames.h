// Bytecode games whose events change the objects while the step walks them (collision events that delete
// objects, give them parents, change their instance's object or add an event, with the collision tree off and
// on, and in a room with a physics world; Step and keyboard events that do; a Destroy event that deletes its
// own object), with what each shows step by step; and a game that adds and deletes an object every step. Run
// in the process by the running-game tests and under valgrind on the program by the memory check.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tools/builder/Assembler.h"
#include "tools/builder/GameModel.h"

namespace objectchanges {

// Shows "hit <self object> <other object>".
inline const char* kShowHit = R"(
  push.s "hit "
  conv.s.v
  push.v self.@object_index
  call.i string 1
  add.v.v
  push.s " "
  conv.s.v
  add.v.v
  push.v other.@object_index
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

inline std::string Show(const std::string& text) {
  return "push.s \"" + text + "\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

// A call of a built-in with one or two numbers (b < 0: none), its result dropped.
inline std::string Call(const std::string& name, int32_t a, int32_t b = -1) {
  std::string code;
  if (b >= 0) code += "push.d " + std::to_string(b) + "\nconv.d.v\n";
  code += "push.d " + std::to_string(a) + "\nconv.d.v\n";
  return code + "call.i " + name + " " + (b >= 0 ? "2" : "1") + "\npopz.v\n";
}

// object_event_add(object, type, subtype, code): a call the runner takes and does nothing for.
inline std::string EventAdd(int32_t object, int32_t type, int32_t subtype) {
  std::string code = "push.s \"hit added\"\nconv.s.v\n";
  for (int32_t n : {subtype, type, object}) code += "push.d " + std::to_string(n) + "\nconv.d.v\n";
  return code + "call.i object_event_add 4\npopz.v\n";
}

// spr_square: 16 x 16, its box the whole square.
inline zbb::Sprite Square() {
  zbb::Sprite square;
  square.name = "spr_square";
  square.w = square.h = 16;
  square.bbox[2] = square.bbox[3] = 15;
  square.bboxGiven = true;
  square.collisionKind = 0;
  zbb::Image frame;
  frame.w = frame.h = 16;
  frame.px.assign(16 * 16, 0xFFFFFFFF);
  square.frames = {frame};
  return square;
}

// o = object_add(); i = instance_create(8, 8, o); collision_point(8, 8, o, false, false); instance_destroy(i):
// an added object with an instance, and a query of its list.
inline const char* kAddQueryDestroy = R"(
  call.i object_add 0
  pop.v.v global.o
  push.v global.o
  push.d 8
  conv.d.v
  push.d 8
  conv.d.v
  call.i instance_create 3
  pop.v.v global.i
  push.d 0
  conv.d.v
  push.d 0
  conv.d.v
  push.v global.o
  push.d 8
  conv.d.v
  push.d 8
  conv.d.v
  call.i collision_point 5
  popz.v
  push.v global.i
  call.i instance_destroy 1
  popz.v
)";

// An event of an object: {object, type, subtype, bytecode}.
struct Handler {
  int32_t object, type, subtype;
  std::string code;
};

// Objects obj_0 ... drawn with one 16 x 16 square and their events; one instance of each at (0, 0), and a
// second one of each object of `twice`, so that every pair the collision pass lists meets. False with a
// message when a listing does not assemble.
inline bool Build(zbb::Game& game, int32_t objects, const std::vector<Handler>& handlers, std::string& err,
                  const std::vector<int32_t>& twice = {}) {
  game = zbb::Game();
  game.sprites.push_back(Square());
  for (int32_t o = 0; o < objects; ++o) {
    zbb::Object obj;
    obj.name = "obj_" + std::to_string(o);
    obj.sprite = 0;
    for (const Handler& h : handlers) {
      if (h.object != o) continue;
      std::string name = obj.name + "_" + std::to_string(h.type) + "_" + std::to_string(h.subtype);
      int32_t code = zbb::AssembleCode(game, name, h.code, err);
      if (code < 0) return false;
      obj.events.push_back({h.type, h.subtype, code});
    }
    game.objects.push_back(obj);
  }
  zbb::Room room;
  room.name = "rm_a";
  std::vector<int32_t> placed;
  for (int32_t o = 0; o < objects; ++o) placed.push_back(o);
  placed.insert(placed.end(), twice.begin(), twice.end());
  for (int32_t o : placed) {
    zbb::RoomInstance in;
    in.object = o;
    in.id = 100001 + int32_t(room.instances.size());
    room.instances.push_back(in);
  }
  game.rooms.push_back(room);
  game.header.lastInstanceId = uint32_t(100000 + room.instances.size());
  return true;
}

// What a game showed, split at each "step" line: the lines of each step (after the first "step") that begin
// with one of `kept`.
inline std::vector<std::vector<std::string>> Steps(const std::string& output, const std::vector<std::string>& kept) {
  std::vector<std::vector<std::string>> steps;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    auto keeps = [&](const std::string& k) { return line.rfind(k, 0) == 0; };
    if (line == "step") steps.emplace_back();
    else if (!steps.empty() && std::any_of(kept.begin(), kept.end(), keeps)) steps.back().push_back(line);
  }
  return steps;
}

using Lines = std::vector<std::string>;

// One game and what it shows in each of its steps.
struct Case {
  std::string name;
  int32_t objects;
  std::vector<Handler> handlers;
  std::vector<int32_t> twice;
  std::vector<std::pair<int32_t, int32_t>> parents;  // {object, parent}
  std::vector<Lines> steps;
  Lines kept = {"hit "};
  bool tree = false;  // collisions found through the collision tree (option bit 26)
  std::vector<std::pair<int32_t, int32_t>> at = {};  // positions of the first instances placed ((0, 0) for the rest)
  bool physics = false;  // the room has a physics world

  bool Make(zbb::Game& game, std::string& err) const {
    if (!Build(game, objects, handlers, err, twice)) return false;
    for (auto [object, parent] : parents) game.objects[size_t(object)].parent = parent;
    if (tree) game.options.flags |= uint64_t(1) << 26;
    for (size_t i = 0; i < at.size(); ++i) {
      game.rooms[0].instances[i].x = at[i].first;
      game.rooms[0].instances[i].y = at[i].second;
    }
    game.rooms[0].physics = physics;
    return true;
  }
};

// The case with the collision tree on, and what it shows then.
inline Case InTree(Case c, std::vector<Lines> steps) {
  c.name += " (tree)";
  c.tree = true;
  c.steps = std::move(steps);
  return c;
}

// The collision pass meets the pairs of objects (0, 1), (2, 3), (4, 5) and (6, 0) in that order (2 and 3 each
// with an event for the other). Object 0's collision event with 1 changes the objects; every later pair of the
// step is still met once, with the events of its own objects, unless the change took it away; the next step
// meets the pairs as the change left them. Object 8 shows "step" before the collision pass.
// The collision tree finds the pairs of its first step from the newest instance on: (6, 0), (4, 5), (2, 3) met
// from 3, then (0, 1); from then on it asks for the instances met the step before, so the order moves. An
// instance whose object was deleted stays in the tree and is found there, or asks itself (when it was met the
// step before): it meets nothing.
inline std::vector<Handler> PairHandlers(const std::string& change) {
  return {{0, 4, 1, change + kShowHit}, {2, 4, 3, kShowHit}, {3, 4, 2, kShowHit},
          {4, 4, 5, kShowHit},          {6, 4, 0, kShowHit}, {8, 3, 0, Show("step")}};
}

inline std::vector<Case> PairChangeCases() {
  const Lines all = {"hit 0 1", "hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0"};
  const Lines treeFirst = {"hit 6 0", "hit 4 5", "hit 3 2", "hit 2 3", "hit 0 1"},
              treeAll = {"hit 0 1", "hit 6 0", "hit 2 3", "hit 3 2", "hit 4 5"};
  struct Change {
    const char* name;
    std::string code;
    Lines first, second, treeFirst, treeSecond;
  };
  const Change changes[] = {
      // In the tree, 1's instance is found by 0's.
      {"deleting the partner", Call("object_delete", 1), all, {"hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0"},
       treeFirst, {"hit 6 0", "hit 2 3", "hit 3 2", "hit 4 5"}},
      // In the tree, 0's instance asks in the second step.
      {"deleting its own object", Call("object_delete", 0), {"hit 0 1", "hit 2 3", "hit 3 2", "hit 4 5"},
       {"hit 2 3", "hit 3 2", "hit 4 5"}, treeFirst, {"hit 2 3", "hit 3 2", "hit 4 5"}},
      {"deleting an object of a later pair", Call("object_delete", 3), {"hit 0 1", "hit 4 5", "hit 6 0"},
       {"hit 0 1", "hit 4 5", "hit 6 0"}, treeFirst, {"hit 0 1", "hit 6 0", "hit 4 5"}},
      // Object 2 inherits 6's event with 0: the pair (2, 0) is listed before (2, 3) and the list outgrows its
      // storage; the pass goes on with the pairs it began with.
      {"a parent that adds pairs", Call("object_set_parent", 2, 6), all,
       {"hit 0 1", "hit 2 0", "hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0"}, treeFirst,
       {"hit 0 1", "hit 2 0", "hit 6 0", "hit 2 3", "hit 3 2", "hit 4 5"}},
      {"a parent that changes no pair", Call("object_set_parent", 9, 7), all, all, treeFirst, treeAll},
      // 0's instance becomes one of 3 at once (its event shows it), and joins 3's instances when the step's
      // changes are settled: 6 has no event with 3, and the pair (2, 3) meets it from the next step.
      {"changing into another object", Call("instance_change", 3, 0), {"hit 3 1", "hit 2 3", "hit 3 2", "hit 4 5"},
       {"hit 2 3", "hit 3 2", "hit 2 3", "hit 3 2", "hit 4 5"}, {"hit 6 0", "hit 4 5", "hit 3 2", "hit 2 3", "hit 3 1"},
       {"hit 3 2", "hit 2 3", "hit 2 3", "hit 3 2", "hit 4 5"}},
      // object_event_add adds nothing: the events stay as they were.
      {"adding an event", EventAdd(1, 4, 0), all, all, treeFirst, treeAll},
  };
  std::vector<Case> cases;
  for (const Change& c : changes) {
    cases.push_back({c.name, 10, PairHandlers(c.code), {}, {}, {c.first, c.second}});
    cases.push_back(InTree(cases.back(), {c.treeFirst, c.treeSecond}));
  }
  return cases;
}

// With two instances of object 0, the first meeting of the pair (0, 1) deletes object 1: the second instance of
// 0 no longer meets 1's instance (now without an object), as no later pass would. In the tree the second
// instance of 0 is the newest: it meets 6 and 1 first, and the first instance of 0 is found by 1's.
inline std::vector<Case> PairTakenAwayCases() {
  Case c{"a pair taken away by its own event",
         10,
         PairHandlers(Call("object_delete", 1)),
         {0},
         {},
         {{"hit 0 1", "hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0", "hit 6 0"},
          {"hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0", "hit 6 0"}}};
  return {c, InTree(c, {{"hit 6 0", "hit 0 1", "hit 6 0", "hit 4 5", "hit 3 2", "hit 2 3"},
                        {"hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0", "hit 6 0"}})};
}

// Each of the pair (0, 1) deletes its own object in its collision event with the other: the event that runs
// first leaves the other's instance nothing to meet (in the tree pass 1's event runs first).
inline std::vector<Case> BothDeleteCases() {
  std::vector<Handler> handlers = PairHandlers(Call("object_delete", 0));
  handlers.push_back({1, 4, 0, Call("object_delete", 1) + kShowHit});
  Case c{"both of a pair deleting their own objects",
         10,
         handlers,
         {},
         {},
         {{"hit 0 1", "hit 2 3", "hit 3 2", "hit 4 5"}, {"hit 2 3", "hit 3 2", "hit 4 5"}}};
  return {c, InTree(c, {{"hit 6 0", "hit 4 5", "hit 3 2", "hit 2 3", "hit 1 0"},
                        {"hit 6 0", "hit 2 3", "hit 3 2", "hit 4 5"}})};
}

// The pair (0, 1) both with events for the other, the first of them deleting the other's object: the other's
// instance, now without an object, gets no event (in the tree pass 1's event runs first and deletes 0, so 6
// meets nothing either).
inline std::vector<Case> PartnerDeletedCases() {
  std::vector<Handler> handlers = PairHandlers(Call("object_delete", 1));
  handlers.push_back({1, 4, 0, Call("object_delete", 0) + kShowHit});
  Case c{"deleting the partner, which has an event back",
         10,
         handlers,
         {},
         {},
         {{"hit 0 1", "hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0"}, {"hit 2 3", "hit 3 2", "hit 4 5", "hit 6 0"}}};
  return {c, InTree(c, {{"hit 6 0", "hit 4 5", "hit 3 2", "hit 2 3", "hit 1 0"},
                        {"hit 2 3", "hit 3 2", "hit 4 5"}})};
}

// Binds a box fixture of half size (w, h) pixels to the instance: a body that falls (density 1) or one that
// stays (density 0).
inline std::string BindBox(int32_t w, int32_t h, int32_t density) {
  return "call.i physics_fixture_create 0\npop.v.v self.f\n"
         "push.d " + std::to_string(h) + "\nconv.d.v\npush.d " + std::to_string(w) +
         "\nconv.d.v\npush.v self.f\ncall.i physics_fixture_set_box_shape 3\npopz.v\n"
         "push.d " + std::to_string(density) +
         "\nconv.d.v\npush.v self.f\ncall.i physics_fixture_set_density 2\npopz.v\n"
         "push.v self.@id\npush.v self.f\ncall.i physics_fixture_bind 2\npopz.v\n";
}

// In a room with a physics world, a box of object 0 rests on the ground of object 1, each with a collision
// event for the other that shows it and then makes `change`, so the world reports the pair every step. Object
// 2 shows "step" in its Begin Step event; `more` adds events.
inline Case PhysicsCase(const std::string& name, const std::string& change0, const std::string& change1,
                        std::vector<Lines> steps, std::vector<Handler> more = {}) {
  std::vector<Handler> handlers = {{0, 0, 0, BindBox(4, 4, 1)},
                                   {1, 0, 0, BindBox(50, 4, 0)},
                                   {0, 4, 1, kShowHit + change0},
                                   {1, 4, 0, kShowHit + change1},
                                   {2, 3, 1, Show("step")}};
  handlers.insert(handlers.end(), more.begin(), more.end());
  Case c{name + " (physics)", 3, handlers, {}, {}, std::move(steps)};
  c.at = {{64, 12}, {64, 20}};
  c.physics = true;
  return c;
}

// The world's collision events follow the collision pass's rule: an instance without an object meets nothing,
// whether its object went in the pair's first event or before the step. Its body stays with it (only the
// instance's destruction takes it): the box keeps resting on the ground whose object went, and shows where it
// is ("at y") in its End Step event (falling, it would be at 14 by the sixth step).
inline std::vector<Case> PhysicsCases() {
  const std::string showAt = "push.s \"at \"\nconv.s.v\npush.v self.@y\ncall.i round 1\ncall.i string 1\n"
                             "add.v.v\ncall.i show_debug_message 1\npopz.v\n";
  std::vector<Case> cases = {
      PhysicsCase("touching", "", "", {{"hit 0 1", "hit 1 0"}, {"hit 0 1", "hit 1 0"}}),
      PhysicsCase("deleting its own object", Call("object_delete", 0), Call("object_delete", 1),
                  {{"hit 0 1"}, {}}),
      PhysicsCase("deleting the partner", Call("object_delete", 1), Call("object_delete", 0), {{"hit 0 1"}, {}}),
      PhysicsCase("an object deleted before the step", "", "", std::vector<Lines>(6, Lines{"at 12"}),
                  {{1, 3, 0, Call("object_delete", 1)}, {0, 3, 2, showAt}}),
  };
  cases.back().kept = {"hit ", "at "};
  // The ground destroys itself in its Step event, before the world steps: neither meets the other.
  cases.push_back(PhysicsCase("an instance destroyed before the step", "", "", {{}, {}},
                              {{1, 3, 0, "call.i instance_destroy 0\npopz.v\n"}}));
  return cases;
}

// instance_destroy(obj_0) walks obj_0's instances with their descendants': obj_1's Destroy event deletes obj_1,
// whose instance leaves obj_0's list while the walk stands on it; the walk goes on to obj_2's.
inline Case DestroyWalkCase() {
  const std::string showLeft = "push.s \"left \"\nconv.s.v\npush.d -3\nconv.d.v\ncall.i instance_number 1\n"
                               "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
  Case c{"a walk of an object's instances past a deleted child",
         4,
         {{1, 1, 0, Call("object_delete", 1) + Show("hit destroy 1")},
          {2, 1, 0, Show("hit destroy 2")},
          {3, 3, 0, Show("step") + Call("instance_destroy", 0) + showLeft}},
         {},
         {{1, 0}, {2, 0}},
         {{"hit destroy 1", "hit destroy 2", "left 1"}, {"left 1"}}};
  c.kept = {"hit ", "left "};
  return c;
}

// A stage walks the objects with the event (type, subtype), 2 then 3: the Step stage (3, 0), or the keyboard
// stage with its no-key event (5, 0); object 2's event changes the objects. Each instance gets the event once
// a step, and object 3's is not passed over; an object that inherits the event from then on gets it from the
// next step. Object 4 shows "step" in its Begin Step event.
inline std::vector<Case> StageChangeCases(int32_t type, int32_t subtype) {
  struct Change {
    const char* name;
    std::string code;
    Lines first, second;
  };
  const Change changes[] = {
      {"a parent that lists an object before it", Call("object_set_parent", 0, 2), {"hit 2 2", "hit 3 3"},
       {"hit 0 0", "hit 2 2", "hit 3 3"}},
      {"deleting its own object in the stage", Call("object_delete", 2), {"hit 2 2", "hit 3 3"}, {"hit 3 3"}},
      // 2's instance shows its new object at once, and is not given 3's event again in the same step.
      {"changing into an object with the event", Call("instance_change", 3, 0), {"hit 3 3", "hit 3 3"},
       {"hit 3 3", "hit 3 3"}},
      {"changing into an object without it", Call("instance_change", 1, 0), {"hit 1 1", "hit 3 3"}, {"hit 3 3"}},
      // object_event_add adds nothing: object 0 gets no event.
      {"adding an event", EventAdd(0, type, subtype), {"hit 2 2", "hit 3 3"}, {"hit 2 2", "hit 3 3"}},
  };
  std::vector<Case> cases;
  for (const Change& c : changes)
    cases.push_back({std::string(c.name) + " (event " + std::to_string(type) + ", " + std::to_string(subtype) + ")",
                     5,
                     {{2, type, subtype, c.code + kShowHit}, {3, type, subtype, kShowHit}, {4, 3, 1, Show("step")}},
                     {},
                     {},
                     {c.first, c.second}});
  return cases;
}

// A change to an object reaches the objects that inherit from it and the collision handlers that name one of
// them, from the next step on; each game's change runs in a Draw End event, after the step's lookups. Object 4
// shows "step" in its Begin Step event.
inline std::vector<Case> ChainChangeCases() {
  const Handler step = {4, 3, 1, Show("step")};
  // Object 1 inherits from 0; object 3 gives 0 the parent 2, whose Draw event both then inherit.
  Case parentOfParent{"a parent given to the parent of an object",
                      5,
                      {{2, 8, 0, kShowHit}, {3, 8, 73, Call("object_set_parent", 0, 2)}, step},
                      {},
                      {{1, 0}},
                      {{"hit 2 2"}, {"hit 2 2", "hit 1 1", "hit 0 0"}}};
  // Object 1 inherits 2's Draw event; object 3 clears it.
  Case clearedOnParent{"an event cleared on the parent of an object",
                       5,
                       {{2, 8, 0, kShowHit}, {3, 8, 73, "push.d 0\nconv.d.v\npush.d 8\nconv.d.v\npush.d 2\nconv.d.v\ncall.i object_event_clear 3\npopz.v\n"}, step},
                       {},
                       {{1, 2}},
                       {{"hit 2 2", "hit 1 1"}, {}}};
  // Object 0 has a collision event with 2, object 1 one with 0; object 3 gives 1 the parent 2: from then on 0
  // meets 1 with its event with 2 (the pair (0, 1) is met both ways before the pair (0, 2)).
  Case subtypeParent{"a parent given to the other object of a collision event",
                     5,
                     {{0, 4, 2, kShowHit}, {1, 4, 0, kShowHit}, {3, 8, 73, Call("object_set_parent", 1, 2)}, step},
                     {},
                     {},
                     {{"hit 0 2", "hit 1 0"}, {"hit 0 1", "hit 1 0", "hit 0 2"}}};
  return {parentOfParent, clearedOnParent, subtypeParent};
}

// Every case above.
inline std::vector<Case> AllCases() {
  std::vector<Case> all = PairChangeCases();
  for (Case& c : PairTakenAwayCases()) all.push_back(c);
  for (Case& c : BothDeleteCases()) all.push_back(c);
  for (Case& c : PartnerDeletedCases()) all.push_back(c);
  for (Case& c : PhysicsCases()) all.push_back(c);
  all.push_back(DestroyWalkCase());
  for (Case& c : StageChangeCases(3, 0)) all.push_back(c);
  for (Case& c : StageChangeCases(5, 0)) all.push_back(c);
  for (Case& c : ChainChangeCases()) all.push_back(c);
  return all;
}

// obj_0's Step event adds an object and deletes one: the one it adds (`later` false), or the one it added the
// step before (an added object then lives on through the step's drawing).
inline bool EveryStepGame(zbb::Game& game, bool later, std::string& err) {
  std::vector<Handler> handlers;
  if (later) {
    handlers = {{0, 0, 0, "call.i object_add 0\npop.v.v global.prev\n"},
                {0, 3, 0, "push.v global.prev\ncall.i object_delete 1\npopz.v\ncall.i object_add 0\npop.v.v global.prev\n"}};
  } else {
    handlers = {{0, 3, 0, "call.i object_add 0\ncall.i object_delete 1\npopz.v\n"}};
  }
  handlers.push_back({1, 3, 0, Show("step")});
  return Build(game, 2, handlers, err);
}

}  // namespace objectchanges
