// The event stages of a game step that walk the per-event object lists, and the target iterator.
#include "runner/assets/Object_Lists.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Instance.h"
#include "runner/assets/Room_Data.h"

namespace {

bool Always(const CInstance*) { return true; }

// Runs fn for every instance of the objects listed under (type, subtype) that the stage visits and `wanted`
// takes; `wanted` is asked first (it only reads the record), so that an instance it passes over needs no
// look at the stage's flags. With loadAhead, the instances a few nodes on start loading first (for walks
// whose every visit runs an event). The list is walked as it stood when the stage began: an event that
// changes the objects rebuilds it, and an object deleted since is passed over.
template <class F, class Wanted = bool (*)(const CInstance*)>
void VisitListed(int32_t type, int32_t subtype, int64_t stage, F fn, Wanted wanted = Always, bool loadAhead = false) {
  const auto held = Object_EventListHeld(type, subtype);
  const std::vector<int32_t>& list = *held;
  auto instanceOf = [](const ObjectInstanceNode* n) { return n ? n->instance : nullptr; };
  for (size_t k = 0; k < list.size(); ++k) {
    ObjectRecord* o = Object_Data(list[k]);
    if (!o) continue;
    for (ObjectInstanceNode* n = o->instances.first; n;) {
      ObjectInstanceNode* next = n->next;
      if (loadAhead && next) {
        const ObjectInstanceNode* second = next->next;
        Instance_LoadAhead(next->instance, instanceOf(second), instanceOf(second ? second->next : nullptr));
      }
      CInstance* inst = n->instance;
      if (wanted(inst) && !Stage_Skips(inst, stage)) fn(inst);
      n = next;
    }
  }
}

bool HasShape(const CInstance* i) { return Sprite_Exists(i->spriteIndex) || Sprite_Exists(i->maskIndex); }
void RefreshBox(CInstance* i) {
  if (i->bboxDirty) i->Compute_BoundingBox(true);
}

// A view's box and, when rotated, the rectangle: its centre, its two unit axes and half sizes.
struct ViewArea {
  float left, top, right, bottom;
  bool rotated;
  float cx, cy, ux, uy, vx, vy, halfW, halfH;
};

// The rotated rectangle of four corners in order around it, and their box in whole numbers.
ViewArea AreaFromCorners(const float xs[4], const float ys[4]) {
  ViewArea a{};
  a.rotated = true;
  a.cx = (xs[0] + xs[1] + xs[2] + xs[3]) / 4;
  a.cy = (ys[0] + ys[1] + ys[2] + ys[3]) / 4;
  float ex = xs[1] - xs[0], ey = ys[1] - ys[0], fx = xs[3] - xs[0], fy = ys[3] - ys[0];
  float le = std::sqrt(ex * ex + ey * ey), lf = std::sqrt(fx * fx + fy * fy);
  a.ux = le > 0 ? ex / le : 1.0f;
  a.uy = le > 0 ? ey / le : 0.0f;
  a.vx = lf > 0 ? fx / lf : 0.0f;
  a.vy = lf > 0 ? fy / lf : 1.0f;
  a.halfW = le / 2;
  a.halfH = lf / 2;
  a.left = std::floor(*std::min_element(xs, xs + 4));
  a.right = std::ceil(*std::max_element(xs, xs + 4));
  a.top = std::floor(*std::min_element(ys, ys + 4));
  a.bottom = std::ceil(*std::max_element(ys, ys + 4));
  return a;
}

// The version-2 runtime's view: the rectangle its camera shows; a view without a camera shows nothing.
ViewArea CameraArea(const RoomView& v) {
  float xy[8] = {};
  const RoomCameraServices& cams = g_AssetServices.roomCameras;
  if (!cams.corners || !cams.corners(v.cameraId, xy)) std::fill(xy, xy + 8, 0.0f);
  const float xs[4] = {xy[0], xy[2], xy[4], xy[6]}, ys[4] = {xy[1], xy[3], xy[5], xy[7]};
  return AreaFromCorners(xs, ys);
}

ViewArea MakeArea(const RoomView& v) {
  if (g_Header.version2) return CameraArea(v);
  ViewArea a{};
  if (v.angle > 0.0001f) {
    float cx = v.viewX + v.viewW / 2, cy = v.viewY + v.viewH / 2, hw = v.viewW / 2, hh = v.viewH / 2;
    float angle = v.angle * 3.1415927f / 180.0f;
    float c = std::cos(angle), s = std::sin(angle);
    float xs[4], ys[4];
    const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
    for (int k = 0; k < 4; ++k) {
      xs[k] = cx + dx[k] * c - dy[k] * s;
      ys[k] = cy + dx[k] * s + dy[k] * c;
    }
    a = AreaFromCorners(xs, ys);
    a.cx = cx, a.cy = cy, a.halfW = hw, a.halfH = hh;
    a.ux = c, a.uy = s, a.vx = -s, a.vy = c;
  } else {
    a.left = std::round(v.viewX);
    a.top = std::round(v.viewY);
    a.right = std::round(v.viewX + v.viewW);
    a.bottom = std::round(v.viewY + v.viewH);
  }
  return a;
}

// Whether a point lies inside the rotated rectangle.
bool InsideRotated(const ViewArea& a, float x, float y) {
  float dx = x - a.cx, dy = y - a.cy;
  float lx = dx * a.ux + dy * a.uy, ly = dx * a.vx + dy * a.vy;
  return std::fabs(lx) <= a.halfW && std::fabs(ly) <= a.halfH;
}

int CornersInside(const ViewArea& a, const CInstance* i) {
  float xs[2] = {float(i->bboxLeft), float(i->bboxRight)}, ys[2] = {float(i->bboxTop), float(i->bboxBottom)};
  int n = 0;
  for (float x : xs)
    for (float y : ys) n += InsideRotated(a, x, y);
  return n;
}
}  // namespace


