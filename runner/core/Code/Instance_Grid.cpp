// The instance grid: cells of 32 pixels, each split by the object an instance was filed under, hashed into
// buckets; coarse cells of 256 pixels for boxes too large for the fine ones; a list per object of boxes too
// large for either; lists of instances to file again, by the object they are filed under; and per-object
// ranks that restore the order of an object's recursive list. A query looks only at the parts of its cells, and at the large boxes, filed under
// the objects its list holds. A bucket is kept in the rank order of the first list whose first-hit query read
// it, so that such a query stops reading it at the best hit found; a query skips a bucket whose boxes all miss
// its area. The per-object tables are kept by row: an object takes one when the grid first files or ranks under
// it and gives it back when its record is freed, so that they follow the live objects, not every index given.
#include "runner/core/Code/Instance_Grid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"

namespace {

constexpr int32_t kCellShift = 5;          // 32-pixel cells
constexpr int32_t kCoarseShift = 8;        // 256-pixel cells for boxes of more than kMaxFiledCells cells
constexpr uint32_t kBucketCount = 4096;    // cells sharing a bucket only add candidates
constexpr uint32_t kCoarseBucketCount = 1024;
constexpr int64_t kMaxFiledCells = 64;     // larger boxes go to coarse cells, then to their object's always list
constexpr int64_t kMaxQueryCells = 256;    // larger areas walk the list
constexpr int64_t kMaxQueryProbes = 1024;  // so do areas whose cells times filing objects pass this
constexpr int32_t kMinListLength = 16;     // shorter lists walk faster than the grid answers
constexpr size_t kMaxQueued = 4096;        // loose entries waiting, besides two per slot

enum class Filed : uint8_t { None, Cells, Coarse, Always };
constexpr int32_t kNoKey = INT32_MIN;  // never filed

// Where an instance is filed: its cell range and the object it was filed under (its row; -1 for none).
struct Place {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t key = kNoKey;
  Filed filed = Filed::None;
  bool operator==(const Place& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && key == o.key && filed == o.filed;
  }
};

// An instance known to the grid and where it is filed. Whether it is loose (to be filed again) the instance
// keeps (gridLoose), where the code changing its box has it at hand.
struct Entry {
  CInstance* inst = nullptr;
  Place place;
};

// What a query reads of a filed instance, apart from the rest so that a crowded cell's walk stays in few cache
// lines: a copy of its box as of its last filing (every change of the box marks it loose, and queries settle
// loose instances first), so that a query reads no instance; and the gathering query that last looked at it.
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // ordered
  uint32_t mark = 0;
  bool skeleton = false;
  CInstance* inst = nullptr;
};

// Ranks by instance slot (0 for a slot it has none for), sized by the members of the list it ranks: a table by
// slot while the list holds a good share of the slots the grid knows, else an open-addressed table of the
// slots it ranked, so that an object of one instance among thousands keeps a few words, not one for each.
class RankTable {
 public:
  uint32_t Get(int32_t slot) const {
    if (!hashed_) return uint32_t(slot) < bySlot_.size() ? bySlot_[size_t(slot)] : 0;
    if (keys_.empty() || slot < 0) return 0;
    for (size_t at = Home(slot);; at = (at + 1) & mask_) {
      if (keys_[at] == slot) return values_[at];
      if (keys_[at] == kEmpty) return 0;
    }
  }

  // Gives the slot a rank (0: none) among `members` ranked in all, with `slots` slots known to the grid.
  void Set(int32_t slot, uint32_t rank, size_t members, size_t slots) {
    if (!hashed_ && size_t(slot) >= bySlot_.size()) {
      if (rank == 0) return;
      if (Sparse(members, slots)) ToHashed();
      else bySlot_.resize(slots, 0);
    }
    if (!hashed_) {
      bySlot_[size_t(slot)] = rank;
      return;
    }
    if (size_t at = Find(slot); at != kNone) {
      values_[at] = rank;
      return;
    }
    if (rank == 0) return;
    if (2 * (used_ + 1) > keys_.size()) Grow();
    Place(slot, rank);
    if (2 * members + 32 >= slots) ToDense(slots);  // the list came to hold most slots
  }

  // Forgets every rank; the next ones are kept as a list of `members` among `slots` slots calls for.
  void Reset(size_t members, size_t slots) {
    used_ = 0;
    hashed_ = Sparse(members, slots);
    if (hashed_) {
      std::vector<uint32_t>().swap(bySlot_);
      keys_.assign(16, kEmpty);
      values_.assign(16, 0);
      mask_ = 15;
    } else {
      std::vector<int32_t>().swap(keys_);
      std::vector<uint32_t>().swap(values_);
      bySlot_.assign(slots, 0);
    }
  }

 private:
  static constexpr int32_t kEmpty = -1;
  static constexpr size_t kNone = SIZE_MAX;

  static bool Sparse(size_t members, size_t slots) { return slots > 4 * members + 64; }
  size_t Home(int32_t slot) const { return size_t((uint32_t(slot) * 2654435761u) >> 7) & mask_; }

