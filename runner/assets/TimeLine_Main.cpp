// Time line records, moment operations and the time line table.
#include "runner/assets/TimeLine_Main.h"

#include <cstdio>
#include <memory>
#include <string>

#include "runner/assets/Object_Main.h"

namespace {
// Keeps a table of time lines, each a list of moments with a time and a handler. Within a time
// line, handlers and times are parallel vectors that must change together, and the searches rely
// on times being ascending. The table likewise pairs each line with its name by index, and a null
// line marks an empty slot that the lookups treat as absent.
std::vector<std::unique_ptr<CTimeLine>> s_Lines;
std::vector<std::string> s_Names;
}  // namespace

CTimeLine::~CTimeLine() { Clear(); }

// Handlers hold plain pointers that are copied freely, so the time line is what owns the events,
// and each must be deleted once.
void CTimeLine::Clear() {
  for (auto& h : handlers) delete h.event;
  handlers.clear();
  times.clear();
}

bool CTimeLine::LoadFromChunk(FormView& f, uint64_t r) {
  Clear();
  uint32_t n = f.U32(r + 4);
  // Compared in 64 bits: in 32 bits, a count of 0x20000000 times 8 would wrap to 0 and pass.
  if (uint64_t(n) * 8 > f.size - (r + 8)) FormView::Fail("time line moment count is larger than the file holds");
  f.Claim(r, 8 + 8 * uint64_t(n), "a time line record");
  for (uint32_t i = 0; i < n; ++i) {
    // Entries of 8 bytes follow the 8-byte head, a time and then an event offset; entry 2 starts
    // at r + 24.
    uint64_t m = r + 8 + 8 * uint64_t(i);
    times.push_back(f.I32(m));
    auto* e = new CEvent;
    // Stored before its actions are read, so Clear can already reach the event.
    handlers.push_back({e, -1});
    e->LoadActions(f, f.U32(m + 4));
  }
  return true;
}

const TimeLineHandler* CTimeLine::GetEvent(int32_t i) const {
  return i >= 0 && i < int32_t(handlers.size()) ? &handlers[size_t(i)] : nullptr;
}
int32_t CTimeLine::GetMomentTime(int32_t i) const { return i >= 0 && i < int32_t(times.size()) ? times[size_t(i)] : 0; }
int32_t CTimeLine::FindMoment(int32_t t) const {
  for (size_t i = 0; i < times.size(); ++i)
    if (times[i] == t) return int32_t(i);
  return -1;
}
// With times 10, 20, 30, a t of 15 gives 1, and 31 gives 3, the count, meaning none.
int32_t CTimeLine::FirstAtOrAfter(double t) const {
  for (size_t i = 0; i < times.size(); ++i)
    if (double(times[i]) >= t) return int32_t(i);
  return int32_t(times.size());
}
// With times 10, 20, 30, a t of 15 gives 0, and 5 gives -1.
int32_t CTimeLine::LastAtOrBefore(double t) const {
  for (int32_t i = int32_t(times.size()) - 1; i >= 0; --i)
    if (double(times[size_t(i)]) <= t) return i;
  return -1;
}

void CTimeLine::AddScript(int32_t t, int32_t script) {
  int32_t at = LastAtOrBefore(t);
  // A moment that already exists keeps its handler; SetScript is the way to replace it.
  if (at >= 0 && times[size_t(at)] == t) return;
  // Inserting behind the last earlier moment keeps the order: 20 added to 10, 30 goes to index 1.
  // An at of -1 inserts at the front.
  times.insert(times.begin() + (at + 1), t);
  handlers.insert(handlers.begin() + (at + 1), TimeLineHandler{nullptr, script});
}

void CTimeLine::SetScript(int32_t i, int32_t script) {
  if (i < 0 || i >= int32_t(handlers.size())) return;
  delete handlers[size_t(i)].event;
  handlers[size_t(i)] = TimeLineHandler{nullptr, script};
}

void CTimeLine::ClearMoment(int32_t t) {
  int32_t at = FirstAtOrAfter(t);
  if (at >= int32_t(times.size()) || times[size_t(at)] != t) return;
  delete handlers[size_t(at)].event;
  // Later moments move down; the last slot keeps its time and holds no handler.
  for (size_t i = size_t(at); i + 1 < times.size(); ++i) {
    handlers[i] = handlers[i + 1];
    times[i] = times[i + 1];
  }
  // After the shift the last two slots share one event pointer; emptying this one prevents a
  // second delete.
  handlers.back() = TimeLineHandler{};
}

bool TimeLine_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("TMLN chunk is shorter than its count");
  TimeLine_FreeAll();
  uint32_t n = f.ListCount(c);
  s_Lines.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    // A zero offset leaves the slot null, so later time lines keep their index.
    if (!r) continue;
    auto t = std::make_unique<CTimeLine>();
    t->LoadFromChunk(f, r);
    const char* name = f.StrAt(r);
    s_Names[i] = name ? name : "";
    s_Lines[i] = std::move(t);
  }
  return true;
}

void TimeLine_FreeAll() {
  s_Lines.clear();
  s_Names.clear();
}
int32_t TimeLine_Count() { return int32_t(s_Lines.size()); }
bool TimeLine_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Lines.size()) && s_Lines[size_t(i)]; }
const char* TimeLine_GetName(int32_t i) { return TimeLine_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
int32_t TimeLine_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Lines.size(); ++i)
    if (s_Lines[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}
CTimeLine* TimeLine_Get(int32_t i) { return TimeLine_Exists(i) ? s_Lines[size_t(i)].get() : nullptr; }
int32_t TimeLine_Add() {
  int32_t i = int32_t(s_Lines.size());
  char name[64];
  std::snprintf(name, sizeof name, "__newtimeline%d", i);
  s_Lines.push_back(std::make_unique<CTimeLine>());
  s_Names.emplace_back(name);
  return i;
}
bool TimeLine_Delete(int32_t i) {
  if (!TimeLine_Exists(i)) return false;
  // Later lines move down, so their indices drop by one. The vector keeps its length: deleting 0
  // of 3 leaves slot 2 null.
  for (size_t k = size_t(i); k + 1 < s_Lines.size(); ++k) {
    s_Lines[k] = std::move(s_Lines[k + 1]);
    s_Names[k] = std::move(s_Names[k + 1]);
  }
  s_Lines.back().reset();
  s_Names.back().clear();
  return true;
}