int64_t Stage_Begin() { return g_InstanceCreateCounter++; }
bool Stage_Skips(const CInstance* i, int64_t stage) { return i->marked || i->deactivated || i->createStamp > stage; }

// One stage for all twelve alarm numbers: an instance created in alarm i's event keeps its alarms j > i.
// A list none of whose instances has the alarm running is passed over; the walk of a list notes again
// those it leaves running (setting an alarm notes it too, during the walk as well).
void HandleAlarms() {
  int64_t stage = Stage_Begin();
  for (int32_t a = 0; a < 12; ++a) {
    const uint16_t bit = uint16_t(1u << a);
    const auto held = Object_EventListHeld(2, a);
    const std::vector<int32_t>& list = *held;
    for (size_t k = 0; k < list.size(); ++k) {
      ObjectRecord* o = Object_Data(list[k]);
      if (!o || !(o->alarmsRunning & bit)) continue;
      o->alarmsRunning &= uint16_t(~bit);
      for (ObjectInstanceNode* n = o->instances.first; n;) {
        ObjectInstanceNode* next = n->next;
        CInstance* i = n->instance;
        if (i->alarm[a] >= 0) {
          if (!Stage_Skips(i, stage) && --i->alarm[a] == 0) EventPerformOnInstance(i, i, 2, a);
          if (i->alarm[a] >= 0) o->alarmsRunning |= bit;
        }
        n = next;
      }
    }
  }
}

void PerformStepEvent(int32_t subtype) {
  int64_t stage = Stage_Begin();
  VisitListed(3, subtype, stage, [subtype](CInstance* i) { EventPerformOnInstance(i, i, 3, subtype); }, Always, true);
}