  size_t Find(int32_t slot) const {
    if (keys_.empty()) return kNone;
    for (size_t at = Home(slot);; at = (at + 1) & mask_) {
      if (keys_[at] == slot) return at;
      if (keys_[at] == kEmpty) return kNone;
    }
  }

  void Place(int32_t slot, uint32_t rank) {
    size_t at = Home(slot);
    while (keys_[at] != kEmpty) at = (at + 1) & mask_;
    keys_[at] = slot;
    values_[at] = rank;
    ++used_;
  }

  void Grow() {
    std::vector<int32_t> keys;
    std::vector<uint32_t> values;
    keys.swap(keys_);
    values.swap(values_);
    size_t size = std::max<size_t>(16, keys.size() * 2);
    keys_.assign(size, kEmpty);
    values_.assign(size, 0);
    mask_ = size - 1;
    used_ = 0;
    for (size_t k = 0; k < keys.size(); ++k)
      if (keys[k] != kEmpty && values[k] != 0) Place(keys[k], values[k]);
  }

  void ToHashed() {
    std::vector<uint32_t> bySlot;
    bySlot.swap(bySlot_);
    hashed_ = true;
    used_ = 0;
    keys_.assign(16, kEmpty);
    values_.assign(16, 0);
    mask_ = 15;
    for (size_t slot = 0; slot < bySlot.size(); ++slot) {
      if (bySlot[slot] == 0) continue;
      if (2 * (used_ + 1) > keys_.size()) Grow();
      Place(int32_t(slot), bySlot[slot]);
    }
  }

  void ToDense(size_t slots) {
    bySlot_.assign(slots, 0);
    for (size_t k = 0; k < keys_.size(); ++k)
      if (keys_[k] != kEmpty && size_t(keys_[k]) < slots) bySlot_[size_t(keys_[k])] = values_[k];
    std::vector<int32_t>().swap(keys_);
    std::vector<uint32_t>().swap(values_);
    hashed_ = false;
    used_ = 0;
  }

  bool hashed_ = false;
  std::vector<uint32_t> bySlot_;
  std::vector<int32_t> keys_;  // kEmpty where free
  std::vector<uint32_t> values_;
  size_t mask_ = 0, used_ = 0;
};

// Ranks of an object's recursive list by instance slot, increasing in list order; 0 = not listed. A list that
// only grew at its end since is extended from the last node ranked; one that lost an instance drops its rank
// (the others keep their order).
struct Members {
  const ObjectInstanceList* list = nullptr;
  uint64_t version = 0;  // of all lists when made
  const ObjectInstanceNode* lastNode = nullptr;
  int32_t count = 0;     // ranks given
  int32_t listed = 0;    // ranks held by instances still listed
  RankTable rank;
  std::vector<int32_t> slots;     // the listed instances
  std::vector<int32_t> keys;      // the objects they are filed under
  std::vector<uint32_t> keyRows;  // those keys (kNoKey left out) as rows of the by-key tables, which hold them
  uint64_t keysVersion = 0;       // of all filing keys when found
  size_t keyedSlots = 0;          // slots whose keys are in `keys`
  std::vector<int32_t> largeKeys;  // the keys that have large boxes
  uint64_t largeVersion = 0;       // of s_LargeVersion when found; 0 after `keys` changed
  uint64_t settled = 0;            // s_Loosened when the keys' queues were last all settled; 0 after `keys` changed
  uint64_t orderStamp = 0;         // new whenever the ranks are made afresh (OrderedBy)
  int32_t owner = -1;              // its object's row: the owner of the buckets it orders
};

// A filed instance in one cell of its place: the rank it had, when filed or ordered, in the list that orders its
// bucket, and how far the cell lies from the first cell of the place (a place has at most kMaxFiledCells cells),
// so that a query over several of its cells reads it once.
struct Filing {
  int32_t slot;
  uint32_t order;
  uint8_t dx, dy;
};

// The instances filed in the cells (of one size) and under the keys that hash to it. While its order holds,
// it is sorted by `order`, and each instance's rank in the ordering list is that order or more, or 0 (not
// listed): ranks only grow (a list ranks joiners after every instance it holds) until a list is ranked afresh,
// which gives it a new stamp. A first-hit query of that list so stops at an order past its best hit. Its cover
// holds the boxes of all its filings (it grows with them and is made afresh when one leaves): a query whose area
// misses the cover reads none of them.
struct Bucket {
  std::vector<Filing> filed;
  int32_t owner = -1;  // the row of the object whose list orders it
  uint64_t stamp = 0;  // that list's orderStamp when ordered
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // the cover; none when empty
};

