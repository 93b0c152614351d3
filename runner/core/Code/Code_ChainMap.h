// Chained integer-keyed map (bucket = key AND mask) of the execution core.
#pragma once

#include <cstdint>
#include <cstdlib>

// Maps integer keys to values through an array of buckets, each a doubly linked list in insertion
// order. Insert, Find and Remove pick the bucket with key & mask, and iteration walks the buckets
// upwards.
template <class Value>
struct ChainMap {
  struct Node {
    Node* previous;
    Node* next;
    int32_t key;
    // Nodes come from malloc and go to free, so no constructor or destructor runs; Value must be a
    // plain type.
    Value value;
  };
  struct Bucket {
    Node* first;
    Node* last;
  };

  Bucket* buckets = nullptr;
  int32_t mask = 0;
  int32_t count = 0;

  explicit ChainMap(int32_t bucketCount = 512) {
    // The bucket count must be a power of two for the mask to reach every bucket: 512 gives 511,
    // and key 1000 lands in bucket 488.
    mask = bucketCount - 1;
    buckets = static_cast<Bucket*>(std::calloc(size_t(bucketCount), sizeof(Bucket)));
  }
  ~ChainMap() {
    Clear();
    std::free(buckets);
  }
  ChainMap(const ChainMap&) = delete;
  ChainMap& operator=(const ChainMap&) = delete;

  // Duplicates are not checked: Find returns the oldest entry of a key, and Remove uncovers the
  // next.
  Node* Insert(int32_t key, Value value) {
    Bucket& b = buckets[key & mask];
    Node* n = static_cast<Node*>(std::malloc(sizeof(Node)));
    n->key = key;
    n->value = value;
    n->next = nullptr;
    n->previous = b.last;
    if (b.last) b.last->next = n; else b.first = n;
    b.last = n;
    ++count;
    return n;
  }

  Value Find(int32_t key) const {
    for (Node* n = buckets[key & mask].first; n; n = n->next)
      if (n->key == key) return n->value;
    return Value();
  }

  bool Remove(int32_t key) {
    Bucket& b = buckets[key & mask];
    for (Node* n = b.first; n; n = n->next) {
      if (n->key != key) continue;
      if (n->previous) n->previous->next = n->next; else b.first = n->next;
      if (n->next) n->next->previous = n->previous; else b.last = n->previous;
      std::free(n);
      --count;
      return true;
    }
    return false;
  }

  void Clear() {
    for (int32_t i = mask; i >= 0; --i) {
      Node* n = buckets[i].first;
      while (n) {
        Node* next = n->next;
        std::free(n);
        n = next;
      }
      buckets[i].first = buckets[i].last = nullptr;
    }
    count = 0;
  }

  // Iteration state: bucket index (-1 when finished) and node.
  struct Iterator {
    int32_t bucket;
    Node* node;
  };
  Value IteratorBegin(Iterator* it) const {
    it->bucket = 0;
    it->node = nullptr;
    return IteratorNext2(it);
  }
  Value IteratorNext2(Iterator* it) const {
    while (it->bucket <= mask && !buckets[it->bucket].first) ++it->bucket;
    if (it->bucket > mask) {
      it->bucket = -1;
      it->node = nullptr;
      return Value();
    }
    it->node = buckets[it->bucket].first;
    return it->node->value;
  }
  Value IteratorNext(Iterator* it) const {
    if (!it->node) return Value();
    // Reads the current node, so it must not be removed before this step.
    it->node = it->node->next;
    if (it->node) return it->node->value;
    ++it->bucket;
    return IteratorNext2(it);
  }
};
