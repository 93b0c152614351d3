// The page protocol a talker (an NPC, a forced dialogue) keeps with the message box: the talker
// opens the box, hands it one page of `msg` and `sel` at a time, and closes it after the last.
#pragma once

#include "game/common/Actions.h"
#include "game/common/Script.h"

namespace dialogue {

// The next page into the box; false when no page is left.
inline bool NextPage(game::Code& c) {
  game::Value left = c.get(V_ready);
  if (left <= game::Value(0)) return false;
  int32_t page = int32_t(c.call(F_array_length_1d, {c.get(V_msg)}).real() - left.real());
  game::Value text = c.getAt(V_msg, page), speaker = c.getAt(V_sel, page);
  c.with(c.get(V_box), [&] {
    c.set(V_msg, text);
    c.set(V_sel, speaker);
    c.setAlarm(0, 1);
  });
  c.add(V_ready, -1);
  return true;
}

// A new box showing the portrait frame (-1 none) and telling this talker; the first page at once.
inline void Open(game::Code& c, const game::Value& portrait) {
  game::Value box = c.call(F_instance_create, {0, 0, obj_messagebox});
  c.set(V_box, box);
  game::Value me = c.get(V_id);
  c.with(box, [&] {
    c.set(V_spk, portrait);
    c.set(V_listener, me);
  });
  c.set(V_ready, c.call(F_array_length_1d, {c.get(V_msg)}));
  c.userEvent(15);
}

// The talk is over: its box goes, which frees the player.
inline void CloseBox(game::Code& c) {
  c.with(c.get(V_box), [&] { game::Destroy(c); });
}

}  // namespace dialogue