std::vector<Entry> s_Entries;
std::vector<Box> s_Boxes;  // by slot, as s_Entries
// By slot, the key its instance is filed under (kNoKey: never filed): what Grid_BoxChanged asks, kept apart so
// that it reads no entry.
std::vector<int32_t> s_FiledKey;
std::vector<int32_t> s_FreeSlots;
std::vector<Bucket> s_Buckets(kBucketCount);
std::vector<Bucket> s_CoarseBuckets(kCoarseBucketCount);
// Per filing key (the object's row + 1; 0 for none): its always-checked instances, and how many it has in
// coarse cells (a query probes the coarse cells only for keys that have some).
struct LargeBoxes {
  std::vector<int32_t> always;
  int32_t coarse = 0;
};
std::vector<LargeBoxes> s_Large;
// Loose instances wait by the key they are filed under, and are settled only when a query reads that key: an
// object whose lists no query reads never pays for filing its moving instances again. Those never filed, whose
// key is not known yet, wait apart and every query settles them. A slot freed while loose leaves a stale entry
// behind: past kMaxQueued entries (and two a slot) in all, the stale entries of every queue are dropped.
std::vector<std::vector<int32_t>> s_LooseOf;  // by key, as s_Large
std::vector<int32_t> s_LooseNew;
size_t s_Queued = 0;
size_t s_QueueLimit = kMaxQueued;  // kMaxQueued plus two per slot
uint64_t s_Loosened = 1;           // changes whenever an instance joins a queue
// Per filing key (as s_Large), the fine cells its places have covered since it last had none in fine cells: a
// query looks for the key only in those.
struct FineSpan {
  int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  int32_t places = 0;
};
std::vector<FineSpan> s_FineSpans;
uint64_t s_LargeVersion = 1;  // changes when a key gains its first large box or loses its last
std::vector<Members> s_Members;  // by row
size_t s_MemberCount = 0;  // s_Members.size(), kept apart: a query reads it without dividing by the entry's size
std::unordered_map<const ObjectInstanceList*, size_t> s_MembersOfList;  // list -> its entry of s_Members
// Rows given back by freed objects, and how many were ever given.
std::vector<int32_t> s_FreeRows;
int32_t s_Rows = 0;
uint64_t s_ListsVersion = 1;
uint64_t s_KeysVersion = 1;
uint64_t s_OrderStamps = 0;
uint32_t s_Mark = 0;
bool s_Use = true;
int64_t s_Served = 0;
uint64_t s_BoxChanges = 0;

int64_t CellOf(int64_t pixel) { return pixel >> kCellShift; }

uint32_t Hash(int64_t cx, int64_t cy, int32_t key) {
  return (uint32_t(cx) * 73856093u) ^ (uint32_t(cy) * 19349663u) ^ (uint32_t(key) * 83492791u);
}

Bucket& FineBucket(int64_t cx, int64_t cy, int32_t key) {
  return s_Buckets[Hash(cx, cy, key) & (kBucketCount - 1)];
}

// Cell coordinates of a coarse place are in coarse cells.
Bucket& CoarseBucket(int64_t cx, int64_t cy, int32_t key) {
  return s_CoarseBuckets[Hash(cx, cy, key) & (kCoarseBucketCount - 1)];
}

// The tables by filing key hold key + 1: filed keys are -1 or an object's row; a list's keys may also hold
// kNoKey (a slot since freed), which no table holds.
template <class T>
T& ByKey(std::vector<T>& table, int32_t key) {
  size_t k = size_t(int64_t(key) + 1);
  if (k >= table.size()) table.resize(k + 1);
  return table[k];
}

template <class T>
const T* ByKeyAt(const std::vector<T>& table, int32_t key) {
  size_t k = size_t(int64_t(key) + 1);
  return key >= -1 && k < table.size() ? &table[k] : nullptr;
}

LargeBoxes& LargeOf(int32_t key) { return ByKey(s_Large, key); }
std::vector<int32_t>& LooseOf(int32_t key) { return key == kNoKey ? s_LooseNew : ByKey(s_LooseOf, key); }
const LargeBoxes* LargeAt(int32_t key) { return ByKeyAt(s_Large, key); }
FineSpan& FineSpanOf(int32_t key) { return ByKey(s_FineSpans, key); }

// The object's row, given now when it has none.
int32_t RowOf(const CObject* o) {
  if (o->gridRow >= 0) return o->gridRow;
  if (s_FreeRows.empty()) {
    o->gridRow = s_Rows++;
  } else {
    o->gridRow = s_FreeRows.back();
    s_FreeRows.pop_back();
  }
  return o->gridRow;
}

bool HasLarge(const LargeBoxes& l) { return l.coarse > 0 || !l.always.empty(); }

// Files or unfiles a large box under the key, noting when the key starts or stops having any.
template <class Change>
void ChangeLarge(int32_t key, Change change) {
  LargeBoxes& l = LargeOf(key);
  bool had = HasLarge(l);
  change(l);
  if (had != HasLarge(l)) ++s_LargeVersion;
}

// Every bucket of the place's cells, fine or coarse, with the cell's offset from the place's first cell.
template <class Each>
void ForEachBucket(const Place& p, Each each) {
  for (int64_t cy = p.y0; cy <= p.y1; ++cy)
    for (int64_t cx = p.x0; cx <= p.x1; ++cx)
      each(p.filed == Filed::Coarse ? CoarseBucket(cx, cy, p.key) : FineBucket(cx, cy, p.key), cx - p.x0, cy - p.y0);
}

uint32_t RankOf(const Members& m, int32_t slot) {
  return m.rank.Get(slot);
}

// The list whose ranks order the bucket, while they do.
const Members* OrderOf(const Bucket& b) {
  if (b.owner < 0 || size_t(b.owner) >= s_MemberCount) return nullptr;
  const Members& m = s_Members[size_t(b.owner)];
  return m.orderStamp == b.stamp ? &m : nullptr;
}

