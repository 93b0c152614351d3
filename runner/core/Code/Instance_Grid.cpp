// The instance grid: cells of 64 pixels hashed into buckets, a list of instances to file again, and per-object
// ranks that restore the order of an object's recursive list.
#include "runner/core/Code/Instance_Grid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"

namespace {

constexpr int32_t kCellShift = 6;          // 64-pixel cells
constexpr uint32_t kBucketCount = 4096;    // cells sharing a bucket only add candidates
constexpr int64_t kMaxFiledCells = 64;     // larger boxes are candidates of every query
constexpr int64_t kMaxQueryCells = 256;    // larger areas walk the list
constexpr int32_t kMinListLength = 16;     // shorter lists walk faster than the grid answers

enum class Filed : uint8_t { None, Cells, Always };

struct Entry {
  CInstance* inst = nullptr;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // filed cell range
  Filed filed = Filed::None;
  bool loose = false;
  uint32_t mark = 0;
};

// Ranks (1-based list positions) of an object's recursive list by instance slot; 0 = not listed.
struct Members {
  const ObjectInstanceList* list = nullptr;
  uint64_t version = 0;  // of all lists when made
  int32_t count = 0;
  std::vector<uint32_t> rank;
};

std::vector<Entry> s_Entries;
std::vector<int32_t> s_FreeSlots;
std::vector<int32_t> s_Loose;
std::vector<int32_t> s_Always;
std::vector<std::vector<int32_t>> s_Buckets(kBucketCount);
std::vector<Members> s_Members;
std::unordered_map<const CInstance*, int32_t> s_Slots;
uint64_t s_ListsVersion = 1;
uint32_t s_Mark = 0;
bool s_Use = true;
int64_t s_Served = 0;

int64_t CellOf(int64_t pixel) { return pixel >> kCellShift; }

std::vector<int32_t>& Bucket(int64_t cx, int64_t cy) {
  uint32_t h = (uint32_t(cx) * 73856093u) ^ (uint32_t(cy) * 19349663u);
  return s_Buckets[h & (kBucketCount - 1)];
}

void EraseOne(std::vector<int32_t>& v, int32_t slot) {
  auto it = std::find(v.begin(), v.end(), slot);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

void Unfile(int32_t slot) {
  Entry& e = s_Entries[size_t(slot)];
  if (e.filed == Filed::Cells) {
    for (int64_t cy = e.y0; cy <= e.y1; ++cy)
      for (int64_t cx = e.x0; cx <= e.x1; ++cx) EraseOne(Bucket(cx, cy), slot);
  } else if (e.filed == Filed::Always) {
    EraseOne(s_Always, slot);
  }
  e.filed = Filed::None;
}

// Files the instance under its current box; a skeleton's box is remade by every test, so it is always a candidate.
void File(int32_t slot) {
  Entry& e = s_Entries[size_t(slot)];
  const CInstance* i = e.inst;
  int64_t l = std::min(i->bboxLeft, i->bboxRight), r = std::max(i->bboxLeft, i->bboxRight);
  int64_t t = std::min(i->bboxTop, i->bboxBottom), b = std::max(i->bboxTop, i->bboxBottom);
  e.x0 = CellOf(l);
  e.x1 = CellOf(r);
  e.y0 = CellOf(t);
  e.y1 = CellOf(b);
  if (i->skeleton || (e.x1 - e.x0 + 1) * (e.y1 - e.y0 + 1) > kMaxFiledCells) {
    e.filed = Filed::Always;
    s_Always.push_back(slot);
    return;
  }
  e.filed = Filed::Cells;
  for (int64_t cy = e.y0; cy <= e.y1; ++cy)
    for (int64_t cx = e.x0; cx <= e.x1; ++cx) Bucket(cx, cy).push_back(slot);
}

// Brings every changed instance's box up to date and files it again.
void Settle() {
  while (!s_Loose.empty()) {
    std::vector<int32_t> batch;
    batch.swap(s_Loose);
    for (int32_t slot : batch) {
      Entry& e = s_Entries[size_t(slot)];
      if (!e.inst || !e.loose) continue;
      if (e.inst->bboxDirty && !e.inst->skeleton) e.inst->Compute_BoundingBox(false);
      Unfile(slot);
      File(slot);
      e.loose = false;
    }
  }
}

int32_t SlotOf(CInstance* inst) {
  auto it = s_Slots.find(inst);
  if (it != s_Slots.end()) return it->second;
  Grid_Enroll(inst);
  return s_Slots[inst];
}

Members& MembersOf(const CObject* o) {
  if (s_Members.size() <= size_t(o->index)) s_Members.resize(size_t(o->index) + 1);
  Members& m = s_Members[size_t(o->index)];
  if (m.list == &o->recursive && m.version == s_ListsVersion) return m;  // slots past the ranks are not listed
  m.list = &o->recursive;
  m.version = s_ListsVersion;
  m.count = 0;
  m.rank.assign(s_Entries.size(), 0);
  for (ObjectInstanceNode* n = o->recursive.first; n && n->instance; n = n->next) {
    size_t slot = size_t(SlotOf(n->instance));
    if (slot >= m.rank.size()) m.rank.resize(s_Entries.size(), 0);
    if (m.rank[slot] == 0) m.rank[slot] = uint32_t(++m.count);
  }
  return m;
}

bool Touches(const CInstance* i, const GridArea& a) {
  int64_t l = std::min(i->bboxLeft, i->bboxRight), r = std::max(i->bboxLeft, i->bboxRight);
  int64_t t = std::min(i->bboxTop, i->bboxBottom), b = std::max(i->bboxTop, i->bboxBottom);
  return l <= a.right && r >= a.left && t <= a.bottom && b >= a.top;
}

void Consider(int32_t slot, const Members& m, const GridArea& a, std::vector<std::pair<uint32_t, CInstance*>>& found) {
  uint32_t rank = size_t(slot) < m.rank.size() ? m.rank[size_t(slot)] : 0;
  if (rank == 0) return;  // first: most instances of a cell are not in the list asked for
  Entry& e = s_Entries[size_t(slot)];
  if (e.mark == s_Mark) return;
  e.mark = s_Mark;
  if (!e.inst->skeleton && !Touches(e.inst, a)) return;
  found.emplace_back(rank, e.inst);
}

}  // namespace

void Grid_Enroll(CInstance* inst) {
  if (s_Slots.count(inst)) return;
  int32_t slot;
  if (!s_FreeSlots.empty()) {
    slot = s_FreeSlots.back();
    s_FreeSlots.pop_back();
  } else {
    slot = int32_t(s_Entries.size());
    s_Entries.emplace_back();
  }
  s_Entries[size_t(slot)] = Entry{};
  s_Entries[size_t(slot)].inst = inst;
  s_Slots[inst] = slot;
  Grid_BoxChanged(inst);
}

void Grid_Forget(CInstance* inst) {
  auto it = s_Slots.find(inst);
  if (it == s_Slots.end()) return;
  int32_t slot = it->second;
  s_Slots.erase(it);
  Unfile(slot);
  s_Entries[size_t(slot)] = Entry{};
  s_FreeSlots.push_back(slot);
  Grid_ListsChanged();  // the slot's ranks must not pass to the next instance given it
}

void Grid_BoxChanged(CInstance* inst) {
  auto it = s_Slots.find(inst);
  if (it == s_Slots.end()) return;
  Entry& e = s_Entries[size_t(it->second)];
  if (e.loose) return;
  e.loose = true;
  s_Loose.push_back(it->second);
}

void Grid_ListsChanged() { ++s_ListsVersion; }

bool Grid_Candidates(const CObject* o, const GridArea& area, std::vector<CInstance*>& out) {
  out.clear();
  if (!s_Use || g_SpatialTreeMode || !o) return false;
  if (area.left > area.right || area.top > area.bottom) return false;
  int64_t cx0 = CellOf(area.left), cx1 = CellOf(area.right), cy0 = CellOf(area.top), cy1 = CellOf(area.bottom);
  if ((cx1 - cx0 + 1) > kMaxQueryCells || (cy1 - cy0 + 1) * (cx1 - cx0 + 1) > kMaxQueryCells) return false;
  const Members& m = MembersOf(o);  // may enrol instances listed before the grid knew them: settle after
  if (m.count < kMinListLength) return false;
  Settle();
  if (++s_Mark == 0) {
    for (Entry& e : s_Entries) e.mark = 0;
    s_Mark = 1;
  }
  static std::vector<std::pair<uint32_t, CInstance*>> found;
  found.clear();
  for (int64_t cy = cy0; cy <= cy1; ++cy)
    for (int64_t cx = cx0; cx <= cx1; ++cx)
      for (int32_t slot : Bucket(cx, cy)) Consider(slot, m, area, found);
  for (int32_t slot : s_Always) Consider(slot, m, area, found);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.reserve(found.size());
  for (const auto& f : found) out.push_back(f.second);
  ++s_Served;
  return true;
}

void Grid_Use(bool on) { s_Use = on; }
int64_t Grid_QueriesServed() { return s_Served; }
