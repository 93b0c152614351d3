// R-tree (quadratic split) over integer rectangles with a pooled node store.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/core/Platform/MemoryManager.h"

// Files data values under rectangles in a tree whose leaves all lie at level 0 and whose inner
// branches carry a cover of their child. Inserting goes down by least area growth; a full node
// splits, and the split passes upward until a node has room or the root gains a level. Removing
// sets under-filled nodes aside and inserts their branches again at the same level. Searching
// follows only the covers that overlap. Nodes live in blocks held until the tree dies and are
// reused through a free list.
template <class DATA, class ELEM, class AREA, int MAXN, int MINN>
class RTree {
 public:
  struct Rect {
    ELEM min[2];
    ELEM max[2];
  };
  struct Node;
  // In a leaf `data` is the entry and `child` is null; in an inner node `child` is set and `data`
  // is just DATA().
  struct Branch {
    Rect rect;
    Node* child;
    DATA data;
  };
  // Nodes are carved from raw memory with no constructor or destructor run, so DATA must be a
  // plain type such as a pointer or an integer.
  struct Node {
    int count;
    int level;  // 0 leaf, -1 fresh
    Branch branch[MAXN];
    bool IsLeaf() const { return level == 0; }
  };
  using Callback = bool (*)(DATA data, void* context);

  static constexpr int kBlockNodes = 1024;
  static constexpr float kUnitSphereVolume = 3.141593f;

  // The root exists from the start as an empty leaf, so no method tests for a null root. AllocNode
  // leaves the level at -1, which IsLeaf would take for an inner node.
  RTree() {
    root_ = AllocNode();
    root_->level = 0;
  }
  // Freeing the blocks covers nodes in the tree and on the free list alike, so no walk is needed.
  ~RTree() {
    for (Node* b : blocks_) std::free(b);
  }
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  // Duplicates are not looked for: the same data inserted twice makes two entries, and Remove
  // takes out one per call.
  void Insert(const ELEM min[2], const ELEM max[2], const DATA& data) {
    Branch b;
    b.rect = MakeRect(min, max);
    b.child = nullptr;
    b.data = data;
    InsertRect(b, &root_, 0);
  }

  // True when the entry was found and removed; the entry is matched by its data at the leaf.
  bool Remove(const ELEM min[2], const ELEM max[2], const DATA& data) {
    // RemoveRect returns true for "not found", hence the negation. The rectangle only steers the
    // descent, so it must overlap the covers above the entry; pass the one used at insertion.
    return !RemoveRect(MakeRect(min, max), data, &root_);
  }

  // Visits leaf entries overlapping the rectangle (edges included); a false callback result stops.
  int Search(const ELEM min[2], const ELEM max[2], Callback callback, void* context) const {
    // The count includes the entry at which the callback stopped. A null callback just counts. The
    // callback must not insert or remove, since the nodes are being looped over.
    int found = 0;
    Rect r = MakeRect(min, max);
    SearchRec(root_, r, &found, callback, context);
    return found;
  }

  // Cover of the whole tree (zero rectangle when empty).
  Rect RootCover() const { return NodeCover(root_); }
  const Node* Root() const { return root_; }

  int Count() const { return CountRec(root_); }

  // Structure check: fill limits, levels and covers.
  bool Valid() const { return ValidRec(root_, true); }

  int NodesInUse() const { return inUse_; }

  static Rect MakeRect(const ELEM min[2], const ELEM max[2]) {
    Rect r;
    r.min[0] = min[0];
    r.min[1] = min[1];
    r.max[0] = max[0];
    r.max[1] = max[1];
    return r;
  }
  // Touching edges count as overlap: spans 0 to 10 and 10 to 20 overlap, 0 to 10 and 11 to 20 do
  // not.
  static bool Overlap(const Rect& a, const Rect& b) {
    for (int i = 0; i < 2; ++i)
      if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
    return true;
  }

 private:
  // Work space for one split: the MAXN branches of the full node plus the one that did not fit.
  // `partition` holds -1 until an entry is given group 0 or 1.
  struct PartitionVars {
    int partition[MAXN + 1];
    int total;
    int minFill;
    int count[2];
    Rect cover[2];
    AREA area[2];
    Branch buffer[MAXN + 1];
    int bufferCount;
    Rect coverSplit;
    AREA coverSplitArea;
  };