void OrderBy(Bucket& b, int32_t owner, const Members& m) {
  for (Filing& f : b.filed) f.order = RankOf(m, f.slot);
  std::sort(b.filed.begin(), b.filed.end(), [](const Filing& x, const Filing& y) { return x.order < y.order; });
  b.owner = owner;
  b.stamp = m.orderStamp;
}

// Grows the bucket's cover over the slot's box.
void Cover(Bucket& b, int32_t slot) {
  const Box& e = s_Boxes[size_t(slot)];
  b.left = std::min(b.left, e.left);
  b.top = std::min(b.top, e.top);
  b.right = std::max(b.right, e.right);
  b.bottom = std::max(b.bottom, e.bottom);
}

// Files the slot in its place in the bucket's order (an instance the ordering list has not ranked yet, which
// it can only rank later, at 0).
void Insert(Bucket& b, int32_t slot, int64_t dx, int64_t dy) {
  const Members* m = OrderOf(b);
  uint32_t order = m ? RankOf(*m, slot) : 0;
  auto at = std::upper_bound(b.filed.begin(), b.filed.end(), order,
                             [](uint32_t o, const Filing& f) { return o < f.order; });
  b.filed.insert(m ? at : b.filed.end(), {slot, order, uint8_t(dx), uint8_t(dy)});
  Cover(b, slot);
}

// Unfiles the slot and makes the cover afresh from the filings left.
void Remove(Bucket& b, int32_t slot) {
  auto it = std::find_if(b.filed.begin(), b.filed.end(), [slot](const Filing& f) { return f.slot == slot; });
  if (it == b.filed.end()) return;
  b.filed.erase(it);
  b.left = b.top = INT32_MAX;
  b.right = b.bottom = INT32_MIN;
  for (const Filing& f : b.filed) Cover(b, f.slot);
}

