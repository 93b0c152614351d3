// Time lines: sorted moments with handlers, the "TMLN" reader and the table.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

class CEvent;

// A moment's handler: an event (code) or a script index (stored as index * 2 + 1).
struct TimeLineHandler {
  CEvent* event = nullptr;
  int32_t script = -1;
  bool IsScript() const { return script >= 0; }
  bool Empty() const { return !event && script < 0; }
};

class CTimeLine {
 public:
  virtual ~CTimeLine();
  bool LoadFromChunk(FormView& form, uint64_t record);
  int32_t GetCount() const { return int32_t(times.size()); }
  const TimeLineHandler* GetEvent(int32_t i) const;
  int32_t GetMomentTime(int32_t i) const;
  int32_t FindMoment(int32_t time) const;
  int32_t FirstAtOrAfter(double t) const;
  int32_t LastAtOrBefore(double t) const;
  void AddScript(int32_t time, int32_t script);
  // The moment at index i runs the script from now on (its code handler is deleted).
  void SetScript(int32_t i, int32_t script);
  void ClearMoment(int32_t time);
  void Clear();

 private:
  std::vector<TimeLineHandler> handlers;
  std::vector<int32_t> times;
};

bool TimeLine_Load(FormView& form, uint64_t chunk, uint32_t length);
void TimeLine_FreeAll();
int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Get(int32_t index);
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);