  Node* AllocNode() {
    Node* n;
    if (!freeList_.empty()) {
      n = freeList_.back();
      freeList_.pop_back();
    } else {
      // `fill_` describes the newest block only. The empty test must come first, because `fill_`
      // starts at 0 with no block behind it.
      if (blocks_.empty() || fill_ == kBlockNodes) {
        blocks_.push_back(static_cast<Node*>(MemoryManager_SystemAllocOrReport(sizeof(Node) * kBlockNodes)));
        fill_ = 0;
      }
      n = &blocks_.back()[fill_++];
    }
    n->count = 0;
    n->level = -1;
    ++inUse_;
    return n;
  }
  void FreeNode(Node* n) {
    freeList_.push_back(n);
    --inUse_;
  }

  // The sides are subtracted before the conversion and only the product is formed in AREA, so a
  // wider AREA protects the product but not the differences.
  static AREA Area(const Rect& r) {
    return AREA(r.max[0] - r.min[0]) * AREA(r.max[1] - r.min[1]);
  }
  static Rect Combine(const Rect& a, const Rect& b) {
    Rect r;
    for (int i = 0; i < 2; ++i) {
      r.min[i] = a.min[i] < b.min[i] ? a.min[i] : b.min[i];
      r.max[i] = a.max[i] > b.max[i] ? a.max[i] : b.max[i];
    }
    return r;
  }
  static Rect NodeCover(const Node* n) {
    if (n->count == 0) return Rect{{0, 0}, {0, 0}};
    Rect r = n->branch[0].rect;
    for (int i = 1; i < n->count; ++i) r = Combine(r, n->branch[i].rect);
    return r;
  }

  // Adds a branch; on a full node splits it and returns true with the new node.
  bool AddBranch(const Branch& b, Node* node, Node** newNode) {
    // `newNode` may be null only where the node is known to have room, as for a new root or when
    // loading the halves of a split.
    if (node->count < MAXN) {
      node->branch[node->count++] = b;
      return false;
    }
    SplitNode(node, b, newNode);
    return true;
  }

  // Least growth wins, then the smaller area. For (12,0)-(14,10), a child (0,0)-(10,10) would grow
  // from 100 to 140 and a child (20,0)-(30,10) from 100 to 180, so the first is taken.
  static int PickBranch(const Rect& r, const Node* node) {
    bool first = true;
    AREA bestIncr = 0, bestArea = 0;
    int best = 0;
    for (int i = 0; i < node->count; ++i) {
      const Rect& cur = node->branch[i].rect;
      AREA area = Area(cur);
      AREA incr = Area(Combine(r, cur)) - area;
      if (first || incr < bestIncr) {
        best = i;
        bestArea = area;
        bestIncr = incr;
        first = false;
      } else if (incr == bestIncr && area < bestArea) {
        best = i;
        bestArea = area;
      }
    }
    return best;
  }

  // Goes down to the node at `level` and adds the branch there. True means this node was split and
  // the caller must link `*newNode` beside it.
  bool InsertRectRec(const Branch& b, Node* node, Node** newNode, int level) {
    if (node->level > level) {
      Node* other;
      int i = PickBranch(b.rect, node);
      if (!InsertRectRec(b, node->branch[i].child, &other, level)) {
        node->branch[i].rect = Combine(b.rect, node->branch[i].rect);
        return false;
      }
      // The split moved some branches out of the child, so its cover is computed afresh; combining
      // with the old one would leave it too large.
      node->branch[i].rect = NodeCover(node->branch[i].child);
      Branch nb;
      nb.child = other;
      nb.rect = NodeCover(other);
      nb.data = DATA();
      return AddBranch(nb, node, newNode);
    }
    return AddBranch(b, node, newNode);
  }

  // Level 0 files an entry in a leaf; a higher level hangs a whole subtree back at its proper
  // height. When the root itself splits, a new root above both halves is the one way the tree
  // grows taller.
  void InsertRect(const Branch& b, Node** root, int level) {
    Node* newNode;
    if (InsertRectRec(b, *root, &newNode, level)) {
      Node* newRoot = AllocNode();
      newRoot->level = (*root)->level + 1;
      Branch nb;
      nb.data = DATA();
      nb.rect = NodeCover(*root);
      nb.child = *root;
      AddBranch(nb, newRoot, nullptr);
      nb.rect = NodeCover(newNode);
      nb.child = newNode;
      AddBranch(nb, newRoot, nullptr);
      *root = newRoot;
    }
  }