void EraseOne(std::vector<int32_t>& v, int32_t slot) {
  auto it = std::find(v.begin(), v.end(), slot);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

void Unfile(int32_t slot) {
  Place& p = s_Entries[size_t(slot)].place;
  if (p.filed == Filed::Cells || p.filed == Filed::Coarse)
    ForEachBucket(p, [slot](Bucket& b, int64_t, int64_t) { Remove(b, slot); });
  if (p.filed == Filed::Cells && --FineSpanOf(p.key).places == 0) FineSpanOf(p.key) = FineSpan{};
  if (p.filed == Filed::Coarse) ChangeLarge(p.key, [](LargeBoxes& l) { --l.coarse; });
  if (p.filed == Filed::Always) ChangeLarge(p.key, [slot](LargeBoxes& l) { EraseOne(l.always, slot); });
  p.filed = Filed::None;
}

int64_t CellCount(const Place& p) { return (p.x1 - p.x0 + 1) * (p.y1 - p.y0 + 1); }

// Where the instance's current box files it: fine cells, else coarse cells, else its object's always list. A
// skeleton's box is remade by every test, so it is always a candidate.
Place PlaceOf(const Box& e) {
  Place p{CellOf(e.left), CellOf(e.top), CellOf(e.right), CellOf(e.bottom),
          e.inst->object ? RowOf(e.inst->object) : -1, Filed::Cells};
  if (e.skeleton) p.filed = Filed::Always;
  if (p.filed != Filed::Cells || CellCount(p) <= kMaxFiledCells) return p;
  p = {e.left >> kCoarseShift, e.top >> kCoarseShift, e.right >> kCoarseShift, e.bottom >> kCoarseShift, p.key,
       Filed::Coarse};
  if (CellCount(p) > kMaxFiledCells) p.filed = Filed::Always;
  return p;
}

void CopyBox(Box& e) {
  const CInstance* i = e.inst;
  e.left = std::min(i->bboxLeft, i->bboxRight);
  e.right = std::max(i->bboxLeft, i->bboxRight);
  e.top = std::min(i->bboxTop, i->bboxBottom);
  e.bottom = std::max(i->bboxTop, i->bboxBottom);
  e.skeleton = i->skeleton != nullptr;
}

void File(int32_t slot, const Place& p) {
  Entry& e = s_Entries[size_t(slot)];
  // Filed under another object, it may leave a list's keys; a first filing only adds its key (KeysOf).
  if (e.place.key != kNoKey && e.place.key != p.key) ++s_KeysVersion;
  e.place = p;
  s_FiledKey[size_t(slot)] = p.key;
  if (p.filed == Filed::Always) {
    ChangeLarge(p.key, [slot](LargeBoxes& l) { l.always.push_back(slot); });
    return;
  }
  if (p.filed == Filed::Coarse) ChangeLarge(p.key, [](LargeBoxes& l) { ++l.coarse; });
  if (p.filed == Filed::Cells) {
    FineSpan& span = FineSpanOf(p.key);
    bool first = span.places++ == 0;
    span.x0 = first ? p.x0 : std::min(span.x0, p.x0);
    span.y0 = first ? p.y0 : std::min(span.y0, p.y0);
    span.x1 = first ? p.x1 : std::max(span.x1, p.x1);
    span.y1 = first ? p.y1 : std::max(span.y1, p.y1);
  }
  ForEachBucket(p, [slot](Bucket& b, int64_t dx, int64_t dy) { Insert(b, slot, dx, dy); });
}

// Brings the box of every instance of the queue up to date and files it again where its place changed.
// Starts loading what settling the slot reads: its entry and box ahead of its instance (read through the entry).
void PrefetchEntry(int32_t slot) {
  __builtin_prefetch(&s_Entries[size_t(slot)]);
  __builtin_prefetch(&s_Boxes[size_t(slot)]);
}
void PrefetchInstance(int32_t slot) {
  if (const CInstance* i = s_Entries[size_t(slot)].inst) {
    __builtin_prefetch(&i->gridLoose);
    __builtin_prefetch(&i->bboxDirty);
    __builtin_prefetch(&i->skeleton);
    __builtin_prefetch(&i->bboxLeft);
  }
}

[[gnu::noinline]] void Settle(std::vector<int32_t>& loose) {
  // After a step's motion most instances are loose, each read from scattered memory: the reads are started
  // some instances ahead.
  constexpr size_t kEntriesAhead = 16, kInstancesAhead = 8;
  static std::vector<int32_t> batch;  // keeps its room between queries
  while (!loose.empty()) {
    batch.clear();
    batch.swap(loose);
    s_Queued -= batch.size();
    for (size_t k = 0; k < batch.size(); ++k) {
      if (k + kEntriesAhead < batch.size()) PrefetchEntry(batch[k + kEntriesAhead]);
      if (k + kInstancesAhead < batch.size()) PrefetchInstance(batch[k + kInstancesAhead]);
      int32_t slot = batch[k];
      Entry& e = s_Entries[size_t(slot)];
      if (!e.inst || !e.inst->gridLoose) continue;
      if (e.inst->bboxDirty && !e.inst->skeleton) e.inst->Compute_BoundingBox(false);
      e.inst->gridLoose = false;
      Box& box = s_Boxes[size_t(slot)];
      CopyBox(box);
      Place p = PlaceOf(box);
      if (p == e.place) {  // the box moved within its cells: its buckets' covers grow with it
        if (p.filed == Filed::Cells || p.filed == Filed::Coarse)
          ForEachBucket(p, [slot](Bucket& b, int64_t, int64_t) { Cover(b, slot); });
        continue;
      }
      Unfile(slot);
      File(slot, p);
    }
  }
}

int32_t SlotOf(CInstance* inst) {
  if (inst->gridSlot < 0) Grid_Enroll(inst);
  return inst->gridSlot;
}

// Ranks the list's nodes after the last one ranked (from its start when none).
void RankFrom(Members& m, const ObjectInstanceNode* n) {
  for (; n && n->instance; n = n->next) {
    m.lastNode = n;
    int32_t slot = SlotOf(n->instance);
    if (m.rank.Get(slot) != 0) continue;
    m.rank.Set(slot, uint32_t(++m.count), size_t(m.listed) + 1, s_Entries.size());
    ++m.listed;
    m.slots.push_back(slot);
  }
}

// MembersOf when the list changed since its ranks were last given.
[[gnu::noinline]] Members& RankMembers(const CObject* o) {
  const int32_t row = RowOf(o);
  if (s_Members.size() <= size_t(row)) s_Members.resize(size_t(row) + 1);
  s_MemberCount = s_Members.size();
  Members& m = s_Members[size_t(row)];
  if (m.list == &o->recursive && m.version == s_ListsVersion) {  // slots past the ranks are not listed
    if (m.lastNode != o->recursive.last) RankFrom(m, m.lastNode ? m.lastNode->next : o->recursive.first);
    return m;
  }
  m.list = &o->recursive;
  m.owner = row;
  s_MembersOfList[m.list] = size_t(row);
  m.version = s_ListsVersion;
  m.lastNode = nullptr;
  m.count = m.listed = 0;
  m.keysVersion = 0;
  m.largeVersion = 0;
  m.orderStamp = ++s_OrderStamps;
  m.slots.clear();
  m.rank.Reset(size_t(m.listed), s_Entries.size());
  RankFrom(m, o->recursive.first);
  return m;
}

// The ranks of the object's recursive list, brought up to date.
Members& MembersOf(const CObject* o) {
  if (uint32_t(o->gridRow) < s_MemberCount) {  // -1 (no row) is past every count
    Members& m = s_Members[size_t(o->gridRow)];
    if (m.list == &o->recursive && m.version == s_ListsVersion && m.lastNode == o->recursive.last) return m;
  }
  return RankMembers(o);
}

// KeysOf when members joined or a filing key changed since the keys were found.
[[gnu::noinline]] const std::vector<int32_t>& FindKeys(Members& m) {
  if (m.keysVersion != s_KeysVersion) {
    m.keysVersion = s_KeysVersion;
    m.keys.clear();
    m.keyedSlots = 0;
    m.largeVersion = 0;
  }
  for (; m.keyedSlots < m.slots.size(); ++m.keyedSlots) {
    int32_t key = s_Entries[size_t(m.slots[m.keyedSlots])].place.key;
    auto at = std::lower_bound(m.keys.begin(), m.keys.end(), key);
    if (at != m.keys.end() && *at == key) continue;
    m.keys.insert(at, key);
    m.largeVersion = 0;
  }
  m.keyRows.clear();
  m.settled = 0;
  for (int32_t key : m.keys) {
    if (key == kNoKey) continue;
    ByKey(s_LooseOf, key);
    ByKey(s_FineSpans, key);
    m.keyRows.push_back(uint32_t(key + 1));
  }
  return m.keys;
}

// The objects the members are filed under, once they are all filed (after Settle).
const std::vector<int32_t>& KeysOf(Members& m) {
  if (m.keysVersion == s_KeysVersion && m.keyedSlots == m.slots.size()) return m.keys;
  return FindKeys(m);
}

// LargeKeysOf when a key gained its first large box or lost its last, or the keys changed.
[[gnu::noinline]] const std::vector<int32_t>& FindLargeKeys(Members& m) {
  m.largeVersion = s_LargeVersion;
  m.largeKeys.clear();
  for (int32_t key : m.keys) {
    const LargeBoxes* large = LargeAt(key);
    if (large && HasLarge(*large)) m.largeKeys.push_back(key);
  }
  return m.largeKeys;
}

// Those of the members' keys (KeysOf, just asked) that have large boxes.
const std::vector<int32_t>& LargeKeysOf(Members& m) {
  return m.largeVersion == s_LargeVersion ? m.largeKeys : FindLargeKeys(m);
}

// Whether the box (a filed copy or a bucket's cover) touches the area.
template <class B>
bool Touches(const B& e, const GridArea& a) {
  return e.left <= a.right && e.right >= a.left && e.top <= a.bottom && e.bottom >= a.top;
}

// Takes the instance as a candidate, once a query, when its box touches the area and it is listed after rank
// `from` (0: anywhere). The box comes first: in a crowded cell most filings miss a small area.
[[gnu::always_inline]] inline void Consider(int32_t slot, const Members& m, uint32_t from, const GridArea& a,
                                            std::vector<GridCandidate>& found) {
  Box& e = s_Boxes[size_t(slot)];
  if (!e.skeleton && !Touches(e, a)) return;
  if (e.mark == s_Mark) return;
  uint32_t rank = RankOf(m, slot);
  if (rank <= from) return;
  e.mark = s_Mark;
  found.push_back({rank, e.inst});
}

}  // namespace

