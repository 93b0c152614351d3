// The objects' parent graph: loop and cost checks of loaded chains, and descendants of an object.
#include "runner/assets/Object_Graph.h"

#include <algorithm>
#include <string>

#include "runner/assets/Object_Main.h"

namespace {
// Highest listed subtype per event type (collision, trigger and clean up have no lists).
constexpr int32_t kHighest[kEventTypes] = {0, 0, 12, 16, -1, 128, 128, 128, 77, 128, 128, -1, -1, 128, 0};
// Chain steps the per-event lists may take: a fixed start and so many per byte of the file.
constexpr uint64_t kStepsBase = uint64_t(1) << 24;
constexpr uint64_t kStepsPerByte = 16;

int32_t ExistingParent(const ObjectRecord& o) {
  return o.parentIndex >= 0 && Object_Data(o.parentIndex) ? o.parentIndex : -1;
}

// What building the per-event lists reads of one object on a chain: the object and its listed slots.
uint64_t ListSlots(const ObjectRecord& o) {
  uint64_t n = 1;
  for (int t = 0; t < kEventTypes; ++t)
    if (kHighest[t] >= 0) n += std::min<uint64_t>(o.events[t].size(), uint64_t(kHighest[t]) + 1);
  return n;
}

// Walks every chain once, parents first: gives each object's chain cost, refuses a loop. By the objects'
// places in the graph, as the results are.
std::vector<uint64_t> ChainSteps(const ObjectGraph& g, std::vector<int32_t>& depth) {
  const size_t n = g.Count();
  std::vector<uint64_t> steps(n, 0);
  std::vector<uint8_t> state(n, 0);  // 0 not seen, 1 on the walk, 2 done
  depth.assign(n, 0);
  std::vector<size_t> path;
  for (size_t i = 0; i < n; ++i) {
    if (state[i] == 2) continue;
    path.clear();
    int64_t x = int64_t(i);
    for (; x >= 0 && state[size_t(x)] == 0; x = g.ParentPlace(size_t(x))) {
      state[size_t(x)] = 1;
      path.push_back(size_t(x));
    }
    if (x >= 0 && state[size_t(x)] == 1)
      FormView::Fail("the parent chain of object " + FormView::Printable(Object_Data(g.IndexAt(i))->name) + " loops");
    uint64_t above = x >= 0 ? steps[size_t(x)] : 0;
    int32_t level = x >= 0 ? depth[size_t(x)] : 0;
    for (size_t k = path.size(); k-- > 0;) {
      size_t v = path[k];
      above += ListSlots(*Object_Data(g.IndexAt(v)));
      steps[v] = above;
      depth[v] = ++level;
      state[v] = 2;
    }
  }
  return steps;
}

// Number of objects whose chain reaches each object (itself included), from the depths; by place.
std::vector<uint64_t> FamilySizes(const ObjectGraph& g, const std::vector<int32_t>& depth) {
  const size_t n = g.Count();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
  std::vector<uint64_t> size(n, 0);
  for (size_t i : order) {
    size[i] += 1;
    if (int64_t p = g.ParentPlace(i); p >= 0) size[size_t(p)] += size[i];
  }
  return size;
}
}  // namespace

int32_t ObjectGraph_ListHighest(int32_t type) { return type >= 0 && type < kEventTypes ? kHighest[type] : -1; }

ObjectGraph::ObjectGraph() {
  for (int32_t i = Object_Next(-1); i >= 0; i = Object_Next(i)) index_.push_back(i);
  const size_t n = index_.size();
  parent_.assign(n, -1);
  firstChild_.assign(n, -1);
  nextSibling_.assign(n, -1);
  mark_.assign(n, 0);
  for (size_t k = n; k-- > 0;) {
    int32_t p = ExistingParent(*Object_Data(index_[k]));
    parent_[k] = p;
    if (p < 0) continue;
    size_t at = Place(p);
    nextSibling_[k] = firstChild_[at];
    firstChild_[at] = int32_t(k);
  }
}

size_t ObjectGraph::Place(int32_t object) const {
  return size_t(std::lower_bound(index_.begin(), index_.end(), object) - index_.begin());
}

void ObjectGraph::Descendants(int32_t x, std::vector<int32_t>& out) {
  if (++stamp_ == 0) {
    std::fill(mark_.begin(), mark_.end(), 0);
    stamp_ = 1;
  }
  std::vector<int32_t> stack{int32_t(Place(x))};
  mark_[size_t(stack[0])] = stamp_;
  while (!stack.empty()) {
    int32_t v = stack.back();
    stack.pop_back();
    out.push_back(index_[size_t(v)]);
    for (int32_t c = firstChild_[size_t(v)]; c >= 0; c = nextSibling_[size_t(c)])
      if (mark_[size_t(c)] != stamp_) {
        mark_[size_t(c)] = stamp_;
        stack.push_back(c);
      }
  }
}

void ObjectGraph_CheckLoaded(FormView& f) {
  ObjectGraph g;
  std::vector<int32_t> depth;
  std::vector<uint64_t> steps = ChainSteps(g, depth);
  uint64_t total = 0;
  for (uint64_t s : steps) total += s;
  if (total > kStepsBase + kStepsPerByte * f.size)
    FormView::Fail("the objects' parent chains take more steps than a file of " + std::to_string(f.size) +
                   " bytes can ask for");
  // Every collision handler pairs the objects below its owner with those below its subtype.
  std::vector<uint64_t> family = FamilySizes(g, depth);
  uint64_t pairs = 0;
  for (size_t h = 0; h < g.Count(); ++h) {
    const auto& slots = Object_Data(g.IndexAt(h))->events[4];
    for (size_t c = 0; c < slots.size(); ++c)
      if (slots[c] && slots[c]->Loaded() && Object_Data(int32_t(c)))
        pairs = std::min(pairs + family[h] * family[g.Place(int32_t(c))], uint64_t(1) << 56);
  }
  f.Charge(pairs * sizeof(CollisionPair), "the collision pairs");
}
