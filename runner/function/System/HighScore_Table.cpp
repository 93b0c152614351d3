// The ten-place high-score table kept in memory; its file in the save area is read and written elsewhere.
#include "runner/function/System/HighScore_Table.h"

namespace {

// Keeps ten names and scores in one table that is built on first use. Callers number places 1 to
// 10, while the array runs from 0 to 9. Adding an entry sets the changed mark; clearing or setting
// a place leaves it alone, so filling the table from a file does not count as a new entry.
struct Place {
  std::string name;
  int32_t score = 0;
};

struct Table {
  Place places[10];
  std::string defaultName = "<nobody>";
  bool changed = false;
  int32_t lastPlace = 0;
  Table() {
    for (Place& p : places) p.name = defaultName;
  }
};

Table& T() {
  static Table table;
  return table;
}

bool Valid(int32_t place) { return place >= 1 && place <= 10; }

}  // namespace

int32_t HighScore_Add(const char* name, int32_t score) {
  Place* places = T().places;
  int32_t at = 0;
  while (at < 10 && score <= places[at].score) ++at;
  if (at == 10) return 0;
  // Moves entries down from the bottom so none is overwritten before it is copied; the old tenth
  // drops out. With scores 50, 40, 40, 0, a new 40 stops at index 3 and takes place 4.
  for (int32_t i = 9; i > at; --i) places[i] = places[i - 1];
  places[at].name = name ? name : "";
  places[at].score = score;
  T().changed = true;
  T().lastPlace = at + 1;
  return at + 1;
}

void HighScore_Clear() {
  for (Place& p : T().places) {
    p.name = T().defaultName;
    p.score = 0;
  }
}

void HighScore_Set(int32_t place, const char* name, int32_t score) {
  if (!Valid(place)) return;
  T().places[place - 1].name = name ? name : "";
  T().places[place - 1].score = score;
}

int32_t HighScore_GetValue(int32_t place) { return Valid(place) ? T().places[place - 1].score : 0; }

std::string HighScore_GetName(int32_t place) { return Valid(place) ? T().places[place - 1].name : ""; }

void HighScore_SetDefaultName(const char* name) { T().defaultName = name ? name : ""; }

bool HighScore_Changed() { return T().changed; }

void HighScore_SetChanged(bool changed) { T().changed = changed; }

void HighScore_Show(int32_t) {}