void Grid_Enroll(CInstance* inst) {
  if (inst->gridSlot >= 0) return;
  int32_t slot;
  if (!s_FreeSlots.empty()) {
    slot = s_FreeSlots.back();
    s_FreeSlots.pop_back();
  } else {
    slot = int32_t(s_Entries.size());
    s_Entries.emplace_back();
    s_QueueLimit = kMaxQueued + 2 * s_Entries.size();
    s_Boxes.emplace_back();
    s_FiledKey.emplace_back();
  }
  s_Entries[size_t(slot)] = Entry{};
  s_Entries[size_t(slot)].inst = inst;
  s_Boxes[size_t(slot)] = Box{};
  s_Boxes[size_t(slot)].inst = inst;
  s_FiledKey[size_t(slot)] = kNoKey;
  inst->gridSlot = slot;
  inst->gridLoose = false;
  Grid_BoxChanged(inst);
}

void Grid_Forget(CInstance* inst) {
  int32_t slot = inst->gridSlot;
  if (slot < 0) return;
  inst->gridSlot = -1;
  inst->gridLoose = false;
  Unfile(slot);
  s_Entries[size_t(slot)] = Entry{};
  s_Boxes[size_t(slot)] = Box{};
  s_FreeSlots.push_back(slot);  // it left its lists first (Grid_LeftList): no rank passes to the next holder
}

void Grid_LeftList(const ObjectInstanceList* list, const ObjectInstanceNode* node, const ObjectInstanceNode* prev) {
  auto found = s_MembersOfList.find(list);
  if (found == s_MembersOfList.end()) return;
  Members& m = s_Members[found->second];
  if (m.list != list || m.version != s_ListsVersion) return;  // made afresh at its next query
  if (m.lastNode == node) m.lastNode = prev;
  int32_t slot = node->instance ? node->instance->gridSlot : -1;
  if (slot >= 0 && m.rank.Get(slot) != 0) {
    m.rank.Set(slot, 0, size_t(m.listed), s_Entries.size());
    --m.listed;
  }
  // The slots of ranks dropped stay in `slots` (their keys only add probes) until most are gone.
  if (m.slots.size() > 2 * size_t(m.listed) + 64) m.version = 0;
}

namespace {

void DropStale();

// Queues the instance to be filed again (Grid_BoxChanged, which most calls leave at its first check).
[[gnu::noinline]] void Loosen(CInstance* inst) {
  int32_t key = s_FiledKey[size_t(inst->gridSlot)];
  if (key != kNoKey) ++s_BoxChanges;  // earlier answers may be out of date
  inst->gridLoose = true;
  LooseOf(key).push_back(inst->gridSlot);
  ++s_Queued;
  ++s_Loosened;
  // No query may come to settle the queues (the collision tree answers them, or nothing asks): an instance
  // made and destroyed leaves its entry behind, so past the limit the stale entries go now.
  if (s_Queued > s_QueueLimit) DropStale();
}

}  // namespace