  void SplitNode(Node* node, const Branch& b, Node** newNode) {
    PartitionVars pv;
    // Saved first because GetBranches resets the node's level to -1.
    int level = node->level;
    GetBranches(node, b, &pv);
    ChoosePartition(&pv, MINN);
    *newNode = AllocNode();
    (*newNode)->level = node->level = level;
    LoadNodes(node, *newNode, &pv);
  }

  // Expects a full node, since it copies all MAXN slots, and empties it so that LoadNodes can fill
  // it again.
  void GetBranches(Node* node, const Branch& b, PartitionVars* pv) {
    for (int i = 0; i < MAXN; ++i) pv->buffer[i] = node->branch[i];
    pv->buffer[MAXN] = b;
    pv->bufferCount = MAXN + 1;
    pv->coverSplit = pv->buffer[0].rect;
    for (int i = 1; i < MAXN + 1; ++i) pv->coverSplit = Combine(pv->coverSplit, pv->buffer[i].rect);
    pv->coverSplitArea = Area(pv->coverSplit);
    node->count = 0;
    node->level = -1;
  }

  void Classify(int index, int group, PartitionVars* pv) {
    pv->partition[index] = group;
    // The group's cover is not set before its first entry, so the count decides between setting
    // and combining and is raised last.
    if (pv->count[group] == 0) pv->cover[group] = pv->buffer[index].rect;
    else pv->cover[group] = Combine(pv->buffer[index].rect, pv->cover[group]);
    pv->area[group] = Area(pv->cover[group]);
    ++pv->count[group];
  }

  // Seeds are the pair that would waste most area together: (0,0)-(1,1) and (9,0)-(10,1) share a
  // cover of 10, less 1 and 1, giving 8. The starting value lies below any possible waste, so the
  // first pair always replaces it.
  void PickSeeds(PartitionVars* pv) {
    AREA areas[MAXN + 1];
    for (int i = 0; i < pv->total; ++i) areas[i] = Area(pv->buffer[i].rect);
    AREA worst = -pv->coverSplitArea - 1;
    int seed0 = 0, seed1 = 1;
    for (int a = 0; a < pv->total - 1; ++a) {
      for (int c = a + 1; c < pv->total; ++c) {
        AREA waste = Area(Combine(pv->buffer[a].rect, pv->buffer[c].rect)) - areas[a] - areas[c];
        if (waste > worst) {
          worst = waste;
          seed0 = a;
          seed1 = c;
        }
      }
    }
    Classify(seed0, 0, pv);
    Classify(seed1, 1, pv);
  }

  // Neither half may end below `minFill`. With MAXN 8 and MINN 3 there are 9 entries; once a group
  // has 6, the remaining ones bring the other to 3. MINN must therefore be at most half of MAXN +
  // 1.
  void ChoosePartition(PartitionVars* pv, int minFill) {
    pv->count[0] = pv->count[1] = 0;
    pv->area[0] = pv->area[1] = 0;
    pv->total = MAXN + 1;
    pv->minFill = minFill;
    for (int i = 0; i < pv->total; ++i) pv->partition[i] = -1;
    PickSeeds(pv);
    while (pv->count[0] + pv->count[1] < pv->total && pv->count[0] < pv->total - pv->minFill &&
           pv->count[1] < pv->total - pv->minFill) {
      // Differences are made non-negative below, so -1 lets the first unassigned entry win. This
      // needs a signed AREA.
      AREA biggestDiff = AREA(-1);
      int chosen = 0, betterGroup = 0;
      for (int i = 0; i < pv->total; ++i) {
        if (pv->partition[i] != -1) continue;
        const Rect& r = pv->buffer[i].rect;
        AREA growth0 = Area(Combine(r, pv->cover[0])) - pv->area[0];
        AREA growth1 = Area(Combine(r, pv->cover[1])) - pv->area[1];
        // The entry with the strongest preference goes first: growths of 40 and 10 give -30, so
        // group 1 with a difference of 30.
        AREA diff = growth1 - growth0;
        int group;
        if (diff >= 0) {
          group = 0;
        } else {
          group = 1;
          diff = -diff;
        }
        if (diff > biggestDiff) {
          biggestDiff = diff;
          chosen = i;
          betterGroup = group;
        } else if (diff == biggestDiff && pv->count[group] < pv->count[betterGroup]) {
          chosen = i;
          betterGroup = group;
        }
      }
      Classify(chosen, betterGroup, pv);
    }
    if (pv->count[0] + pv->count[1] < pv->total) {
      int group = pv->count[0] >= pv->total - pv->minFill ? 1 : 0;
      for (int i = 0; i < pv->total; ++i)
        if (pv->partition[i] == -1) Classify(i, group, pv);
    }
  }

