// Per-step event stages (alarms, steps, time lines, outside and boundary, asynchronous) and the instance iterator.
#pragma once

#include <cstdint>
#include "runner/assets/Asset_Services.h"

struct CInstance;
struct ObjectInstanceNode;
class CRoom;


// Raises the stage counter; instances stamped above the returned value are skipped.
int64_t Stage_Begin();
bool Stage_Skips(const CInstance* inst, int64_t stage);

void HandleAlarms();
void PerformStepEvent(int32_t subtype);
void HandleOtherEvents();
void HandleTimeLines();
void PerformAsyncEvent(int32_t subtype);
void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);

// Instances named by a target: -1 self, -2 other, -3 all, an object index, or an instance id.
class CInstanceIterator {
 public:
  CInstanceIterator(int32_t target, CInstance* self, CInstance* other);
  CInstance* Current() const { return current; }
  void Next();

 private:
  void FromPending();
  int32_t target;
  int32_t state;  // 0 done, 1 single, 2 all, 3 object list, 4 object changes, 5 activations
  CInstance* current = nullptr;
  ObjectInstanceNode* node = nullptr;
  int32_t pendingIndex = 0;
};