void Grid_BoxChanged(CInstance* inst) {
  if (inst->gridSlot >= 0 && !inst->gridLoose) Loosen(inst);
}

void Grid_ListsChanged() { ++s_ListsVersion; }

void Grid_ObjectFreed(const CObject* o) {
  const int32_t row = o->gridRow;
  if (row < 0) return;
  o->gridRow = -1;
  const size_t at = size_t(row) + 1;  // in the tables by key
  // Its instances (without an object now) still filed under it are filed again, under none, at the next query.
  if (at < s_LooseOf.size()) {
    s_Queued -= s_LooseOf[at].size();
    std::vector<int32_t>().swap(s_LooseOf[at]);
  }
  for (size_t slot = 0; slot < s_Entries.size(); ++slot) {
    if (s_FiledKey[slot] != row) continue;
    Unfile(int32_t(slot));
    s_Entries[slot].place = Place{};
    s_FiledKey[slot] = kNoKey;
    if (CInstance* inst = s_Entries[slot].inst) {
      inst->gridLoose = true;
      s_LooseNew.push_back(int32_t(slot));
      ++s_Queued;
      ++s_BoxChanges;
    }
  }
  ++s_Loosened;
  if (at < s_Large.size()) s_Large[at] = LargeBoxes{};
  if (at < s_FineSpans.size()) s_FineSpans[at] = FineSpan{};
  if (size_t(row) < s_Members.size()) {
    auto listed = s_MembersOfList.find(s_Members[size_t(row)].list);
    if (listed != s_MembersOfList.end() && listed->second == size_t(row)) s_MembersOfList.erase(listed);
    s_Members[size_t(row)] = Members{};  // no bucket's order stamp matches it, nor will its next holder's
  }
  // Lists whose keys held the row find them again; the next holder of the row starts with no filings.
  ++s_KeysVersion;
  ++s_LargeVersion;
  s_FreeRows.push_back(row);
}

namespace {

// Keeps in each queue one entry of each instance loose under its key, dropping those of freed slots, of
// slots loose under another key or no longer loose, and repeats. A loose instance waits under the key it is
// filed under: while loose it is not filed again, so it keeps its entry.
void DropStale() {
  static std::vector<uint8_t> kept;  // by slot
  kept.assign(s_Entries.size(), 0);
  auto drop = [](std::vector<int32_t>& loose, int32_t key) {
    auto keep = [key](int32_t slot) {
      const CInstance* inst = s_Entries[size_t(slot)].inst;
      if (!inst || !inst->gridLoose || s_FiledKey[size_t(slot)] != key || kept[size_t(slot)]) return false;
      kept[size_t(slot)] = 1;
      return true;
    };
    size_t before = loose.size();
    loose.erase(std::stable_partition(loose.begin(), loose.end(), keep), loose.end());
    s_Queued -= before - loose.size();
  };
  drop(s_LooseNew, kNoKey);
  for (size_t row = 0; row < s_LooseOf.size(); ++row) drop(s_LooseOf[row], int32_t(row) - 1);
}

// SettleMembers' first part: the stale entries dropped when too many entries wait, then the never filed settled.
[[gnu::noinline]] void SettleNew() {
  if (s_Queued > s_QueueLimit) DropStale();
  if (!s_LooseNew.empty()) Settle(s_LooseNew);
}

// Settles every loose member of the list: the never filed first, so that every member has a key, then those
// waiting under the members' keys. Most queries find nothing loose: a queue is looked at before it is settled.
[[gnu::always_inline]] inline void SettleMembers(Members& m) {
  if (s_Queued == 0) return;
  if (!s_LooseNew.empty() || s_Queued > s_QueueLimit) SettleNew();
  KeysOf(m);
  if (m.settled == s_Loosened) return;  // nothing joined a queue since they were all settled
  uint64_t stamp = s_Loosened;
  for (uint32_t row : m.keyRows)
    if (!s_LooseOf[row].empty()) Settle(s_LooseOf[row]);
  if (s_Loosened == stamp) m.settled = stamp;
}

// A query the grid serves: its list's members, the least rank a candidate must pass and the area's cells.
struct Served {
  Members* m = nullptr;
  uint32_t from = 0;
  int64_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
};

// Whether the grid serves the query (then with every box settled), and what it reads to answer it.
[[gnu::always_inline]] inline bool Serve(const CObject* o, const GridArea& area, const CInstance* after, Served& s) {
  if (!s_Use || g_SpatialTreeMode || !o) return false;
  if (area.left > area.right || area.top > area.bottom) return false;
  s.cx0 = CellOf(area.left), s.cx1 = CellOf(area.right), s.cy0 = CellOf(area.top), s.cy1 = CellOf(area.bottom);
  int64_t cells = (s.cy1 - s.cy0 + 1) * (s.cx1 - s.cx0 + 1);
  if ((s.cx1 - s.cx0 + 1) > kMaxQueryCells || cells > kMaxQueryCells) return false;
  Members& m = MembersOf(o);  // may enrol instances listed before the grid knew them: settle after
  if (m.listed < kMinListLength) return false;
  s.m = &m;
  s.from = after ? RankOf(m, after->gridSlot) : 0;
  if (after && s.from == 0) return false;
  SettleMembers(m);
  if (cells * int64_t(KeysOf(m).size()) > kMaxQueryProbes) return false;
  ++s_Served;
  return true;
}

// A cell a query reads, of those from its first (x0, y0).
struct CellRead {
  int64_t cx, cy, x0, y0;
  // Whether a filing of this cell is read here for the first time: a place over several of the query's cells
  // is read at the first of them. A filing of another cell that shares the bucket may be read here too, or
  // not: it is read at its own.
  bool First(const Filing& f) const { return (f.dx == 0 || cx == x0) && (f.dy == 0 || cy == y0); }
};

// Every bucket and always-checked slot where the query may meet an instance filed under a key of its list:
// the buckets of the area's fine and coarse cells, and the always lists.
template <class EachBucket, class EachSlot>
void ForEachFiled(const Served& s, const GridArea& area, EachBucket eachBucket, EachSlot eachSlot) {
  for (uint32_t row : s.m->keyRows) {  // KeysOf, asked by Serve
    const FineSpan& span = s_FineSpans[row];
    int32_t key = int32_t(row) - 1;
    int64_t x0 = std::max(s.cx0, span.x0), x1 = std::min(s.cx1, span.x1), y1 = std::min(s.cy1, span.y1);
    for (int64_t cy = std::max(s.cy0, span.y0); cy <= y1; ++cy)
      for (int64_t cx = x0; cx <= x1; ++cx) eachBucket(FineBucket(cx, cy, key), CellRead{cx, cy, s.cx0, s.cy0});
  }
  for (int32_t key : LargeKeysOf(*s.m)) {
    const LargeBoxes* large = LargeAt(key);
    for (int32_t slot : large->always) eachSlot(slot);
    if (large->coarse == 0) continue;
    int64_t x0 = area.left >> kCoarseShift, y0 = area.top >> kCoarseShift;
    for (int64_t cy = y0; cy <= area.bottom >> kCoarseShift; ++cy)
      for (int64_t cx = x0; cx <= area.right >> kCoarseShift; ++cx)
        eachBucket(CoarseBucket(cx, cy, key), CellRead{cx, cy, x0, y0});
  }
}

}  // namespace

