// A uniform grid of instance boxes that narrows collision queries when the collision tree is off.
// It only picks candidates: the caller still runs its own test on each, in the object list's order,
// so every answer is the one a walk of the whole list gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct CInstance;
struct CObject;
struct ObjectInstanceList;
struct ObjectInstanceNode;

// Instances join when first listed under an object and leave when deleted.
void Grid_Enroll(CInstance* inst);
void Grid_Forget(CInstance* inst);
// The box (or whether it is up to date) may have changed: file the instance again before the next query that
// reads the object it is filed under.
void Grid_BoxChanged(CInstance* inst);
// An object's instance list was cleared: the grid's copies of list orders are out of date. A list that only
// grew at its end needs no call; one that lost an instance calls Grid_LeftList.
void Grid_ListsChanged();
// The list is about to unlink `node` (its instance), which follows `prev` (null: the first node).
void Grid_LeftList(const ObjectInstanceList* list, const ObjectInstanceNode* node, const ObjectInstanceNode* prev);
// The object's record is about to be freed: the grid drops what it keeps for the object, and instances still
// filed under it are filed again, under no object.
void Grid_ObjectFreed(const CObject* object);

// Boxes a query may touch, in whole pixels, ends included: an instance whose box misses it cannot be a hit.
struct GridArea {
  int64_t left, top, right, bottom;
};

// The instances of the object's recursive list (in list order) whose boxes may touch the area; with `after`,
// only those listed after it. False when the grid does not serve the query (tree on, short list, huge area,
// `after` not listed): then walk the list.
bool Grid_Candidates(const CObject* object, const GridArea& area, std::vector<CInstance*>& out,
                     const CInstance* after = nullptr);

// A candidate with its place in the object's list (1-based), for callers that take candidates lazily.
struct GridCandidate {
  uint32_t rank;
  CInstance* inst;
};

// Grid_Candidates' instances in no order, with their ranks.
bool Grid_Gather(const CObject* object, const GridArea& area, std::vector<GridCandidate>& out,
                 const CInstance* after = nullptr);

// The first instance of the object's recursive list (after `after`) whose box may touch the area and that
// `passes` takes, or null, as a walk of the list in order that stops at its first hit answers; false when
// the grid does not serve the query (as Grid_Gather). `passes` is asked, in no order, about candidates that
// could come before the best found so far; it must run no game code nor create, destroy or move instances.
using GridTest = bool (*)(CInstance* inst, void* context);
bool Grid_First(const CObject* object, const GridArea& area, GridTest passes, void* context, CInstance*& first,
                const CInstance* after = nullptr);

// Hands gathered candidates to `visit` in list order until it returns false. The order is made as they
// are taken: the first few by a scan for the least rank (a first-hit walk in a crowd mostly stops at one of
// them), the rest from a heap, so a walk that stops early orders little of a crowded answer.
template <class Visit>
void Grid_InListOrder(std::vector<GridCandidate>& found, Visit visit) {
  constexpr int kScans = 3;
  auto earlier = [](const GridCandidate& a, const GridCandidate& b) { return a.rank < b.rank; };
  auto end = found.end();
  for (int k = 0; k < kScans && end != found.begin(); ++k) {
    auto least = std::min_element(found.begin(), end, earlier);
    CInstance* inst = least->inst;
    std::iter_swap(least, --end);
    if (!visit(inst)) return;
  }
  auto later = [](const GridCandidate& a, const GridCandidate& b) { return a.rank > b.rank; };
  std::make_heap(found.begin(), end, later);
  for (; end != found.begin(); --end) {
    std::pop_heap(found.begin(), end, later);
    if (!visit((end - 1)->inst)) return;
  }
}

// Counts changes of boxes the grid had filed (an instance made since is not counted until filed; one whose box
// changed is not counted again until a query reads its object's filings): while it stands still, an answer
// given since stays right for every instance it was about.
uint64_t Grid_BoxChanges();

// Turns the grid's answers on or off (on by default; off walks every list, for comparisons).
void Grid_Use(bool on);
// Queries the grid has answered since start (tests).
int64_t Grid_QueriesServed();
