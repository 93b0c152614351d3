// The objects' parent graph: checks of loaded parent chains and the walks the per-event lists use.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

// Highest subtype that has a per-event object list for an event type; -1 when the type has none.
int32_t ObjectGraph_ListHighest(int32_t type);

// Parent links between the objects that exist (a parent index naming no object is no link), kept by the
// objects' places in index order: the indices of deleted objects take no room.
class ObjectGraph {
 public:
  ObjectGraph();
  // The existing object's parent (-1 when none).
  int32_t Parent(int32_t object) const { return parent_[Place(object)]; }
  // Appends x and every object whose parent chain reaches x, each once (loops included).
  void Descendants(int32_t x, std::vector<int32_t>& out);
  // The objects by place: 0 .. Count() - 1 in index order.
  size_t Count() const { return index_.size(); }
  int32_t IndexAt(size_t place) const { return index_[place]; }
  // The existing object's place.
  size_t Place(int32_t object) const;
  // The place of the parent of the object at the place (-1 when none).
  int64_t ParentPlace(size_t place) const { return parent_[place] < 0 ? -1 : int64_t(Place(parent_[place])); }

 private:
  std::vector<int32_t> index_;   // by place
  std::vector<int32_t> parent_;  // by place, an index
  std::vector<int32_t> firstChild_, nextSibling_;  // by place, places
  std::vector<uint32_t> mark_;
  uint32_t stamp_ = 0;
};

// After the objects are read: refuses a parent chain that loops, and data whose parent chains
// and collision handlers would make the per-event lists cost more than the file's size allows.
void ObjectGraph_CheckLoaded(FormView& form);