bool Grid_Gather(const CObject* o, const GridArea& area, std::vector<GridCandidate>& found, const CInstance* after) {
  found.clear();
  Served s;
  if (!Serve(o, area, after, s)) return false;
  if (++s_Mark == 0) {
    for (Box& e : s_Boxes) e.mark = 0;
    s_Mark = 1;
  }
  auto consider = [&](int32_t slot) { Consider(slot, *s.m, s.from, area, found); };
  ForEachFiled(
      s, area,
      [&](const Bucket& b, const CellRead& cell) {
        if (!Touches(b, area)) return;
        for (const Filing& f : b.filed)
          if (cell.First(f)) consider(f.slot);
      },
      consider);
  return true;
}

bool Grid_First(const CObject* o, const GridArea& area, GridTest passes, void* context, CInstance*& first,
                const CInstance* after) {
  first = nullptr;
  Served s;
  if (!Serve(o, area, after, s)) return false;
  uint32_t best = UINT32_MAX;
  const Members& m = *s.m;
  int32_t owner = m.owner;
  auto consider = [&](int32_t slot) {
    uint32_t rank = RankOf(m, slot);
    if (rank <= s.from || rank >= best) return;
    const Box& e = s_Boxes[size_t(slot)];
    if ((!e.skeleton && !Touches(e, area)) || !passes(e.inst, context)) return;
    best = rank;
    first = e.inst;
  };
  // A bucket in this list's order is read up to the best hit found; one in no list's order takes this one's.
  auto inOrder = [&](Bucket& b, const CellRead& cell) {
    if (!Touches(b, area)) return;
    bool ordered = b.owner == owner && b.stamp == m.orderStamp;
    if (!ordered && !OrderOf(b)) {
      OrderBy(b, owner, m);
      ordered = true;
    }
    for (const Filing& f : b.filed) {
      if (ordered && f.order >= best) return;
      if (cell.First(f)) consider(f.slot);
    }
  };
  ForEachFiled(s, area, inOrder, consider);
  return true;
}

bool Grid_Candidates(const CObject* o, const GridArea& area, std::vector<CInstance*>& out, const CInstance* after) {
  static std::vector<GridCandidate> found;
  out.clear();
  if (!Grid_Gather(o, area, found, after)) return false;
  std::sort(found.begin(), found.end(), [](const GridCandidate& a, const GridCandidate& b) { return a.rank < b.rank; });
  out.reserve(found.size());
  for (const GridCandidate& f : found) out.push_back(f.inst);
  return true;
}

void Grid_Use(bool on) { s_Use = on; }
int64_t Grid_QueriesServed() { return s_Served; }
uint64_t Grid_BoxChanges() { return s_BoxChanges; }
