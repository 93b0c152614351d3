// Side quests: the goal item bobs and sparkles until found, hands its dialogue to the room's NPCs,
// and when the remembered NPC's talk is over the quest is cleared with a banner.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kAlignCentre;
using game::kAlignLeft;
using game::kWhite;

namespace {

// The item's progress (`ready`).
constexpr double kQuestWaiting = 0, kQuestFound = 1, kQuestBringing = 2, kQuestCleared = 3, kQuestDone = 4;
// The quest's entry in global.sidequests.
constexpr double kFaded = 1, kClearedEntry = 2;

constexpr double kSparkleEvery = 40, kBobEvery = 10, kBanner = 120;
constexpr double kBob[] = {1, 0, -1, -2, -1, 0, 1, 2};
constexpr int kBobPhases = 8;
const char* const kQuestNames[] = {"Tsundere Moon", "Ztar Turmoil", "Hyper Musical",
                                   "Save Mr. Bunny", "Ego Instrument", "Watch It Burn"};
constexpr int kQuests = 6;

bool ReadyIs(Code& c, double state) { return NumberIs(c.get(V_ready), state); }

// The quest the item's frame names, or -1 for a frame that names none (outside 0 to 5, or between
// two): such an item has no name and no entry in global.sidequests.
int Quest(Code& c) {
  Value frame = c.get(V_image_index);
  for (int q = 0; q < kQuests; ++q)
    if (NumberIs(frame, q)) return q;
  return -1;
}

// The quest's entry in global.sidequests; undefined for no quest.
Value Progress(int quest) { return quest < 0 ? Value() : Code::globalAt(V_sidequests, quest); }

}  // namespace

void zbl_Object_obj_item_sidequest_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_offset, 0);
  c.set(V_offsetnext, 0);
  c.set(V_text, "");
  c.set(V_npc, game::kNoone);
  c.set(V_ready, kQuestWaiting);
  c.setAlarm(0, kSparkleEvery);
  c.setAlarm(1, kBobEvery);
}

// A cleared quest leaves no item and no forced talks, and the NPCs say the item's dialogue.
void zbl_Object_obj_item_sidequest_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Other_4", self, other);
  int quest = Quest(c);
  Value progress = Progress(quest);
  if (NumberIs(progress, kClearedEntry)) {
    c.with(obj_forcedialouge, [&] { game::Destroy(c); });
    c.userEvent(0);
    game::Destroy(c);
    return;
  }
  if (NumberIs(progress, kFaded)) c.set(V_image_alpha, 0.5);
  c.set(V_text, quest < 0 ? "" : kQuestNames[quest]);
}

void zbl_Object_obj_item_sidequest_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Alarm_0", self, other);
  if (!ReadyIs(c, kQuestWaiting)) return;
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y).real() - 8, obj_sparkletrail});
  c.setAlarm(0, kSparkleEvery);
}

void zbl_Object_obj_item_sidequest_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Alarm_1", self, other);
  int phase = c.get(V_offsetnext).integer();
  c.set(V_offset, kBob[((phase % kBobPhases) + kBobPhases) % kBobPhases]);
  c.set(V_offsetnext, (phase + 1) % kBobPhases);
  if (ReadyIs(c, kQuestWaiting)) c.setAlarm(1, kBobEvery);
}

void zbl_Object_obj_item_sidequest_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Alarm_2", self, other);
  c.set(V_ready, kQuestDone);
}

// Found: one puff, 4000 points, and the NPCs take over the item's dialogue.
void zbl_Object_obj_item_sidequest_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Collision_0", self, other);
  if (!ReadyIs(c, kQuestWaiting)) return;
  c.set(V_ready, kQuestFound);
  Value x = c.get(V_x), y = c.get(V_y);
  c.call(F_instance_create, {x, y, obj_smoke});
  c.userEvent(0);
  c.userEventOf(c.call(F_instance_create, {x, y, obj_score}), 6);
}

// Every NPC says the item's dialogue; the item remembers the last one.
void zbl_Object_obj_item_sidequest_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Other_10", self, other);
  Value item = c.get(V_id), msg = c.get(V_msg), sel = c.get(V_sel);
  c.with(obj_npc, [&] {
    c.setOf(item, V_npc, c.get(V_id));
    c.set(V_msg, msg);
    c.set(V_sel, sel);
  });
}

// The quest advances when the remembered NPC starts talking, and is cleared when that talk is over.
void zbl_Object_obj_item_sidequest_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Step_0", self, other);
  Value npc = c.get(V_npc);
  if (ReadyIs(c, kQuestFound) && !NumberIs(npc, game::kNoone) && !NumberIs(c.of(npc, V_ready), 0)) {
    c.set(V_ready, kQuestBringing);
    return;
  }
  if (ReadyIs(c, kQuestBringing) && NumberIs(c.of(npc, V_ready), 0) && !game::Exists(c, obj_messagebox)) {
    c.set(V_ready, kQuestCleared);
    game::Play(c, snd_powershot);
    int quest = Quest(c);
    if (quest >= 0) Code::setGlobalAt(V_sidequests, quest, kClearedEntry);
    c.setAlarm(2, kBanner);
  }
}

void zbl_Object_obj_item_sidequest_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Draw_0", self, other);
  if (!ReadyIs(c, kQuestWaiting)) return;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), c.get(V_x),
                             c.get(V_y).real() + c.get(V_offset).real(), 1, 1, 0, kWhite, c.get(V_image_alpha)});
}

void zbl_Object_obj_item_sidequest_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_item_sidequest_Draw_64", self, other);
  if (!ReadyIs(c, kQuestCleared)) return;
  c.call(F_draw_set_halign, {kAlignCentre});
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_set_colour, {c.call(F_make_colour_rgb, {248, 192, 40})});
  c.call(F_draw_text_transformed, {192, 24, "Sidequest Cleared!", 2, 2, 0});
  c.call(F_draw_set_colour, {kWhite});
  c.call(F_draw_text, {192, 48, c.get(V_text)});
  c.call(F_draw_set_halign, {kAlignLeft});
}