  // Each group holds at most MAXN + 1 - MINN entries, so with MINN of 1 or more no AddBranch here
  // can split.
  void LoadNodes(Node* a, Node* b, PartitionVars* pv) {
    for (int i = 0; i < pv->total; ++i) {
      if (pv->partition[i] == 0) AddBranch(pv->buffer[i], a, nullptr);
      else AddBranch(pv->buffer[i], b, nullptr);
    }
  }

  // The last branch fills the gap, so order changes and a loop over the node must stop afterwards,
  // as both callers do.
  static void DisconnectBranch(Node* node, int index) {
    node->branch[index] = node->branch[node->count - 1];
    --node->count;
  }

  // False when found and removed; the under-filled nodes set aside go to `reinsert`.
  bool RemoveRectRec(const Rect& r, const DATA& data, Node* node, std::vector<Node*>* reinsert) {
    if (!node->IsLeaf()) {
      for (int i = 0; i < node->count; ++i) {
        if (!Overlap(r, node->branch[i].rect)) continue;
        Node* child = node->branch[i].child;
        if (!RemoveRectRec(r, data, child, reinsert)) {
          if (child->count >= MINN) {
            node->branch[i].rect = NodeCover(child);
          } else {
            // The child leaves the tree with its branches intact. This may under-fill the node
            // itself, which its own caller then checks; the root has no such check.
            reinsert->push_back(child);
            DisconnectBranch(node, i);
          }
          return false;
        }
      }
      return true;
    }
    for (int i = 0; i < node->count; ++i) {
      if (node->branch[i].data == data) {
        DisconnectBranch(node, i);
        return false;
      }
    }
    return true;
  }

  bool RemoveRect(const Rect& r, const DATA& data, Node** root) {
    std::vector<Node*> reinsert;
    if (RemoveRectRec(r, data, *root, &reinsert)) return true;
    for (Node* n : reinsert) {
      // Branches of a node at level n go back into a node at level n, which keeps all leaves at
      // one depth. The node is freed only after its branches are copied out.
      for (int i = 0; i < n->count; ++i) InsertRect(n->branch[i], root, n->level);
      FreeNode(n);
    }
    // An inner root with a single child gives way to that child, and the tree loses a level. A
    // leaf root stays even when empty.
    if ((*root)->count == 1 && !(*root)->IsLeaf()) {
      Node* child = (*root)->branch[0].child;
      FreeNode(*root);
      *root = child;
    }
    return false;
  }

  // False means the callback asked to stop, and it ends the loops at every level above.
  static bool SearchRec(const Node* node, const Rect& r, int* found, Callback cb, void* ctx) {
    if (!node->IsLeaf()) {
      for (int i = 0; i < node->count; ++i)
        if (Overlap(r, node->branch[i].rect) && !SearchRec(node->branch[i].child, r, found, cb, ctx)) return false;
      return true;
    }
    for (int i = 0; i < node->count; ++i) {
      if (!Overlap(r, node->branch[i].rect)) continue;
      ++*found;
      if (cb && !cb(node->branch[i].data, ctx)) return false;
    }
    return true;
  }

  static int CountRec(const Node* n) {
    if (n->IsLeaf()) return n->count;
    int c = 0;
    for (int i = 0; i < n->count; ++i) c += CountRec(n->branch[i].child);
    return c;
  }

  // A parent's rectangle may be larger than its child's cover but never smaller, or searches would
  // miss entries. The root is exempt from the minimum fill.
  static bool ValidRec(const Node* n, bool isRoot) {
    if (n->count > MAXN || n->level < 0) return false;
    if (!isRoot && n->count < MINN) return false;
    if (n->IsLeaf()) return true;
    for (int i = 0; i < n->count; ++i) {
      const Node* c = n->branch[i].child;
      if (!c || c->level != n->level - 1) return false;
      Rect cover = NodeCover(c);
      const Rect& br = n->branch[i].rect;
      for (int k = 0; k < 2; ++k)
        if (cover.min[k] < br.min[k] || cover.max[k] > br.max[k]) return false;
      if (!ValidRec(c, false)) return false;
    }
    return true;
  }

  Node* root_ = nullptr;
  std::vector<Node*> blocks_;
  int fill_ = 0;
  // Holds nodes for reuse without owning them; their memory belongs to `blocks_`.
  std::vector<Node*> freeList_;
  int inUse_ = 0;
};