void HandleOtherEvents() {
  CRoom* room = Assets_StageRoom();
  if (!room) return;
  float w = float(room->width), h = float(room->height);
  int64_t stage = Stage_Begin();
  VisitListed(7, 0, stage, [&](CInstance* i) {
    bool inside;
    if (!HasShape(i)) {
      inside = i->x >= 0 && i->x <= w && i->y >= 0 && i->y <= h;
    } else {
      RefreshBox(i);
      inside = i->bboxRight >= 0 && i->bboxLeft <= w && i->bboxBottom >= 0 && i->bboxTop <= h;
    }
    if (inside) {
      i->wasOutside = 0;
    } else {
      if (!i->wasOutside) EventPerformOnInstance(i, i, 7, 0);
      i->wasOutside = 1;
    }
  });
  stage = Stage_Begin();
  VisitListed(7, 1, stage, [&](CInstance* i) {
    bool fire;
    if (!HasShape(i)) {
      fire = !(i->x >= 0 && i->x <= w && i->y >= 0 && i->y <= h);
    } else {
      RefreshBox(i);
      fire = !(i->bboxLeft >= 0 && i->bboxRight <= w && i->bboxTop >= 0 && i->bboxBottom <= h);
    }
    if (fire) EventPerformOnInstance(i, i, 7, 1);
  });
  if (!room->viewsEnabled) return;
  ViewArea areas[8];
  for (int v = 0; v < 8; ++v) areas[v] = MakeArea(*room->views[v]);
  for (int v = 0; v < 8; ++v) {
    if (!room->views[v]->visible) continue;
    const ViewArea& a = areas[v];
    stage = Stage_Begin();
    VisitListed(7, 40 + v, stage, [&](CInstance* i) {
      bool outside;
      if (!HasShape(i)) {
        outside = a.rotated ? !InsideRotated(a, i->x, i->y)
                            : (i->x < a.left || i->x > a.right || i->y < a.top || i->y > a.bottom);
      } else {
        RefreshBox(i);
        outside = i->bboxRight < a.left || i->bboxLeft > a.right || i->bboxBottom < a.top || i->bboxTop > a.bottom;
        if (!outside && a.rotated) outside = CornersInside(a, i) == 0 && !InsideRotated(a, i->x, i->y);
      }
      if (outside) EventPerformOnInstance(i, i, 7, 40 + v);
    });
  }
  for (int v = 0; v < 8; ++v) {
    if (!room->views[v]->visible) continue;
    const ViewArea& a = areas[v];
    stage = Stage_Begin();
    VisitListed(7, 50 + v, stage, [&](CInstance* i) {
      if (!HasShape(i)) return;
      RefreshBox(i);
      bool overlap = !(i->bboxRight < a.left || i->bboxLeft > a.right || i->bboxBottom < a.top || i->bboxTop > a.bottom);
      if (!overlap) return;
      bool fire;
      if (a.rotated) {
        int n = CornersInside(a, i);
        fire = n > 0 && n < 4;
      } else {
        fire = !(i->bboxRight < a.right && i->bboxLeft > a.left && i->bboxBottom < a.bottom && i->bboxTop > a.top);
      }
      if (fire) EventPerformOnInstance(i, i, 7, 50 + v);
    });
  }
}

void PerformAsyncEvent(int32_t s) {
  bool accepted = (s >= 60 && s <= 64) || (s >= 67 && s <= 75 && s != 68);
  if (s == 65 || s == 66 || !accepted) return;
  int64_t stage = Stage_Begin();
  VisitListed(7, s, stage, [s](CInstance* i) { PerformEvent(i, i, i->objectIndex, 7, s); });
}

void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t line, int32_t moment) {
  if (Assets_RoomChangePending()) return;
  CTimeLine* t = TimeLine_Get(line);
  if (!t) return;
  const TimeLineHandler* h = t->GetEvent(moment);
  if (!h || h->Empty()) return;
  EventContext saved = g_CurrentEvent;
  g_CurrentEvent = {line, 100000, t->GetMomentTime(moment)};
  if (h->IsScript()) {
    (g_AssetServices.scriptRunner ? g_AssetServices.scriptRunner : Script_RunSimple)(h->script, self, other);
  } else {
    h->event->Execute(self, other);
  }
  g_CurrentEvent = saved;
}

void HandleTimeLines() {
  int64_t stage = Stage_Begin();
  for (CInstance* i = Room_FirstActive(); i;) {
    CInstance* next = i->nextActive;
    CTimeLine* t = TimeLine_Get(i->timelineIndex);
    if (!Stage_Skips(i, stage) && i->timelineRunning && i->timelineIndex >= 0 && t && t->GetCount() > 0) {
      float p = i->timelinePosition, s = i->timelineSpeed, n;
      if (s > 0) {
        int32_t a = t->FirstAtOrAfter(p);
        n = p + s;
        int32_t b = t->FirstAtOrAfter(n);
        for (int32_t m = a; m < b; ++m) TimeLine_PerformMoment(i, i, i->timelineIndex, m);
      } else if (s == 0) {
        int32_t a = t->FirstAtOrAfter(i->timelinePrevPosition);
        n = p;
        int32_t b = t->FirstAtOrAfter(n);
        for (int32_t m = a; m < b; ++m) TimeLine_PerformMoment(i, i, i->timelineIndex, m);
      } else {
        int32_t a = t->LastAtOrBefore(p);
        n = p + s;
        int32_t b = t->FirstAtOrAfter(n);
        for (int32_t m = a; m > b; --m) TimeLine_PerformMoment(i, i, i->timelineIndex, m);
      }
      if (i->timelinePosition == p) i->timelinePosition = n;
      i->timelinePrevPosition = p;
      if (i->timelineLoop) {
        // The moment list may have been changed by a moment: look again.
        if (CTimeLine* tl = TimeLine_Get(i->timelineIndex); tl && tl->GetCount() > 0) {
          float last = float(tl->GetMomentTime(tl->GetCount() - 1));
          if (s >= 0 && i->timelinePosition > last) i->timelinePosition = 0;
          else if (s < 0 && i->timelinePosition < 0) i->timelinePosition = last;
        }
      }
    }
    i = next;
  }
}

CInstanceIterator::CInstanceIterator(int32_t t, CInstance* self, CInstance* other) : target(t), state(0) {
  if (t == -1 || t == -2) {
    // Code running on a script object (the global object, a struct) has no instance to name.
    current = Instance_Only(t == -1 ? self : other);
    state = current ? 1 : 0;
  } else if (t == -3) {
    current = Room_FirstActive();
    state = current ? 2 : 0;
  } else if (t >= 100000) {
    current = CInstance_FindByIdFast(t);
    state = current ? 1 : 0;
  } else if (t >= 0 && Object_Data(t)) {
    node = Object_Data(t)->recursive.first;
    state = 3;
    if (node) current = node->instance;
    else FromPending();
  }
}

void CInstanceIterator::FromPending() {
  // After the object's list: the pending object-change list, then the pending activations.
  if (state == 3) { state = 4; pendingIndex = 0; }
  while (state == 4 || state == 5) {
    InstanceArray& list = state == 4 ? g_ObjectChangeList : g_PendingActivationList;
    while (pendingIndex < list.count) {
      CInstance* i = list.items[pendingIndex++];
      if (i && i->objectIndex == target) { current = i; return; }
    }
    if (state == 4) { state = 5; pendingIndex = 0; }
    else state = 0;
  }
  current = nullptr;
}

void CInstanceIterator::Next() {
  switch (state) {
    case 1: state = 0; current = nullptr; break;
    case 2:
      current = current ? current->nextActive : nullptr;
      if (!current) state = 0;
      break;
    case 3:
      node = node ? node->next : nullptr;
      if (node) current = node->instance;
      else FromPending();
      break;
    case 4:
    case 5: FromPending(); break;
    default: current = nullptr; break;
  }
}
